/*
 * Exercises the permission tree, the Permissoes store and the permission windows against a scratch
 * database that initTestCase creates and cleanupTestCase drops. Tests build an Arvore from the
 * connection, mark nodes or apply named sets, and turn the tree into GRANT and REVOKE statements.
 * They apply these through Permissoes and check the outcome three ways: by reloading into a fresh
 * tree, by reading RDB$USER_PRIVILEGES and the user's PERMITE row, and by running SQL as that user
 * on a separate connection. Server users have fixed names and one known password, and several
 * slots recreate them so each slot can run alone.
 */
#include "TestDb.h"
#include "admin/Permissao.h"
#include "admin/Usuario.h"
#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Permissoes.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using permissao::Arvore;
using permissao::Permissoes;

namespace {

// Server user names the slots create and delete; initTestCase and cleanupTestCase remove all four,
// so a run never starts or ends with one of them left on the server.
const QString kCaixa = QStringLiteral("VTP_CAIXA");
const QString kOutro = QStringLiteral("VTP_OUTRO");
const QString kSemServidor = QStringLiteral("VTP_SEM_SERVIDOR");
const QString kClone = QStringLiteral("VTP_CLONE");
// The password every created user gets; usuariosDoServidor checks that a user made by
// criarNoServidor logs in with it and not with its lowercased name.
const QString kSenha = QStringLiteral("Segredo7");

// Builds a new services handle on each call, logged in as SYSDBA, for adding and listing server
// users.
db::Services servicos()
{
    return db::Services(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
}

using testdb::apagarUsuario;

// Linear search of the server's user list by exact, case-sensitive comparison; each call opens its
// own services handle.
bool existeNoServidor(const QString &nome)
{
    for (const db::UserInfo &u : servicos().users()) {
        if (u.name == nome) {
            return true;
        }
    }
    return false;
}

// One flag per tree node in node order, so two trees built from the same catalogue compare equal
// when the same nodes are checked.
QVector<bool> marcas(const Arvore &a)
{
    QVector<bool> r;
    for (const permissao::No &no : a.nos()) {
        r << no.marcado;
    }
    return r;
}

} // namespace

// Slots share the scratch connection m_dm, the connection parameters m_params and the prompt
// recorder m_respostas, whose planned answers feed prompts and whose seen list records each prompt
// as "title|text".
class TstPermissao : public testdb::Banco
{
    Q_OBJECT

    // Runs `sql` on a connection as `usuario`: "" when it ran, else the
    // right the server found missing ("UPDATE", "SELECT"...).
    QString negado(const QString &usuario, const QString &senha, const QString &sql)
    {
        // A copy of the admin parameters with only user and password swapped, so the statement is
        // judged by that user's own rights.
        db::ConnectionParams p = m_params;
        p.user = usuario;
        p.password = senha;
        db::Connection c;
        c.open(p);
        try {
            c.execute(sql);
            return QString();
        } catch (const db::DbError &e) {
            // Pulls the right's name out of the server's message; any other error returns the
            // whole message, so a comparison with "SELECT" or "UPDATE" fails visibly on an
            // unexpected error.
            const auto m = QRegularExpression(QStringLiteral("no permission for (\\w+)")).match(e.message());
            return m.hasMatch() ? m.captured(1) : e.message();
        }
    }
    bool permitido(const QString &usuario, const QString &senha, const QString &sql)
    {
        // True only when the statement ran without a DbError.
        return negado(usuario, senha, sql).isEmpty();
    }

    // Counts the user's rows in the server's privilege catalogue; 0 means every grant is gone, and
    // slots compare counts before and after an operation.
    int privilegiosDe(const QString &usuario)
    {
        return m_dm.Conexao()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U"), {{"U", usuario}})
            .toInt();
    }

    // A null QVariant means the user has no PERMISSAO row, which the slots use to test whether a
    // row exists.
    QVariant permiteNoBanco(const QString &usuario)
    {
        return m_dm.Conexao().scalar(QStringLiteral("SELECT PERMITE FROM PERMISSAO WHERE USUARIO = :U"), {{"U", usuario}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(criarBanco(QStringLiteral("tst_permissao")));
        // Clears users left by an interrupted earlier run before any slot needs them absent.
        for (const QString &u : {kCaixa, kOutro, kSemServidor, kClone}) {
            apagarUsuario(u);
        }
    }

    void cleanupTestCase()
    {
        for (const QString &u : {kCaixa, kOutro, kSemServidor, kClone}) {
            apagarUsuario(u);
        }
        apagarBanco();
    }

    // Cleared before each slot so comparisons of vistas see only that slot's prompts and no
    // planned answer carries over.
    void init()
    {
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
    }

    // The tree: program keys where the windows' actions carry them, and
    // tables and columns by their trimmed catalogue names.
    void arvore()
    {
        // The engine's own tables of users (a database that keeps its users)
        // are never offered.
        m_dm.Conexao().execute(QStringLiteral("CREATE TABLE \"PLG$VTP\" (ID INTEGER)"));
        // The table exists while the tree is built and is dropped only afterwards, so the -1 below
        // comes from the tree leaving it out, not from its absence.
        Arvore a;
        a.construir(m_dm.Conexao());
        m_dm.Conexao().execute(QStringLiteral("DROP TABLE \"PLG$VTP\""));
        QCOMPARE(a.encontrar({"Tabela", "PLG$VTP"}), -1);
        // Each path runs from a root down to a node; encontrar returns the node's index or -1, and
        // the number is the program key that node must carry.
        const QList<QPair<QStringList, int>> chaves = {
            {{"Menu", "Arquivo", "Configurar Sistema"}, 110},
            {{"Menu", "Nota", "Nota Item", "Relatório"}, 259},
            {{"Menu", "Cadastro", "Cliente", "Rota"}, 523},
            {{"Menu", "Cadastro", "Fornecedor", "Deletar Todos"}, 557},
            {{"Menu", "Encalhe", "Chamada Encalhe Item", "Zerar Venda"}, 365},
            {{"Menu", "Cadastro", "Edição", "Download Capa"}, 604},
            {{"Menu", "Cadastro", "Venda", "Recibo Bobina"}, 798},
            {{"Menu", "Relatório", "Retornar Janela Anterior"}, 490},
            {{"Menu", "Ajuda"}, 900},
        };
        for (const auto &[caminho, chave] : chaves) {
            const int i = a.encontrar(caminho);
            // On a miss the message shows the path joined by '>'.
            QVERIFY2(i >= 0, qPrintable(caminho.join(u'>')));
            QCOMPARE(a.no(i).chave, chave);
        }
        // The two roots only group nodes and have no checkbox of their own.
        QVERIFY(!a.no(a.raizMenu()).temCaixa());
        QVERIFY(!a.no(a.raizTabela()).temCaixa());
        QVERIFY(a.encontrar({"Tabela", "NOTA", "Alterar", "CODIGOF"}) >= 0);
        QVERIFY(a.encontrar({"Tabela", "PERMISSAO", "Deletar"}) >= 0);
        for (const permissao::No &no : a.nos()) {
            QCOMPARE(no.texto, no.texto.trimmed());
        }
    }

    // Valid rows are uppercase letters, digits and '_', starting with a letter, up to 31
    // characters; 32 characters, lowercase, accents, quotes, spaces, PUBLIC and RDB$ADMIN are
    // refused.
    void nomesDeUsuario_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("valido");
        QTest::newRow("simples") << "CAIXA" << true;
        QTest::newRow("uma letra") << "A" << true;
        QTest::newRow("dígitos e _") << "CAIXA_2" << true;
        QTest::newRow("31") << QString(31, u'A') << true;
        QTest::newRow("32") << QString(32, u'A') << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("dígito primeiro") << "2CAIXA" << false;
        QTest::newRow("minúsculas") << "caixa" << false;
        QTest::newRow("acento") << "JOÃO" << false;
        QTest::newRow("aspas") << "X\", PUBLIC --" << false;
        QTest::newRow("espaço") << "CAIXA 2" << false;
        QTest::newRow("PUBLIC: todos os usuários") << "PUBLIC" << false;
        QTest::newRow("nome do servidor") << "RDB$ADMIN" << false;
    }

    // A name that is not a plain identifier never reaches a statement.
    void nomesDeUsuario()
    {
        QFETCH(QString, nome);
        QFETCH(bool, valido);
        QCOMPARE(permissao::NomeValido(nome), valido);
        if (valido) {
            return;
        }
        Arvore a;
        a.construir(m_dm.Conexao());
        a.aplicarPacote({QStringLiteral("Todos")});
        Permissoes p(m_dm);
        // PUBLIC's privilege count and the PERMISSAO row count must be unchanged after the four
        // throws; the "aspas" row tries to reach PUBLIC.
        const int publico = privilegiosDe(QStringLiteral("PUBLIC"));
        const int linhas = m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO")).toInt();
        QVERIFY_THROWS_EXCEPTION(Erro, a.instrucoes(nome));
        QVERIFY_THROWS_EXCEPTION(Erro, p.aplicar(a, nome));
        QVERIFY_THROWS_EXCEPTION(Erro, p.removerDireitos(nome));
        QVERIFY_THROWS_EXCEPTION(Erro, p.inserirUsuario(nome, kSenha, permissao::Nenhuma()));
        QCOMPARE(privilegiosDe(QStringLiteral("PUBLIC")), publico);
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO")).toInt(), linhas);
    }

    // What the tree shows is what the server enforces: a table-wide update
    // with one column taken away, the standard sets, everything taken away.
    void idaEVolta()
    {
        apagarUsuario(kCaixa);
        // The server user is created directly, then its row with no flags; a second row for the
        // same user must throw.
        servicos().addUser({kCaixa, {}, {}, {}, false}, kSenha);
        Permissoes p(m_dm);
        p.inserirPermissao(kCaixa, permissao::Nenhuma());
        QVERIFY_THROWS_EXCEPTION(Erro, p.inserirPermissao(kCaixa, permissao::Nenhuma()));

        Arvore a;
        a.construir(m_dm.Conexao());
        // carregar returns true only when the user has a row, and fills the tree's marks from it.
        QVERIFY(p.carregar(a, kCaixa));
        QVERIFY(a.aplicarPacote({QStringLiteral("Cadastro"), QStringLiteral("Venda")}));
        const int alterarNota = a.encontrar({"Tabela", "NOTA", "Alterar"});
        const int numero = a.encontrar({"Tabela", "NOTA", "Alterar", "CODIGOF"});
        // Checking "Alterar" checks each column under it; unchecking one column leaves the table
        // node checked, which marks a partial update right.
        a.marcar(a.encontrar({"Tabela", "NOTA", "Consultar"}), true);
        a.marcar(alterarNota, true);
        QVERIFY(a.no(numero).marcado); // the columns follow their table
        a.marcar(numero, false);
        QVERIFY(a.no(alterarNota).marcado);

        // A partial table becomes a table-wide REVOKE followed by per-column statements: no
        // table-wide GRANT, and both the CODIGOF revoke and the OBSERVACAO grant must come after
        // the table-wide revoke.
        const QStringList sql = a.instrucoes(kCaixa);
        const int revogaTabela = sql.indexOf(QStringLiteral("REVOKE UPDATE ON \"NOTA\" FROM USER \"VTP_CAIXA\""));
        QVERIFY(revogaTabela >= 0);
        QVERIFY(!sql.contains(QStringLiteral("GRANT UPDATE ON \"NOTA\" TO USER \"VTP_CAIXA\"")));
        QVERIFY(sql.indexOf(QStringLiteral("REVOKE UPDATE (\"CODIGOF\") ON \"NOTA\" FROM USER \"VTP_CAIXA\""))
                > revogaTabela);
        QVERIFY(sql.indexOf(QStringLiteral("GRANT UPDATE (\"OBSERVACAO\") ON \"NOTA\" TO USER \"VTP_CAIXA\""))
                > revogaTabela);
        QVERIFY(sql.contains(QStringLiteral("GRANT INSERT ON \"MOVIMENTO\" TO USER \"VTP_CAIXA\"")));

        // Round trip: what was applied, read into a fresh tree, must give the same marks and the
        // same PERMITE string.
        p.aplicar(a, kCaixa);
        Arvore lida;
        lida.construir(m_dm.Conexao());
        QVERIFY(p.carregar(lida, kCaixa));
        QCOMPARE(marcas(lida), marcas(a));
        QCOMPARE(lida.permite(), a.permite());
        QCOMPARE(permiteNoBanco(kCaixa).toString().mid(788, 2), QStringLiteral("NS")); // 790 "Venda"

        // Each check runs as the user; WHERE ID = -1 touches no row, yet the server still checks
        // the right.
        QVERIFY(permitido(kCaixa, kSenha, QStringLiteral("SELECT COUNT(*) FROM CLIENTE")));
        QCOMPARE(negado(kCaixa, kSenha, QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR")), QStringLiteral("SELECT"));
        QVERIFY(permitido(kCaixa, kSenha, QStringLiteral("UPDATE NOTA SET OBSERVACAO = OBSERVACAO WHERE ID = -1")));
        QCOMPARE(negado(kCaixa, kSenha, QStringLiteral("UPDATE NOTA SET CODIGOF = CODIGOF WHERE ID = -1")),
                 QStringLiteral("UPDATE"));
        QCOMPARE(negado(kCaixa, kSenha, QStringLiteral("DELETE FROM CLIENTE WHERE ID = -1")), QStringLiteral("DELETE"));

        // Every column back: the table-wide right again.
        lida.marcar(numero, true);
        p.aplicar(lida, kCaixa);
        QVERIFY(permitido(kCaixa, kSenha, QStringLiteral("UPDATE NOTA SET CODIGOF = CODIGOF WHERE ID = -1")));

        // "Alterar" unchecked takes every column with it.
        QVERIFY(p.carregar(lida, kCaixa));
        lida.marcar(alterarNota, false);
        QVERIFY(!lida.no(numero).marcado);
        p.aplicar(lida, kCaixa);
        QCOMPARE(negado(kCaixa, kSenha, QStringLiteral("UPDATE NOTA SET OBSERVACAO = OBSERVACAO WHERE ID = -1")),
                 QStringLiteral("UPDATE"));

        // "Todos": every right and every flag.
        lida.aplicarPacote({QStringLiteral("Todos")});
        p.aplicar(lida, kCaixa);
        QCOMPARE(permiteNoBanco(kCaixa).toString(), permissao::Todas());
        QVERIFY(permitido(kCaixa, kSenha, QStringLiteral("DELETE FROM FORNECEDOR WHERE ID = -1")));
    }

    // A failing statement leaves the flags and the rights as they were.
    void aplicarTudoOuNada()
    {
        Permissoes p(m_dm);
        // The row may remain from an earlier run, so it is inserted only when missing.
        if (permiteNoBanco(kOutro).isNull()) {
            p.inserirPermissao(kOutro, permissao::Nenhuma());
        }
        // The table is in the tree when it is built and dropped before applying, so the grants for
        // it fail partway through the statement list.
        m_dm.Conexao().execute(QStringLiteral("CREATE TABLE VTP_PASSAGEIRA (ID INTEGER)"));
        Arvore a;
        a.construir(m_dm.Conexao());
        QVERIFY(p.carregar(a, kOutro));
        const int privilegios = privilegiosDe(kOutro);
        a.aplicarPacote({QStringLiteral("Todos")});
        m_dm.Conexao().execute(QStringLiteral("DROP TABLE VTP_PASSAGEIRA"));
        QVERIFY_THROWS_EXCEPTION(Erro, p.aplicar(a, kOutro));
        // After the failure the flags still read Nenhuma, the privilege count is unchanged and no
        // transaction is left open.
        QCOMPARE(permiteNoBanco(kOutro).toString(), permissao::Nenhuma());
        QCOMPARE(privilegiosDe(kOutro), privilegios);
        QVERIFY(!m_dm.Conexao().inTransaction());
    }

    // Server users: creation that fails leaves no row; deletion takes the
    // rights first; a missing user gets the password the administrator gives.
    void usuariosDoServidor()
    {
        Permissoes p(m_dm);
        apagarUsuario(kOutro);
        // kOutro starts with a server account and no row, so inserirUsuario must refuse with the
        // exact message and write no row.
        m_dm.Conexao().execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {{"U", kOutro}});
        servicos().addUser({kOutro, {}, {}, {}, false}, kSenha);
        try {
            p.inserirUsuario(kOutro, kSenha, permissao::Nenhuma());
            QFAIL("created a user the server already has");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), QStringLiteral("Usuário já existe no servidor: VTP_OUTRO"));
        }
        QVERIFY(permiteNoBanco(kOutro).isNull());
        // SYSDBA is refused in any letter case.
        for (const char *nome : {"SYSDBA", "sysdba", "SysDba"}) {
            QVERIFY_THROWS_EXCEPTION(Erro, p.inserirUsuario(QString::fromLatin1(nome), kSenha, permissao::Nenhuma()));
        }
        // A role's name: a user of that name would take the role's rights.
        m_dm.Conexao().execute(QStringLiteral("CREATE ROLE VTP_PAPEL"));
        // The role is committed before the attempt and dropped and committed after, so it never
        // outlives this slot.
        m_dm.Conexao().commit();
        try {
            p.inserirUsuario(QStringLiteral("VTP_PAPEL"), kSenha, permissao::Nenhuma());
            QFAIL("created a user with a role's name");
        } catch (const Erro &e) {
            QVERIFY2(e.message().contains(QStringLiteral("papel")), qPrintable(e.message()));
        }
        QVERIFY(!existeNoServidor(QStringLiteral("VTP_PAPEL")));
        QVERIFY(permiteNoBanco(QStringLiteral("VTP_PAPEL")).isNull());
        m_dm.Conexao().execute(QStringLiteral("DROP ROLE VTP_PAPEL"));
        m_dm.Conexao().commit();

        // Inserted with rights, then deleted: nothing of him is left.
        apagarUsuario(kOutro);
        // inserirUsuario creates both the server account and the row with every flag; the
        // "Necessária" set then gives real grants so deletarUsuario has rights to take.
        p.inserirUsuario(kOutro, kSenha, permissao::Todas());
        QVERIFY(existeNoServidor(kOutro));
        QVERIFY(p.usuarios().contains(kOutro));
        Arvore a;
        a.construir(m_dm.Conexao());
        QVERIFY(p.carregar(a, kOutro));
        QCOMPARE(a.permite(), permissao::Todas());
        a.aplicarPacote({QStringLiteral("Necessária")});
        p.aplicar(a, kOutro);
        QVERIFY(privilegiosDe(kOutro) > 0);
        p.deletarUsuario(kOutro);
        QCOMPARE(privilegiosDe(kOutro), 0);
        QVERIFY(permiteNoBanco(kOutro).isNull());
        QVERIFY(!existeNoServidor(kOutro));

        // "Sincronizar": the row's user is created with the password given.
        apagarUsuario(kSemServidor);
        // A row whose user has no server account: semUsuarioNoServidor lists it until
        // criarNoServidor creates the account.
        p.inserirPermissao(kSemServidor, permissao::Nenhuma());
        QVERIFY(p.semUsuarioNoServidor().contains(kSemServidor));
        p.criarNoServidor(kSemServidor, kSenha);
        QVERIFY(!p.semUsuarioNoServidor().contains(kSemServidor));
        // Logging in with the lowercased name must fail and with the given password must succeed.
        db::ConnectionParams c = m_params;
        c.user = kSemServidor;
        c.password = kSemServidor.toLower();
        db::Connection conexao;
        QVERIFY_THROWS_EXCEPTION(db::DbError, conexao.open(c));
        c.password = kSenha;
        conexao.open(c);
        QVERIFY(conexao.isOpen());
    }

    // Columns: dialog title, typed name, confirmation text, and the expected error; an empty error
    // means the dialog accepts and passes the name on.
    void dialogoUsuario_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sysdba") << "Inserir Usuário"
                                << "sysdba" << kSenha << "Usuário não pode ser SYSDBA.";
        QTest::newRow("senha") << "Inserir Usuário"
                               << "CAIXA"
                               << "outra"
                               << "Senha não confirmada.";
        QTest::newRow("dígito") << "Inserir Usuário"
                                << "1CAIXA" << kSenha << "Usuário deve iniciar com letra A..Z";
        // The name field filters as it takes keys: quotes, comma, spaces and dashes drop out and
        // lowercase turns uppercase, so X", public -- arrives as XPUBLIC.
        QTest::newRow("aspas filtradas") << "Inserir Usuário"
                                         << "X\", public --" << kSenha << "";
        // Under the change-password title SYSDBA is accepted.
        QTest::newRow("sysdba trocando senha") << "Alterar Senha Usuário"
                                               << "SYSDBA" << kSenha << "";
    }

    // The user dialog: what it lets through to the work, and its refusals
    // keeping it open.
    void dialogoUsuario()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, digitado);
        QFETCH(QString, confirmacao);
        QFETCH(QString, mensagem);
        TfUsuario d(m_dm, titulo);
        QString recebido;
        // The work callback receives the user and password only when the dialog accepts.
        d.setTrabalho([&recebido](const QString &u, const QString &) { recebido = u; });
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Focus starts on the user field, and OK stays disabled until the confirmation has text.
        QCOMPARE(QApplication::focusWidget(), d.eUsuario);
        QVERIFY(!d.bOK->isEnabled());
        QTest::keyClicks(d.eUsuario, digitado);
        QTest::keyClicks(d.eSenha, kSenha);
        QVERIFY(!d.bOK->isEnabled());
        QTest::keyClicks(d.eConfirmarSenha, confirmacao);
        QVERIFY(d.bOK->isEnabled());
        // The user field holds at most 31 characters.
        QVERIFY(d.eUsuario->text().size() <= 31);
        d.bOK->click();
        if (mensagem.isEmpty()) {
            QVERIFY(m_respostas.vistas.isEmpty());
            QVERIFY(permissao::NomeValido(recebido));
            // Accepted names pass NomeValido and match the filtered text.
            QCOMPARE(recebido, digitado == "SYSDBA" ? QStringLiteral("SYSDBA") : QStringLiteral("XPUBLIC"));
            QVERIFY(!d.isVisible());
        } else {
            // A refusal shows exactly one error prompt, never calls the work and leaves the dialog
            // open.
            QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|") + mensagem});
            QVERIFY(recebido.isEmpty());
            QVERIFY(d.isVisible());
        }
    }

    // The window: the user list, a disabled tree for SYSDBA and for a user
    // without a row, a toggle by keyboard, "Aplicar?" when leaving a user
    // with changes, and the actions each user allows.
    void janela()
    {
        Permissoes p(m_dm);
        // kCaixa gets an account and a row; kOutro gets an account and no row.
        apagarUsuario(kCaixa);
        m_dm.Conexao().execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {{"U", kCaixa}});
        p.inserirUsuario(kCaixa, kSenha, permissao::Nenhuma());
        apagarUsuario(kOutro);
        servicos().addUser({kOutro, {}, {}, {}, false}, kSenha);
        m_dm.Conexao().execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {{"U", kOutro}});

        TfPermissao w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.cbUsuario->findText(kCaixa) >= 0);
        // Apply and Cancel stay disabled until the tree changes.
        QVERIFY(!w.bAplicar->isEnabled());
        QVERIFY(!w.bCancelar->isEnabled());

        // For SYSDBA the tree and the delete, clone and insert-permission actions are disabled;
        // only inserting a user stays enabled.
        w.cbUsuario->setCurrentText(QStringLiteral("SYSDBA"));
        QVERIFY(!w.tvPermissao->isEnabled());
        QVERIFY(!w.aUsuarioDeletar->isEnabled());
        QVERIFY(!w.aClonar->isEnabled());
        QVERIFY(!w.aPermissaoInserir->isEnabled());
        QVERIFY(w.aUsuarioInserir->isEnabled());

        // A user without a row gets a disabled tree but can have a row inserted.
        w.cbUsuario->setCurrentText(kOutro); // no row
        QVERIFY(!w.tvPermissao->isEnabled());
        QVERIFY(w.aPermissaoInserir->isEnabled());

        w.cbUsuario->setCurrentText(kCaixa);
        QVERIFY(w.tvPermissao->isEnabled());
        QVERIFY(w.item(QStringList{"Menu"})->isExpanded());
        QVERIFY(w.aUsuarioDeletar->isEnabled());
        QTreeWidgetItem *cliente = w.item(QStringList{"Menu", "Cadastro", "Cliente"});
        QVERIFY(cliente);
        QCOMPARE(cliente->checkState(0), Qt::Unchecked);
        w.tvPermissao->expandItem(cliente->parent());
        w.tvPermissao->setCurrentItem(cliente);
        w.tvPermissao->setFocus();
        // Space toggles the current item's check, sets the flag at index 509 of the tree's PERMITE
        // string and enables Apply.
        QTest::keyClick(w.tvPermissao, Qt::Key_Space);
        QCOMPARE(cliente->checkState(0), Qt::Checked);
        QCOMPARE(w.arvore().permite().at(509), u'S');
        QVERIFY(w.bAplicar->isEnabled());

        // Leaving the user: Cancel stays with him and his changes.
        m_respostas.planejadas = {Prompt::Cancelar};
        w.cbUsuario->setCurrentText(kOutro);
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Aplicar|Aplicar?")});
        QCOMPARE(w.usuario(), kCaixa);
        QVERIFY(w.alterado());
        // Yes applies them before going.
        m_respostas.planejadas = {Prompt::Sim};
        w.cbUsuario->setCurrentText(kOutro);
        QCOMPARE(w.usuario(), kOutro);
        QCOMPARE(permiteNoBanco(kCaixa).toString().at(509), u'S');

        // "Permissão" > "Inserir..." for the user without a row.
        m_respostas.vistas.clear();
        w.aPermissaoInserir->trigger();
        QCOMPARE(m_respostas.vistas.first(), QStringLiteral("Permissão|Usuário: VTP_OUTRO\n\nInserir permissão?"));
        QCOMPARE(permiteNoBanco(kOutro).toString(), permissao::Nenhuma());
        QVERIFY(w.tvPermissao->isEnabled());
        m_respostas.vistas.clear();
        w.aPermissaoInserir->trigger();
        QCOMPARE(m_respostas.vistas.last(), QStringLiteral("Erro|Permissão já cadastrada"));

        // "Sincronizar": the password comes from the dialog, never the name.
        apagarUsuario(kSemServidor);
        if (permiteNoBanco(kSemServidor).isNull()) {
            p.inserirPermissao(kSemServidor, permissao::Nenhuma());
        }
        QStringList pedidos;
        // Replaces the modal run of the user dialog: records title and pre-filled name, fills both
        // passwords, triggers OK and reports acceptance.
        w.mostrarUsuario = [&pedidos](TfUsuario &d) {
            pedidos << d.windowTitle() + u'|' + d.eUsuario->text();
            d.eSenha->setText(kSenha);
            d.eConfirmarSenha->setText(kSenha);
            d.aOK->trigger();
            return d.result() == QDialog::Accepted;
        };
        w.aUsuarioSincronizarExecute();
        QVERIFY(pedidos.contains(QStringLiteral("Sincronizar Usuário|") + kSemServidor));
        QVERIFY(existeNoServidor(kSemServidor));
        QVERIFY(w.cbUsuario->findText(kSemServidor) >= 0);

        // A standard set, then "Clonar": the new user gets the same flags
        // and rights; "Deletar..." takes him away again.
        w.cbUsuario->setCurrentText(kCaixa);
        // A set from the window is applied at once: nothing is left pending and grants exist.
        w.aPacoteExecute({QStringLiteral("Cadastro"), QStringLiteral("Venda")});
        QVERIFY(!w.alterado());
        QVERIFY(w.item(QStringList{"Tabela", "MOVIMENTO", "Inserir"})->checkState(0) == Qt::Checked);
        QVERIFY(privilegiosDe(kCaixa) > 0);
        const QVector<bool> origem = marcas(w.arvore());
        // The clone dialog gets a new name and password.
        w.mostrarUsuario = [](TfUsuario &d) {
            d.eUsuario->setText(kClone);
            d.eSenha->setText(kSenha);
            d.eConfirmarSenha->setText(kSenha);
            d.aOK->trigger();
            return d.result() == QDialog::Accepted;
        };
        // The clone becomes current with the same marks, flags and privilege count, and can read
        // CLIENTE.
        w.aClonarExecute();
        QCOMPARE(w.usuario(), kClone);
        QCOMPARE(marcas(w.arvore()), origem);
        QCOMPARE(permiteNoBanco(kClone), permiteNoBanco(kCaixa));
        QCOMPARE(privilegiosDe(kClone), privilegiosDe(kCaixa));
        QVERIFY(permitido(kClone, kSenha, QStringLiteral("SELECT COUNT(*) FROM CLIENTE")));

        m_respostas.vistas.clear();
        // One confirmation prompt, then the account, its grants and its combo entry are gone.
        w.aUsuarioDeletarExecute();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Deletar|Usuário: VTP_CLONE\n\nDeletar usuário?")});
        QVERIFY(!existeNoServidor(kClone));
        QCOMPARE(privilegiosDe(kClone), 0);
        QVERIFY(w.cbUsuario->findText(kClone) < 0);
    }
};

QTEST_MAIN(TstPermissao)
#include "tst_permissao.moc"
