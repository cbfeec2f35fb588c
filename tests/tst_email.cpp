#include "ServidorSmtp.h"

#include "data/ModuloDados.h"
#include "data/Email.h"
#include "base/Ui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testdb::OpcoesServidor;
using Servidor = testdb::ServidorSmtp;

// Only the sender and the loopback server are filled in; ssl, login, senha and arquivoCA stay as
// ConfigEmail constructs them, and the tests set them where a case needs them.
ConfigEmail configPara(int porta)
{
    ConfigEmail c;
    c.nomeRemetente = QStringLiteral("Banca São Jorge");
    c.emailRemetente = QStringLiteral("banca@example.com");
    c.servidor = QStringLiteral("127.0.0.1");
    c.porta = porta;
    return c;
}

// A port where nothing listens.
int portaFechada()
{
    // Port 0 lets the system pick a free port. The listener closes when s is destroyed on return,
    // so a connection to the returned port is expected to be refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Every byte value from 0 to 255, repeated 40 times (10240 bytes), so the attachment must carry
// NUL, CR, LF and high bytes unchanged.
QByteArray todosOsBytes()
{
    QByteArray b;
    for (int r = 0; r < 40; ++r) {
        for (int i = 0; i < 256; ++i) {
            b.append(static_cast<char>(i));
        }
    }
    return b;
}

} // namespace

class TstEmail : public QObject
{
    Q_OBJECT

private:
    // Holds the certificate, the key and the attachment files for the whole run; QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir m_tmp;
    QString m_cert;
    QString m_key;

private slots:
    void initTestCase()
    {
        // SMTP_SERVER_PY is a macro giving the path of the server script; the run stops here if
        // that file is absent, before any case starts a server.
        QVERIFY(QFile::exists(QStringLiteral(SMTP_SERVER_PY)));
        m_cert = m_tmp.filePath(QStringLiteral("cert.pem"));
        m_key = m_tmp.filePath(QStringLiteral("key.pem"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -nodes leaves the key unencrypted so the server can load it without a passphrase, and
        // the IP subjectAltName lets a client that uses this certificate as its CA verify a
        // connection to 127.0.0.1.
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), m_key, QStringLiteral("-out"), m_cert,
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(p.waitForFinished(30000));
        // The channels are merged so openssl's error output becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    }

    void entrega_data()
    {
        // destinatarios is the To text as a user would type it; envelope is the list of bare
        // addresses the server must receive in RCPT TO.
        QTest::addColumn<QString>("destinatarios");
        QTest::addColumn<QStringList>("envelope");
        QTest::addColumn<QString>("assunto");
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<QString>("anexoNome");
        QTest::addColumn<QByteArray>("anexoBytes");

        const QString um = QStringLiteral("cliente@example.com");
        QTest::newRow("plain text, no attachment")
            << um << QStringList{um} << QStringLiteral("Encomenda pronta") << QStringLiteral("Olá,\nsua revista chegou.\n")
            << QString() << QByteArray();
        QTest::newRow("accents in subject and body")
            << um << QStringList{um} << QStringLiteral("Atenção: edição nº 5 — já disponível €")
            << QStringLiteral("Prezado João,\n\nA edição de março está à venda.\nAté logo!\n") << QString() << QByteArray();
        QTest::newRow("long accented subject")
            << um << QStringList{um}
            << QStringLiteral("Relação de ações e promoções da semana: revistas, jornais, álbuns e coleções especiais 😀")
            << QStringLiteral("x") << QString() << QByteArray();
        // The body has a line holding only a dot, which would end the DATA section unless the
        // client escapes it, a line of two dots, and a line longer than 300 characters.
        QTest::newRow("lone dot and long line in body")
            << um << QStringList{um} << QStringLiteral("Pontos")
            << QStringLiteral("antes\n.\n..\ndepois ") + QString(300, QLatin1Char('a')) + QStringLiteral("\nfim") << QString()
            << QByteArray();
        // Three recipients written in different forms, one with a display name and one with no
        // space after the comma, must arrive as three bare envelope addresses.
        QTest::newRow("several recipients")
            << QStringLiteral("a@example.com, Fulano <b@example.org>,c@example.net")
            << QStringList{QStringLiteral("a@example.com"), QStringLiteral("b@example.org"), QStringLiteral("c@example.net")}
            << QStringLiteral("Aviso") << QStringLiteral("Para todos.") << QString() << QByteArray();
        QTest::newRow("binary attachment") << um << QStringList{um} << QStringLiteral("Relatório em PDF")
                                           << QStringLiteral("Segue o relatório.\n") << QStringLiteral("relatorio.pdf")
                                           << todosOsBytes();
        QTest::newRow("attachment with accented name")
            << um << QStringList{um} << QStringLiteral("Anexo") << QStringLiteral("Segue.")
            << QStringLiteral("relação de vendas.txt") << QByteArray("preço;qtd\r\n1,50;2\n");
    }

    void entrega()
    {
        QFETCH(QString, destinatarios);
        QFETCH(QStringList, envelope);
        QFETCH(QString, assunto);
        QFETCH(QString, corpo);
        QFETCH(QString, anexoNome);
        QFETCH(QByteArray, anexoBytes);

        // anexo stays empty when the row has no attachment; the expected part count below is then
        // 1.
        QString anexo;
        if (!anexoNome.isEmpty()) {
            anexo = m_tmp.filePath(anexoNome);
            QFile f(anexo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(anexoBytes);
        }
        Servidor srv;
        QVERIFY(srv.porta() > 0);
        // The result is filled beforehand so that the empty comparison proves EnviarEmail clears
        // it on success instead of leaving it untouched.
        QString resultado = QStringLiteral("not cleared");
        EnviarEmail(configPara(srv.porta()), destinatarios, assunto, corpo, anexo, resultado);
        QCOMPARE(resultado, QString());

        const QList<QJsonObject> msgs = srv.mensagens();
        QCOMPARE(msgs.size(), 1);
        const QJsonObject m = msgs.first();
        QCOMPARE(m.value("mail_from").toString(), QStringLiteral("banca@example.com"));
        QCOMPARE(m.value("rcpt_tos").toVariant().toStringList(), envelope);
        QCOMPARE(m.value("subject").toString(), assunto);
        QCOMPARE(m.value("from").toString(), QStringLiteral("Banca São Jorge <banca@example.com>"));
        // The server reports the flags crlf_only and raw_ascii for the raw message; both must be
        // true whatever accents or binary data the row holds.
        QVERIFY(m.value("crlf_only").toBool());
        QVERIFY(m.value("raw_ascii").toBool());
        // This server has no certificate, so the session must stay plain.
        QVERIFY(!m.value("tls").toBool());

        const QJsonArray partes = m.value("parts").toArray();
        QCOMPARE(partes.size(), anexoNome.isEmpty() ? 1 : 2);
        const QJsonObject texto = partes.at(0).toObject();
        QCOMPARE(texto.value("content_type").toString(), QStringLiteral("text/plain"));
        QString recebido = texto.value("text").toString();
        // The received text is converted back to LF line ends so it can be compared with corpo as
        // written in the row.
        recebido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(recebido, corpo);
        if (!anexoNome.isEmpty()) {
            const QJsonObject a = partes.at(1).toObject();
            QVERIFY(a.value("attachment").toBool());
            QCOMPARE(a.value("filename").toString(), anexoNome);
            // The attachment arrives base64-encoded in the JSON and is decoded for a byte-exact
            // comparison.
            QCOMPARE(QByteArray::fromBase64(a.value("data").toString().toLatin1()), anexoBytes);
        }
    }

    // A missing attachment file must end in the error text, and nothing may reach the server.
    void missingAttachmentFails()
    {
        Servidor srv;
        QString resultado;
        EnviarEmail(configPara(srv.porta()), QStringLiteral("x@example.com"), QStringLiteral("A"), QStringLiteral("b"),
                    m_tmp.filePath(QStringLiteral("nao-existe.pdf")), resultado);
        QVERIFY(resultado.startsWith(QStringLiteral("Erro: A   x@example.com   ")));
        QCOMPARE(srv.mensagens().size(), 0);
    }

    void starttls_data()
    {
        // ssl is the text placed in ConfigEmail::ssl. In these rows any digit, even surrounded by
        // blanks, asks for STARTTLS, and blank or empty text means plain SMTP. comCA gives the
        // client the test certificate as its CA file.
        QTest::addColumn<bool>("servidorTls");
        QTest::addColumn<QString>("ssl");
        QTest::addColumn<bool>("comCA");
        QTest::addColumn<bool>("entregue");

        QTest::newRow("upgrade with the test CA") << true << QStringLiteral("3") << true << true;
        QTest::newRow("any digit upgrades") << true << QStringLiteral(" 0 ") << true << true;
        // Without the CA file the self-signed certificate cannot be verified, so nothing may be
        // sent.
        QTest::newRow("unknown certificate refused") << true << QStringLiteral("3") << false << false;
        // A server given a certificate refuses a client that never upgrades the connection.
        QTest::newRow("plain client, server requires TLS") << true << QString() << true << false;
        // The client asked for TLS and the server offers no STARTTLS, so the client must fail
        // instead of continuing in plain text.
        QTest::newRow("server without STARTTLS refused") << false << QStringLiteral("1") << true << false;
        QTest::newRow("plain both sides") << false << QStringLiteral("  ") << false << true;
    }

    void starttls()
    {
        QFETCH(bool, servidorTls);
        QFETCH(QString, ssl);
        QFETCH(bool, comCA);
        QFETCH(bool, entregue);

        OpcoesServidor o;
        if (servidorTls) {
            o.cert = m_cert;
            o.key = m_key;
        }
        Servidor srv(o);
        QVERIFY(srv.porta() > 0);
        ConfigEmail c = configPara(srv.porta());
        c.ssl = ssl;
        if (comCA) {
            c.arquivoCA = m_cert;
        }
        QString resultado;
        EnviarEmail(c, QStringLiteral("x@example.com"), QStringLiteral("Seguro"), QStringLiteral("corpo"), QString(),
                    resultado);
        const QList<QJsonObject> msgs = srv.mensagens();
        if (entregue) {
            QCOMPARE(resultado, QString());
            QCOMPARE(msgs.size(), 1);
            // The server's tls flag must match whether it was given a certificate.
            QCOMPARE(msgs.first().value("tls").toBool(), servidorTls);
        } else {
            QVERIFY2(resultado.startsWith(QStringLiteral("Erro: Seguro   x@example.com   ")), qPrintable(resultado));
            // The error must carry more than the prefix, that is, the reason for the failure.
            QVERIFY(resultado.size() > QStringLiteral("Erro: Seguro   x@example.com   ").size());
            QCOMPARE(msgs.size(), 0);
        }
    }

    void autenticacao_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("entregue");

        // The right password mixes non-ASCII letters, a colon and a space, so it must be sent
        // encoded and intact.
        const QString certa = QStringLiteral("sênha:çé 1");
        QTest::newRow("accepted") << false << QStringLiteral("velto") << certa << true;
        QTest::newRow("accepted over STARTTLS") << true << QStringLiteral("velto") << certa << true;
        QTest::newRow("wrong password") << false << QStringLiteral("velto") << QStringLiteral("senha:ce 1") << false;
        QTest::newRow("wrong user") << false << QStringLiteral("outro") << certa << false;
        // Without a login, a server that requires authentication must refuse the message.
        QTest::newRow("no login") << false << QString() << QString() << false;
    }

    void autenticacao()
    {
        QFETCH(bool, tls);
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(bool, entregue);

        OpcoesServidor o;
        o.usuario = QStringLiteral("velto");
        o.senha = QStringLiteral("sênha:çé 1");
        if (tls) {
            o.cert = m_cert;
            o.key = m_key;
        }
        Servidor srv(o);
        QVERIFY(srv.porta() > 0);
        ConfigEmail c = configPara(srv.porta());
        c.login = login;
        c.senha = senha;
        if (tls) {
            c.ssl = QStringLiteral("3");
            c.arquivoCA = m_cert;
        }
        QStringList registro;
        // The previous handler is saved and restored after the send. The replacement lambda must
        // not capture anything to convert to a function pointer, so it reaches the local list
        // through the static pointer destino.
        auto anterior = qInstallMessageHandler(nullptr);
        static QStringList *destino = nullptr;
        destino = &registro;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) { *destino << msg; });
        QString resultado;
        QElapsedTimer t;
        t.start();
        EnviarEmail(c, QStringLiteral("x@example.com"), QStringLiteral("Login"), QStringLiteral("corpo"), QString(),
                    resultado);
        qInstallMessageHandler(anterior);
        // A refused log-in must end within 20 seconds.
        QVERIFY2(t.elapsed() < 20000, "a refused log-in must not hang the client");

        if (entregue) {
            QCOMPARE(resultado, QString());
            QCOMPARE(srv.mensagens().size(), 1);
            QCOMPARE(srv.mensagens().first().value("login").toString(), login);
        } else {
            QVERIFY2(resultado.startsWith(QStringLiteral("Erro: Login   x@example.com   ")), qPrintable(resultado));
            QCOMPARE(srv.mensagens().size(), 0);
        }
        // The password must appear neither in the result text nor in any Qt log message produced
        // during the send.
        if (!senha.isEmpty()) {
            QVERIFY(!resultado.contains(senha));
            QVERIFY(!registro.join(QLatin1Char('\n')).contains(senha));
        }
    }

    void servidorInalcancavel()
    {
        QList<bool> cursor;
        // The busy hook records every busy-state change; the send must switch it on once and off
        // once.
        ui::setBusyHook([&cursor](bool b) { cursor << b; });
        const int porta = portaFechada();
        QString resultado;
        QElapsedTimer t;
        t.start();
        // The overload taking the settings one by one, here with the port of a closed socket.
        EnviarEmail(QStringLiteral("Banca"), QStringLiteral("banca@example.com"), QStringLiteral("127.0.0.1"), QString(),
                    QString(), QString(), QStringLiteral("cliente@example.com"), QStringLiteral("Aviso de atraso"),
                    QStringLiteral("corpo"), QString(), porta, resultado);
        const qint64 ms = t.elapsed();
        ui::setBusyHook({});

        const QString inicio = QStringLiteral("Erro: Aviso de atraso   cliente@example.com   ");
        QVERIFY2(resultado.startsWith(inicio), qPrintable(resultado));
        QVERIFY(resultado.size() > inicio.size()); // the client's message follows
        // The failed send takes at least one second and must end within ten.
        QVERIFY2(ms >= 1000 && ms < 10000, qPrintable(QString::number(ms)));
        QCOMPARE(cursor, (QList<bool>{true, false}));
    }

    void tresTentativas()
    {
        OpcoesServidor o;
        // With rejeitar set, the server turns the message down; the client must try three
        // connections in total, which takes at least a second.
        o.rejeitar = true;
        Servidor srv(o);
        QVERIFY(srv.porta() > 0);
        QString resultado;
        QElapsedTimer t;
        t.start();
        EnviarEmail(configPara(srv.porta()), QStringLiteral("x@example.com"), QStringLiteral("Tentativas"),
                    QStringLiteral("corpo"), QString(), resultado);
        QVERIFY(t.elapsed() >= 1000);
        QVERIFY2(resultado.startsWith(QStringLiteral("Erro: Tentativas   x@example.com   ")), qPrintable(resultado));
        // QTRY_COMPARE waits, because the server may finish counting connections after EnviarEmail
        // returns.
        QTRY_COMPARE(srv.conexoes(), 3);
    }

    void configuracaoDoModulo_data()
    {
        // portaTexto is the text stored in config.Porta; only a number, blanks allowed, lets the
        // message through.
        QTest::addColumn<QString>("portaTexto"); // %1 is the server's port
        QTest::addColumn<bool>("entregue");

        QTest::newRow("number") << QStringLiteral("%1") << true;
        QTest::newRow("number with blanks") << QStringLiteral(" %1 ") << true;
        QTest::newRow("not a number") << QStringLiteral("%1x") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void configuracaoDoModulo()
    {
        QFETCH(QString, portaTexto);
        QFETCH(bool, entregue);

        OpcoesServidor o;
        o.usuario = QStringLiteral("banca");
        o.senha = QStringLiteral("segredo");
        Servidor srv(o);
        QVERIFY(srv.porta() > 0);
        // The TdmA overload takes the shop name, address, server, login, password and port text
        // from dm.config. For example, " %1 " with port 40000 becomes " 40000 " and is accepted,
        // while "40000x" fails with nothing delivered.
        TdmA dm;
        dm.config.NomeBanca = QStringLiteral("Banca Central");
        dm.config.Email = QStringLiteral("central@example.com");
        dm.config.ServidorSMTP = QStringLiteral("127.0.0.1");
        dm.config.ServidorSMTPLogin = QStringLiteral("banca");
        dm.config.ServidorSMTPSenha = QStringLiteral("segredo");
        // The empty row is kept as is instead of calling arg on an empty string.
        dm.config.Porta = portaTexto.isEmpty() ? QString() : portaTexto.arg(srv.porta());
        QString resultado;
        EnviarEmail(dm, QStringLiteral("x@example.com"), QStringLiteral("Porta"), QStringLiteral("corpo"), QString(),
                    resultado);
        if (entregue) {
            QCOMPARE(resultado, QString());
            QCOMPARE(srv.mensagens().size(), 1);
            QCOMPARE(srv.mensagens().first().value("from").toString(), QStringLiteral("Banca Central <central@example.com>"));
        } else {
            QVERIFY2(resultado.startsWith(QStringLiteral("Erro: Porta   x@example.com   ")), qPrintable(resultado));
            QCOMPARE(srv.mensagens().size(), 0);
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TstEmail)
#include "tst_email.moc"
