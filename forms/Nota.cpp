#include "forms/Nota.h"

#include "forms/Catalogos.h"
#include "forms/DBControls.h"
#include "forms/MDBGrid.h"

#include "data/A.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

TfNota::TfNota(TdmA &dm, QWidget *parent)
    : TfCadastro(dm, QStringLiteral("fNota"), *dm.cdsNota, parent)
{
    setWindowTitle(QStringLiteral("Nota"));
    setHelpContext(210);
    const QString colunas = QStringLiteral("SELECT ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, FECHADA, USUARIO, OBSERVACAO ");
    SelectNenhum = colunas + QStringLiteral("FROM NOTA WHERE 1 = 2");
    SelectPesquisa = colunas + QStringLiteral("FROM NOTA WHERE CODIGO = :CODIGO");
    SelectTodos = colunas + QStringLiteral("FROM NOTA ");

    painel = new TPainelPesquisa(*this, QStringLiteral("Nota"), QStringLiteral("NOTA"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // --- Search tab ------------------------------------------------------------------------------
    std::tie(eCodigoDe, eCodigoAte) = painel->adicionarFaixa(QStringLiteral("&Código"), QStringLiteral("eCodigoDe"),
                                                             QStringLiteral("eCodigoAte"), QStringLiteral("CODIGO"),
                                                             QStringLiteral("CODIGO"));
    std::tie(eCodigofDe, eCodigofAte) = painel->adicionarFaixa(QStringLiteral("Có&digof"), QStringLiteral("eCodigofDe"),
                                                               QStringLiteral("eCodigofAte"), QStringLiteral("CODIGOF"),
                                                               QStringLiteral("CODIGOF"));
    const QDate hoje = dm.Data.isValid() ? dm.Data : QDate::currentDate();
    emissao = painel->adicionarDatas(QStringLiteral("&Emissão"), QStringLiteral("Emissao"), hoje,
                                     QStringLiteral("EMISSAO >= :EMISSAO_DE "), QStringLiteral("EMISSAO_DE"),
                                     QStringLiteral("EMISSAO <= :EMISSAO_ATE "), QStringLiteral("EMISSAO_ATE"));
    alteracao = painel->adicionarDatas(QStringLiteral("&Alteração"), QStringLiteral("Alteracao"), hoje,
                                       QStringLiteral("ALTERACAO >= :ALTERACAO_DE "), QStringLiteral("ALTERACAO_DE"),
                                       QStringLiteral("ALTERACAO <= :ALTERACAO_ATE "), QStringLiteral("ALTERACAO_ATE"));

    const std::pair<QAction *, int> tags[] = {{aInsert, 211}, {aUpdate, 212}, {aDelete, 213}, {aClonar, 214},
                                              {aContar, 215}, {aDeletarTodos, 216}, {aExportar, 217},
                                              {aImportar, 218}, {aRelatorio, 219}};
    for (const auto &[acao, tag] : tags) {
        acao->setProperty("tag", tag);
    }

    // --- Form tab --------------------------------------------------------------------------------
    auto *formulario = new QFormLayout(tsFormulario);
    const QColor info = CorInformacao();
    const auto campo = [this, formulario](const char *nome, const QString &rotulo) {
        auto *e = new TDBEdit(tsFormulario);
        const QString n = QString::fromLatin1(nome);
        QString objeto = n.toLower();
        objeto[0] = objeto[0].toUpper();
        e->setObjectName(QStringLiteral("dbe") + objeto);
        e->setDataField(&registros(), n);
        e->setPrompt(this->dm().prompt());
        formulario->addRow(rotulo, e);
        return e;
    };
    dbeCodigo = campo("CODIGO", QStringLiteral("&Código"));
    dbeCodigo->setSomenteLeitura(true);
    Colorir(dbeCodigo, info);
    dbeCodigof = campo("CODIGOF", QStringLiteral("Có&digof"));
    dbeCodigof->setToolTip(QStringLiteral("Códigof Nota\r\nDefinido pelo fornecedor"));
    Colorir(dbeCodigof, QColor::fromRgb(CorCodigo));
    dbeEmissao = campo("EMISSAO", QStringLiteral("&Emissão"));
    dbeAlteracao = campo("ALTERACAO", QStringLiteral("Alteração"));
    Colorir(dbeAlteracao, info);
    dbcbFechada = new TDBComboBox(tsFormulario);
    dbcbFechada->setObjectName(QStringLiteral("dbcbFechada"));
    dbcbFechada->setItems({QStringLiteral("N"), QStringLiteral("S")});
    dbcbFechada->setDataField(&registros(), QStringLiteral("FECHADA"));
    dbcbFechada->setPrompt(dm.prompt());
    formulario->addRow(QStringLiteral("Fec&hada"), dbcbFechada);
    dbeUsuario = campo("USUARIO", QStringLiteral("&Usuário"));
    dbeUsuario->setSomenteLeitura(true);
    Colorir(dbeUsuario, info);
    dbeObservacao = campo("OBSERVACAO", QStringLiteral("Obser&vação"));
    setFocusProxy(dbeCodigo);

    // --- List tab --------------------------------------------------------------------------------
    if (Field *f = registros().findField(QStringLiteral("FECHADA"))) {
        f->pickList = {QStringLiteral("N"), QStringLiteral("S")};
    }
    modelo->setReadOnlyColumn(QStringLiteral("ALTERACAO"), true);
    destacarCodigo(dbgLista);
}
