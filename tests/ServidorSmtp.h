/*
 * Runs the SMTP test script as a child process and reads back what it recorded. The constructor
 * turns the options into command-line flags plus a temporary output folder, then waits for the
 * script's first line "PORT n"; the readers list JSON files from that folder. The process is
 * stopped in the destructor, before the folder is removed.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

// tests/smtp_server.py on 127.0.0.1, stopped when this goes away. The test
// defines SMTP_SERVER_PY with the script's path (tests/CMakeLists.txt).
namespace testdb {

struct OpcoesServidor {
    QString cert;
    QString key;
    QString usuario; // empty: no authentication asked
    QString senha;
    bool rejeitar = false;
};

class ServidorSmtp
{
public:
    explicit ServidorSmtp(const OpcoesServidor &o = {})
    {
        QStringList args{QStringLiteral(SMTP_SERVER_PY), QStringLiteral("--out"), m_dir.path()};
        if (!o.cert.isEmpty()) {
            args << QStringLiteral("--cert") << o.cert << QStringLiteral("--key") << o.key;
        }
        if (!o.usuario.isEmpty()) {
            args << QStringLiteral("--user") << o.usuario << QStringLiteral("--password") << o.senha;
        }
        if (o.rejeitar) {
            args << QStringLiteral("--reject");
        }
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), args);
        QByteArray linha;
        QElapsedTimer t;
        t.start();
        // Reads until a whole line has arrived, giving up after 15 s or when the process exits;
        // porta() then stays 0.
        while (!linha.endsWith('\n') && t.elapsed() < 15000) {
            if (m_proc.waitForReadyRead(200)) {
                linha += m_proc.readLine();
            } else if (m_proc.state() == QProcess::NotRunning) {
                break;
            }
        }
        if (linha.startsWith("PORT ")) {
            m_porta = linha.mid(5).trimmed().toInt();
        }
    }
    ~ServidorSmtp()
    {
        // Closes the script's standard input and waits up to 5 s for it to exit before killing it.
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    ServidorSmtp(const ServidorSmtp &) = delete;
    ServidorSmtp &operator=(const ServidorSmtp &) = delete;

    int porta() const { return m_porta; }
    // The messages received, decoded by the server, in arrival order.
    QList<QJsonObject> mensagens() const { return ler(QStringLiteral("[0-9]*.json")); }
    int conexoes() const { return static_cast<int>(ler(QStringLiteral("conn-*.json")).size()); }

private:
    QList<QJsonObject> ler(const QString &filtro) const
    {
        QList<QJsonObject> r;
        QDir d(m_dir.path());
        QStringList nomes = d.entryList({filtro}, QDir::Files);
        // Numeric order on the part before the first dot, so "10.json" comes after "2.json"; names
        // like "conn-3.json" all read as 0, so for them only the count is meaningful.
        std::sort(nomes.begin(), nomes.end(), [](const QString &a, const QString &b) {
            return a.section(QLatin1Char('.'), 0, 0).toInt() < b.section(QLatin1Char('.'), 0, 0).toInt();
        });
        for (const QString &n : nomes) {
            QFile f(d.filePath(n));
            if (f.open(QIODevice::ReadOnly)) {
                // Files that cannot be opened are skipped; content that is not a JSON object
                // yields an empty object.
                r << QJsonDocument::fromJson(f.readAll()).object();
            }
        }
        return r;
    }

    // Declared before m_proc, so it is destroyed after the process has been stopped.
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_porta = 0;
};

} // namespace testdb
