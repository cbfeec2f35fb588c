/*
 * Builds a user's access as a tree of menu programs and table rights, fills it from a PERMISSAO
 * row and the server's privilege catalogue, and turns it back into GRANT and REVOKE statements.
 * Arvore::construir lays out a "Menu" root and a "Tabela" root. carregar then checks nodes from a
 * flags string and LerPrivilegios, marcar keeps an "Alterar" node in step with its columns, and
 * instrucoes writes the statements. aplicarPacote marks a standard set found by path. Permissoes
 * reads and writes PERMISSAO, and creates, changes and deletes server users through the security
 * services, turning known refusals into Erro messages. Nodes point at each other by index into
 * m_nos, so indices hold only until the next construir.
 */
#include "data/Permissoes.h"

#include "data/Funcoes.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Services.h"
#include "db/SqlText.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace permissao {

namespace {

// The four rights of a table, in the tree's order.
struct Direito {
    // The letter as RDB$PRIVILEGE stores it and as package rights list it.
    QChar letra;
    // Label of the right's node, also used as the path step that encontrar matches.
    const char *texto;
    // Keyword written into the GRANT and REVOKE statements.
    const char *sql;
};
// This order is the order in which construir adds the four right nodes under each table.
const Direito kDireitos[] = {{u'S', "Consultar", "SELECT"},
                             {u'I', "Inserir", "INSERT"},
                             {u'U', "Alterar", "UPDATE"},
                             {u'D', "Deletar", "DELETE"}};

// Maps a letter to its node label; an unknown letter gives an empty string.
QString textoDireito(QChar letra)
{
    for (const Direito &d : kDireitos) {
        if (d.letra == letra) {
            return QString::fromUtf8(d.texto);
        }
    }
    return {};
}

// A standard set: program nodes by path under "Menu", rights by table.
struct Pacote {
    // Name path as pacotes() returns it; aplicarPacote compares the whole list.
    QStringList nome;
    // Each level is listed on its own because marcar sets only the node it finds, never its
    // ancestors.
    QVector<QStringList> programa;
    // Each letter is looked up as a right node under "Tabela"/table.
    QVector<QPair<QString, QString>> tabelas; // table, letters
};

// Read-only rights: {"CE"} gives {("CE","S")}.
QVector<QPair<QString, QString>> consultar(const QStringList &tabelas)
{
    QVector<QPair<QString, QString>> r;
    for (const QString &t : tabelas) {
        r.append({t, QStringLiteral("S")});
    }
    return r;
}

// L turns UTF-8 literals into a QStringList, so accented names such as "Edição" match the tree's
// texts.
QVector<Pacote> definirPacotes()
{
    const auto L = [](std::initializer_list<const char *> l) {
        QStringList r;
        for (const char *s : l) {
            r << QString::fromUtf8(s);
        }
        return r;
    };
    QVector<Pacote> p;
    // Rights only, no program nodes.
    p.append({L({"Necessária"}), {}, consultar(L({"CONFIGURAR", "PERMISSAO", "PESQUISA", "VENDEDOR"}))});
    p.append({L({"Nota", "Nota"}), {L({"Nota"}), L({"Nota", "Nota"})}, consultar(L({"NOTA"}))});
    {
        Pacote x{L({"Nota", "Nota Item"}),
                 {L({"Nota"}), L({"Nota", "Nota Item"}), L({"Nota", "Nota Item", "Importar"}),
                  L({"Nota", "Nota Item", "Inserir"}), L({"Nota", "Nota Item", "Alterar"})},
                 consultar(L({"FORNECEDOR", "EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}))};
        // These tables get select, insert and update, but never delete.
        for (const QString &t : L({"NOTA_ITEM", "NOTA", "EDICAO", "PRODUTO"})) {
            x.tabelas.append({t, QStringLiteral("SIU")});
        }
        p.append(x);
    }
    p.append({L({"Encalhe", "Chamada Encalhe"}), {L({"Encalhe"}), L({"Encalhe", "Chamada Encalhe"})}, consultar(L({"CE"}))});
    {
        Pacote x{L({"Encalhe", "Chamada Encalhe Item"}), {L({"Encalhe"}), L({"Encalhe", "Chamada Encalhe Item"})}, {}};
        // Each of the item window's actions becomes its own path under the window.
        for (const char *f : {"Inserir", "Importar", "Pintar Venda", "Calcular Encalhe Venda", "Zerar Encalhe", "Zerar Venda",
                              "Zerar Encalhe Venda"}) {
            x.programa.append(L({"Encalhe", "Chamada Encalhe Item", f}));
        }
        // EDICAO may be read and updated here but not inserted.
        x.tabelas = {{QStringLiteral("CE_ITEM"), QStringLiteral("SIU")},
                     {QStringLiteral("CE"), QStringLiteral("SIU")},
                     {QStringLiteral("EDICAO"), QStringLiteral("SU")}};
        x.tabelas += consultar(L({"PRODUTO", "FORNECEDOR", "EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}));
        p.append(x);
    }
    // Pairs of window label and table; each pair becomes a package that reads only its own table.
    const QVector<QPair<const char *, const char *>> simples = {
        {"Assunto", "ASSUNTO"},       {"Autor", "AUTOR"},       {"Cliente", "CLIENTE"},
        {"Fornecedor", "FORNECEDOR"}, {"Editora", "EDITORA"},   {"Grupo", "GRUPO"},
        {"Histórico", "HISTORICO"},   {"Pesquisa", "PESQUISA"}, {"Vendedor", "VENDEDOR"}};
    for (const auto &[janela, tabela] : simples) {
        p.append({L({"Cadastro", janela}), {L({"Cadastro"}), L({"Cadastro", janela})}, consultar(L({tabela}))});
    }
    {
        Pacote x{L({"Cadastro", "Edição"}),
                 {L({"Cadastro"}), L({"Cadastro", "Edição"})},
                 {{QStringLiteral("EDICAO"), QStringLiteral("SI")}}};
        x.tabelas += consultar(L({"PRODUTO", "NOTA", "CE"}));
        p.append(x);
    }
    {
        Pacote x{L({"Cadastro", "Encomenda"}),
                 {L({"Cadastro"}), L({"Cadastro", "Encomenda"}), L({"Cadastro", "Encomenda", "Inserir"}),
                  L({"Cadastro", "Encomenda", "Alterar"})},
                 {{QStringLiteral("ENCOMENDA"), QStringLiteral("SIU")}}};
        x.tabelas += consultar(L({"PRODUTO", "CLIENTE", "VENDEDOR"}));
        p.append(x);
    }
    // Program nodes only; no table rights.
    p.append({L({"Cadastro", "Genérico"}), {L({"Cadastro"}), L({"Cadastro", "Genérico"})}, {}});
    {
        Pacote x{L({"Cadastro", "Movimento"}),
                 {L({"Cadastro"}), L({"Cadastro", "Movimento"}), L({"Cadastro", "Movimento", "Inserir"})},
                 {{QStringLiteral("MOVIMENTO"), QStringLiteral("SI")}}};
        x.tabelas += consultar(L({"VENDEDOR", "CLIENTE", "EDICAO", "PRODUTO", "HISTORICO"}));
        p.append(x);
    }
    {
        Pacote x{L({"Cadastro", "Produto"}),
                 {L({"Cadastro"}), L({"Cadastro", "Produto"})},
                 {{QStringLiteral("PRODUTO"), QStringLiteral("SIU")}}};
        x.tabelas += consultar(L({"FORNECEDOR", "EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}));
        p.append(x);
    }
    {
        Pacote x{L({"Cadastro", "Venda"}),
                 {L({"Cadastro"}), L({"Cadastro", "Venda"})},
                 consultar(L({"CLIENTE", "EDICAO", "PRODUTO"}))};
        // Venda may insert into MOVIMENTO without being allowed to read it.
        x.tabelas.append({QStringLiteral("MOVIMENTO"), QStringLiteral("I")});
        p.append(x);
    }
    p.append({L({"Relatório", "Chamada Encalhe"}),
              {L({"Relatório"}), L({"Relatório", "Chamada Encalhe"})},
              consultar(L({"CE", "CE_ITEM", "EDICAO", "FORNECEDOR", "NOTA", "PRODUTO"}))});
    p.append({L({"Relatório", "Extrato Cliente"}),
              {L({"Relatório"}), L({"Relatório", "Extrato Cliente"})},
              consultar(L({"CLIENTE", "EDICAO", "HISTORICO", "MOVIMENTO", "PRODUTO", "VENDEDOR"}))});
    p.append({L({"Relatório", "Extrato Edição"}),
              {L({"Relatório"}), L({"Relatório", "Extrato Edição"})},
              consultar(L({"ASSUNTO", "AUTOR", "CE", "CE_ITEM", "CLIENTE", "EDICAO", "EDITORA", "FORNECEDOR", "GRUPO",
                           "HISTORICO", "MOVIMENTO", "NOTA", "NOTA_ITEM", "PRODUTO", "VENDEDOR"}))});
    p.append({L({"Relatório", "Total Movimento"}),
              {L({"Relatório"}), L({"Relatório", "Total Movimento"})},
              consultar(L({"ASSUNTO", "AUTOR", "CLIENTE", "EDICAO", "EDITORA", "FORNECEDOR", "GRUPO", "HISTORICO",
                           "MOVIMENTO", "PRODUTO", "VENDEDOR"}))});
    // Recognised by name in aplicarPacote, which marks every box; its own lists stay empty.
    p.append({L({"Todos"}), {}, {}});
    // The windows of "Cadastro" in the menu's order.
    const QStringList ordem = L({"Assunto", "Autor", "Cliente", "Fornecedor", "Edição", "Editora", "Encomenda", "Genérico",
                                 "Grupo", "Histórico", "Movimento", "Pesquisa", "Produto", "Venda", "Vendedor"});
    // The "Cadastro" packages and the positions they hold in p.
    QVector<Pacote> cadastro;
    QVector<int> lugares;
    // The "Cadastro" packages were appended in groups ("simples" first), so they are gathered here
    // to be put in menu order.
    for (int i = 0; i < p.size(); ++i) {
        if (p.at(i).nome.first() == QLatin1String("Cadastro")) {
            cadastro.append(p.at(i));
            lugares.append(i);
        }
    }
    // Sorting by position in ordem: "Edição", appended after "Vendedor", moves between
    // "Fornecedor" and "Editora". A name missing from ordem would get -1 and sort first.
    std::sort(cadastro.begin(), cadastro.end(), [&ordem](const Pacote &a, const Pacote &b) {
        return ordem.indexOf(a.nome.last()) < ordem.indexOf(b.nome.last());
    });
    // Sorted packages go back into the same slots, so the packages outside "Cadastro" keep their
    // places.
    for (int k = 0; k < lugares.size(); ++k) {
        p[lugares.at(k)] = cadastro.at(k);
    }
    return p;
}

// Built on the first call and shared afterwards.
const QVector<Pacote> &todosPacotes()
{
    static const QVector<Pacote> p = definirPacotes();
    return p;
}

// First column of each row, trimmed because catalogue names come back blank-padded.
QStringList nomesDe(db::Connection &conexao, const QString &sql, const QVariantMap &params = {})
{
    QStringList r;
    for (const auto &linha : conexao.query(sql, params).rows) {
        r << linha.value(0).toString().trimmed();
    }
    return r;
}

QStringList tabelasDoUsuario(db::Connection &conexao)
{
    // Tables whose system flag is null or 0, by name, which sets the order of the tables in the
    // tree.
    return nomesDe(conexao, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                           "WHERE RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0 "
                                           "ORDER BY RDB$RELATION_NAME"));
}

// Key of the Privilegios set: ('S', "NOTA", "") gives "S;NOTA;". An empty column means the whole
// table.
QString chavePrivilegio(QChar letra, const QString &tabela, const QString &coluna)
{
    return letra + u';' + tabela + u';' + coluna;
}

} // namespace

QString Nenhuma()
{
    // kFlags characters of 'N': no program allowed.
    return QString(kFlags, u'N');
}

QString Todas()
{
    // kFlags characters of 'S': every program allowed.
    return QString(kFlags, u'S');
}

bool EhSysdba(const QString &usuario)
{
    // Trims the name and ignores case, so " sysdba" counts too.
    return usuario.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

bool NomeValido(const QString &usuario)
{
    // A plain identifier; never PUBLIC, which the server reads as every
    // user (rights granted to it would reach them all). The server's own
    // names (RDB$..., SEC$..., MON$...) have a "$" and are refused with it.
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    // Upper case only: "joao" fails and "JOAO" passes. At most 31 characters, one letter plus 30
    // more.
    return re.match(usuario).hasMatch() && usuario != u"PUBLIC";
}

void VerificarNome(const QString &usuario)
{
    // Checked before NomeValido, which also refuses PUBLIC, so that this case gets its own
    // message.
    if (usuario == u"PUBLIC") {
        throw Erro(QStringLiteral("Nome de usuário inválido: \"PUBLIC\" é o nome que o servidor dá a todos os "
                                  "usuários."));
    }
    if (!NomeValido(usuario)) {
        throw Erro(QStringLiteral("Nome de usuário inválido: \"%1\".\n\n"
                                  "O nome deve iniciar com letra A..Z e ter só letras sem acento, "
                                  "dígitos e \"_\", até 31 caracteres.")
                       .arg(usuario));
    }
}

Privilegios LerPrivilegios(db::Connection &conexao, const QString &usuario)
{
    Privilegios r;
    // User type 8: the privileges of the user, not of a role of the same name.
    const auto res = conexao.query(QStringLiteral("SELECT RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME "
                                                  "FROM RDB$USER_PRIVILEGES "
                                                  "WHERE RDB$USER = :USUARIO AND RDB$USER_TYPE = 8"),
                                   {{QStringLiteral("USUARIO"), usuario}});
    // A blank RDB$PRIVILEGE row is skipped.
    for (const auto &linha : res.rows) {
        const QString letra = linha.value(0).toString().trimmed();
        if (letra.isEmpty()) {
            continue;
        }
        // Catalogue names come back blank-padded.
        r.insert(chavePrivilegio(letra.at(0), linha.value(1).toString().trimmed(), linha.value(2).toString().trimmed()));
    }
    return r;
}

// --- Arvore -------------------------------------------------------------------

namespace {
// A node with only its text set; every other field keeps its default.
No rotulo(const QString &texto)
{
    No no;
    no.texto = texto;
    return no;
}
} // namespace

// Appends the node; its index is its position in m_nos and stays valid because nodes are only
// appended. A pai of -1 makes a root.
int Arvore::adicionar(int pai, No no)
{
    no.pai = pai;
    m_nos.append(std::move(no));
    const int i = static_cast<int>(m_nos.size()) - 1;
    if (pai >= 0) {
        m_nos[pai].filhos.append(i);
    }
    return i;
}

int Arvore::programa(int pai, const QString &texto, int chave)
{
    No no;
    no.texto = texto;
    // A key of 0 or less makes a label, which has no box.
    no.tipo = chave > 0 ? No::Tipo::Programa : No::Tipo::Rotulo;
    no.chave = chave;
    return adicionar(pai, no);
}

void Arvore::construir(db::Connection &conexao)
{
    // Drops every node and allows nothing, so any index kept from before is stale.
    m_nos.clear();
    m_permite = Nenhuma();
    m_menu = adicionar(-1, rotulo(QStringLiteral("Menu")));
    // The main window's menus and entries in their order, each window's own
    // actions under its entry (an entry without a key of its own, such as
    // "Banco Dados", is shown without a box when its window has any).
    int menu = m_menu;
    // An entry whose menu is false opens a top-level menu, and the entries after it go under that
    // menu.
    for (const funcoes::Entrada &e : funcoes::principal()) {
        const QString texto = QString::fromUtf8(e.no);
        if (!e.menu) {
            menu = programa(m_menu, texto, e.chave);
            continue;
        }
        const funcoes::Janela *janela = e.janela ? funcoes::janela(QString::fromLatin1(e.janela)) : nullptr;
        const bool comAcoes = janela && !janela->acoes.empty();
        // A keyless entry whose window has no actions adds nothing, since it would be a bare
        // label.
        if (e.chave == 0 && !comAcoes) {
            continue;
        }
        const int i = programa(menu, texto, e.chave);
        if (comAcoes) {
            for (const funcoes::Acao &a : janela->acoes) {
                programa(i, QString::fromUtf8(a.texto), a.chave);
            }
        }
    }

    // The table roots come after every menu node, so the "Menu" subtree keeps the lower indices.
    m_tabela = adicionar(-1, rotulo(QStringLiteral("Tabela")));
    // Every column of every user table in one read.
    QHash<QString, QStringList> colunas;
    // Ordered by field position, so each table's columns appear in declaration order.
    const auto res = conexao.query(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                                  "ORDER BY RDB$RELATION_NAME, RDB$FIELD_POSITION"));
    for (const auto &linha : res.rows) {
        colunas[linha.value(0).toString().trimmed()].append(linha.value(1).toString().trimmed());
    }
    for (const QString &tabela : tabelasDoUsuario(conexao)) {
        // A database that keeps its own users has the engine's tables of
        // users and password verifiers among its tables: never to be granted.
        if (tabela.startsWith(QLatin1String("PLG$"))) {
            continue;
        }
        // A label per table, then its four right nodes; only the "Alterar" node gets column
        // children.
        const int t = adicionar(m_tabela, rotulo(tabela));
        for (const Direito &d : kDireitos) {
            No no;
            no.texto = QString::fromUtf8(d.texto);
            no.tipo = No::Tipo::Privilegio;
            no.tabela = tabela;
            no.privilegio = d.letra;
            const int p = adicionar(t, no);
            if (d.letra != u'U') {
                continue;
            }
            // A table with no rows in colunas gets an "Alterar" node without children, which
            // instrucoes treats as table-wide.
            for (const QString &coluna : colunas.value(tabela)) {
                No c;
                c.texto = coluna;
                c.tipo = No::Tipo::Coluna;
                c.tabela = tabela;
                c.coluna = coluna;
                c.privilegio = u'U';
                adicionar(p, c);
            }
        }
    }
}

// The first step picks a root by text, and each later step picks the first child with that text.
// {"Tabela","NOTA","Alterar"} reaches NOTA's update node; any failed step gives -1.
int Arvore::encontrar(const QStringList &caminho) const
{
    if (caminho.isEmpty()) {
        return -1;
    }
    int atual = -1;
    for (int i : {m_menu, m_tabela}) {
        if (i >= 0 && m_nos.at(i).texto == caminho.first()) {
            atual = i;
        }
    }
    for (qsizetype k = 1; atual >= 0 && k < caminho.size(); ++k) {
        int proximo = -1;
        for (int f : m_nos.at(atual).filhos) {
            if (m_nos.at(f).texto == caminho.at(k)) {
                proximo = f;
                break;
            }
        }
        atual = proximo;
    }
    return atual;
}

void Arvore::setPermite(const QString &permite)
{
    // Pads with 'N' or cuts to exactly kFlags characters, so carregar and definir can index any
    // key from 1 to kFlags.
    m_permite = permite.leftJustified(kFlags, u'N', true);
}

void Arvore::limpar()
{
    // Allows nothing and unchecks every node.
    setPermite(Nenhuma());
    for (No &no : m_nos) {
        no.marcado = false;
    }
}

void Arvore::carregar(const QString &permite, const Privilegios &privilegios)
{
    setPermite(permite);
    for (No &no : m_nos) {
        switch (no.tipo) {
        case No::Tipo::Rotulo:
            no.marcado = false;
            break;
        case No::Tipo::Programa:
            // Keys count from 1: key 3 reads m_permite[2]. A key outside 1..kFlags stays
            // unchecked.
            no.marcado = no.chave > 0 && no.chave <= kFlags && m_permite.at(no.chave - 1) == u'S';
            break;
        case No::Tipo::Privilegio:
            no.marcado = privilegios.contains(chavePrivilegio(no.privilegio, no.tabela, QString()));
            break;
        case No::Tipo::Coluna:
            // A column counts as checked when either the whole table or that column may be
            // updated.
            no.marcado = privilegios.contains(chavePrivilegio(u'U', no.tabela, QString()))
                         || privilegios.contains(chavePrivilegio(u'U', no.tabela, no.coluna));
            break;
        }
    }
    // "Alterar": any column the user may update.
    for (No &no : m_nos) {
        if (no.tipo == No::Tipo::Privilegio && no.privilegio == u'U' && !no.marcado) {
            no.marcado = std::any_of(no.filhos.cbegin(), no.filhos.cend(), [this](int f) { return m_nos.at(f).marcado; });
        }
    }
}

// Ignores nodes without a box and records i only when its mark changes. A program node's flag is
// written even when its mark is unchanged.
void Arvore::definir(int i, bool marcado, QVector<int> &mudados)
{
    No &no = m_nos[i];
    if (!no.temCaixa()) {
        return;
    }
    if (no.marcado != marcado) {
        no.marcado = marcado;
        mudados.append(i);
    }
    if (no.tipo == No::Tipo::Programa && no.chave > 0 && no.chave <= kFlags) {
        m_permite[no.chave - 1] = marcado ? u'S' : u'N';
    }
}

// Returns the indices whose marks changed, so the caller can redraw just those.
QVector<int> Arvore::marcar(int i, bool marcado)
{
    QVector<int> mudados;
    const No &no = m_nos.at(i);
    definir(i, marcado, mudados);
    // Checking or unchecking "Alterar" does the same to all its columns.
    if (no.tipo == No::Tipo::Privilegio && no.privilegio == u'U') {
        for (int f : no.filhos) {
            definir(f, marcado, mudados);
        }
    } else if (no.tipo == No::Tipo::Coluna) {
        const No &alterar = m_nos.at(no.pai);
        const bool algum = std::any_of(alterar.filhos.cbegin(), alterar.filhos.cend(),
                                       [this](int f) { return m_nos.at(f).marcado; });
        definir(no.pai, algum, mudados);
    }
    return mudados;
}

// Every right node gives a GRANT or a REVOKE, so the statements replace the user's rights on each
// listed table rather than add to them.
QStringList Arvore::instrucoes(const QString &usuario) const
{
    VerificarNome(usuario);
    const QString quem = QStringLiteral("USER ") + db::quotedIdentifier(usuario);
    const auto conceder = [&](const QString &direito, const QString &tabela) {
        return QStringLiteral("GRANT %1 ON %2 TO %3").arg(direito, db::quotedIdentifier(tabela), quem);
    };
    const auto revogar = [&](const QString &direito, const QString &tabela) {
        return QStringLiteral("REVOKE %1 ON %2 FROM %3").arg(direito, db::quotedIdentifier(tabela), quem);
    };
    QStringList r;
    for (const No &no : m_nos) {
        if (no.tipo != No::Tipo::Privilegio) {
            continue;
        }
        QString sql;
        for (const Direito &d : kDireitos) {
            if (d.letra == no.privilegio) {
                sql = QString::fromLatin1(d.sql);
            }
        }
        // Rights other than update, and updates of a table without column nodes, are granted or
        // revoked table-wide.
        if (no.privilegio != u'U' || no.filhos.isEmpty()) {
            r << (no.marcado ? conceder(sql, no.tabela) : revogar(sql, no.tabela));
            continue;
        }
        // With every column checked one table-wide grant is enough.
        const bool todas = std::all_of(no.filhos.cbegin(), no.filhos.cend(), [this](int f) { return m_nos.at(f).marcado; });
        if (todas) {
            r << conceder(sql, no.tabela);
            continue;
        }
        // Some columns only: the table-wide right would cover the others.
        r << revogar(sql, no.tabela);
        // For NOTA with columns A and B and only A checked, the revoke above is followed by GRANT
        // UPDATE ("A") and REVOKE UPDATE ("B").
        for (int f : no.filhos) {
            const No &c = m_nos.at(f);
            const QString direito = QStringLiteral("UPDATE (%1)").arg(db::quotedIdentifier(c.coluna));
            r << (c.marcado ? conceder(direito, c.tabela) : revogar(direito, c.tabela));
        }
    }
    return r;
}

QVector<QStringList> Arvore::pacotes()
{
    // Names in the order definirPacotes gives them.
    QVector<QStringList> r;
    for (const Pacote &p : todosPacotes()) {
        r << p.nome;
    }
    return r;
}

// Only adds marks and never clears any. Returns false when no package has that name.
bool Arvore::aplicarPacote(const QStringList &nome)
{
    for (const Pacote &p : todosPacotes()) {
        if (p.nome != nome) {
            continue;
        }
        // Sets every box and every flag directly, without marcar.
        if (nome == QStringList{QStringLiteral("Todos")}) {
            for (int i = 0; i < m_nos.size(); ++i) {
                if (m_nos.at(i).temCaixa()) {
                    m_nos[i].marcado = true;
                }
            }
            m_permite = Todas();
            return true;
        }
        for (const QStringList &caminho : p.programa) {
            // A path or table missing from this tree is skipped.
            const int i = encontrar(QStringList{QStringLiteral("Menu")} + caminho);
            if (i >= 0) {
                marcar(i, true);
            }
        }
        for (const auto &[tabela, letras] : p.tabelas) {
            for (QChar letra : letras) {
                const int i = encontrar({QStringLiteral("Tabela"), tabela, textoDireito(letra)});
                if (i >= 0) {
                    marcar(i, true);
                }
            }
        }
        return true;
    }
    return false;
}

// --- Permissoes ---------------------------------------------------------------

Permissoes::Permissoes(TdmA &dm) : m_dm(dm)
{
}

namespace {
db::Services servicos(TdmA &dm)
{
    // A services handle built from the data module connection's parameters.
    return db::Services::forConnection(dm.Conexao().params());
}

// A user operation of the security service, its usual refusals in Portuguese
// (the server's text otherwise).
void noServidor(const QString &usuario, const std::function<void()> &operacao)
{
    // Messages are matched by text. Any other database error is rethrown unchanged.
    try {
        operacao();
    } catch (const db::DbError &e) {
        const QString m = e.message();
        // A duplicate key on PLG$USER_NAME or an "already exists" message both mean the name is
        // taken.
        if (m.contains(QLatin1String("PLG$USER_NAME")) || m.contains(QLatin1String("already exists"))) {
            throw Erro(QStringLiteral("Usuário já existe no servidor: ") + usuario);
        }
        if (m.contains(QLatin1String("not found"))) {
            throw Erro(QStringLiteral("Usuário não encontrado no servidor: ") + usuario);
        }
        if (m.contains(QLatin1String("no permission"))) {
            throw Erro(QStringLiteral("Sem permissão para alterar usuários do servidor.\n\n") + m);
        }
        throw;
    }
}
} // namespace

// Server user names, trimmed and sorted.
QStringList Permissoes::usuarios()
{
    QStringList r;
    for (const db::UserInfo &u : servicos(m_dm).users()) {
        r << u.name.trimmed();
    }
    r.sort();
    return r;
}

// Empty when the user has no PERMISSAO row; otherwise the PERMITE column of the first row.
std::optional<QString> Permissoes::permite(const QString &usuario)
{
    const auto res = m_dm.Conexao().query(
        QStringLiteral("SELECT ID, USUARIO, PERMITE FROM PERMISSAO WHERE USUARIO = :USUARIO"),
        {{QStringLiteral("USUARIO"), usuario}});
    if (res.rows.isEmpty()) {
        return std::nullopt;
    }
    return res.rows.first().value(2).toString();
}

bool Permissoes::carregar(Arvore &arvore, const QString &usuario)
{
    // SYSDBA and users without a row get an empty tree and false.
    if (EhSysdba(usuario)) {
        arvore.limpar();
        return false;
    }
    const std::optional<QString> flags = permite(usuario);
    if (!flags) {
        arvore.limpar();
        return false;
    }
    arvore.carregar(*flags, LerPrivilegios(m_dm.Conexao(), usuario));
    return true;
}

void Permissoes::aplicar(const Arvore &arvore, const QString &usuario)
{
    if (EhSysdba(usuario)) {
        throw Erro(QStringLiteral("Usuário não pode ser SYSDBA."));
    }
    const QStringList sql = arvore.instrucoes(usuario); // refuses a bad name first
    db::Connection &c = m_dm.Conexao();
    // The flags update and the grants run in one transaction and are committed together.
    db::TransactionGuard t(c);
    const int n = c.execute(QStringLiteral("UPDATE PERMISSAO SET PERMITE = :PERMITE WHERE USUARIO = :USUARIO"),
                            {{QStringLiteral("PERMITE"), arvore.permite()}, {QStringLiteral("USUARIO"), usuario}});
    // No PERMISSAO row was updated, so the grants are never run.
    if (n == 0) {
        throw Erro(QStringLiteral("Não encontrou permissão do usuário ") + usuario);
    }
    for (const QString &s : sql) {
        c.execute(s);
    }
    t.commit();
}

void Permissoes::inserirPermissao(const QString &usuario, const QString &permite)
{
    VerificarNome(usuario);
    // Looks for an existing row first, so a second row for the same user is refused with Erro.
    if (this->permite(usuario)) {
        throw Erro(QStringLiteral("Permissão já cadastrada"));
    }
    m_dm.Conexao().execute(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:USUARIO, :PERMITE)"),
                           {{QStringLiteral("USUARIO"), usuario}, {QStringLiteral("PERMITE"), permite}});
}

// Deletes the row, then revokes all rights on every user table and execute on every user
// procedure, all committed together.
void Permissoes::removerDireitos(const QString &usuario)
{
    VerificarNome(usuario);
    db::Connection &c = m_dm.Conexao();
    const QString quem = QStringLiteral(" FROM USER ") + db::quotedIdentifier(usuario);
    db::TransactionGuard t(c);
    c.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :USUARIO"), {{QStringLiteral("USUARIO"), usuario}});
    for (const QString &tabela : tabelasDoUsuario(c)) {
        c.execute(QStringLiteral("REVOKE ALL ON ") + db::quotedIdentifier(tabela) + quem);
    }
    const QStringList procedimentos = nomesDe(c, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                                                "WHERE RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0"));
    for (const QString &p : procedimentos) {
        c.execute(QStringLiteral("REVOKE EXECUTE ON PROCEDURE ") + db::quotedIdentifier(p) + quem);
    }
    t.commit();
}

void Permissoes::inserirUsuario(const QString &usuario, const QString &senha, const QString &permite)
{
    if (EhSysdba(usuario)) {
        throw Erro(QStringLiteral("Usuário não pode ser SYSDBA."));
    }
    VerificarNome(usuario);
    db::Connection &c = m_dm.Conexao();
    // A role's name is the role's: a user of that name would take its rights.
    if (!c.query(QStringLiteral("SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = :NOME"), {{QStringLiteral("NOME"), usuario}})
             .rows.isEmpty()) {
        throw Erro(
            QStringLiteral("Nome de usuário inválido: \"%1\" é o nome de um papel (role) do banco de dados.").arg(usuario));
    }
    db::TransactionGuard t(c);
    // The row first, uncommitted: a user who already has one stops here;
    // when the server refuses the user, the row goes with the transaction.
    inserirPermissao(usuario, permite);
    // The server user is created while the row is still uncommitted.
    criarNoServidor(usuario, senha);
    try {
        // If the commit fails, the server user just made is deleted, any error from that delete is
        // ignored, and the commit's error is rethrown.
        t.commit();
    } catch (...) {
        try {
            servicos(m_dm).deleteUser(usuario);
        } catch (...) {
        }
        throw;
    }
}

void Permissoes::criarNoServidor(const QString &usuario, const QString &senha)
{
    VerificarNome(usuario);
    // An empty password is refused before the server is contacted.
    if (senha.isEmpty()) {
        throw Erro(QStringLiteral("Informe a senha do usuário ") + usuario);
    }
    db::UserInfo u;
    u.name = usuario;
    noServidor(usuario, [&] { servicos(m_dm).addUser(u, senha); });
}

void Permissoes::alterarSenha(const QString &usuario, const QString &senha)
{
    VerificarNome(usuario);
    // Unlike criarNoServidor, the password is not checked here.
    noServidor(usuario, [&] { servicos(m_dm).changePassword(usuario, senha); });
}

void Permissoes::deletarUsuario(const QString &usuario)
{
    if (EhSysdba(usuario)) {
        throw Erro(QStringLiteral("Usuário não pode ser SYSDBA."));
    }
    // The rights are removed and committed before the server user is deleted, so a failed deletion
    // still leaves the user without rights.
    removerDireitos(usuario);
    noServidor(usuario, [&] { servicos(m_dm).deleteUser(usuario); });
}

QStringList Permissoes::semUsuarioNoServidor()
{
    const QStringList servidor = usuarios();
    QStringList r;
    // Users named in PERMISSAO with no server user, compared without regard to case. Empty names
    // are skipped.
    for (const QString &u : nomesDe(m_dm.Conexao(), QStringLiteral("SELECT DISTINCT USUARIO FROM PERMISSAO"))) {
        if (!u.isEmpty() && !servidor.contains(u, Qt::CaseInsensitive)) {
            r << u;
        }
    }
    r.sort();
    return r;
}

} // namespace permissao
