/*
 * Builds the registration window of the saved searches over PESQUISA: its three SELECT statements,
 * a search panel with the code, name and window criteria, and a form of data-bound controls. The
 * SQL text sits in a plain text edit that is not data-bound. carregarSQL copies the current row's
 * SQL field into that edit whenever the record set resets, changes state, moves or changes a row.
 * guardarSQL writes typed text back, first putting the record set into edit or insert.
 * m_carregando is set around every load so its textChanged is not written back. Closing the window
 * stores the current search's name in the preferences and closes the record set.
 */
#include "forms/Pesquisas.h"

#include "widgets/Cores.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QPlainTextEdit>

// Window keys shared by the panel's "Janela" drop-down and the form's data-bound drop-down, so
// both offer the same entries.
QStringList JanelasPesquisa()
{
    return {QStringLiteral("Assunto"),         QStringLiteral("Autor"),
            QStringLiteral("Chamada Encalhe"), QStringLiteral("Chamada Encalhe Item"),
            QStringLiteral("Cliente"),         QStringLiteral("Edição"),
            QStringLiteral("Editora"),         QStringLiteral("Encomenda"),
            QStringLiteral("Fornecedor"),      QStringLiteral("Genérico"),
            QStringLiteral("Grupo"),           QStringLiteral("Histórico"),
            QStringLiteral("Movimento"),       QStringLiteral("Nota"),
            QStringLiteral("Nota Item"),       QStringLiteral("Pesquisa"),
            QStringLiteral("Produto"),         QStringLiteral("Vendedor")};
}

TfPesquisa::TfPesquisa(TdmA &dm, QWidget *parent) : TfCadastro(dm, QStringLiteral("fPesquisa"), *dm.cdsPesquisa, parent)
{
    setWindowTitle(QStringLiteral("Pesquisa"));
    const QString colunas = QStringLiteral("ID, CODIGO, NOME, JANELA, SQL ");
    // "WHERE 1 = 2" matches no row, so this statement opens the record set with its columns but
    // without rows.
    SelectNenhum = QStringLiteral("SELECT ") + colunas + QStringLiteral("FROM PESQUISA WHERE 1 = 2");
    SelectPesquisa = QStringLiteral("SELECT ") + colunas + QStringLiteral("FROM PESQUISA WHERE CODIGO = :CODIGO");
    SelectTodos = QStringLiteral("SELECT ") + colunas + QStringLiteral("FROM PESQUISA ");

    painel = new TPainelPesquisa(*this, QStringLiteral("Pesquisa"), QStringLiteral("PESQUISA"));
    painel->comCodigoENome();
    cbJanela = new QComboBox;
    cbJanela->setObjectName(QStringLiteral("cbJanela"));
    cbJanela->addItems(JanelasPesquisa());
    // No entry is chosen, so the drop-down holds no text and its criterion does not apply until a
    // window is picked.
    cbJanela->setCurrentIndex(-1);
    cbJanela->setMaxVisibleItems(20);
    painel->adicionarControle(QStringLiteral("&Janela"), cbJanela);
    // The chosen text goes unchanged (Valor::Texto) into the JANELA parameter.
    painel->adicionarCriterio(
        {cbJanela, QStringLiteral("JANELA = :JANELA "), QStringLiteral("JANELA"), TPainelPesquisa::Valor::Texto, {}});
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;


    auto *form = new QFormLayout(tsFormulario);
    dbeCodigo = new TDBEdit(tsFormulario);
    dbeCodigo->setObjectName(QStringLiteral("dbeCodigo"));
    dbeCodigo->setDataField(&registros(), QStringLiteral("CODIGO"));
    QPalette p = dbeCodigo->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(CorCodigo));
    dbeCodigo->setPalette(p);
    dbeNome = new TDBEdit(tsFormulario);
    dbeNome->setObjectName(QStringLiteral("dbeNome"));
    dbeNome->setDataField(&registros(), QStringLiteral("NOME"));
    dbcbJanela = new TDBComboBox(tsFormulario);
    dbcbJanela->setObjectName(QStringLiteral("dbcbJanela"));
    dbcbJanela->setItems(JanelasPesquisa());
    dbcbJanela->setDataField(&registros(), QStringLiteral("JANELA"));
    for (TDBEdit *e : {dbeCodigo, dbeNome}) {
        e->setPrompt(dm.prompt());
    }
    dbcbJanela->setPrompt(dm.prompt());
    dbmSQL = new QPlainTextEdit(tsFormulario);
    dbmSQL->setObjectName(QStringLiteral("dbmSQL"));
    form->addRow(QStringLiteral("&Código"), dbeCodigo);
    form->addRow(QStringLiteral("&Nome"), dbeNome);
    form->addRow(QStringLiteral("&Janela"), dbcbJanela);
    form->addRow(QStringLiteral("&SQL"), dbmSQL);
    setFocusProxy(dbeCodigo);
    destacarCodigo(dbgLista);

    RecordSet &rs = registros();
    // Both signals take the same slot, so a reopened record set and a change of state (for example
    // a cancelled edit) reload the text.
    for (auto sinal : {&RecordSet::layoutReset, &RecordSet::stateChanged}) {
        connect(&rs, sinal, this, &TfPesquisa::carregarSQL);
    }
    connect(&rs, &RecordSet::currentChanged, this, &TfPesquisa::carregarSQL);
    connect(&rs, &RecordSet::rowChanged, this, &TfPesquisa::carregarSQL);
    connect(dbmSQL, &QPlainTextEdit::textChanged, this, &TfPesquisa::guardarSQL);
    // Text typed is handed over before a post from a button or a shortcut.
    rs.addEditor(dbmSQL, [this] {
        guardarSQL();
        return true;
    });
    // When the text edit is destroyed, it is removed from the record set's editors, so a later
    // post does not call back into it.
    connect(dbmSQL, &QObject::destroyed, &rs, [&rs, o = static_cast<QObject *>(dbmSQL)] { rs.removeEditor(o); });
}

void TfPesquisa::carregarSQL()
{
    RecordSet &rs = registros();
    // The field is looked up only on an open record set; without it the edit is emptied and made
    // read-only.
    const Field *f = rs.active() ? rs.findField(QStringLiteral("SQL")) : nullptr;
    // An empty record set shows empty text but stays editable, so typing there makes guardarSQL
    // append a row.
    const QString texto = f && !rs.isEmpty() ? f->asString() : QString();
    // Loading only on a difference avoids resetting the cursor and firing textChanged while the
    // user types the same text.
    if (texto != dbmSQL->toPlainText()) {
        m_carregando = true;
        dbmSQL->setPlainText(texto);
        m_carregando = false;
    }
    dbmSQL->setReadOnly(!f);
}

void TfPesquisa::guardarSQL()
{
    RecordSet &rs = registros();
    Field *f = rs.active() ? rs.findField(QStringLiteral("SQL")) : nullptr;
    if (m_carregando || !f) {
        return;
    }
    QString texto = dbmSQL->toPlainText();
    // Text longer than 5000 characters is cut and put back into the edit under the flag; pasting
    // 5200 characters keeps the first 5000.
    if (texto.size() > 5000) {
        texto.truncate(5000);
        m_carregando = true;
        dbmSQL->setPlainText(texto);
        m_carregando = false;
    }
    // Text equal to the stored value starts no edit, so a load or an undo back to it leaves the
    // record set's state unchanged.
    if (f->asString() == texto) {
        return;
    }
    executar([&] {
        // A record set already editing or inserting is only given the value; otherwise an empty
        // one gets a new row and a non-empty one edits the current row.
        if (rs.state() != DataState::Edit && rs.state() != DataState::Insert) {
            if (rs.isEmpty()) {
                rs.append();
            } else {
                rs.edit();
            }
        }
        f->setValue(texto);
    });
}

void TfPesquisa::mostrarPesquisa(int id)
{
    // Cleared first, so a look-up that does not complete inside executar leaves 0 rather than an
    // earlier code.
    Codigo = 0;
    executar([&] { Codigo = dm().CodigoPesquisa(id); });
}

bool TfPesquisa::podeFechar()
{
    // The frame's checks come first; when they refuse, nothing is stored and the record set stays
    // open.
    if (!TfCadastro::podeFechar()) {
        return false;
    }
    RecordSet &rs = registros();
    // The stored name is empty when the record set is closed or empty.
    const Field *nome = rs.active() && !rs.isEmpty() ? rs.findField(QStringLiteral("NOME")) : nullptr;
    dm().preferencias.NomePesquisa = nome ? nome->asString() : QString();
    rs.close();
    return true;
}
