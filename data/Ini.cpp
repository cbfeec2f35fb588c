/*
 * Reads and writes the program's INI settings and finds its folders. LerIni scans a file line by
 * line for one key of one section, falling back to a default. EscreverIni writes a fresh
 * one-section file. The pastas functions build the places Velto.ini and the help pages are looked
 * for, all from the program's own folder and the platform's standard locations.
 */
#include "data/Ini.h"

#include "base/Erro.h"
#include "data/Rotinas.h"
#include "db/Win1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

QString LerIni(const QString &file, const QString &section, const QString &key, const QString &fallback)
{
    QFile f(file);
    // An empty name or a file that cannot be opened gives `fallback`, as a missing key does.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return fallback;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3); // a UTF-8 mark left by some editor
    }
    // A file saved by a Linux editor is UTF-8; one from Windows is
    // Windows-1252, whose accented letters never form valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The stateless decoder reports invalid bytes through hasError() instead of carrying them
    // over. One invalid sequence anywhere makes the whole file be read as Windows-1252.
    const QString texto = utf8.decode(bytes);
    const QStringList linhas = utf8.hasError() ? fromWin1252(bytes).split(u'\n') : texto.split(u'\n');
    bool inSection = false;
    for (const QString &rawLine : linhas) {
        // trimmed() also drops the '\r' that Windows line ends leave after splitting on '\n'.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // "[Banco]" gives close = 6 and the name "Banco". A header without ']' takes
            // everything after '['.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Every header sets inSection again, so a section repeated later in the file is
            // searched too.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            continue;
        }
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // The first matching key wins, and later duplicates are never reached.
            return line.mid(eq + 1).trimmed();
        }
    }
    return fallback;
}

void EscreverIni(const QString &file, const QString &section, const QList<QPair<QString, QString>> &valores)
{
    QString texto = u'[' + section + QStringLiteral("]\n");
    for (const auto &[chave, valor] : valores) {
        texto += chave + u'=' + valor + u'\n';
    }
    const QString pasta = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(pasta)) {
        throw Erro(QStringLiteral("Não foi possível criar a pasta:\n") + pasta);
    }
    GravarArquivo(file, texto.toUtf8());
}

namespace pastas {

namespace {

QString programa()
{
    return QCoreApplication::applicationDirPath();
}

QString compartilhada()
{
    // <prefix>/bin/velto → <prefix>/share/velto
    return QDir::cleanPath(programa() + QStringLiteral("/../share/velto"));
}

} // namespace

QString ajuda()
{
    for (const QString &pasta : {programa() + QStringLiteral("/ajuda"), compartilhada() + QStringLiteral("/ajuda")}) {
        if (QFileInfo::exists(pasta + QStringLiteral("/index.html"))) {
            return pasta;
        }
    }
    return {};
}

QStringList locaisIni()
{
    const QString nome = QStringLiteral("Velto.ini");
    return {QDir(programa()).filePath(nome), iniDoUsuario(), QStringLiteral("/etc/velto/") + nome,
            QDir(compartilhada()).filePath(nome)};
}

QString encontrarIni()
{
    for (const QString &ini : locaisIni()) {
        // isFile() skips a folder that happens to be named Velto.ini.
        if (QFileInfo(ini).isFile()) {
            return ini;
        }
    }
    return {};
}

QString iniDoUsuario()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Velto/Velto.ini");
}

QString bancoLocal()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velto/velto.fdb");
}

} // namespace pastas
