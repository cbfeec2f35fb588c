/*
 * Tests for the database maintenance routines in namespace manutencao, all run against one
 * demonstration database that initTestCase builds. They cover backup file naming, the Portuguese
 * translation of the server tool's output lines, the guard that counts connected users, repair,
 * raising generators, reactivating indices and triggers, and backup, verification and restore.
 * They also check that a backup never overwrites a database, that a bad backup never destroys its
 * target and that Cancelar leaves no damage. Shared state is m_params (the main database),
 * m_linhas (its row counts, the reference for every copy) and m_log, which the Monitor fills and
 * init() clears before each test. backupECopia makes the backup and restored copy on first need,
 * and later tests reuse those files until cleanupTestCase removes them.
 */
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/DemoData.h"
#include "base/Erro.h"
#include "data/Manutencao.h"
#include "base/Progresso.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

using namespace manutencao;

namespace {

// The row count of every user table, to compare a database with its copy.
QMap<QString, qint64> contagens(const db::ConnectionParams &p)
{
    // Opens a separate connection and counts the rows of every non-system table that is not a
    // view. TRIM strips the padding of the fixed-width name column so the name can be appended
    // straight into the COUNT query and used as the map key.
    db::Connection c;
    c.open(p);
    QMap<QString, qint64> n;
    const auto tabelas = c.query(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
    for (const auto &t : tabelas.rows) {
        n[t[0].toString()] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t[0].toString()).toLongLong();
    }
    return n;
}

qint64 sequencia(db::Connection &c, const QString &nome)
{
    // GEN_ID with a step of 0 reads the generator's current value without advancing it; the name
    // is spliced into the SQL, so it must be a plain generator name.
    return c.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(nome)).toLongLong();
}

// A progress window whose user clicks "Cancelar" at the given step.
class CancelaNoPasso : public ui::Progresso
{
public:
    // Counts every progress step. From the given step onward it calls cancelar() and returns the
    // negation of cancelado(). With 20, the first 19 steps pass, and the 20th cancels and stops
    // the operation.
    explicit CancelaNoPasso(int passo) : m_passo(passo) {}
    bool passo(int, const QString &) override
    {
        if (++m_dados >= m_passo) {
            cancelar();
        }
        return !cancelado();
    }

private:
    int m_passo;
    int m_dados = 0;
};

} // namespace

class TstManutencao : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    QMap<QString, qint64> m_linhas;
    QStringList m_log;
    // Every line the maintenance routines report is appended to m_log, which is what the tests
    // search.
    Monitor m_monitor{[this](const QString &l) { m_log << l; }};

    QString arquivo(const QString &nome) const { return testdb::dataDir() + u'/' + nome; }
    // Same credentials and server as the main database, pointed at another file.
    db::ConnectionParams banco(const QString &caminho) const
    {
        db::ConnectionParams p = m_params;
        p.database = caminho;
        return p;
    }

    // The backup of the demonstration database and a restored copy of it,
    // made by the first test that needs them.
    void backupECopia()
    {
        // Both files are made only when absent, so tests that only need some backup and copy reuse
        // whatever an earlier test left.
        const QString fbk = arquivo(QStringLiteral("tst_manutencao.fbk"));
        const QString copia = arquivo(QStringLiteral("tst_manutencao_copia.fdb"));
        if (!QFileInfo::exists(fbk)) {
            testdb::Respostas prompt;
            QVERIFY(Backup(m_params, m_params.database, fbk, 0, prompt, m_monitor));
        }
        if (!QFileInfo::exists(copia)) {
            QVERIFY(Restaurar(m_params, fbk, copia, {}, m_monitor));
        }
    }

private slots:
    void initTestCase()
    {
        // The demonstration data go in through this process's own engine
        // (seconds, where the server's network round trips take most of a
        // minute); the file is then handed to the server's user.
        m_params = testdb::params(QStringLiteral("tst_manutencao.fdb"));
        // Removes any database left by an earlier run before creating it again.
        testdb::dropDatabase(m_params);
        {
            db::Connection c;
            // The empty server name makes this connection local to this process; the inner scope
            // closes it before the file changes owner.
            c.create({QString(), m_params.database, QStringLiteral("SYSDBA"), QString(), 0});
            db::createSchema(c);
            fillDemoData(c, 1);
        }
        const QFileInfo pasta(testdb::dataDir());
        // Gives the file the owner and group of the data folder so the server's user can open it;
        // this needs the rights to chown.
        QCOMPARE(::chown(QFile::encodeName(m_params.database).constData(), pasta.ownerId(), pasta.groupId()), 0);
        QVERIFY(QFile::setPermissions(m_params.database,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        // The reference row counts that every backup and restore is compared against; the next
        // check makes sure the demo data is large enough to matter.
        m_linhas = contagens(m_params);
        QVERIFY(m_linhas.value(QStringLiteral("EDICAO")) > 5000);
    }

    void init() { m_log.clear(); }

    // Resets the progress window factory so the cancelling one installed by cancelar() does not
    // reach later tests.
    void cleanup() { ui::setFabricaProgresso({}); }

    void nomesDeArquivo_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("arquivo");
        // The backup name is the database's base name, with its case kept, plus a date and time
        // stamp from the given QDateTime and the .fbk suffix. A host prefix or Windows drive in
        // the database is dropped, and the folder may or may not end in a separator.
        QTest::newRow("alias") << "C:\\B\\"
                               << "VELTO"
                               << "C:\\B\\VELTO.20240305.140709.fbk";
        QTest::newRow("caminho Windows") << "C:\\B"
                                         << "C:\\Velto\\VELTO.FDB"
                                         << "C:\\B\\VELTO.20240305.140709.fbk";
        QTest::newRow("servidor e caminho") << "/srv/backup/"
                                            << "10.0.0.5:/srv/velto/velto.fdb"
                                            << "/srv/backup/velto.20240305.140709.fbk";
        QTest::newRow("pasta sem barra") << "/srv/backup"
                                         << "/dados/loja.fdb"
                                         << "/srv/backup/loja.20240305.140709.fbk";
        // With no folder, the backup goes beside the database file; the next row shows that a
        // blank folder counts as none.
        QTest::newRow("sem pasta: ao lado do banco") << ""
                                                     << "10.0.0.5:/srv/velto/velto.fdb"
                                                     << "/srv/velto/velto.20240305.140709.fbk";
        QTest::newRow("sem pasta, Windows") << " "
                                            << "C:\\Velto\\VELTO.FDB"
                                            << "C:\\Velto\\VELTO.20240305.140709.fbk";
    }
    void nomesDeArquivo()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, banco);
        QFETCH(QString, arquivo);
        QCOMPARE(ArquivoBackup(pasta, banco, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), arquivo);
    }

    // The lines of the server's tools in Portuguese, indentation kept; a
    // line not recognised stays as the server wrote it.
    void linhasDoServico_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("texto");
        // The "gbak:" prefix is dropped, leading spaces are kept, and names and numbers are
        // carried into the Portuguese text.
        QTest::newRow("passo") << "gbak:writing tables"
                               << "gravando as tabelas";
        QTest::newRow("coluna") << "gbak:        writing column CODIGO"
                                << "        gravando a coluna CODIGO";
        QTest::newRow("dados") << "gbak:writing data for table NOTA_ITEM"
                               << "gravando os dados da tabela NOTA_ITEM";
        QTest::newRow("registros") << "gbak:   12 records written"
                                   << "   12 registros gravados";
        QTest::newRow("índice restaurado") << "gbak:    restoring index UK_NOTA_CODIGO"
                                           << "    restaurando o índice UK_NOTA_CODIGO";
        QTest::newRow("gerador") << "gbak:    restoring generator SEQ_NOTA value: 2522"
                                 << "    restaurando o gerador SEQ_NOTA, valor 2522";
        QTest::newRow("gerador gravado") << "gbak:    writing generator SEQ_NOTA value 2521"
                                         << "    gravando o gerador SEQ_NOTA, valor 2521";
        QTest::newRow("pacotes antes de pacote") << "gbak:writing package bodies"
                                                 << "gravando os corpos dos pacotes";
        QTest::newRow("fim do backup") << "gbak:closing file, committing, and finishing. 74752 bytes written"
                                       << "fechando o arquivo, confirmando e terminando: 74752 bytes gravados";
        QTest::newRow("fim da restauração") << "gbak:finishing, closing, and going home"
                                            << "terminando e fechando";
        QTest::newRow("validação") << "Number of record level errors\t: 3"
                                   << "Erros de registros: 3";
        // Unrecognised lines, server errors included, keep the prefix and come back unchanged, as
        // do the program's own lines.
        QTest::newRow("desconhecida") << "gbak:ERROR:unexpected end of file on backup file"
                                      << "gbak:ERROR:unexpected end of file on backup file";
        QTest::newRow("do programa") << "Substituindo /dados/velto.fdb"
                                     << "Substituindo /dados/velto.fdb";
    }
    void linhasDoServico()
    {
        QFETCH(QString, linha);
        QFETCH(QString, texto);
        QCOMPARE(TraduzirLinhaServico(linha), texto);
    }

    // Other databases of the server are no concern of the guard; the
    // program's own connection counts while it is open.
    void guardaContaSoEsteBanco()
    {
        // An open connection to another database on the same server must not count toward this
        // database's users.
        const db::ConnectionParams outra = testdb::createDatabase(QStringLiteral("tst_manutencao_outra"));
        db::Connection naOutra;
        naOutra.open(outra);
        TdmA dm;
        testdb::Respostas prompt;
        QVERIFY(testdb::iniciar(dm, prompt, m_params));
        // The program's own connection counts as one user.
        QCOMPARE(UsuariosConectados(dm), 1);
        {
            // A second connection makes two, and the guard throws an Erro giving the count and
            // asking everyone to leave.
            db::Connection segundo;
            segundo.open(m_params);
            try {
                VerificarUsuariosConectados(dm);
                QFAIL("the guard let two users through");
            } catch (const Erro &e) {
                QCOMPARE(e.message(), QStringLiteral("Total de usuários conectados ao banco de dados: 2\n\n"
                                                     "Todos os usuários devem sair do Velto"));
            }
        }
        // With the program's connection closed the count is zero, and the guard returns without
        // throwing.
        dm.Conexao().close();
        QCOMPARE(UsuariosConectados(dm), 0);
        VerificarUsuariosConectados(dm);
        naOutra.dropDatabase();
    }

    // The server validates only a database nobody else has open: the
    // program's connection is closed for it and open again afterwards.
    void repararComOProgramaConectado()
    {
        TdmA dm;
        testdb::Respostas prompt;
        QVERIFY(testdb::iniciar(dm, prompt, m_params));
        {
            db::Connection outro;
            outro.open(m_params);
            // While another connection is open, Reparar throws, and afterwards the program's own
            // connection is still open.
            QVERIFY_THROWS_EXCEPTION(Erro, Reparar(dm, db::RepairValidateFull, m_monitor));
        }
        QVERIFY(dm.Conexao().isOpen());
        m_log.clear();
        // With no one else connected, validation runs, reports no errors and reopens the program's
        // connection.
        Reparar(dm, db::RepairValidateFull | db::RepairKillShadows, m_monitor);
        QVERIFY2(m_log.contains(QStringLiteral("Nenhum erro encontrado.")), qPrintable(m_log.join(u'\n')));
        QVERIFY(dm.Conexao().isOpen());
    }

    // A sequence only ever goes up to the highest ID of its table.
    void generatorSoSobe()
    {
        TdmA dm;
        testdb::Respostas prompt;
        QVERIFY(testdb::iniciar(dm, prompt, m_params));
        db::Connection &c = dm.Conexao();
        const qint64 maxCliente = c.scalar(QStringLiteral("SELECT MAX(ID) FROM CLIENTE")).toLongLong();
        const qint64 maxVendedor = c.scalar(QStringLiteral("SELECT MAX(ID) FROM VENDEDOR")).toLongLong();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GENERICO")).toInt(), 0);
        // Four starting cases: a generator already above its table's highest ID, one at zero, one
        // for an empty table, and one the routine must not touch.
        c.execute(QStringLiteral("SET GENERATOR SEQ_CLIENTE TO %1").arg(maxCliente + 100));
        c.execute(QStringLiteral("SET GENERATOR SEQ_VENDEDOR TO 0"));
        c.execute(QStringLiteral("SET GENERATOR SEQ_GENERICO TO 5"));
        c.execute(QStringLiteral("SET GENERATOR SEQ_POSICAO TO 77"));

        // Not while another user works.
        {
            db::Connection outro;
            outro.open(m_params);
            // Refused while another user is connected; the zero generator is unchanged, so nothing
            // ran.
            QVERIFY_THROWS_EXCEPTION(Erro, Generator(dm, m_monitor));
            QCOMPARE(sequencia(c, QStringLiteral("SEQ_VENDEDOR")), 0);
        }
        m_log.clear();
        // Generator only raises a sequence up to its table's highest ID. A value above it stays
        // put, zero is raised to the maximum (for example, to 40 when that is the highest ID,
        // logged as "Generator SEQ_VENDEDOR 40"), the empty table's 5 stays, and SEQ_POSICAO is
        // neither changed nor logged.
        Generator(dm, m_monitor);
        QCOMPARE(sequencia(c, QStringLiteral("SEQ_CLIENTE")), maxCliente + 100);
        QCOMPARE(sequencia(c, QStringLiteral("SEQ_VENDEDOR")), maxVendedor);
        QCOMPARE(sequencia(c, QStringLiteral("SEQ_GENERICO")), 5);
        QCOMPARE(sequencia(c, QStringLiteral("SEQ_POSICAO")), 77);
        QVERIFY(m_log.contains(QStringLiteral("Generator SEQ_VENDEDOR %1").arg(maxVendedor)));
        QVERIFY(!m_log.join(u'\n').contains(QStringLiteral("SEQ_POSICAO")));
    }

    // Inactive indices and triggers come back, names with quotes included;
    // the audit triggers are left as they are.
    void ativarIndiceETrigger()
    {
        TdmA dm;
        testdb::Respostas prompt;
        QVERIFY(testdb::iniciar(dm, prompt, m_params));
        db::Connection &c = dm.Conexao();
        // The names contain a quote, written doubled inside the quoted identifier, so the stored
        // names are IN_GRUPO_"X and TR_GRUPO_"T; the logged ALTER must double the quote again.
        c.execute(QStringLiteral("CREATE INDEX \"IN_GRUPO_\"\"X\" ON GRUPO (NOME)"));
        c.execute(QStringLiteral("ALTER INDEX \"IN_GRUPO_\"\"X\" INACTIVE"));
        c.execute(QStringLiteral("CREATE TRIGGER \"TR_GRUPO_\"\"T\" FOR GRUPO BEFORE INSERT AS BEGIN END"));
        c.execute(QStringLiteral("ALTER TRIGGER \"TR_GRUPO_\"\"T\" INACTIVE"));
        // An audit trigger is switched off as well, to show that AtivarTrigger leaves triggers of
        // that prefix alone.
        c.execute(QStringLiteral("ALTER TRIGGER TR_AUDIT_GRUPO INACTIVE"));
        const auto inativo = [&](const QString &sql, const QString &nome) {
            // The name is bound as the :N parameter, so the quote in it needs no escaping here.
            return c.scalar(sql, {{QStringLiteral("N"), nome}}).toInt();
        };
        const QString indice = QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N");
        const QString gatilho = QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N");

        AtivarIndice(dm, m_monitor);
        QCOMPARE(inativo(indice, QStringLiteral("IN_GRUPO_\"X")), 0);
        QVERIFY(m_log.contains(QStringLiteral("ALTER INDEX \"IN_GRUPO_\"\"X\" ACTIVE")));
        QVERIFY(m_log.contains(QStringLiteral("Índice ativado IN_GRUPO_\"X")));
        QVERIFY(!m_log.join(u'\n').contains(QStringLiteral("Erro: índice desativado")));

        m_log.clear();
        AtivarTrigger(dm, m_monitor);
        QCOMPARE(inativo(gatilho, QStringLiteral("TR_GRUPO_\"T")), 0);
        QCOMPARE(inativo(gatilho, QStringLiteral("TR_AUDIT_GRUPO")), 1);
        QVERIFY(m_log.contains(QStringLiteral("ALTER TRIGGER \"TR_GRUPO_\"\"T\" ACTIVE")));
        QVERIFY(!m_log.join(u'\n').contains(QStringLiteral("TR_AUDIT_")));

        // The database is shared by later tests, so the audit trigger is switched back on and the
        // test objects are dropped.
        c.execute(QStringLiteral("ALTER TRIGGER TR_AUDIT_GRUPO ACTIVE"));
        c.execute(QStringLiteral("DROP TRIGGER \"TR_GRUPO_\"\"T\""));
        c.execute(QStringLiteral("DROP INDEX \"IN_GRUPO_\"\"X\""));
    }

    // Backup, its verification and its restore keep every row; a backup
    // never replaces a file the user wants kept.
    void backupVerificadoERestaurado()
    {
        const QString fbk = arquivo(QStringLiteral("tst_manutencao.fbk"));
        const QString copia = arquivo(QStringLiteral("tst_manutencao_copia.fdb"));
        // Removing the old backup makes Backup write a fresh file without asking, which is why no
        // prompt is expected.
        QFile::remove(fbk);
        testdb::Respostas prompt;
        QVERIFY(Backup(m_params, m_params.database, fbk, 0, prompt, m_monitor));
        QVERIFY(prompt.vistas.isEmpty());
        // The server's log reads in Portuguese: every step of the tool is recognised.
        const auto emIngles = [this] {
            // Any line still showing the tool's prefix or its English words means a step was left
            // untranslated.
            static const QRegularExpression ingles(QStringLiteral(R"(^gbak:|\b(writing|restoring|records|committing)\b)"));
            QStringList linhas;
            for (const QString &l : std::as_const(m_log)) {
                if (ingles.match(l).hasMatch()) {
                    linhas << l;
                }
            }
            return linhas.join(u'\n');
        };
        // The server streams the backup without a log of its own: the log
        // says where it went and how big it is.
        QVERIFY2(m_log.contains(QStringLiteral("Backup gravado em %1: %2 bytes")
                                    .arg(fbk, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QFileInfo(fbk).size()))),
                 qPrintable(m_log.join(u'\n')));
        QCOMPARE(emIngles(), QString());
        // Verification works through a temporary ".verificando" file next to the database and
        // leaves none behind.
        VerificarBackup(m_params, fbk, m_monitor);
        QVERIFY(!QFileInfo::exists(m_params.database + QStringLiteral(".verificando")));

        testdb::dropDatabase(banco(copia));
        QVERIFY(Restaurar(m_params, fbk, copia, {}, m_monitor));
        QCOMPARE(contagens(banco(copia)), m_linhas);
        // Restoring over it needs Replace.
        QVERIFY_THROWS_EXCEPTION(Erro, Restaurar(m_params, fbk, copia, {}, m_monitor));
        OpcoesRestauracao substituir;
        substituir.opcoes = db::RestoreReplace;
        substituir.validar = true;
        m_log.clear();
        // What an interrupted restore (killed) left: written over, said so, and gone afterwards.
        {
            // An empty database at the ".restaurando" path stands for what a killed restore left;
            // the restore must overwrite it, log that, and leave no such file.
            db::Connection sobra;
            sobra.create(banco(copia + QStringLiteral(".restaurando")));
        }
        QVERIFY(Restaurar(m_params, fbk, copia, substituir, m_monitor));
        QCOMPARE(contagens(banco(copia)), m_linhas);
        QVERIFY(!QFileInfo::exists(copia + QStringLiteral(".restaurando")));
        QVERIFY2(m_log.contains(QStringLiteral("Substituindo o banco de teste deixado por uma restauração interrompida: ")
                                + copia + QStringLiteral(".restaurando")),
                 qPrintable(m_log.join(u'\n').left(3000)));
        QVERIFY2(!m_log.filter(QStringLiteral("restaurando os dados da tabela EDICAO")).isEmpty(),
                 qPrintable(m_log.join(u'\n').left(6000)));
        QCOMPARE(emIngles(), QString());

        // The file exists: No keeps it, Yes writes it again.
        const QDateTime antes = QFileInfo(fbk).lastModified();
        prompt.planejadas = {Prompt::Nao};
        QVERIFY(!Backup(m_params, m_params.database, fbk, 0, prompt, m_monitor));
        QCOMPARE(prompt.vistas.size(), 1);
        QVERIFY(prompt.vistas[0].startsWith(QStringLiteral("Backup|O arquivo já existe:\n") + fbk));
        QCOMPARE(QFileInfo(fbk).lastModified(), antes);
        QTest::qWait(20);
        prompt.planejadas = {Prompt::Sim};
        QVERIFY(Backup(m_params, m_params.database, fbk, 0, prompt, m_monitor));
        QVERIFY(QFileInfo(fbk).lastModified() > antes);
    }

    // A backup is never written over a database, even when the user would
    // say Yes to replacing the file: he is not asked, the database stays whole.
    void backupNuncaSobreUmBanco()
    {
        const QString copia = arquivo(QStringLiteral("tst_manutencao_copia.fdb"));
        backupECopia();
        testdb::Respostas prompt;
        prompt.planejadas = {Prompt::Sim};
        // Both a restored copy and the live database are refused as backup targets before any
        // question is asked, even with Yes planned.
        for (const QString &alvo : {copia, m_params.database}) {
            try {
                Backup(m_params, m_params.database, alvo, 0, prompt, m_monitor);
                QFAIL("a backup was written over a database");
            } catch (const Erro &e) {
                QVERIFY2(e.message().contains(QStringLiteral("é um banco de dados")), qPrintable(e.message()));
            }
        }
        QVERIFY(prompt.vistas.isEmpty());
        QCOMPARE(contagens(banco(copia)), m_linhas);
        QCOMPARE(contagens(m_params), m_linhas);
    }

    // A damaged, incomplete or missing backup never costs the database it
    // was to replace.
    void backupRuimNaoDestroiOBanco_data()
    {
        QTest::addColumn<QString>("defeito");
        QTest::newRow("truncado") << "truncado";
        QTest::newRow("danificado") << "danificado";
        QTest::newRow("inexistente") << "inexistente";
    }
    void backupRuimNaoDestroiOBanco()
    {
        QFETCH(QString, defeito);
        const QString fbk = arquivo(QStringLiteral("tst_manutencao.fbk"));
        const QString ruim = arquivo(QStringLiteral("tst_manutencao_ruim.fbk"));
        const QString copia = arquivo(QStringLiteral("tst_manutencao_copia.fdb"));
        backupECopia();
        QCOMPARE(contagens(banco(copia)), m_linhas);
        QFile::remove(ruim);
        // Unless the case is a missing file, the bad backup is made from the good one; in the
        // missing case it was just removed and is not written again.
        if (defeito != QLatin1String("inexistente")) {
            QFile f(fbk);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray dados = f.readAll();
            if (defeito == QLatin1String("truncado")) {
                // Keeps only the first half of the backup.
                dados.truncate(dados.size() / 2);
            } else {
                // Its description record gone. (Damage inside the rows
                // themselves can escape the server's reading: a backup is
                // proven by a restore when it is made, velto-db --verify.)
                for (qsizetype i = 0; i < 512; ++i) {
                    dados[i] = char(0x55);
                }
            }
            QFile g(ruim);
            QVERIFY(g.open(QIODevice::WriteOnly) && g.write(dados) == dados.size());
        }
        OpcoesRestauracao substituir;
        substituir.opcoes = db::RestoreReplace;
        try {
            // Every defect must end in an Erro whose message starts with "Erro Restaurar" and says
            // the target was not altered; the copy keeps every row and no ".restaurando" file
            // remains.
            Restaurar(m_params, ruim, copia, substituir, m_monitor);
            QFAIL("a bad backup was restored");
        } catch (const Erro &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro Restaurar")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("não foi alterado")), qPrintable(e.message()));
        }
        QCOMPARE(contagens(banco(copia)), m_linhas);
        QVERIFY(!QFileInfo::exists(copia + QStringLiteral(".restaurando")));
        QFile::remove(ruim);
    }

    // "Cancelar" during a backup leaves no file; during the trial restore
    // it leaves the database being replaced as it was.
    void cancelar()
    {
        const QString fbk = arquivo(QStringLiteral("tst_manutencao_cancelado.fbk"));
        const QString copia = arquivo(QStringLiteral("tst_manutencao_copia.fdb"));
        backupECopia();
        QFile::remove(fbk);
        // Every progress window now cancels at its 20th step, for the backup and the trial restore
        // alike.
        ui::setFabricaProgresso([](const QString &, int) { return std::make_unique<CancelaNoPasso>(20); });
        testdb::Respostas prompt;
        QVERIFY(!Backup(m_params, m_params.database, fbk, 0, prompt, m_monitor));
        QVERIFY(m_log.last().startsWith(QStringLiteral("Backup cancelado")));
        // The wait gives the partial backup file time to be removed before its absence is checked.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(fbk));

        OpcoesRestauracao substituir;
        substituir.opcoes = db::RestoreReplace;
        // A cancelled restore returns false and leaves the copy it was replacing with every row.
        QVERIFY(!Restaurar(m_params, arquivo(QStringLiteral("tst_manutencao.fbk")), copia, substituir, m_monitor));
        QCOMPARE(contagens(banco(copia)), m_linhas);
        // What the server still writes is replaced by the next restore.
        ui::setFabricaProgresso({});
        // The server may still be finishing the cancelled work, so restores are retried for up to
        // 30 seconds, and any Erro counts as not yet, until one succeeds and the copy is whole
        // again.
        const auto restaurar = [&] {
            try {
                return Restaurar(m_params, arquivo(QStringLiteral("tst_manutencao.fbk")), copia, substituir, m_monitor);
            } catch (const Erro &) {
                return false;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(restaurar(), 30000);
        QCOMPARE(contagens(banco(copia)), m_linhas);
    }

    void cleanupTestCase()
    {
        // Removes the restored copy, the shared backup and the main database.
        testdb::dropDatabase(banco(arquivo(QStringLiteral("tst_manutencao_copia.fdb"))));
        QFile::remove(arquivo(QStringLiteral("tst_manutencao.fbk")));
        testdb::dropDatabase(m_params);
    }
};

QTEST_GUILESS_MAIN(TstManutencao)
#include "tst_manutencao.moc"
