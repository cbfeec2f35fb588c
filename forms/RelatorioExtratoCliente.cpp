#include "forms/RelatorioExtratoCliente.h"

#include "forms/Pessoas.h"

#include "data/A.h"
#include "data/Bobina.h"
#include "data/Erro.h"
#include "data/ExtratoCliente.h"
#include "data/Prompt.h"
#include "data/Referencias.h"
#include "data/Ui.h"
#include "dataset/RecordSet.h"
#include "reports/ExtratoCliente.h"
#include "reports/R.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <memory>
#include <optional>

TfRelatorioExtratoCliente::TfRelatorioExtratoCliente(TdmA &dm, QWidget *parent)
    : TfDialogo(dm, QStringLiteral("fRelatorioExtratoCliente"), parent)
{
    setWindowTitle(QStringLiteral("Relatório Extrato Cliente"));
    setHelpContext(410);
    mostrarModal = [](TfCadastro &w) { w.exec(); };
    auto *form = new QFormLayout;
    corpo()->addLayout(form);

    eClienteCodigo = new QLineEdit(this);
    eClienteCodigo->setObjectName(QStringLiteral("eClienteCodigo"));
    eClienteCodigo->setMaxLength(10);
    eClienteCodigo->setToolTip(QStringLiteral("Código Cliente"));
    eClienteCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), eClienteCodigo));
    eClienteNome = new QLineEdit(this);
    eClienteNome->setObjectName(QStringLiteral("eClienteNome"));
    eClienteNome->setMaxLength(30);
    eClienteNome->setToolTip(QStringLiteral("Nome Cliente"));
    for (QLineEdit *e : {eClienteCodigo, eClienteNome}) {
        e->installEventFilter(this);
    }
    aCliente = new QAction(QStringLiteral("F3"), this);
    aCliente->setObjectName(QStringLiteral("aCliente"));
    aCliente->setShortcut(QKeySequence(Qt::Key_F3));
    aCliente->setProperty("tag", 510);
    addAction(aCliente);
    auto *sbtCliente = new QToolButton(this);
    sbtCliente->setObjectName(QStringLiteral("sbtCliente"));
    sbtCliente->setDefaultAction(aCliente);
    auto *linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(eClienteCodigo, 1);
    linhaCliente->addWidget(sbtCliente);
    linhaCliente->addWidget(eClienteNome, 3);
    auto *rotulo = new QLabel(QStringLiteral("&Cliente"), this);
    rotulo->setBuddy(eClienteCodigo);
    form->addRow(rotulo, linhaCliente);

    const QDate hoje = dm.Data.isValid() ? dm.Data : QDate::currentDate();
    // The period: each bound with its box, both dates in one column.
    auto *periodo = new QGridLayout;
    periodo->setColumnStretch(1, 1);
    form->addRow(periodo);
    const auto data = [this, periodo](const QString &rotulo, const char *nome, const QString &dica, QDate d,
                                      QCheckBox *&cb) {
        cb = new QCheckBox(rotulo, this);
        cb->setObjectName(QStringLiteral("cb") + QString::fromLatin1(nome).mid(3));
        auto *dtp = new QDateEdit(d, this);
        dtp->setObjectName(QString::fromLatin1(nome));
        dtp->setCalendarPopup(true);
        dtp->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dtp->setToolTip(dica);
        const int linha = periodo->rowCount();
        periodo->addWidget(cb, linha, 0);
        periodo->addWidget(dtp, linha, 1);
        return dtp;
    };
    dtpInicio = data(QStringLiteral("&Início"), "dtpInicio", QStringLiteral("Início Período"), hoje.addDays(-30), cbInicio);
    dtpFim = data(QStringLiteral("&Fim"), "dtpFim", QStringLiteral("Fim Período"), hoje, cbFim);
    cbInicio->setChecked(true);
    cbFim->setChecked(true);

    const auto caixa = [this](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        corpo()->addWidget(c);
        return c;
    };
    cbTituloCapa = caixa("cbTituloCapa", QStringLiteral("&Título Capa"));
    cbMensagem = caixa("cbMensagem", QStringLiteral("&Mensagem"));
    cbRecibo = caixa("cbRecibo", QStringLiteral("&Recibo"));
    cbBobina = caixa("cbBobina", QStringLiteral("&Bobina"));
    cbEmail = caixa("cbEmail", QStringLiteral("&Email"));

    const auto atualizar = [this] {
        const bool pode = !eClienteCodigo->text().isEmpty();
        aOK->setEnabled(pode);
        bOK->setEnabled(pode);
    };
    connect(eClienteCodigo, &QLineEdit::textChanged, this, atualizar);
    atualizar();

    connect(aCliente, &QAction::triggered, this, [this] {
        auto janela = std::make_unique<TfCliente>(this->dm());
        janela->Codigo = eClienteCodigo->text().toInt();
        mostrarModal(*janela);
        janela.reset();
        const RecordSet &c = *this->dm().cdsCliente;
        if (c.active() && !c.isEmpty() && c.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0) {
            tomarCliente(c.fieldByName(QStringLiteral("CODIGO")).asString(), c.fieldByName(QStringLiteral("NOME")).asString());
        }
    });
    auto *aColar = new QAction(this);
    aColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    addAction(aColar);
    connect(aColar, &QAction::triggered, this, [this] {
        const RecordSet &c = *this->dm().cdsCliente;
        if ((eClienteCodigo->hasFocus() || eClienteNome->hasFocus()) && c.active() && !c.isEmpty()) {
            tomarCliente(c.fieldByName(QStringLiteral("CODIGO")).asString(), c.fieldByName(QStringLiteral("NOME")).asString());
        }
    });
    setFocusProxy(eClienteCodigo);
    setMinimumWidth(460);
}

void TfRelatorioExtratoCliente::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    eClienteCodigo->setFocus();
}

void TfRelatorioExtratoCliente::tomarCliente(const QString &codigo, const QString &nome)
{
    const QSignalBlocker b1(eClienteCodigo);
    eClienteCodigo->setText(codigo);
    eClienteNome->setText(nome);
    aOK->setEnabled(!codigo.isEmpty());
    bOK->setEnabled(!codigo.isEmpty());
}

bool TfRelatorioExtratoCliente::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == eClienteCodigo || watched == eClienteNome)) {
        sairCliente(watched == eClienteNome);
    }
    return TfDialogo::eventFilter(watched, event);
}

void TfRelatorioExtratoCliente::sairCliente(bool nome)
{
    QLineEdit *deixado = nome ? eClienteNome : eClienteCodigo;
    const QString texto = deixado->text().trimmed();
    if (texto.isEmpty()) {
        (nome ? eClienteCodigo : eClienteNome)->clear();
        return;
    }
    const auto q = nome ? dm().Pesquisar(QStringLiteral("SELECT CODIGO, NOME FROM CLIENTE WHERE NOME LIKE :NOME"),
                                         {PadraoNome(texto)})
                        : dm().Pesquisar(QStringLiteral("SELECT CODIGO, NOME FROM CLIENTE WHERE CODIGO = :CODIGO"),
                                         {texto.toLongLong()});
    if (q->isEmpty()) {
        deixado->setFocus();
        if (dm().prompt()) {
            dm().prompt()->erro(QStringLiteral("Não encontrou"));
        }
        return;
    }
    tomarCliente(q->field(0).asString(), q->field(1).asString());
}

void TfRelatorioExtratoCliente::aOKExecute()
{
    ExtratoCliente e;
    {
        ui::CursorEspera espera;
        e = LerExtratoCliente(dm(), eClienteCodigo->text().toInt(),
                              cbInicio->isChecked() ? std::optional<QDate>(dtpInicio->date()) : std::nullopt,
                              cbFim->isChecked() ? std::optional<QDate>(dtpFim->date()) : std::nullopt);
    }
    if (e.linhas.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou registro"));
    }
    OpcoesExtrato o;
    o.tituloCapa = cbTituloCapa->isChecked();
    o.mensagem = cbMensagem->isChecked();
    o.recibo = cbRecibo->isChecked();
    const QStringList mensagens = MensagensImpressao(dm());
    if (cbBobina->isChecked()) {
        ui::CursorEspera espera;
        EnviarBobina(ImpressoraBobina(), TextoBobina(LinhasBobinaExtrato(e, CabecalhoBobina(dm()), mensagens, o)));
        return;
    }
    TdmR dmR(dm());
    PrepararExtratoCliente(dmR, e, o, mensagens);
    dmR.Executar();
    if (cbEmail->isChecked()) {
        dmR.CriarPdf(QStringLiteral("Extrato Cliente"), QString::number(e.codigo), e.nome, e.email);
    }
}
