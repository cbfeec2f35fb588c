/*
 * Builds the return-call lines window on cdsCEItem and handles its own input. The constructor
 * passes TfItens the window's names, the F12 picker that opens a TfCE, and the copy functions. It
 * then adds the sale-shading toggle, four bulk actions taken from the Acoes table, the quantity
 * and code boxes beside the navigator, the form rows and the list's column order. eventFilter
 * sends Enter in the code box to lerEncalhe and moves Enter in the quantity box on to the code
 * box. It also sets dm().AceitarEncalheParcial from Shift on every press in this window, and
 * hideEvent clears that flag again. executarAcao and importarArquivo delegate the data work to the
 * Prepare/Apply and ImportarArquivoCE rules, and add the questions and messages around them.
 */
#include "forms/CEItem.h"

#include "forms/CE.h"
#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "forms/Edicao.h"
#include "forms/RelatorioCE.h"
#include "widgets/MDBGrid.h"

#include "data/ModuloDados.h"
#include "data/Baixada.h"
#include "data/Consultas.h"
#include "data/ImportarCE.h"
#include "base/Prompt.h"
#include "data/RegrasCEItem.h"
#include "base/Ui.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>

namespace {

// True only for an open record set that has at least one row; a null pointer gives false.
bool temRegistro(const RecordSet *rs)
{
    return rs && rs->active() && !rs->isEmpty();
}

// One bulk action: the rule passed to PrepararAcaoCEItem, the QAction's object name and its menu
// caption, which is also the title of its questions.
struct Acao {
    AcaoCEItem acao;
    const char *nome;
    const char *texto;
};

// The position of each entry is its identity: the constructor pairs entry i with bulk[i] and
// executarAcao(i) reads it back, so reordering this table must reorder the bulk array too.
const Acao Acoes[] = {
    {AcaoCEItem::ZerarEncalhe, "aZerarEncalhe", "Zerar Encalhe"},
    {AcaoCEItem::ZerarVenda, "aZerarVenda", "Zerar Venda"},
    {AcaoCEItem::ZerarEncalheVenda, "aZerarEncalheVenda", "Zerar Encalhe Venda"},
    {AcaoCEItem::AtualizarEncalheVenda, "aAtualizarEncalheVenda", "Atualizar Encalhe Venda"},
};

} // namespace

TfCEItem::TfCEItem(TdmA &dm, QWidget *parent)
    : TfItens(dm, *dm.cdsCEItem,
              {QStringLiteral("fCEItem"), QStringLiteral("Chamada Encalhe Item"), QStringLiteral("CE_ITEM"),
               QStringLiteral("CE"), QStringLiteral("CE"), QStringLiteral("C"), QStringLiteral("Chamada"), "aCE",
               QStringLiteral("F12"), QStringLiteral("Chamada Encalhe"), QKeySequence(Qt::Key_F12),
               [&dm]() -> TfCadastro * { return new TfCE(dm); }, dm.cdsCE, ChamadaNoCEItem,
               // What a line shows of its supplier and catalogues is its
               // edition's: those pickers only fill the search criteria.
               nullptr, ProdutoNoCEItem, EdicaoNoCEItem, false, &ValoresConfiguracao::FecharCE,
               QStringLiteral("Fechar Chamada Encalhe"), QStringLiteral("Fechar Chamada Encalhe?"), FecharChamadas},
              parent)
{
    definirImportacao(QStringLiteral("Chamada Encalhe"), QStringLiteral("rcl"));
    // Replaces the all, none and one-code statements with those registered under this name; when
    // no such query exists, the statements stay as they were.
    usarConsulta(QStringLiteral("cdsCEItem"));
    // Looked up by the object name given in the table above; findChild gives null when no child
    // action has that name.
    aCE = findChild<QAction *>(QStringLiteral("aCE"));
    // Run through executar, so a failed paste shows its message and the actions are re-enabled as
    // the record set now allows.
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });

    // --- Actions ---------------------------------------------------------------------------------
    aPintarVenda = new QAction(QStringLiteral("Pintar Venda"), this);
    aPintarVenda->setObjectName(QStringLiteral("aPintarVenda"));
    aPintarVenda->setCheckable(true);
    // Checked by default, so the rows are shaded from the first showing (showEvent applies the
    // current state).
    aPintarVenda->setChecked(true);
    addAction(aPintarVenda);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aPintarVenda);
    connect(aPintarVenda, &QAction::toggled, this, [this](bool ligado) { pintarVenda(ligado); });
    // The addresses of the four members, so the loop can store each action it creates; bulk[i]
    // must name the member for Acoes[i].
    QAction **const bulk[] = {&aZerarEncalhe, &aZerarVenda, &aZerarEncalheVenda, &aAtualizarEncalheVenda};
    for (int i = 0; i < 4; ++i) {
        QAction *a = new QAction(QString::fromUtf8(Acoes[i].texto), this);
        a->setObjectName(QString::fromLatin1(Acoes[i].nome));
        addAction(a);
        pmCadastro->addAction(a);
        // i is captured by value, so each action runs its own table entry.
        connect(a, &QAction::triggered, this, [this, i] { executarAcao(i); });
        // Enabled as the frame's list actions: with lines in the list.
        a->setEnabled(aRota->isEnabled());
        connect(aRota, &QAction::enabledChanged, a, &QAction::setEnabled);
        *bulk[i] = a;
    }
    // The line record set names the call's columns CE_CODIGO and CE_CODIGOF, where the call window
    // uses CODIGO and CODIGOF.
    aRelatorioCE = NovaAcaoRelatorioCE(*this, QStringLiteral("CE_CODIGO"), QStringLiteral("CE_CODIGOF"));
    // Listed in the Export dialog after the base class's own filters; when it is chosen, the file
    // goes to exportarBaixada under the name the dialog returned.
    formatosExtras.append({QStringLiteral("Chamada Encalhe Baixada (*.csv)"), QStringLiteral("csv"),
                           [this](const QString &arquivo) { exportarBaixada(arquivo); }});

    // --- Quick entry beside the navigator --------------------------------------------------------
    auto *nav = qobject_cast<QHBoxLayout *>(pBotoes->layout());
    // pBotoes's layout is the QHBoxLayout made by TfCadastro, so nav is not null here.
    eCodigoBarras = new QLineEdit(pBotoes);
    eCodigoBarras->setObjectName(QStringLiteral("eCodigoBarras"));
    eCodigoBarras->setMaxLength(18);
    eCodigoBarras->setPlaceholderText(QStringLiteral("Código Barras"));
    eCodigoBarras->setToolTip(QStringLiteral("Alterar encalhe: informar código barras.\r\n"
                                             "Localizar: informar nome produto ou código edição."));
    eQuantidade = new QLineEdit(pBotoes);
    eQuantidade->setObjectName(QStringLiteral("eQuantidade"));
    eQuantidade->setPlaceholderText(QStringLiteral("Qtde"));
    eQuantidade->setToolTip(QStringLiteral("Quantidade"));
    // Up to six digits, or empty; lerEncalhe reads an empty box as 1.
    eQuantidade->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), eQuantidade));
    // Sized to five zeros plus margin, although six digits are accepted.
    eQuantidade->setFixedWidth(eQuantidade->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    eCodigoBarras->setMinimumWidth(eCodigoBarras->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
    // Alt+N through the buddy focuses the code box; N is not the mnemonic of a page, so
    // TfCadastro's eventFilter leaves it alone.
    auto *rotulo = new QLabel(QStringLiteral("E&ncalhe"), pBotoes);
    rotulo->setBuddy(eCodigoBarras);
    nav->addSpacing(12);
    nav->addWidget(rotulo);
    nav->addWidget(eQuantidade);
    // The code box and lLeitura (stretch 1 each) share the spare width.
    nav->addWidget(eCodigoBarras, 1);
    lLeitura = new QLabel(pBotoes);
    lLeitura->setObjectName(QStringLiteral("lLeitura"));
    QFont destaque = lLeitura->font();
    destaque.setBold(true);
    lLeitura->setFont(destaque);
    nav->addWidget(lLeitura, 1);
    // The quantity first, then the code: Enter in the quantity goes to the code.
    setTabOrder(eQuantidade, eCodigoBarras);

    // --- Form tab --------------------------------------------------------------------------------
    const QColor verde = QColor::fromRgb(CorCodigo);
    const QColor info = CorInformacao();
    // Each brace names a cdsCEItem field, optionally followed by a hint and a caption.
    linha(QStringLiteral("&Chamada"), {{"CE_CODIGO", QStringLiteral("Código Chamada Encalhe")},
                                       {"CE_CODIGOF", QStringLiteral("Códigof Chamada Encalhe")}});
    linha(QStringLiteral("&Item"), {{"ITEM"}});
    linha(QStringLiteral("Prod&uto"), {{"PRODUTO_CODIGO", QStringLiteral("Código Produto")},
                                       {"PRODUTO_NOME", QStringLiteral("Nome Produto")},
                                       {"PRODUTO_CODIGOF", QStringLiteral("Códigof Produto")}});
    linha(QStringLiteral("E&dição"),
          {{"EDICAO_CODIGO", QStringLiteral("Código Edição\r\nPreenchimento automático")},
           {"TITULO_CAPA"},
           {"EDICAO_CODIGOF",
            QStringLiteral("Códigof Edição\r\nSe não informar o códigof,  \r\ncódigof será igual ao código.")}});
    // The row is kept so the recall-type combo can sit on the same line as the bar code.
    QHBoxLayout *linhaBarras = linha(QStringLiteral("Código &Barras"), {{"CODIGO_BARRAS"}});
    dbcbTipoRecolhimento = adicionarTipoRecolhimento(linhaBarras);
    // The edition's: changed in the editions window only.
    Colorir(dbcbTipoRecolhimento, CorInformacao());
    linha(QStringLiteral("Re&messa"),
          {{"REMESSA"}, {"ENCALHE", QString(), QStringLiteral("&Encalhe")}, {"VENDA", QString(), QStringLiteral("&Venda")}});
    linha(QStringLiteral("ISBN"), {{"ISBN"},
                                   {"PRECO", QString(), QStringLiteral("Preço")},
                                   {"DESCONTO",
                                    QStringLiteral("Desconto é a porcentagem de lucro sobre o preço de venda.\r\n"
                                                   "Exemplo: preço 10,00 com desconto 30 custa 7,00 à banca e dá 3,00 "
                                                   "de lucro."),
                                    QStringLiteral("Desconto")}});
    linha(QStringLiteral("Lançamento"), {{"LANCAMENTO"},
                                         {"RECOLHIMENTO", QString(), QStringLiteral("Recolhimento")},
                                         {"EDICAO_CAPA", QString(), QStringLiteral("Edição Capa")}});
    linha(QStringLiteral("Fornecedor"), {{"FORNECEDOR_CODIGO"}, {"FORNECEDOR_CODIGOF"}, {"FORNECEDOR_NOME"}});
    linha(QStringLiteral("Editora"), {{"EDITORA_CODIGO"}, {"EDITORA_NOME"}});
    linha(QStringLiteral("Autor"), {{"AUTOR_CODIGO"}, {"AUTOR_NOME"}});
    linha(QStringLiteral("Assunto"), {{"ASSUNTO_CODIGO"}, {"ASSUNTO_NOME"}});
    linha(QStringLiteral("Grupo"), {{"GRUPO_CODIGO"}, {"GRUPO_NOME"}});
    linha(QStringLiteral("Localização"), {{"LOCALIZACAO"}, {"CAPA", QString(), QStringLiteral("Capa")}});
    linha(QStringLiteral("Observação"), {{"OBSERVACAO"}});
    linha(QStringLiteral("Erro"), {{"ERRO"}});
    linha(QStringLiteral("Total Remessa"),
          {{"REMESSA_BRUTO", QStringLiteral("Total bruto remessa"), QStringLiteral("Bruto")},
           {"REMESSA_LIQUIDO", QStringLiteral("Total líquido remessa"), QStringLiteral("Líquido")}});
    linha(QStringLiteral("Total Encalhe"),
          {{"ENCALHE_BRUTO", QStringLiteral("Total bruto encalhe"), QStringLiteral("Bruto")},
           {"ENCALHE_LIQUIDO", QStringLiteral("Total líquido encalhe"), QStringLiteral("Líquido")}});
    linha(QStringLiteral("Total Venda"),
          {{"VENDA_BRUTO", QStringLiteral("Total bruto venda"), QStringLiteral("Bruto")},
           {"VENDA_LIQUIDO", QStringLiteral("Total líquido venda"), QStringLiteral("Líquido")}});
    for (const char *n : {"CE_CODIGO", "CE_CODIGOF"}) {
        // The call's codes are coloured like codes elsewhere (CorCodigo).
        Colorir(edit(QString::fromLatin1(n)), verde);
    }
    // The edition's and catalogues' data, and the computed totals, are shown but cannot be typed
    // into. Every name here must have an edit made by a linha call above, because edit() gives
    // null for an unknown field.
    for (const char *n : {"ISBN",           "PRECO",         "LANCAMENTO",        "RECOLHIMENTO",       "CAPA",
                          "OBSERVACAO",     "EDICAO_CAPA",   "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME",
                          "EDITORA_CODIGO", "EDITORA_NOME",  "AUTOR_CODIGO",      "AUTOR_NOME",         "ASSUNTO_CODIGO",
                          "ASSUNTO_NOME",   "GRUPO_CODIGO",  "GRUPO_NOME",        "LOCALIZACAO",        "DESCONTO",
                          "ERRO",           "REMESSA_BRUTO", "REMESSA_LIQUIDO",   "ENCALHE_BRUTO",      "ENCALHE_LIQUIDO",
                          "VENDA_BRUTO",    "VENDA_LIQUIDO"}) {
        TDBEdit *e = edit(QString::fromLatin1(n));
        e->setSomenteLeitura(true);
        Colorir(e, info);
    }
    // Focusing the window lands on the call code.
    setFocusProxy(edit(QStringLiteral("CE_CODIGO")));

    // --- List tab --------------------------------------------------------------------------------
    ordenarColunas({"CE_CODIGO",
                    "CE_CODIGOF",
                    "ITEM",
                    "PRODUTO_CODIGO",
                    "PRODUTO_CODIGOF",
                    "PRODUTO_NOME",
                    "EDICAO_CODIGO",
                    "EDICAO_CODIGOF",
                    "TITULO_CAPA",
                    "EDICAO_CAPA",
                    "CODIGO_BARRAS",
                    "REMESSA",
                    "ENCALHE",
                    "VENDA",
                    "ISBN",
                    "LANCAMENTO",
                    "RECOLHIMENTO",
                    "TIPO_RECOLHIMENTO",
                    "PRECO",
                    "DESCONTO",
                    "CAPA",
                    "LOCALIZACAO",
                    "OBSERVACAO",
                    "ERRO",
                    "FORNECEDOR_CODIGO",
                    "FORNECEDOR_CODIGOF",
                    "FORNECEDOR_NOME",
                    "EDITORA_CODIGO",
                    "EDITORA_NOME",
                    "AUTOR_CODIGO",
                    "AUTOR_NOME",
                    "ASSUNTO_CODIGO",
                    "ASSUNTO_NOME",
                    "GRUPO_CODIGO",
                    "GRUPO_NOME",
                    "REMESSA_BRUTO",
                    "REMESSA_LIQUIDO",
                    "ENCALHE_BRUTO",
                    "ENCALHE_LIQUIDO",
                    "VENDA_BRUTO",
                    "VENDA_LIQUIDO"});
    // A choice list for the recall type in the grid; skipped when the record set has no such
    // field.
    if (Field *f = registros().findField(QStringLiteral("TIPO_RECOLHIMENTO"))) {
        f->pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
    }
}

void TfCEItem::pintarVenda(bool ligado)
{
    // Repainted at once, so toggling shows the change without waiting for the next paint.
    PintarVenda(dbgLista, ligado, {QStringLiteral("CE_CODIGO"), QStringLiteral("CE_CODIGOF")});
    dbgLista->viewport()->update();
}

// When the product code or name has the focus (in the form, or as the list's current column), the
// product picked in cdsProduto is copied into the line. An empty product list copies nothing, and
// in neither case is the search box filled. Otherwise the paste goes to the search criteria.
void TfCEItem::colar()
{
    RecordSet &rs = registros();
    // A product pasted into a new line brings its first edition, as typing
    // its code does: a saved line keeps its edition.
    if (focoNoRegistro({QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME")})) {
        if (temRegistro(dm().cdsProduto)) {
            ProdutoNoCEItem(rs, *dm().cdsProduto);
        }
        return;
    }
    colarNaPesquisa();
}

// A blank read clears the status and the quantity. Otherwise, with "3" in Qtde and a code read,
// LerEncalhe counts 3, and with an empty or unreadable Qtde it counts 1. After Contou the quantity
// is cleared, so the next scan counts 1. Localizou and NaoEncontrou keep the quantity and beep.
void TfCEItem::lerEncalhe(const QString &lido, bool shift)
{
    const QString texto = lido.trimmed();
    if (texto.isEmpty()) {
        lLeitura->clear();
        eQuantidade->clear();
        return;
    }
    // The next scan goes into the code box, even when the read came from elsewhere.
    eCodigoBarras->setFocus(Qt::OtherFocusReason);
    bool ok = false;
    int quantidade = eQuantidade->text().toInt(&ok);
    if (!ok) {
        quantidade = 1;
    }
    LeituraEncalhe leitura = LeituraEncalhe::NaoEncontrou;
    // executar returns false when the work threw; the initial NaoEncontrou is then never shown.
    if (!executar([&] { leitura = LerEncalhe(dm(), texto, quantidade, shift); })) {
        return; // the message was shown; the code read waits in the box
    }
    QString resultado;
    switch (leitura) {
    case LeituraEncalhe::Contou:
        resultado = QStringLiteral("Encalhe: ") + texto;
        eQuantidade->clear();
        break;
    case LeituraEncalhe::Localizou:
        resultado = QStringLiteral("Localizou: ") + texto;
        QApplication::beep();
        break;
    case LeituraEncalhe::NaoEncontrou:
        resultado = QStringLiteral("Não encontrou: ") + texto;
        QApplication::beep();
        break;
    }
    // Shown beside the box, where the clerk looks; the title stays the
    // window's own (exports and listings take their names from it).
    lLeitura->setText(resultado);
    // Only an unknown code is red; any other result clears the colour left by an earlier miss.
    lLeitura->setStyleSheet(leitura == LeituraEncalhe::NaoEncontrou ? QStringLiteral("color: #c00000;") : QString());
    // Cleared only after a read that ran, so a failed one can be read again.
    eCodigoBarras->clear();
}

// i indexes Acoes. A row still being edited is posted first, so the plan counts it. With
// plano.itens 5 and parciais 2, "Zerar Venda" asks "Zerar Venda de 5 itens?" and adds the
// two-partial note. With 0 items and 2 partials it only informs. With 0 and 0, or with no prompt,
// nothing happens.
void TfCEItem::executarAcao(int i)
{
    const Acao &a = Acoes[i];
    RecordSet &rs = registros();
    executar([&] {
        if (rs.state() != DataState::Browse) {
            rs.post();
        }
        PlanoCEItem plano;
        {
            // The wait cursor covers only the preparation, so the question shows with the normal
            // cursor.
            ui::CursorEspera espera;
            plano = PrepararAcaoCEItem(dm(), a.acao);
        }
        const QString titulo = QString::fromUtf8(a.texto);
        // The lines the list shows but the action leaves alone, and why.
        const QString parciais =
            plano.parciais == 0 ? QString()
            : plano.parciais == 1
                ? QStringLiteral("\n\n1 item de recolhimento parcial fica como está: %1 não vale para ele.").arg(titulo)
                : QStringLiteral("\n\n%1 itens de recolhimento parcial ficam como estão: %2 não vale para eles.")
                      .arg(plano.parciais)
                      .arg(titulo);
        if (plano.itens == 0 && plano.parciais > 0 && dm().prompt()) {
            dm().prompt()->informacao(titulo, QStringLiteral("Nenhum item para alterar.") + parciais);
            return;
        }
        if (plano.itens == 0 || !dm().prompt()) {
            return;
        }
        if (dm().prompt()->mensagem(titulo,
                                    QStringLiteral("%1 de %2 %3?")
                                            .arg(titulo)
                                            .arg(plano.itens)
                                            .arg(plano.itens == 1 ? QStringLiteral("item") : QStringLiteral("itens"))
                                        + parciais,
                                    Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
            != Prompt::Ok) {
            return;
        }
        // The question was answered Ok; the whole plan is applied under a wait cursor.
        ui::CursorEspera espera;
        AplicarAcaoCEItem(dm(), plano);
    });
}

// A row being edited is posted first, so the file includes it. The Export dialog runs this inside
// executar.
void TfCEItem::exportarBaixada(const QString &arquivo)
{
    RecordSet &rs = registros();
    if (rs.state() != DataState::Browse) {
        rs.post();
    }
    ui::CursorEspera espera;
    GravarBaixada(rs, arquivo);
}

void TfCEItem::showEvent(QShowEvent *event)
{
    TfItens::showEvent(event);
    // Reapplies the shading, because the grid may have been rebuilt while hidden.
    pintarVenda(aPintarVenda->isChecked());
    // Reset on each showing: the Export dialog's default file name and the report title are taken
    // from windowTitle.
    setWindowTitle(QStringLiteral("Chamada Encalhe Item"));
}

void TfCEItem::hideEvent(QHideEvent *event)
{
    // Cleared so that an accepted partial return does not outlive the window.
    dm().AceitarEncalheParcial = false;
    TfItens::hideEvent(event);
}

// The Shift flag follows every key or mouse press aimed at any widget of this window. Enter is
// handled only for the focused widget, so a press seen on its way through other watched objects
// acts once. Only Keypad and Shift may accompany Enter: Ctrl+Enter passes through. Anything not
// taken here reaches TfCadastro's filter, which switches pages on Alt+mnemonic.
bool TfCEItem::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    if ((tipo == QEvent::KeyPress || tipo == QEvent::MouseButtonPress) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        // Returns on a partial recall are accepted while Shift is held as the
        // value is confirmed (by Enter, Tab or a click elsewhere).
        const auto *entrada = static_cast<QInputEvent *>(event);
        dm().AceitarEncalheParcial = entrada->modifiers().testFlag(Qt::ShiftModifier);
    }
    if (tipo == QEvent::KeyPress && watched == focusWidget()) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Keypad Enter and Shift+Enter count as Enter; any other modifier does not.
        const auto outros = tecla->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (enter && outros == 0) {
            if (watched == eCodigoBarras) {
                // Swallowed: the scanner's Enter makes no sound.
                lerEncalhe(eCodigoBarras->text(), tecla->modifiers().testFlag(Qt::ShiftModifier));
                return true;
            }
            if (watched == eQuantidade) {
                eCodigoBarras->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (tecla->modifiers().testFlag(Qt::ShiftModifier)) {
                // Shift+Enter confirms an edit as Enter does (with the flag on).
                if (auto *e = qobject_cast<TDBEdit *>(watched)) {
                    // When commit refuses the text the focus stays on the edit, but the key is
                    // consumed either way.
                    if (e->commit()) {
                        focusNextChild();
                    }
                    return true;
                }
            }
        }
    }
    return TfItens::eventFilter(watched, event);
}

// The callback returns the summary text, or nullopt when ImportarArquivoCE imported nothing. Only
// the first 10 differences are listed: with 13, ten lines are followed by "... e mais 3.". Lines
// not entered are listed through TextoErrosLinha.
void TfCEItem::importarArquivo(distribuidor::Tipo tipo, const QString &arquivo)
{
    importarCom(tipo, arquivo,
                [this, tipo](const auto &fornecedor, const QByteArray &dados, const auto &previa,
                             const Legenda &legenda) -> std::optional<QString> {
                    const auto resultado = ImportarArquivoCE(dm(), tipo, dados, fornecedor, previa, legenda);
                    if (!resultado) {
                        return std::nullopt;
                    }
                    QString texto = QStringLiteral("Chamada encalhe %1 (%2): %3 itens importados.")
                                        .arg(resultado->codigo)
                                        .arg(resultado->codigof)
                                        .arg(resultado->itens);
                    if (!resultado->diferencas.isEmpty()) {
                        texto += QStringLiteral("\n\nDiferenças (coluna Erro):\n")
                                 + resultado->diferencas.mid(0, 10).join(u'\n');
                        if (resultado->diferencas.size() > 10) {
                            texto += QStringLiteral("\n... e mais %1.").arg(resultado->diferencas.size() - 10);
                        }
                    }
                    if (!resultado->naoEntradas.isEmpty()) {
                        texto += QStringLiteral("\n\nNão importados:\n") + TextoErrosLinha(resultado->naoEntradas);
                    }
                    return texto;
                });
}
