#pragma once

#include "reports/Visualizacao.h"

#include <QList>

// The program's report output that shows nothing: the runs a report window
// asked to show are kept for the test to read (text measured with the real
// fonts, PDF written as the program writes it).
namespace testdb {

class SaidaGuardada : public rel::SaidaQt
{
public:
    void mostrar(const rel::Documento &documento, bool, Prompt *) override { mostrados << documento; }
    QList<rel::Documento> mostrados;
};

} // namespace testdb
