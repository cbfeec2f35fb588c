#pragma once

struct ExtratoEdicao;
class TdmR;

// The edition statement on pages, title "Extrato Edição": the common page
// header, the product and edition block, then a section for each of the
// delivery notes, the movements and the return calls that have rows, each
// with its column heads, rows and totals.
void PrepararExtratoEdicao(TdmR &dmR, const ExtratoEdicao &extrato);
