/*
 * Runs the delivery window, where each line keyed or scanned records one edition received on a
 * note. The constructor hands TfItens the table, the note picker and the functions that copy note,
 * supplier, product and edition rows into a line. It then lays out the form with a scanner edit
 * above the field rows. The scanner path runs in one direction: Enter in the scanner edit calls
 * lerCodigo, which readies a line and sets its bar code. Enter in the copies field then calls
 * gravarLinhaDoLeitor, which posts the line and hands focus back. m_linhaDoLeitor links these two
 * steps, and any state change away from Insert clears it.
 */
#include "forms/NotaItem.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/Nota.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "data/ImportarNota.h"
#include "data/RegrasNotaItem.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>


namespace {

// True only when the record set exists, is open and has a row. Copying from a catalogue that was
// never opened, or that found nothing, is then skipped instead of reading an empty row.
bool temRegistro(const RecordSet *rs)
{
    return rs && rs->active() && !rs->isEmpty();
}

} // namespace

// The block passed to TfItens also carries the F11 note picker, which builds a new TfNota on each
// use, and the closing setting, texts and routine used when the window offers to close the notes
// of its lines. Product copying here passes true, while colar passes false.
TfNotaItem::TfNotaItem(TdmA &dm, QWidget *parent)
    : TfItens(dm, *dm.cdsNotaItem,
              {QStringLiteral("fNotaItem"),
               QStringLiteral("Nota Item"),
               QStringLiteral("NOTA_ITEM"),
               QStringLiteral("NOTA"),
               QStringLiteral("Nota"),
               QStringLiteral("N"),
               QStringLiteral("Nota"),
               "aNota",
               QStringLiteral("F11"),
               QStringLiteral("Nota"),
               QKeySequence(Qt::Key_F11),
               [&dm]() -> TfCadastro * { return new TfNota(dm); },
               dm.cdsNota,
               NotaNoItem,
               FornecedorNoItem,
               [](RecordSet &l, const RecordSet &o) { return ProdutoNoItem(l, o, true); },
               EdicaoNoItem,
               true,
               &ValoresConfiguracao::FecharNota,
               QStringLiteral("Fechar Nota"),
               QStringLiteral("Fechar Nota?"),
               FecharNotas},
              parent)
{
    usarConsulta(QStringLiteral("cdsNotaItem"));
    // The picker action is found by the object name "aNota" given to the base above.
    aNota = findChild<QAction *>(QStringLiteral("aNota"));
    // Colar runs inside executar, as do the record set steps of this window, whose bool result the
    // scanner steps check to stop early.
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });

    definirImportacao(QStringLiteral("Nota"), QStringLiteral("lct"));

    // --- Form tab --------------------------------------------------------------------------------
    QFormLayout *formulario = this->formulario();
    // Green marks the codes the user keys; the information colour marks the read-only fields
    // filled in for the user.
    const QColor verde = QColor::fromRgb(CorCodigo);
    const QColor info = CorInformacao();
    eLeitor = new QLineEdit(tsFormulario);
    eLeitor->setObjectName(QStringLiteral("eLeitor"));
    // Eighteen characters hold the longest code the scanner is expected to send; longer input is
    // cut by the edit.
    eLeitor->setMaxLength(18);
    eLeitor->setPlaceholderText(QStringLiteral("Passe o leitor no código de barras"));
    eLeitor->setToolTip(QStringLiteral("Leitor de código de barras\r\nO código e Enter começam uma linha; "
                                       "a remessa e Enter a gravam"));
    // No Alt key of its own: Alt+L is the list's; the focus comes back here
    // after each line saved from it.
    formulario->addRow(QStringLiteral("Leitor"), eLeitor);
    // Each entry names a field, then optionally its hint and the label shown before it in the row.
    linha(QStringLiteral("&Nota"), {{"NOTA_CODIGO", QStringLiteral("Código Nota")},
                                    {"NOTA_CODIGOF", QStringLiteral("Códigof Nota\r\nDefinido pelo fornecedor")}});
    linha(QStringLiteral("&Item"), {{"ITEM"}});
    linha(QStringLiteral("Forne&cedor"), {{"FORNECEDOR_CODIGO"}, {"FORNECEDOR_CODIGOF"}, {"FORNECEDOR_NOME"}});
    linha(QStringLiteral("Prod&uto"), {{"PRODUTO_CODIGO", QStringLiteral("Código Produto")},
                                       {"PRODUTO_CODIGOF", QStringLiteral("Códigof Produto\r\nDefinido pelo fornecedor")},
                                       {"PRODUTO_NOME"}});
    linha(QStringLiteral("&Edição"),
          {{"EDICAO_CODIGO", QStringLiteral("Código Edição\r\nPreenchimento automático")},
           {"EDICAO_CODIGOF",
            QStringLiteral("Códigof Edição\r\nDefinido pelo fornecedor\r\nSe não informar, será igual ao código")},
           {"TITULO_CAPA"}});
    linha(QStringLiteral("Edição Capa"), {{"EDICAO_CAPA"}});
    linha(QStringLiteral("Código &Barras"), {{"CODIGO_BARRAS"}, {"ISBN", QString(), QStringLiteral("ISBN")}});
    linha(QStringLiteral("Preç&o"),
          {{"PRECO"},
           {"REMESSA", QString(), QStringLiteral("Reme&ssa")},
           {"DESCONTO",
            QStringLiteral("Desconto é a porcentagem de lucro sobre o preço de venda.\r\n"
                           "Exemplo: preço 10,00 com desconto 30 custa 7,00 à banca e dá 3,00 de lucro."),
            QStringLiteral("&Desconto")},
           {"MINIMO", QString(), QStringLiteral("&Mínimo")}});
    // The row is kept so the recollection type combo can be appended after the two dates.
    QHBoxLayout *linhaDatas = linha(QStringLiteral("Lançamento"),
                                    {{"LANCAMENTO"}, {"RECOLHIMENTO", QString(), QStringLiteral("Recol&himento")}});
    dbcbTipoRecolhimento = adicionarTipoRecolhimento(linhaDatas);
    linha(QStringLiteral("Editora"), {{"EDITORA_CODIGO"}, {"EDITORA_NOME"}});
    linha(QStringLiteral("Autor"), {{"AUTOR_CODIGO"}, {"AUTOR_NOME"}});
    linha(QStringLiteral("Assunto"), {{"ASSUNTO_CODIGO"}, {"ASSUNTO_NOME"}});
    linha(QStringLiteral("&Grupo"), {{"GRUPO_CODIGO"}, {"GRUPO_NOME"}});
    linha(QStringLiteral("Locali&zação"), {{"LOCALIZACAO"}, {"CAPA", QString(), QStringLiteral("Capa")}});
    linha(QStringLiteral("Obser&vação"), {{"OBSERVACAO"}});
    linha(QStringLiteral("Total Remessa"),
          {{"REMESSA_BRUTO", QStringLiteral("Total bruto remessa"), QStringLiteral("Bruto")},
           {"REMESSA_LIQUIDO", QStringLiteral("Total líquido remessa"), QStringLiteral("Líquido")}});
    // The code fields the user may key are coloured green.
    for (const char *n : {"NOTA_CODIGO", "NOTA_CODIGOF", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "EDICAO_CODIGOF"}) {
        Colorir(edit(QString::fromLatin1(n)), verde);
    }
    // The edition code and both totals can be read but not typed into, so their edits are locked
    // and given the information colour.
    for (const char *n : {"EDICAO_CODIGO", "REMESSA_BRUTO", "REMESSA_LIQUIDO"}) {
        TDBEdit *e = edit(QString::fromLatin1(n));
        e->setSomenteLeitura(true);
        Colorir(e, info);
    }
    // Focusing the window lands on the note code; showEvent may move it to the scanner edit.
    setFocusProxy(edit(QStringLiteral("NOTA_CODIGO")));

    // --- List tab --------------------------------------------------------------------------------
    ordenarColunas({"NOTA_CODIGO",
                    "NOTA_CODIGOF",
                    "ITEM",
                    "FORNECEDOR_CODIGO",
                    "FORNECEDOR_CODIGOF",
                    "FORNECEDOR_NOME",
                    "PRODUTO_CODIGO",
                    "PRODUTO_CODIGOF",
                    "PRODUTO_NOME",
                    "EDICAO_CODIGO",
                    "EDICAO_CODIGOF",
                    "TITULO_CAPA",
                    "EDICAO_CAPA",
                    "CODIGO_BARRAS",
                    "ISBN",
                    "LANCAMENTO",
                    "RECOLHIMENTO",
                    "TIPO_RECOLHIMENTO",
                    "PRECO",
                    "REMESSA",
                    "MINIMO",
                    "DESCONTO",
                    "CAPA",
                    "LOCALIZACAO",
                    "OBSERVACAO",
                    "EDITORA_CODIGO",
                    "EDITORA_NOME",
                    "AUTOR_CODIGO",
                    "AUTOR_NOME",
                    "ASSUNTO_CODIGO",
                    "ASSUNTO_NOME",
                    "GRUPO_CODIGO",
                    "GRUPO_NOME",
                    "REMESSA_BRUTO",
                    "REMESSA_LIQUIDO"});

    // A line begun by the scanner is finished by its copies: leaving it any
    // other way ends the scanner's turn.
    connect(&registros(), &RecordSet::stateChanged, this, [this] {
        // Post, cancel or a switch to Edit all leave Insert. Any of them clears the flag, so Enter
        // in the copies field stops saving the line and behaves as usual.
        if (registros().state() != DataState::Insert) {
            m_linhaDoLeitor = false;
        }
    });
}


// The callback reads, checks and enters the file and turns the outcome into the text shown to the
// user, or returns nothing when the import yields no result. For example, notes with 3 and 5 items
// give "8 itens importados." followed by one line per note.
void TfNotaItem::importarArquivo(distribuidor::Tipo tipo, const QString &arquivo)
{
    importarCom(tipo, arquivo,
                [this, tipo](const auto &fornecedor, const QByteArray &dados, const auto &previa,
                             const Legenda &legenda) -> std::optional<QString> {
                    const auto resultado = ImportarArquivoNota(dm(), tipo, dados, fornecedor, previa, legenda);
                    // An empty result means nothing was entered, so no summary is shown.
                    if (!resultado) {
                        return std::nullopt;
                    }
                    int itens = 0;
                    QStringList notas;
                    // The item count in the first line is the sum over all notes in the file.
                    for (const NotaImportada &n : resultado->notas) {
                        itens += n.itens;
                        notas << QStringLiteral("Nota %1 (%2): %3 itens, %4 produtos novos")
                                     .arg(n.codigo)
                                     .arg(n.codigof)
                                     .arg(n.itens)
                                     .arg(n.produtosNovos);
                    }
                    QString texto = QStringLiteral("%1 itens importados.").arg(itens);
                    if (!notas.isEmpty()) {
                        texto += u'\n' + notas.join(u'\n');
                    }
                    // Lines of the file that were not entered follow after a blank line, one
                    // message per line.
                    if (!resultado->naoEntradas.isEmpty()) {
                        texto += QStringLiteral("\n\nNão importados:\n") + TextoErrosLinha(resultado->naoEntradas);
                    }
                    return texto;
                });
}

// The product is copied without the flag the constructor passes, so this paste uses the other mode
// of ProdutoNoItem.
void TfNotaItem::colar()
{
    RecordSet &rs = registros();
    // A product pasted into a line takes the whole product, and only into a
    // new line: a saved line keeps the product its edition belongs to.
    if (focoNoRegistro({QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME")})) {
        // Outside Insert, or with no current product row, nothing is pasted. The search edits are
        // not touched either, because the function returns in both cases.
        if (rs.state() == DataState::Insert && temRegistro(dm().cdsProduto)) {
            ProdutoNoItem(rs, *dm().cdsProduto, false);
        }
        return;
    }
    // With the focus anywhere else, the paste goes to the focused search edit.
    colarNaPesquisa();
}

void TfNotaItem::lerCodigo(const QString &codigo)
{
    const QString lido = codigo.trimmed();
    // A read made only of spaces is ignored and leaves the line as it was.
    if (lido.isEmpty()) {
        return;
    }
    // For example, if the note was typed and then the code scanned, the line is in Insert with no
    // product, so it is reused. A line that already has a product is posted and a new one is
    // appended.
    RecordSet &rs = registros();
    // A new line without a product yet (the note typed first) takes the
    // code; any other line still open is saved first: refused, it stays for
    // correction and the code read waits in the scanner's edit.
    const bool semProduto = rs.state() == DataState::Insert && rs.fieldByName(QStringLiteral("PRODUTO_ID")).isNull()
                            && rs.fieldByName(QStringLiteral("PRODUTO_NOME")).asString().isEmpty();
    if (!semProduto) {
        if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
            // If the post fails, the code stays in the scanner edit and the open line stays on
            // screen for correction.
            if (!executar([&] { rs.post(); })) {
                return;
            }
        }
        // If the append fails, the code stays unused in the scanner edit.
        if (!executar([&] { rs.append(); })) {
            return;
        }
    }
    // The scanner edit is cleared only once a line is ready for the code.
    eLeitor->clear();
    // The form tab is brought forward so the fields being filled are visible.
    pcCadastro->setCurrentWidget(tsFormulario);
    // PRODUTO_ID is read only after the bar code is set, so whatever setting the code fills in
    // decides which edit is focused next.
    executar([&] { rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(lido); });
    // Set after the code is written, so only a line begun here saves on Enter in the copies field.
    m_linhaDoLeitor = true;
    // A known product needs only its copies; a new one its name first.
    TDBEdit *proximo = edit(rs.fieldByName(QStringLiteral("PRODUTO_ID")).isNull() ? QStringLiteral("PRODUTO_NOME")
                                                                                  : QStringLiteral("REMESSA"));
    // The whole text is selected so the next keys replace it.
    proximo->setFocus(Qt::OtherFocusReason);
    proximo->selectAll();
}

void TfNotaItem::showEvent(QShowEvent *event)
{
    // Only a show started by the program moves the focus; a show from the window system keeps the
    // focus where it was. Without a current note the note code keeps the focus.
    TfItens::showEvent(event);
    // A delivery being continued goes on by the scanner; the first one
    // starts with the distributor's note number.
    if (!event->spontaneous() && pcCadastro->currentWidget() == tsFormulario && dm().ultimos.NotaID > 0) {
        eLeitor->setFocus(Qt::OtherFocusReason);
    }
}

// The event filter consumes Enter, so the edit never writes the copies itself. The text is
// committed into the field by hand before the post; if that is refused, the line stays open.
bool TfNotaItem::gravarLinhaDoLeitor()
{
    TDBEdit *remessa = edit(QStringLiteral("REMESSA"));
    if (!remessa->commit()) {
        return false;
    }
    if (!executar([this] { registros().post(); })) {
        return false;
    }
    // Focus returns to the scanner for the next code; the post has already cleared m_linhaDoLeitor
    // through stateChanged.
    eLeitor->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TfNotaItem::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at the focused control are handled; keys reaching other watched
    // objects pass through.
    if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that modifier is masked out and both Enter keys
        // count. Shift, Ctrl or Alt with Enter do not count and pass on.
        const bool enter = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
                           && (tecla->modifiers() & ~Qt::KeypadModifier) == 0;
        if (enter && watched == eLeitor) {
            lerCodigo(eLeitor->text());
            return true;
        }
        // Enter saves the line only on a line begun by the scanner that is still being inserted. A
        // line typed by hand, or one being edited, keeps the usual Enter.
        if (enter && m_linhaDoLeitor && watched == edit(QStringLiteral("REMESSA"))
            && registros().state() == DataState::Insert) {
            gravarLinhaDoLeitor();
            return true;
        }
    }
    // All other events go to the TfCadastro filter.
    return TfCadastro::eventFilter(watched, event);
}
