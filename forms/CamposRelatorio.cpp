/*
 * Builds two groups of report-dialog fields. SeletorCodigo puts a code edit, a picker button and a
 * name edit into one row owned by the dialog. Leaving either edit looks the other one up in the
 * selector's table; the picker opens the party's registration window and takes its current row;
 * Ctrl+F2 copies that row while an edit has focus. Each of these fills both edits through tomar,
 * which raises codigoMudou once. Periodo lays out two check box and date rows in one grid and
 * reports each bound only while its box is checked.
 */
#include "forms/CamposRelatorio.h"

#include "forms/Cadastro.h"

#include "data/ModuloDados.h"
#include "base/Prompt.h"
#include "data/Referencias.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <memory>

SeletorCodigo::SeletorCodigo(QWidget &dono, TdmA &dm, Definicao definicao)
    : QObject(&dono)
    , m_dm(dm)
    , m_def(std::move(definicao))
{
    // The default shows the window modally; as a std::function member it can be replaced before
    // the picker runs.
    mostrarModal = [](TfCadastro &w) { w.exec(); };
    eCodigo = new QLineEdit(&dono);
    eCodigo->setObjectName(QStringLiteral("e%1Codigo").arg(m_def.sufixo));
    eCodigo->setMaxLength(10);
    eCodigo->setToolTip(m_def.dicaCodigo);
    // Digits only, zero to ten of them, so an empty code passes and toLongLong in sair gets only
    // digits.
    eCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), eCodigo));
    eNome = new QLineEdit(&dono);
    eNome->setObjectName(QStringLiteral("e%1Nome").arg(m_def.sufixo));
    eNome->setMaxLength(30);
    eNome->setToolTip(m_def.dicaNome);
    for (QLineEdit *e : {eCodigo, eNome}) {
        e->installEventFilter(this);
    }
    // Typing raises codigoMudou at once; tomar silences this connection while it writes, so a
    // taken row raises the signal only once.
    connect(eCodigo, &QLineEdit::textChanged, this, &SeletorCodigo::codigoMudou);

    acao = new QAction(m_def.tecla, &dono);
    acao->setObjectName(QStringLiteral("a") + m_def.sufixo);
    acao->setShortcut(QKeySequence(m_def.tecla));
    acao->setToolTip(m_def.sufixo);
    dono.addAction(acao);
    auto *botao = new QToolButton(&dono);
    botao->setObjectName(QStringLiteral("sbt") + m_def.sufixo);
    botao->setDefaultAction(acao);
    linha = new QHBoxLayout;
    linha->addWidget(eCodigo, 1);
    linha->addWidget(botao);
    linha->addWidget(eNome, 3);

    connect(acao, &QAction::triggered, this, [this] {
        // Owned here and destroyed by the reset below, before the record set is read.
        std::unique_ptr<TfCadastro> janela(m_def.janela(m_dm));
        const TRegistrosDeVolta volta(janela->registros());
        // An empty code gives 0 through toInt.
        janela->Codigo = eCodigo->text().toInt();
        mostrarModal(*janela);
        janela.reset();
        const RecordSet &r = m_def.registros(m_dm);
        // Only a row with a positive CODIGO is taken; an inactive or empty set leaves both edits
        // as they were.
        if (r.active() && !r.isEmpty() && r.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0) {
            tomarAtual();
        }
    });
    auto *aColar = new QAction(&dono);
    aColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    dono.addAction(aColar);
    connect(aColar, &QAction::triggered, this, [this] {
        const RecordSet &r = m_def.registros(m_dm);
        // The shortcut acts only while one of this selector's edits has focus.
        if ((eCodigo->hasFocus() || eNome->hasFocus()) && r.active() && !r.isEmpty()) {
            tomarAtual();
        }
    });
}

QString SeletorCodigo::codigo() const
{
    return eCodigo->text();
}

QString SeletorCodigo::nome() const
{
    return eNome->text();
}

void SeletorCodigo::tomarAtual()
{
    const RecordSet &r = m_def.registros(m_dm);
    tomar(r.fieldByName(QStringLiteral("CODIGO")).asString(), r.fieldByName(QStringLiteral("NOME")).asString());
}

void SeletorCodigo::tomar(const QString &codigo, const QString &nome)
{
    {
        const QSignalBlocker bloqueio(eCodigo);
        eCodigo->setText(codigo);
    }
    eNome->setText(nome);
    emit codigoMudou();
}

bool SeletorCodigo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == eCodigo || watched == eNome)) {
        sair(watched == eNome);
    }
    return QObject::eventFilter(watched, event);
}

void SeletorCodigo::sair(bool nome)
{
    QLineEdit *deixado = nome ? eNome : eCodigo;
    const QString texto = deixado->text().trimmed();
    // Emptying one edit clears the other, so a blank code never keeps an old name.
    if (texto.isEmpty()) {
        (nome ? eCodigo : eNome)->clear();
        return;
    }
    // The table's name is one of this program's own, never typed.
    const auto q = nome
                       ? m_dm.Pesquisar(QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE NOME LIKE :NOME").arg(m_def.tabela),
                                        {PadraoNome(texto)})
                       : m_dm.Pesquisar(
                           QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO = :CODIGO").arg(m_def.tabela),
                           {texto.toLongLong()});
    // No row found: the focus goes back to the edit just left, the error shows when a prompt
    // exists, and both edits keep their text.
    if (q->isEmpty()) {
        deixado->setFocus();
        if (m_dm.prompt()) {
            m_dm.prompt()->erro(QStringLiteral("Não encontrou"));
        }
        return;
    }
    // Of several matching names the first row returned is taken, with the code from column 0 and
    // the name from column 1.
    tomar(q->field(0).asString(), q->field(1).asString());
}

Periodo::Periodo(QWidget &dono, const QDate &inicio, const QDate &fim)
{
    grade = new QGridLayout;
    grade->setColumnStretch(1, 1);
    const auto data = [&](const QString &rotulo, const QString &nome, const QString &dica, const QDate &d, QCheckBox *&cb) {
        cb = new QCheckBox(rotulo, &dono);
        cb->setObjectName(QStringLiteral("cb") + nome);
        // Both bounds start checked, so the period applies until one is unchecked.
        cb->setChecked(true);
        auto *dtp = new QDateEdit(d, &dono);
        dtp->setObjectName(QStringLiteral("dtp") + nome);
        dtp->setCalendarPopup(true);
        dtp->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dtp->setToolTip(dica);
        const int linha = grade->rowCount();
        grade->addWidget(cb, linha, 0);
        grade->addWidget(dtp, linha, 1);
        return dtp;
    };
    dtpInicio = data(QStringLiteral("&Início"), QStringLiteral("Inicio"), QStringLiteral("Início Período"), inicio, cbInicio);
    dtpFim = data(QStringLiteral("&Fim"), QStringLiteral("Fim"), QStringLiteral("Fim Período"), fim, cbFim);
}

std::optional<QDate> Periodo::inicio() const
{
    return cbInicio->isChecked() ? std::optional<QDate>(dtpInicio->date()) : std::nullopt;
}

std::optional<QDate> Periodo::fim() const
{
    return cbFim->isChecked() ? std::optional<QDate>(dtpFim->date()) : std::nullopt;
}
