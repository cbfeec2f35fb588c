/*
 * Checks a customer's credit before a debit is saved. ConferirCredito applies the two rules by
 * throwing Erro with a fixed message. ConferirDebitoDoMovimento works out the debit a movement
 * adds, reads the customer's current ATIVO, LIMITE and SALDO through dm.Pesquisar, and passes them
 * to ConferirCredito. It then turns the over-limit message into a yes/no question to the user.
 */
#include "data/Credito.h"

#include "base/Erro.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

void ConferirCredito(const QString &ativo, const Currency &limite, const Currency &saldo, const Currency &debito)
{
    if (ativo == u"N") {
        throw Erro(QStringLiteral("Cliente desativado"));
    }
    // The debit may reach the limit plus the balance but not pass it: with LIMITE 100 and SALDO
    // 20, a debit of 120 passes and 120.01 is refused.
    if (debito > limite + saldo) {
        throw Erro(QStringLiteral("Cliente sem limite"));
    }
}

void ConferirDebitoDoMovimento(TdmA &dm, RecordSet &rs)
{
    const int cliente = rs.fieldByName("CLIENTE_ID").asInteger();
    // Customer 1 (the counter's consumer), non-debit kinds and a record set not being inserted or
    // edited are not checked at all.
    if (cliente <= 1 || rs.fieldByName("CREDITO_DEBITO").asString() != u"D"
        || (rs.state() != DataState::Insert && rs.state() != DataState::Edit)) {
        return;
    }
    Currency debito = rs.fieldByName("VALOR").asCurrency() * rs.fieldByName("QUANTIDADE").asInteger();
    if (rs.state() == DataState::Edit) {
        // What the movement already owed is in the balance: only the rise counts.
        const QVector<QVariant> antes = rs.originalValues(rs.bookmark());
        const auto valorAntes = [&](const char *n) { return antes.value(rs.fieldByName(n).index()); };
        // The saved amount is subtracted only when customer and history are unchanged: 2 × 5.00
        // raised to 3 × 5.00 checks 15 − 10 = 5. A changed customer or history counts the whole
        // new amount.
        if (antes.size() > 0 && valorAntes("CLIENTE_ID").toInt() == cliente
            && valorAntes("HISTORICO_ID").toInt() == rs.fieldByName("HISTORICO_ID").asInteger()) {
            debito = debito - valorAntes("VALOR").value<Currency>() * valorAntes("QUANTIDADE").toInt();
        }
        // A change that lowers or keeps the debit needs no credit check.
        if (debito <= Currency()) {
            return;
        }
    }
    const auto c = dm.Pesquisar(QStringLiteral("SELECT ATIVO, LIMITE, SALDO, NOME FROM CLIENTE WHERE ID = :ID"), {cliente});
    if (c->isEmpty()) {
        // An unknown customer is let through here.
        return;
    }
    const Currency limite = c->field(1).asCurrency();
    const Currency saldo = c->field(2).asCurrency();
    try {
        ConferirCredito(c->field(0).asString(), limite, saldo, debito);
    } catch (const Erro &e) {
        // The errors are told apart by their text, so the inactive-customer error goes on to the
        // caller unchanged.
        if (e.message() != u"Cliente sem limite") {
            throw;
        }
        Prompt *p = dm.prompt();
        const QString texto = QStringLiteral(
                                  "Cliente sem limite: %1\nLimite %2, saldo %3, lançamento %4.\n\nGravar assim mesmo?")
                                  .arg(c->field(3).asString(), fmt::numero(u",##0.00", limite),
                                       fmt::numero(u",##0.00", saldo), fmt::numero(u",##0.00", debito));
        // Without a prompt the answer counts as "no", so an over-limit debit is never saved
        // without a "yes".
        if (!p
            || p->mensagem(QStringLiteral("Cliente sem limite"), texto, Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao)
                   != Prompt::Sim) {
            throw ErroSilencioso();
        }
    }
}
