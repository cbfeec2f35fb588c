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
// The same for the failure itself, so that no text of the server reaches the
// user in English: a refused privilege names the table in words (below), and
// any other refusal of the server is introduced in Portuguese; a refused
// foreign key says what the row is and what holds it, by its code when it is
// the current row of `registros`. The program's own messages pass unchanged.
QString TraduzirErroGravacao(const Erro &erro, UpdateKind kind, const RecordSet *registros = nullptr);

// The failure carries a text of the server (in English), not one of the
// program's own.
bool TextoDoServidor(const Erro &erro);
// The server refused a privilege of the user (SELECT, INSERT, UPDATE or
// DELETE on a table or a column).
bool SemPermissao(const Erro &erro);
// What the user is told: "Sem permissão para consultar a tabela Vendedor.",
// the words of the privilege as the permission window shows them.
QString TraduzirSemPermissao(const QString &mensagem);
