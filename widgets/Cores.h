#pragma once

#include <QColor>
#include <QStringList>

class QWidget;
class TMDBGrid;

// Light green of the code columns and edits.
inline constexpr QRgb CorCodigo = 0xFFCCFFCC;
// The information colour of what the system fills (pale yellow).
QColor CorInformacao();
// Paints the background of an edit.
void Colorir(QWidget *w, const QColor &cor);
// Shades the columns of a registration list the user types codes into
// (CODIGO unless others are named).
void destacarCodigo(TMDBGrid *grade, const QStringList &colunas = {QStringLiteral("CODIGO")});
