#pragma once

#include "base/Erro.h"

#include <QString>
#include <QStringList>

class TdmA;

// The geometry of the address labels, kept in the configuration row:
// lengths in millimetres, the font size in points.
struct GeometriaEtiqueta {
    int MargemEsquerda = 0;
    int MargemDireita = 0;
    int MargemSuperior = 0;
    int MargemInferior = 0;
    int Largura = 0;
    int Altura = 0;
    int Espaco = 0;
    int Fonte = 0;
    bool operator==(const GeometriaEtiqueta &) const = default;
};

// The names of the eight values as the label dialog shows them, in the
// order of their configuration columns (the order of the texts below).
const QStringList &CamposEtiqueta();

// The eight values as the dialog shows them, in the order above.
QStringList TextosEtiqueta(GeometriaEtiqueta geometria);

// The geometry saved in the configuration row (0 for a column without value).
GeometriaEtiqueta LerEtiqueta(TdmA &dm);

// The refusal of one of the eight texts, with its place in the order above.
class ErroCampoEtiqueta : public Erro
{
public:
    ErroCampoEtiqueta(int campo, QString message) : Erro(std::move(message)), campo(campo) {}
    int campo;
};

// The geometry from the label dialog's eight texts: an empty text raises
// "Preencher o campo <name>." and one that is not a whole number "O campo
// <name> não é um número inteiro: <text>", for the first such text.
GeometriaEtiqueta GeometriaDosTextos(const QStringList &textos);

// Saves the dialog's eight texts in the configuration row, all of them or,
// when one of them is refused as above, none.
void SalvarEtiqueta(TdmA &dm, const QStringList &textos);
