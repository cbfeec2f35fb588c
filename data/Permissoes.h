#pragma once

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class TdmA;

namespace db {
class Connection;
}

// Who may do what: the program's flags (PERMITE of PERMISSAO, one "S"/"N"
// per numbered function) and the server's privileges on every table, edited
// together as one tree and written together in one transaction.
namespace permissao {

// PERMITE holds this many flags; position k (from 1) is the function k.
constexpr int kFlags = 1000;
QString Nenhuma(); // 1000 times "N"
QString Todas();   // 1000 times "S"

// A server user name the program may put in a GRANT, REVOKE or the security
// service: a letter A..Z, then letters, digits or "_", 31 at most. Anything
// else is refused with its message (a name like `X", PUBLIC --` would grant
// to everyone once joined into a statement).
bool NomeValido(const QString &usuario);
// The server's administrator, never restricted (any mix of cases).
bool EhSysdba(const QString &usuario);
void VerificarNome(const QString &usuario);

struct No {
    enum class Tipo {
        Rotulo,     // "Menu", "Tabela", a table: no box
        Programa,   // a program function: its flag at `chave`
        Privilegio, // "Consultar"/"Inserir"/"Alterar"/"Deletar" of `tabela`
        Coluna,     // the update right of `coluna` of `tabela`
    };
    QString texto;
    Tipo tipo = Tipo::Rotulo;
    int chave = 0;
    QString tabela;
    QString coluna;
    QChar privilegio; // S, I, U, D
    int pai = -1;
    QVector<int> filhos;
    bool marcado = false;

    bool temCaixa() const { return tipo != Tipo::Rotulo; }
};

// The server's privileges of one user as "P;TABELA;COLUNA" (column empty for
// the whole table), names trimmed.
using Privilegios = QSet<QString>;
Privilegios LerPrivilegios(db::Connection &conexao, const QString &usuario);

// The permission tree: the program's menus and windows, then every user table
// with its four rights and the update right of each column.
class Arvore
{
public:
    // Builds the tree; the tables and columns come from the catalogue.
    void construir(db::Connection &conexao);
    const QVector<No> &nos() const { return m_nos; }
    const No &no(int i) const { return m_nos.at(i); }
    int raizMenu() const { return m_menu; }
    int raizTabela() const { return m_tabela; }
    // The node at a path of texts from the root ({"Menu", "Nota", "Nota Item"},
    // {"Tabela", "NOTA", "Alterar", "DATA"}); -1 when there is none.
    int encontrar(const QStringList &caminho) const;

    // The check states for one user: the program flags from `permite`, the
    // rights from `privilegios`. A column shows checked when the user may
    // update it (a table-wide update right covers every column), and
    // "Alterar" shows checked when the user may update any column: what the
    // tree shows is what the server enforces.
    void carregar(const QString &permite, const Privilegios &privilegios);
    // Every box unchecked, flags all "N".
    void limpar();

    // Checks or unchecks a node with a box. A program node also writes its
    // flag. "Alterar" carries its columns along; checking a column checks
    // "Alterar", unchecking the last one unchecks it. Returns the nodes whose
    // state changed.
    QVector<int> marcar(int i, bool marcado);
    QVector<int> alternar(int i) { return marcar(i, !m_nos.at(i).marcado); }

    const QString &permite() const { return m_permite; }
    void setPermite(const QString &permite);

    // The GRANT and REVOKE statements that give `usuario` exactly the rights
    // the tree shows: every right restated, checked or not. A table whose
    // columns are all checked gets the table-wide update right; otherwise the
    // table-wide right is revoked and the checked columns granted one by one
    // (revoking one column under a table-wide right would change nothing).
    QStringList instrucoes(const QString &usuario) const;

    // The standard sets ("Necessária", {"Nota", "Nota Item"}, "Todos", ...):
    // only adds checks. False for an unknown name.
    bool aplicarPacote(const QStringList &pacote);
    static QVector<QStringList> pacotes();

private:
    int adicionar(int pai, No no);
    int programa(int pai, const QString &texto, int chave);
    void definir(int i, bool marcado, QVector<int> &mudados);

    QVector<No> m_nos;
    int m_menu = -1;
    int m_tabela = -1;
    QString m_permite;
};

// The user operations of the window "Permissão" on the data module's
// connection and the server's security service.
class Permissoes
{
public:
    explicit Permissoes(TdmA &dm);

    // The server's users, sorted.
    QStringList usuarios();
    // The user's PERMITE; none when the user has no PERMISSAO row.
    std::optional<QString> permite(const QString &usuario);
    // Loads the user into the tree: false (tree cleared) for SYSDBA and for a
    // user without a PERMISSAO row.
    bool carregar(Arvore &arvore, const QString &usuario);
    // Writes the tree for `usuario`: PERMITE and every right, in one
    // transaction; on a failure nothing changed.
    void aplicar(const Arvore &arvore, const QString &usuario);

    // A PERMISSAO row with `permite` ("Permissão já cadastrada" when the user
    // has one).
    void inserirPermissao(const QString &usuario, const QString &permite);
    // Deletes the PERMISSAO row and revokes every right on every user table
    // and procedure, in one transaction.
    void removerDireitos(const QString &usuario);

    // Creates the server user and its PERMISSAO row: the row is written only
    // when the server user could be created.
    void inserirUsuario(const QString &usuario, const QString &senha, const QString &permite);
    void alterarSenha(const QString &usuario, const QString &senha);
    // Removes the user's rights first, then the server user.
    void deletarUsuario(const QString &usuario);
    // The PERMISSAO users the server does not know, sorted.
    QStringList semUsuarioNoServidor();
    // Creates on the server a user that has a PERMISSAO row.
    void criarNoServidor(const QString &usuario, const QString &senha);

private:
    TdmA &m_dm;
};

} // namespace permissao
