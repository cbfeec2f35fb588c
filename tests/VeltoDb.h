#pragma once

// Runs the velto-db command of the build (VELTO_DB_BIN, defined for the tests
// that use it) as an administrator or a nightly job would, and the text
// helpers for the files it reads.

#include "TestDb.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testdb {

struct ExecucaoVeltoDb {
    int exitCode;
    QString out;
    QString err;
};

// ISC_USER unset; ISC_PASSWORD the given one (none: unset); in the working
// folder `pasta` (none: the test's).
inline ExecucaoVeltoDb veltoDb(const QStringList &args, const QString &senha, const QString &pasta = QString())
{
    QProcess p;
    if (!pasta.isEmpty()) {
        p.setWorkingDirectory(pasta);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    if (senha.isEmpty()) {
        env.remove(QStringLiteral("ISC_PASSWORD"));
    } else {
        env.insert(QStringLiteral("ISC_PASSWORD"), senha);
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELTO_DB_BIN), args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// With the test server's SYSDBA password.
inline ExecucaoVeltoDb veltoDb(const QStringList &args)
{
    return veltoDb(args, password());
}

// The text in Windows-1252, as distributors' files come ("?" for what it cannot hold).
inline QByteArray cp1252(const QString &texto)
{
    QByteArray b;
    for (const QChar c : texto) {
        b.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    }
    return b;
}

// The lines of a file ended by CR LF, in Windows-1252.
inline QByteArray arquivoCrLf(const QStringList &linhas)
{
    return cp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Writes a file for a test to read, whole (the test stops when it cannot).
inline QString gravarArquivo(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size()) {
        qFatal("cannot write %s", qPrintable(caminho));
    }
    return caminho;
}

} // namespace testdb
