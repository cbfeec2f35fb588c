#pragma once

#include "reports/ModuloRelatorio.h"

// A small listing that runs the report frame from end to end: every product
// with its supplier and price, the page header with column heads, the
// separator rule of listings, and a closing rule with the count and the sum
// of prices. It is in no menu; it serves the tests and shows how a report
// window fills its steps.
PassosRelatorio PassosDemonstracao();
