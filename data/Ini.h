#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads a value from an INI file as Windows writes it (Windows-1252 bytes) or
// as a Linux editor does (UTF-8, told apart by being valid UTF-8): backslashes
// as plain characters, section and key names compared without regard to case. Returns `fallback` when the file, section or key is missing.
QString LerIni(const QString &file, const QString &section, const QString &key, const QString &fallback);

// Writes a whole INI file of one section in UTF-8, as a Linux editor would,
// through a temporary file renamed into place, making its folder when
// missing. The program writes only the user's own file, on the first run.
// Throws Erro when the file cannot be written.
void EscreverIni(const QString &file, const QString &section, const QList<QPair<QString, QString>> &valores);

// The program's folders and its connection settings (Velto.ini).
//
// Velto.ini is looked for, in this order: beside the program (a copy run from
// its build or from a shared folder), the user's own
// (~/.config/Velto/Velto.ini, written by the first run), the computer's
// (/etc/velto/Velto.ini, for every user of a workstation) and the installed
// program's data folder (<prefix>/share/velto).
namespace pastas {

// The help pages on disk: "ajuda" beside the program or in the installed
// program's data folder (<prefix>/share/velto);
// empty when the program has only its built-in copy.
QString ajuda();
// Every place Velto.ini is looked for, in order.
QStringList locaisIni();
// The first existing Velto.ini, or empty when there is none (the first run).
QString encontrarIni();
// The user's own Velto.ini and the folder of the single-workstation database.
QString iniDoUsuario();
QString bancoLocal();

} // namespace pastas
