#pragma once

#include "dataset/RecordSet.h"

// The field text rules that several record sets share: what a stored value
// shows and what typed text stores. Text that means nothing to a rule is
// ignored and the field keeps its value; tax numbers are checked.
void RegraSimNao(Field &f);           // S / N
void RegraCreditoDebito(Field &f);    // C / D
void RegraTipoArquivo(Field &f);      // Lumentra, Distrib, SIC, Transbanca, Nenhum
void RegraTipoRecolhimento(Field &f); // P "Parcial" / T "Total"
void RegraCNPJ(Field &f);             // CPF (11 digits) or CNPJ (14), shown through their masks

// The states of Brazil, as the UF columns hold them.
const QStringList &Estados();

// The field settings of suppliers, customers and sellers: masks of postal
// code, phones (`mascaraFone`) and dates, money formats, the read-only
// balance, the states list and the titles that differ from the word rule.
void CamposPessoa(RecordSet &rs, QStringView mascaraFone);

// The text of a change the server refused, chosen by the constraint its
// message names.
QString TraduzirErroGravacao(const QString &mensagem, UpdateKind kind);
