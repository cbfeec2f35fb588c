#include "forms/CE.h"

#include "forms/Catalogos.h"
#include "forms/DBControls.h"
#include "forms/MDBGrid.h"

#include "data/A.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <tuple>

TfCE::TfCE(TdmA &dm, QWidget *parent)
    : TfCadastro(dm, QStringLiteral("fCE"), *dm.cdsCE, parent)
{
    setWindowTitle(QStringLiteral("Chamada Encalhe"));
    setHelpContext(310);
    const QString colunas = QStringLiteral("SELECT ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, FECHADA, USUARIO, "
                                           "OBSERVACAO ");
    SelectNenhum = colunas + QStringLiteral("FROM CE WHERE 1 = 2");
    SelectPesquisa = colunas + QStringLiteral("FROM CE WHERE CODIGO = :CODIGO");
    SelectTodos = colunas + QStringLiteral("FROM CE ");

    painel = new TPainelPesquisa(*this, QStringLiteral("Chamada Encalhe"), QStringLiteral("CE"));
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

    // --- Actions ---------------------------------------------------------------------------------
    const std::pair<QAction *, int> tags[] = {{aInsert, 311}, {aUpdate, 312}, {aDelete, 313}, {aClonar, 314},
                                              {aContar, 315}, {aDeletarTodos, 316}, {aExportar, 317},
                                              {aImportar, 318}, {aRelatorio, 319}};
    for (const auto &[acao, tag] : tags) {
        acao->setProperty("tag", tag);
    }
    aRelatorioCE = new QAction(QStringLiteral("Relatório Chamada Encalhe..."), this);
    aRelatorioCE->setObjectName(QStringLiteral("aRelatorioCE"));
    aRelatorioCE->setProperty("tag", 460);
    aRelatorioCE->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    addAction(aRelatorioCE);
    // The return-call report comes later; until then its action stays off.
    aRelatorioCE->setEnabled(false);
    pmCadastro->addAction(aRelatorioCE);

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
    dbeCodigof->setToolTip(QStringLiteral("Códigof Chamada Encalhe\r\nDefinido pelo fornecedor"));
    Colorir(dbeCodigof, QColor::fromRgb(CorCodigo));
    dbeEmissao = campo("EMISSAO", QStringLiteral("&Emissão"));
    dbeAlteracao = campo("ALTERACAO", QStringLiteral("Alteração"));
    dbeAlteracao->setSomenteLeitura(true);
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
    dbeVencimento = campo("VENCIMENTO", QStringLiteral("Venci&mento"));
    setFocusProxy(dbeCodigo);

    // --- List tab --------------------------------------------------------------------------------
    if (Field *f = registros().findField(QStringLiteral("FECHADA"))) {
        f->pickList = {QStringLiteral("N"), QStringLiteral("S")};
    }
    modelo->setReadOnlyColumn(QStringLiteral("ALTERACAO"), true);
    // The distributor's number is the one the user types: on green, as in the form.
    TMDBGrid *grade = dbgLista;
    grade->setDesenhoCelula([grade](QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice) {
        const Field *f = grade->campoDaColuna(indice.column());
        if (!f || f->name() != QLatin1String("CODIGOF") || grade->celulaDestacada(indice)
            || (opcao.state & QStyle::State_Selected)) {
            return;
        }
        QStyleOptionViewItem verde(opcao);
        verde.backgroundBrush = QColor::fromRgb(CorCodigo);
        grade->desenharCelulaPadrao(painter, verde, indice);
    });
}

void TfCE::showEvent(QShowEvent *event)
{
    TfCadastro::showEvent(event);
    // The call's code first, whether the window lists calls or picks one.
    dbeCodigo->setFocus();
}
