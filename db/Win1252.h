#pragma once

#include <QByteArray>
#include <QString>

// Text travels to and from the database in WIN1252, one byte per character.
// Characters that WIN1252 cannot hold become "?".
QByteArray toWin1252(QStringView text);
QString fromWin1252(const char *data, qsizetype size);
inline QString fromWin1252(const QByteArray &bytes)
{
    return fromWin1252(bytes.constData(), bytes.size());
}
