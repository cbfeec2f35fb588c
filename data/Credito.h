#pragma once

#include "base/Currency.h"

#include <QString>

class RecordSet;
class TdmA;

// The credit rules of a customer's account, the same wherever a debit is
// written (the counter's "Fiado", a movement keyed by hand): an inactive
// customer ("Cliente desativado") takes no debit, and a debit beyond the
// limit plus the balance is over the limit ("Cliente sem limite").
// `ativo` is the customer's ATIVO ("N": inactive).
void ConferirCredito(const QString &ativo, const Currency &limite, const Currency &saldo, const Currency &debito);

// Before a movement of a debit kind is saved for a customer (not the
// consumer): the customer as the database has it now. Inactive: refused;
// over the limit: the user is asked (dm.prompt()) and a "no" stops the
// save silently. A movement being changed counts only what it adds.
void ConferirDebitoDoMovimento(TdmA &dm, RecordSet &movimento);
