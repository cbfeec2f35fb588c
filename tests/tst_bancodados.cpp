// The window "Banco Dados": what it proposes when shown, the log frame of
// its actions, the defaults of the number fields, the guard against users
// still attached (the program's own connection counting until "Close"), a
// backup and restore of the logged-in database through its pages, the file
// buttons, and the log on the clipboard when it closes.

#include "TestDb.h"

#include "admin/BancoDados.h"
#include "data/ModuloDados.h"
#include "db/Connection.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TstBancoDados : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    db::ConnectionParams m_params;
    TdmA m_dm;
    testdb::Respostas m_respostas;
    QString m_pasta;
    QDateTime m_agora;

    // A clock that moves 1.25 s at every reading.
    std::function<QDateTime()> relogio()
    {
        return [this] {
            const QDateTime t = m_agora;
            m_agora = m_agora.addMSecs(1250);
            return t;
        };
    }
    QStringList log(const TfBancoDados &w) const { return w.mMonitor->toPlainText().split(u'\n'); }
    int consulta(const QString &sql) const
    {
        db::Connection c;
        c.open(m_params);
        return c.scalar(sql).toInt();
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_params = testdb::createDatabase(QStringLiteral("tst_bancodados"));
        m_pasta = testdb::dataDir() + u'/';
        db::Connection c;
        c.open(m_params);
        c.execute(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = :P WHERE ID = 1"), {{QStringLiteral("P"), m_pasta}});
        QVERIFY(testdb::iniciar(m_dm, m_respostas, m_params));
    }

    void init()
    {
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
        m_agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    }

    // What the window proposes when shown, and its controls' defaults: a
    // new backup file, and the newest backup of this database that exists
    // to restore, without replacing anything unless the user says so.
    void aoMostrar()
    {
        // Backups in the folder, the newest another database's.
        const QDateTime depois = QDateTime::currentDateTime().addDays(1);
        const QList<QPair<QString, QDateTime>> backups = {
            {QStringLiteral("tst_bancodados.20240101.090000.fbk"), depois},
            {QStringLiteral("tst_bancodados.20240102.090000.fbk"), depois.addSecs(60)},
            {QStringLiteral("outro_banco.20240103.090000.fbk"), depois.addSecs(120)},
        };
        for (const auto &[nome, quando] : backups) {
            QFile f(m_pasta + nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setFileTime(quando, QFileDevice::FileModificationTime));
        }
        const auto apagar = qScopeGuard([&] {
            for (const auto &b : backups) {
                QFile::remove(m_pasta + b.first);
            }
        });
        TfBancoDados w(m_dm);
        w.relogio = relogio();
        w.show();
        const QString arquivo = m_pasta + QStringLiteral("tst_bancodados.20240305.140709.fbk");
        QCOMPARE(w.pcBancoDados->currentWidget(), w.tsBackup);
        QCOMPARE(w.pcBancoDados->count(), 5);
        QCOMPARE(w.eBackupOrigem->text(), m_params.database);
        QCOMPARE(w.eBackupDestino->text(), arquivo);
        QVERIFY(!QFileInfo::exists(arquivo));
        QCOMPARE(w.eRestaurarOrigem->text(), m_pasta + backups[1].first);
        QCOMPARE(w.eRestaurarDestino->text(), m_params.database);
        QVERIFY(!w.cbRestaurarReplace->isChecked());
        // Each option says in Portuguese what it does.
        for (const QGroupBox *g : {w.gbBackup, w.gbRestaurar, w.gbReparar}) {
            for (const QCheckBox *cb : g->findChildren<QCheckBox *>()) {
                QVERIFY2(!cb->toolTip().isEmpty() && cb->statusTip() == cb->toolTip(), qPrintable(cb->objectName()));
            }
        }
        for (const QPushButton *b : w.tsFerramentas->findChildren<QPushButton *>()) {
            QVERIFY2(!b->toolTip().isEmpty() && b->statusTip() == b->toolTip(), qPrintable(b->objectName()));
        }
        QCOMPARE(w.tsFerramentas->findChildren<QPushButton *>().size(), 13);
        QVERIFY(w.cbRepararValidateFull->isChecked());
        QCOMPARE(w.cbPageSize->currentText(), QStringLiteral("8192"));
        QCOMPARE(w.cbPageSize->count(), 5);
        QCOMPARE(w.eRestaurarPageBuffers->text(), QStringLiteral("10000"));
        QCOMPARE(w.ePageBuffers->text(), QStringLiteral("10000"));
        QCOMPARE(w.eSweep->text(), QStringLiteral("20000"));
        QVERIFY(QFontInfo(w.mMonitor->font()).fixedPitch());
        QVERIFY(w.mMonitor->isReadOnly());
        QVERIFY(m_respostas.vistas.isEmpty());
        // The permission keys of the actions (Start's is not 170, which
        // belongs to "Configurar Impressão Bobina").
        const QList<QPair<QAction *, int>> tags = {
            {w.aAtivarIndice, 154}, {w.aAtivarTrigger, 155}, {w.aBackup, 156},       {w.aBufferWrite, 157},
            {w.aClose, 158},        {w.aCompactar, 159},     {w.aForceWrite, 161},   {w.aGenerator, 162},
            {w.aOpen, 164},         {w.aPageBuffers, 165},   {w.aPropriedades, 166}, {w.aReparar, 167},
            {w.aRestaurar, 168},    {w.aShutdown, 169},      {w.aStart, 172},        {w.aSweep, 171}};
        for (const auto &[acao, tag] : tags) {
            QCOMPARE(acao->property("tag").toInt(), tag);
        }
        w.reject();
    }

    // Every action writes its title and times around its lines; empty
    // number fields take their defaults.
    void quadroEPadroes()
    {
        TfBancoDados w(m_dm);
        w.relogio = relogio();
        w.show();
        // The server reads the page buffers when it opens the database: the
        // program's connection is closed meanwhile, so that it is opened anew.
        w.aClose->trigger();
        m_agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10, 250));
        w.ePageBuffers->clear();
        w.aPageBuffers->trigger();
        QCOMPARE(w.pcBancoDados->currentWidget(), w.tsMonitor);
        QCOMPARE(log(w), (QStringList{QStringLiteral("Page Buffers"), QStringLiteral("05/03/2024 14:07:10.250 Início"),
                                      QString(), QStringLiteral("Page Buffers: 10000"), QString(),
                                      QStringLiteral("05/03/2024 14:07:10.250 Início"),
                                      QStringLiteral("05/03/2024 14:07:11.500 Fim"), QStringLiteral("00:00:01.250 Tempo")}));
        QCOMPARE(consulta(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")), 10000);
        w.eSweep->clear();
        w.aSweep->trigger();
        QVERIFY(log(w).contains(QStringLiteral("Sweep Intervalo: 20000")));
        QCOMPARE(log(w).first(), QStringLiteral("Sweep")); // the log starts afresh
        QCOMPARE(consulta(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")), 20000);
        QVERIFY(m_respostas.vistas.isEmpty());
        w.aOpen->trigger();
        QVERIFY(m_dm.Conexao().isOpen());
        w.reject();
    }

    // A backup of the logged-in database, then its restore over it: refused
    // while the program's own connection is open, done after "Close", and
    // the connection is open again afterwards.
    void backupERestaurar()
    {
        TfBancoDados w(m_dm);
        w.relogio = relogio();
        w.show();
        const QString arquivo = w.eBackupDestino->text();
        QFile::remove(arquivo);
        w.findChild<QPushButton *>(QStringLiteral("bBackup"))->click();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QVERIFY(QFileInfo::exists(arquivo));
        QCOMPARE(log(w).first(), QStringLiteral("Backup"));
        // The server streams the backup without a log of its own: the log
        // says where it went.
        QVERIFY2(!log(w).filter(QStringLiteral("Backup gravado em ") + arquivo + QStringLiteral(": ")).isEmpty(),
                 qPrintable(log(w).join(u'\n')));

        // The backup just made is the one to restore.
        QCOMPARE(w.eRestaurarOrigem->text(), arquivo);
        w.cbRestaurarReplace->setChecked(true);

        m_dm.Conexao().execute(QStringLiteral("INSERT INTO GRUPO (CODIGO, NOME) VALUES (901, 'Depois do backup')"));
        m_respostas.planejadas = {Prompt::Ok};
        w.aRestaurar->trigger();
        QCOMPARE(m_respostas.vistas.size(), 2);
        QVERIFY(m_respostas.vistas[0].startsWith(QStringLiteral("Restaurar|Antes de restaurar é recomendado")));
        QVERIFY2(m_respostas.vistas[0].contains(QStringLiteral("abra a página Ferramentas e clique no botão Close.")),
                 qPrintable(m_respostas.vistas[0]));
        QCOMPARE(m_respostas.vistas[1], QStringLiteral("Erro|Total de usuários conectados ao banco de dados: 1\n\n"
                                                       "Todos os usuários devem sair do Velto"));
        QVERIFY(m_dm.Conexao().isOpen());

        w.aClose->trigger();
        QVERIFY(!m_dm.Conexao().isOpen());
        m_respostas.vistas.clear();
        m_respostas.planejadas = {Prompt::Ok};
        w.aRestaurar->trigger();
        QCOMPARE(m_respostas.vistas.size(), 1); // the question only
        QVERIFY(m_dm.Conexao().isOpen());
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE CODIGO = 901")).toInt(), 0);
        QVERIFY(log(w).contains(QStringLiteral("Substituindo ") + m_params.database));

        // Cancelled, the question leaves everything as it was.
        m_respostas.vistas.clear();
        m_respostas.planejadas = {Prompt::Cancelar};
        const QString antes = w.mMonitor->toPlainText();
        w.aRestaurar->trigger();
        QCOMPARE(m_respostas.vistas.size(), 1);
        QCOMPARE(w.mMonitor->toPlainText(), antes);
        w.reject();
        QFile::remove(arquivo);
    }

    // The file buttons open the dialog in the backup folder on the field's
    // file, with the filter of the field's kind; the chosen file replaces
    // the text, a cancelled dialog leaves it.
    void botoesDeArquivo()
    {
        QStringList vistos;
        QString resposta = QStringLiteral("/outro/lugar/velto.fbk");
        const auto original = TfBancoDados::escolherArquivo();
        TfBancoDados::escolherArquivo() = [&](QWidget *, const QString &, const QString &pasta, const QString &atual,
                                              const QString &filtro, bool) {
            vistos << pasta << atual << filtro;
            return resposta;
        };
        TfBancoDados w(m_dm);
        w.relogio = relogio();
        w.show();
        const QString atual = w.eBackupDestino->text();
        w.sbtBackupDestino->click();
        QCOMPARE(vistos, (QStringList{m_pasta, atual, QStringLiteral("Firebird Backup (*.fbk)")}));
        QCOMPARE(w.eBackupDestino->text(), resposta);
        vistos.clear();
        resposta.clear();
        w.sbtRestaurarDestino->click();
        QCOMPARE(vistos.last(), QStringLiteral("Firebird Database (*.fdb)"));
        QCOMPARE(w.eRestaurarDestino->text(), m_params.database);
        TfBancoDados::escolherArquivo() = original;
        w.reject();
    }

    // Closing copies the log to the clipboard and opens the program's
    // connection again.
    void fecharCopiaOLog()
    {
        {
            TfBancoDados w(m_dm);
            w.relogio = relogio();
            w.show();
            w.aClose->trigger();
            QVERIFY(!m_dm.Conexao().isOpen());
            const QString texto = w.mMonitor->toPlainText();
            QVERIFY(texto.contains(QStringLiteral("Close Database")));
            w.reject();
            QCOMPARE(QGuiApplication::clipboard()->text(), texto);
        }
        QVERIFY(m_dm.Conexao().isOpen());
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);
    }

    void cleanupTestCase()
    {
        m_dm.Conexao().close();
        testdb::dropDatabase(m_params);
    }
};

QTEST_MAIN(TstBancoDados)
#include "tst_bancodados.moc"
