#include "forms/Documento.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>

#include <tuple>

// Builds the common part of the document-header windows. It derives the three statements from the
// description's table and extra columns, adds the search panel's code, distributor-code and date
// criteria, builds a form of data-aware edits, and sets the list's read-only and highlighted
// columns. Subclasses add their own fields through adicionarCampo, which appends rows after the
// common ones.
TfDocumento::TfDocumento(TdmA &dm, RecordSet &rs, const Definicao &d, QWidget *parent) : TfCadastro(dm, d.nome, rs, parent)
{
    setWindowTitle(d.titulo);
    // d.colunas lands right before FECHADA and so must end with ", ": left empty for NOTA it gives
    // "SELECT ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, FECHADA, USUARIO, OBSERVACAO FROM NOTA
    // WHERE 1 = 2".
    const QString colunas = QStringLiteral("SELECT ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, %1FECHADA, USUARIO, OBSERVACAO ")
                                .arg(d.colunas);
    SelectNenhum = colunas + QStringLiteral("FROM %1 WHERE 1 = 2").arg(d.tabela);
    SelectPesquisa = colunas + QStringLiteral("FROM %1 WHERE CODIGO = :CODIGO").arg(d.tabela);
    // Ends in a space so the panel can append its joins and WHERE part.
    SelectTodos = colunas + QStringLiteral("FROM %1 ").arg(d.tabela);

    painel = new TPainelPesquisa(*this, d.titulo, d.tabela);
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // --- Search tab ------------------------------------------------------------------------------
    std::tie(eCodigoDe, eCodigoAte) = painel->adicionarFaixa(QStringLiteral("&Código"), QStringLiteral("eCodigoDe"),
                                                             QStringLiteral("eCodigoAte"), QStringLiteral("CODIGO"),
                                                             QStringLiteral("CODIGO"));
    std::tie(eCodigofDe, eCodigofAte) = painel->adicionarFaixa(QStringLiteral("Có&digof"), QStringLiteral("eCodigofDe"),
                                                               QStringLiteral("eCodigofAte"), QStringLiteral("CODIGOF"),
                                                               QStringLiteral("CODIGOF"));
    // The session's date when it is valid, else the machine's date, seeds both date pairs.
    const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
    emissao = painel->adicionarDatas(QStringLiteral("&Emissão"), QStringLiteral("Emissao"), hoje,
                                     QStringLiteral("EMISSAO >= :EMISSAO_DE "), QStringLiteral("EMISSAO_DE"),
                                     QStringLiteral("EMISSAO <= :EMISSAO_ATE "), QStringLiteral("EMISSAO_ATE"));
    alteracao = painel->adicionarDatas(QStringLiteral("&Alteração"), QStringLiteral("Alteracao"), hoje,
                                       QStringLiteral("ALTERACAO >= :ALTERACAO_DE "), QStringLiteral("ALTERACAO_DE"),
                                       QStringLiteral("ALTERACAO <= :ALTERACAO_ATE "), QStringLiteral("ALTERACAO_ATE"));

    // --- Actions ---------------------------------------------------------------------------------

    // --- Form tab --------------------------------------------------------------------------------
    m_formulario = new QFormLayout(tsFormulario);
    const QColor info = CorInformacao();
    dbeCodigo = adicionarCampo("CODIGO", QStringLiteral("&Código"));
    // Filled by the program: read-only and in the information colour, as are the change date and
    // the user.
    dbeCodigo->setSomenteLeitura(true);
    Colorir(dbeCodigo, info);
    dbeCodigof = adicionarCampo("CODIGOF", QStringLiteral("Có&digof"));
    dbeCodigof->setToolTip(d.dicaCodigof);
    Colorir(dbeCodigof, QColor::fromRgb(CorCodigo));
    dbeEmissao = adicionarCampo("EMISSAO", QStringLiteral("&Emissão"));
    dbeAlteracao = adicionarCampo("ALTERACAO", QStringLiteral("Alteração"));
    dbeAlteracao->setSomenteLeitura(true);
    Colorir(dbeAlteracao, info);
    dbcbFechada = new TDBComboBox(tsFormulario);
    dbcbFechada->setObjectName(QStringLiteral("dbcbFechada"));
    dbcbFechada->setItems({QStringLiteral("N"), QStringLiteral("S")});
    dbcbFechada->setDataField(&registros(), QStringLiteral("FECHADA"));
    dbcbFechada->setPrompt(dm.prompt());
    m_formulario->addRow(QStringLiteral("Fec&hada"), dbcbFechada);
    dbeUsuario = adicionarCampo("USUARIO", QStringLiteral("&Usuário"));
    dbeUsuario->setSomenteLeitura(true);
    Colorir(dbeUsuario, info);
    dbeObservacao = adicionarCampo("OBSERVACAO", QStringLiteral("Obser&vação"));
    setFocusProxy(dbeCodigo);

    // --- List tab --------------------------------------------------------------------------------
    if (Field *f = registros().findField(QStringLiteral("FECHADA"))) {
        f->pickList = {QStringLiteral("N"), QStringLiteral("S")};
    }
    // Locked in the list just as their edits are in the form.
    modelo->setReadOnlyColumn(QStringLiteral("ALTERACAO"), true);
    modelo->setReadOnlyColumn(QStringLiteral("CODIGO"), true);
    // The distributor's number is the one the user types: on green, as in the form.
    destacarCodigo(dbgLista, {QStringLiteral("CODIGOF")});
}

TDBEdit *TfDocumento::adicionarCampo(const char *nome, const QString &rotulo)
{
    auto *e = new TDBEdit(tsFormulario);
    // The object name is the field name in lower case with its first letter raised: "CODIGOF"
    // gives "dbeCodigof", "OBSERVACAO" gives "dbeObservacao"; nome must not be empty, since
    // objeto[0] is read.
    const QString n = QString::fromLatin1(nome);
    QString objeto = n.toLower();
    objeto[0] = objeto[0].toUpper();
    e->setObjectName(QStringLiteral("dbe") + objeto);
    e->setDataField(&registros(), n);
    e->setPrompt(dm().prompt());
    m_formulario->addRow(rotulo, e);
    return e;
}

void TfDocumento::showEvent(QShowEvent *event)
{
    // Set after the base's own handling, so this is the focus left when the window shows.
    TfCadastro::showEvent(event);
    // The code first, whether the window lists documents or picks one.
    dbeCodigo->setFocus();
}
