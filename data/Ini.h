#pragma once

#include <QString>

// Reads a value from an INI file as Windows writes it: Windows-1252 bytes,
// backslashes as plain characters, section and key names compared without
// regard to case. Returns `fallback` when the file, section or key is missing.
// The program never writes these files.
QString LerIni(const QString &file, const QString &section, const QString &key, const QString &fallback);
