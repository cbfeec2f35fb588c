/*
 * Builds the return-call report dialog and the action that opens it from a registration window.
 * The dialog keeps its two code edits in step: leaving either one looks the call up and fills
 * both, F12 opens the return-call window to pick a call, and Ctrl+F2 pastes the current row of the
 * data module's return-call set. atualizar ties the OK state, the decimals choices and the
 * second-line group to the code edit and the check boxes. On OK the report rows are read once,
 * then sent either to the roll printer or to a page report, and after a page report optionally to
 * a PDF for a supplier chosen by code.
 */
#include "forms/RelatorioCE.h"

#include "forms/CE.h"
#include "forms/Cadastro.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "base/Prompt.h"
#include "data/RelatorioCE.h"
#include "base/Ui.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"
#include "reports/RelatorioCE.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <memory>

namespace {

// The two radio buttons of a decimals choice, "9,99" first.
std::pair<QRadioButton *, QRadioButton *> decimais(QWidget *pai, QHBoxLayout *linha, const char *nome2, const char *nome4)
{
    // Each pair gets its own group, so the price's decimals and the total's decimals are exclusive
    // only within themselves; neither button is checked here, the constructor checks "9,99".
    auto *grupo = new QButtonGroup(pai);
    auto *r2 = new QRadioButton(QStringLiteral("9,99"), pai);
    auto *r4 = new QRadioButton(QStringLiteral("9,9999"), pai);
    r2->setObjectName(QString::fromLatin1(nome2));
    r4->setObjectName(QString::fromLatin1(nome4));
    grupo->addButton(r2);
    grupo->addButton(r4);
    linha->addWidget(r2);
    linha->addWidget(r4);
    return {r2, r4};
}

} // namespace

// The new action copies aRota's enabled state now and on every change, so it is usable exactly
// when aRota is.
QAction *NovaAcaoRelatorioCE(TfCadastro &janela, const QString &codigo, const QString &codigof)
{
    auto *a = new QAction(QStringLiteral("Relatório Chamada Encalhe..."), &janela);
    a->setObjectName(QStringLiteral("aRelatorioCE"));
    a->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    janela.addAction(a);
    janela.pmCadastro->addAction(a);
    a->setEnabled(janela.aRota->isEnabled());
    QObject::connect(janela.aRota, &QAction::enabledChanged, a, &QAction::setEnabled);
    // The two field names are copied into the lambda and the fields are read when it fires, so the
    // report opens on whatever row is current at that moment; the dialog lives on the stack and is
    // gone when the lambda returns.
    QObject::connect(a, &QAction::triggered, &janela, [&janela, codigo, codigof] {
        TfRelatorioCE dialogo(janela.dm(), &janela);
        dialogo.preencher(janela.registros().fieldByName(codigo).asInteger(),
                          janela.registros().fieldByName(codigof).asString());
        dialogo.exec();
    });
    return a;
}

TfRelatorioCE::TfRelatorioCE(TdmA &dm, QWidget *parent) : TfDialogo(dm, QStringLiteral("fRelatorioCE"), parent)
{
    setWindowTitle(QStringLiteral("Relatório Chamada Encalhe"));
    // The default shows the picked window modally; as a std::function member it can be replaced
    // before F12 is pressed.
    mostrarModal = [](TfCadastro &w) { w.exec(); };
    auto *form = new QFormLayout;
    corpo()->addLayout(form);
    // Both code edits take at most 10 digits and are watched by this dialog's event filter, whose
    // focus-out runs the lookup in sairCodigo.
    const auto codigo = [this](const char *nome, const QString &dica) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(10);
        e->setToolTip(dica);
        // The pattern also accepts empty text, so the user can clear an edit, and clearing one
        // clears the other on leaving it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), e));
        e->installEventFilter(this);
        return e;
    };
    eCECodigo = codigo("eCECodigo", QStringLiteral("Código Chamada Encalhe"));
    eCECodigof = codigo("eCECodigof", QStringLiteral("Códigof Chamada Encalhe"));
    aCE = new QAction(QStringLiteral("F12"), this);
    aCE->setObjectName(QStringLiteral("aCE"));
    aCE->setToolTip(QStringLiteral("Chamada Encalhe"));
    aCE->setShortcut(QKeySequence(Qt::Key_F12));
    addAction(aCE);
    auto *sbtCE = new QToolButton(this);
    sbtCE->setObjectName(QStringLiteral("sbtCE"));
    sbtCE->setDefaultAction(aCE);
    auto *linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(eCECodigo);
    linhaCodigo->addWidget(sbtCE);
    auto *rotulo = new QLabel(QStringLiteral("&Código"), this);
    rotulo->setBuddy(eCECodigo);
    form->addRow(rotulo, linhaCodigo);
    form->addRow(QStringLiteral("Código&f"), eCECodigof);

    const auto caixa = [this](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    cbEspaco = caixa("cbEspaco", QStringLiteral("&Espaço"));
    cbEspaco->setToolTip(QStringLiteral("Espaço para anotar encalhe e venda"));
    corpo()->addWidget(cbEspaco);
    auto *linhaPreco = new QHBoxLayout;
    cbPrecoLiquido = caixa("cbPrecoLiquido", QStringLiteral("&Preço Líquido"));
    linhaPreco->addWidget(cbPrecoLiquido);
    std::tie(rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4) = decimais(this, linhaPreco, "rbPrecoLiquidoDecimal2",
                                                                        "rbPrecoLiquidoDecimal4");
    corpo()->addLayout(linhaPreco);
    auto *linhaTotal = new QHBoxLayout;
    cbTotalLiquido = caixa("cbTotalLiquido", QStringLiteral("&Total Líquido"));
    linhaTotal->addWidget(cbTotalLiquido);
    std::tie(rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4) = decimais(this, linhaTotal, "rbTotalLiquidoDecimal2",
                                                                        "rbTotalLiquidoDecimal4");
    corpo()->addLayout(linhaTotal);
    cbMensagem = caixa("cbMensagem", QStringLiteral("&Mensagem"));
    cbRecibo = caixa("cbRecibo", QStringLiteral("&Recibo"));
    cbBobina = caixa("cbBobina", QStringLiteral("&Bobina"));
    for (QCheckBox *c : {cbMensagem, cbRecibo, cbBobina}) {
        corpo()->addWidget(c);
    }
    // Lançamento and Título Capa live in this group, which atualizar shows only while Bobina is
    // checked.
    gbListarSegundaLinha = new QGroupBox(QStringLiteral("&Listar Segunda Linha"), this);
    gbListarSegundaLinha->setObjectName(QStringLiteral("gbListarSegundaLinha"));
    auto *segunda = new QHBoxLayout(gbListarSegundaLinha);
    cbLancamento = caixa("cbLancamento", QStringLiteral("Lançamento"));
    cbTituloCapa = caixa("cbTituloCapa", QStringLiteral("Título Capa"));
    segunda->addWidget(cbLancamento);
    segunda->addWidget(cbTituloCapa);
    corpo()->addWidget(gbListarSegundaLinha);
    cbEmail = caixa("cbEmail", QStringLiteral("Em&ail"));
    corpo()->addWidget(cbEmail);

    // Each decimals pair starts on two places; the radios are still disabled until their check box
    // is ticked.
    rbPrecoLiquidoDecimal2->setChecked(true);
    rbTotalLiquidoDecimal2->setChecked(true);
    // These three toggles, and any change to the code text, rerun atualizar.
    for (QCheckBox *c : {cbBobina, cbPrecoLiquido, cbTotalLiquido}) {
        connect(c, &QCheckBox::toggled, this, &TfRelatorioCE::atualizar);
    }
    connect(eCECodigo, &QLineEdit::textChanged, this, &TfRelatorioCE::atualizar);
    // The call window opens on the typed code (an empty edit gives 0). After it closes, the edits
    // take the current row of cdsCE only when the set is active, has rows and that row's CODIGO is
    // positive; otherwise they keep what they held.
    connect(aCE, &QAction::triggered, this, [this] {
        auto janela = std::make_unique<TfCE>(this->dm());
        janela->Codigo = eCECodigo->text().toInt();
        mostrarModal(*janela);
        janela.reset();
        const RecordSet &ce = *this->dm().cdsCE;
        if (ce.active() && !ce.isEmpty() && ce.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0) {
            eCECodigo->setText(ce.fieldByName(QStringLiteral("CODIGO")).asString());
            eCECodigof->setText(ce.fieldByName(QStringLiteral("CODIGOF")).asString());
        }
    });
    // Ctrl+F2 pastes the current cdsCE row only while one of the code edits has the focus; unlike
    // F12 it does not require a positive CODIGO.
    auto *aColar = new QAction(this);
    aColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    addAction(aColar);
    connect(aColar, &QAction::triggered, this, [this] {
        const RecordSet &ce = *this->dm().cdsCE;
        if ((eCECodigo->hasFocus() || eCECodigof->hasFocus()) && ce.active() && !ce.isEmpty()) {
            eCECodigo->setText(ce.fieldByName(QStringLiteral("CODIGO")).asString());
            eCECodigof->setText(ce.fieldByName(QStringLiteral("CODIGOF")).asString());
        }
    });
    // Called once so the starting state matches the widgets: Bobina unchecked hides the group, the
    // unchecked price and total disable their radios, and the empty code disables OK.
    atualizar();
    setFocusProxy(eCECodigo);
    setMinimumWidth(420);
}

// No lookup is made: the values are taken as given, and the code's textChanged runs atualizar,
// which enables OK.
void TfRelatorioCE::preencher(int codigo, const QString &codigof)
{
    eCECodigo->setText(QString::number(codigo));
    eCECodigof->setText(codigof);
}

void TfRelatorioCE::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    eCECodigo->setFocus();
}

void TfRelatorioCE::atualizar()
{
    gbListarSegundaLinha->setVisible(cbBobina->isChecked());
    rbPrecoLiquidoDecimal2->setEnabled(cbPrecoLiquido->isChecked());
    rbPrecoLiquidoDecimal4->setEnabled(cbPrecoLiquido->isChecked());
    rbTotalLiquidoDecimal2->setEnabled(cbTotalLiquido->isChecked());
    rbTotalLiquidoDecimal4->setEnabled(cbTotalLiquido->isChecked());
    const bool pode = !eCECodigo->text().isEmpty();
    aOK->setEnabled(pode);
    bOK->setEnabled(pode);
}

// The focus-out is only observed: the event still goes on to the base filter.
bool TfRelatorioCE::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == eCECodigo || watched == eCECodigof)) {
        sairCodigo(watched == eCECodigof);
    }
    return TfDialogo::eventFilter(watched, event);
}

// Example: leaving eCECodigof with "123" queries CE by CODIGOF 123; when found, both edits take
// that row's CODIGO and CODIGOF; when not, the other edit is cleared, the focus is pulled back and
// "Não encontrou" is shown if a prompt exists. An empty edit clears the other without a query.
void TfRelatorioCE::sairCodigo(bool codigof)
{
    QLineEdit *deixado = codigof ? eCECodigof : eCECodigo;
    QLineEdit *outro = codigof ? eCECodigo : eCECodigof;
    if (deixado->text().isEmpty()) {
        outro->clear();
        return;
    }
    // toLongLong keeps any 10-digit text in range, such as 9999999999, which would overflow an
    // int.
    const auto q = dm().Pesquisar(codigof ? QStringLiteral("SELECT CODIGO, CODIGOF FROM CE WHERE CODIGOF = :CODIGOF")
                                          : QStringLiteral("SELECT CODIGO, CODIGOF FROM CE WHERE CODIGO = :CODIGO"),
                                  {deixado->text().toLongLong()});
    if (q->isEmpty()) {
        outro->clear();
        deixado->setFocus();
        if (dm().prompt()) {
            dm().prompt()->erro(QStringLiteral("Não encontrou"));
        }
        return;
    }
    // field(0) and field(1) follow the SELECT's order; the edit just left is rewritten too, with
    // the stored value.
    eCECodigo->setText(q->field(0).asString());
    eCECodigof->setText(q->field(1).asString());
}

void TfRelatorioCE::aOKExecute()
{
    RelatorioCE r;
    {
        // The wait cursor covers only the read; the scope ends it before any error or report
        // appears.
        ui::CursorEspera espera;
        r = LerRelatorioCE(dm(), eCECodigo->text().toInt());
    }
    // An empty report raises Erro and nothing is printed.
    if (r.linhas.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou registro"));
    }
    OpcoesRelatorioCE o;
    o.espaco = cbEspaco->isChecked();
    o.precoLiquido = cbPrecoLiquido->isChecked();
    // The radios are read even when disabled; their checked state is passed whether or not the
    // matching check box is on.
    o.precoDecimal4 = rbPrecoLiquidoDecimal4->isChecked();
    o.totalLiquido = cbTotalLiquido->isChecked();
    o.totalDecimal4 = rbTotalLiquidoDecimal4->isChecked();
    o.mensagem = cbMensagem->isChecked();
    o.recibo = cbRecibo->isChecked();
    o.lancamento = cbLancamento->isChecked();
    o.tituloCapa = cbTituloCapa->isChecked();
    const QStringList mensagens = MensagensImpressao(dm());
    // The roll printer ends the action here: no page report and no e-mail, even with Email
    // checked.
    if (cbBobina->isChecked()) {
        ui::CursorEspera espera;
        EnviarBobina(ImpressoraBobina(), ImpressaoBobina(LinhasBobinaRelatorioCE(r, CabecalhoBobina(dm()), mensagens, o)));
        return;
    }
    TdmR dmR(dm());
    PrepararRelatorioCE(dmR, r, o, mensagens);
    dmR.Executar();
    // The e-mail step needs both the Email box and a prompt to ask for the supplier.
    if (!cbEmail->isChecked() || !dm().prompt()) {
        return;
    }
    QString fornecedor;
    // Cancelling the input ends quietly, with the page report already run.
    if (!dm().prompt()->entrada(QStringLiteral("Fornecedor"),
                                QStringLiteral("Informar o código do fornecedor que deseja enviar email.\n\nCódigo"),
                                fornecedor)) {
        return;
    }
    bool numero = false;
    // Text that is not a number, such as "ab", is searched as -1 rather than the 0 toInt returns
    // on failure; no row raises "Não encontrou fornecedor".
    const int codigo = fornecedor.trimmed().toInt(&numero);
    const auto f = dm().Pesquisar(QStringLiteral("SELECT NOME, EMAIL FROM FORNECEDOR WHERE CODIGO = :CODIGO"),
                                  {numero ? codigo : -1});
    if (f->isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou fornecedor"));
    }
    // The PDF is titled with the call's codigof, e.g. "Chamada Encalhe 123", and addressed with
    // the trimmed typed code and the supplier's NOME and EMAIL, in that order of the query's
    // fields.
    dmR.CriarPdf(QStringLiteral("Chamada Encalhe %1").arg(r.codigof), fornecedor.trimmed(), f->field(0).asString(),
                 f->field(1).asString());
}
