/*
 * Builds the registration windows of the code-and-name tables from one description. TfCatalogo
 * turns the description's table and column list into the frame's three statements, adds the search
 * panel, and builds a form with data-aware code and name edits. Each subclass only supplies its
 * description. TfHistorico also adds a credit or debit choice under the name.
 */
#include "forms/Catalogos.h"
#include "widgets/Cores.h"

#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>

TfCatalogo::TfCatalogo(TdmA &dm, const Definicao &d, QWidget *parent)
    : TfCadastro(dm, QString::fromLatin1(d.nome), *d.registros, parent)
{
    setWindowTitle(d.titulo);
    // colunas has to end with a space, since FROM follows it directly: for Assunto this gives
    // "SELECT ID, CODIGO, NOME FROM ASSUNTO WHERE 1 = 2", which yields the columns and no rows.
    SelectNenhum = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela
                   + QStringLiteral(" WHERE 1 = 2");
    SelectPesquisa = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela
                     + QStringLiteral(" WHERE CODIGO = :CODIGO");
    // The trailing space lets the panel append its joins and WHERE part after the table name.
    SelectTodos = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela + u' ';

    painel = new TPainelPesquisa(*this, d.titulo, d.tabela);
    painel->comCodigoENome();
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;


    formulario = new QFormLayout(tsFormulario);
    dbeCodigo = new TDBEdit(tsFormulario);
    dbeCodigo->setObjectName(QStringLiteral("dbeCodigo"));
    dbeCodigo->setDataField(&registros(), QStringLiteral("CODIGO"));
    dbeCodigo->setPrompt(dm.prompt());
    dbeCodigo->setToolTip(QStringLiteral("Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
    QPalette p = dbeCodigo->palette();
    // Coloured as the code the user may type, the same colour the list's code column gets.
    p.setColor(QPalette::Base, QColor::fromRgb(CorCodigo));
    dbeCodigo->setPalette(p);
    dbeNome = new TDBEdit(tsFormulario);
    dbeNome->setObjectName(QStringLiteral("dbeNome"));
    dbeNome->setDataField(&registros(), QStringLiteral("NOME"));
    dbeNome->setPrompt(dm.prompt());
    formulario->addRow(QStringLiteral("&Código"), dbeCodigo);
    formulario->addRow(QStringLiteral("&Nome"), dbeNome);
    // Focus given to the window lands on the code edit.
    setFocusProxy(dbeCodigo);
    destacarCodigo(dbgLista);
}

TfAssunto::TfAssunto(TdmA &dm, QWidget *parent)
    : TfCatalogo(dm,
                 {"fAssunto", QStringLiteral("Assunto"), dm.cdsAssunto, QStringLiteral("ASSUNTO"),
                  QStringLiteral("ID, CODIGO, NOME ")},
                 parent)
{
}

TfAutor::TfAutor(TdmA &dm, QWidget *parent)
    : TfCatalogo(
        dm, {"fAutor", QStringLiteral("Autor"), dm.cdsAutor, QStringLiteral("AUTOR"), QStringLiteral("ID, CODIGO, NOME ")},
        parent)
{
}

TfEditora::TfEditora(TdmA &dm, QWidget *parent)
    : TfCatalogo(dm,
                 {"fEditora", QStringLiteral("Editora"), dm.cdsEditora, QStringLiteral("EDITORA"),
                  QStringLiteral("ID, CODIGO, NOME ")},
                 parent)
{
}

TfGrupo::TfGrupo(TdmA &dm, QWidget *parent)
    : TfCatalogo(
        dm, {"fGrupo", QStringLiteral("Grupo"), dm.cdsGrupo, QStringLiteral("GRUPO"), QStringLiteral("ID, CODIGO, NOME ")},
        parent)
{
}

TfHistorico::TfHistorico(TdmA &dm, QWidget *parent)
    : TfCatalogo(dm,
                 {"fHistorico", QStringLiteral("Histórico"), dm.cdsHistorico, QStringLiteral("HISTORICO"),
                  QStringLiteral("ID, CODIGO, NOME, CREDITO_DEBITO ")},
                 parent)
{
    // Built after the base constructor, so it becomes the form's third row, under "&Nome"; its
    // only values are C and D.
    dbcbCreditoDebito = new TDBComboBox(tsFormulario);
    dbcbCreditoDebito->setObjectName(QStringLiteral("dbcbCreditoDebito"));
    dbcbCreditoDebito->setItems({QStringLiteral("C"), QStringLiteral("D")});
    dbcbCreditoDebito->setDataField(&registros(), QStringLiteral("CREDITO_DEBITO"));
    dbcbCreditoDebito->setPrompt(dm.prompt());
    formulario->addRow(QStringLiteral("Crédito &Débito"), dbcbCreditoDebito);
}
