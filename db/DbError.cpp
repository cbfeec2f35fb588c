/*
 * Sorts Firebird failures by their ISC codes and turns foreign-key refusals into Portuguese text
 * for the user. A DbError keeps the status codes and SQL code next to the message. The free
 * functions judge any Erro by those codes when it is a DbError that has some, and otherwise by the
 * server's English words in its text. retryWhole and linkLostAfterSending build a new error from a
 * cause and keep its codes, so every code test still answers for the new error. foreignKeyText
 * finds the constraint name in the message, looks it up in a fixed table and picks the sentence
 * for the side that refused.
 */
#include "db/DbError.h"

#include <ibase.h>

#include <QRegularExpression>

namespace db {

// Codes default to empty and sqlCode to 0, as for an error built from a message alone.
DbError::DbError(QString message, QVector<long> codes, int sqlCode)
    : Erro(std::move(message))
    , m_codes(std::move(codes))
    , m_sqlCode(sqlCode)
{
}

bool DbError::isConnectionLost() const
{
    // One of these codes anywhere in the status vector is enough. Because isc_bad_db_handle is
    // among them, a call on an attachment already dead also reads as a lost link and leads
    // Connection::startTransaction to reconnect.
    static const long lost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_att_shutdown,  isc_shutdown,     isc_conn_lost,     isc_bad_db_handle,
    };
    for (long code : lost) {
        if (hasCode(code)) {
            return true;
        }
    }
    return false;
}

bool DbError::isLockConflict() const
{
    // Covers both kinds of transaction: a no-wait conflict, and a wait transaction whose
    // kLockTimeoutSeconds ran out (isc_lock_timeout). Errors made by retryWhole always test true
    // here, since they carry isc_lock_conflict.
    return hasCode(isc_lock_conflict) || hasCode(isc_deadlock) || hasCode(isc_update_conflict) || hasCode(isc_lock_timeout);
}

bool DbError::isUniqueViolation() const
{
    // Either code alone counts as a unique refusal.
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

bool DbError::isOpenedElsewhere() const
{
    // Connection uses this code only through the embedded engine, where the file is held by
    // another process's engine.
    return hasCode(isc_already_opened);
}

bool isLockConflict(const Erro &e)
{
    // A DbError built from text alone has no codes, so it falls through to the text test just like
    // any other Erro.
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && !db->codes().isEmpty()) {
        return db->isLockConflict();
    }
    return isLockConflictMessage(e.message());
}

bool isLockConflictMessage(const QString &m)
{
    // Fragments of the server's English messages for the same four conditions as
    // DbError::isLockConflict: deadlock, update conflict, no-wait conflict and wait time-out.
    return m.contains(QLatin1String("deadlock")) || m.contains(QLatin1String("update conflicts with concurrent update"))
           || m.contains(QLatin1String("lock conflict on no wait transaction"))
           || m.contains(QLatin1String("lock time-out on wait transaction"));
}

bool isUniqueViolation(const Erro &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && !db->codes().isEmpty()) {
        return db->isUniqueViolation();
    }
    // The same fallback as isLockConflict, matched on the server's text for a primary or unique
    // key refusal.
    return e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"));
}

QString recordInUseMessage()
{
    return QStringLiteral("Registro em uso por outra estação; tente novamente.");
}

namespace {

// Each foreign key of the schema: the row pointed to in words, what holds
// it, and how the user frees it.
struct ForeignKey {
    // The constraint name exactly as the server quotes it in the message.
    const char *name;
    const char *present; // %1: the row's code or key
    // For a row whose target does not exist. Takes no argument.
    const char *missing;
};

// foreignKeyText matches rows by exact name. A foreign key missing from this table gets an empty
// text, so each new FK of the schema needs its row here.
const ForeignKey kForeignKeys[] = {
    {"FK_PRODUTO_FORNECEDOR", "O fornecedor %1 tem produtos; troque o fornecedor deles ou exclua-os antes.",
     "O fornecedor do produto não está cadastrado."},
    {"FK_PRODUTO_EDITORA", "A editora %1 tem produtos; troque a editora deles ou exclua-os antes.",
     "A editora do produto não está cadastrada."},
    {"FK_PRODUTO_AUTOR", "O autor %1 tem produtos; troque o autor deles ou exclua-os antes.",
     "O autor do produto não está cadastrado."},
    {"FK_PRODUTO_ASSUNTO", "O assunto %1 tem produtos; troque o assunto deles ou exclua-os antes.",
     "O assunto do produto não está cadastrado."},
    {"FK_PRODUTO_GRUPO", "O grupo %1 tem produtos; troque o grupo deles ou exclua-os antes.",
     "O grupo do produto não está cadastrado."},
    {"FK_EDICAO_PRODUTO", "O produto %1 tem edições; exclua-as antes.", "O produto da edição não está cadastrado."},
    {"FK_EDICAO_NOTA", "A nota %1 tem edições; exclua-as antes.", "A nota da edição não está cadastrada."},
    {"FK_EDICAO_CE", "A chamada de encalhe %1 tem edições; exclua-as antes.",
     "A chamada de encalhe da edição não está cadastrada."},
    {"FK_NOTA_ITEM_NOTA", "A nota %1 tem itens; exclua-os antes.", "A nota do item não está cadastrada."},
    {"FK_NOTA_ITEM_EDICAO", "A edição %1 está em itens de nota; exclua-os antes.",
     "A edição do item da nota não está cadastrada."},
    {"FK_CE_ITEM_CE", "A chamada de encalhe %1 tem itens; exclua-os antes.",
     "A chamada de encalhe do item não está cadastrada."},
    {"FK_CE_ITEM_EDICAO", "A edição %1 está em itens de chamada de encalhe; exclua-os antes.",
     "A edição do item da chamada de encalhe não está cadastrada."},
    {"FK_ENCOMENDA_PRODUTO", "O produto %1 tem encomendas; exclua-as antes.", "O produto da encomenda não está cadastrado."},
    {"FK_ENCOMENDA_CLIENTE", "O cliente %1 tem encomendas; exclua-as antes.", "O cliente da encomenda não está cadastrado."},
    {"FK_ENCOMENDA_VENDEDOR", "O vendedor %1 tem encomendas; exclua-as antes.",
     "O vendedor da encomenda não está cadastrado."},
    {"FK_MOVIMENTO_VENDEDOR", "O vendedor %1 tem movimentos; exclua-os antes.",
     "O vendedor do movimento não está cadastrado."},
    {"FK_MOVIMENTO_CLIENTE", "O cliente %1 tem movimentos; exclua-os antes.", "O cliente do movimento não está cadastrado."},
    {"FK_MOVIMENTO_EDICAO", "A edição %1 tem movimentos; exclua-os antes.", "A edição do movimento não está cadastrada."},
    {"FK_MOVIMENTO_HISTORICO", "O histórico %1 tem movimentos; troque o histórico deles ou exclua-os antes.",
     "O histórico do movimento não está cadastrado."},
};

} // namespace

QString foreignKeyValue(const QString &message)
{
    // Captures what follows `"COLUMN" = ` up to a quote or closing parenthesis, without the single
    // quotes around text values. For example, ("ID" = 2522) gives 2522 and ("COD" = 'AB ') gives
    // "AB " before trimming. No match gives an empty string.
    static const QRegularExpression value(QStringLiteral(R"re(Problematic key value is \("[^"]*" = '?([^)']*)'?\))re"));
    return value.match(message).captured(1).trimmed();
}

QString foreignKeyText(const QString &message, const QString &code)
{
    // When no constraint is named, name stays empty and matches no row, so the result is empty.
    static const QRegularExpression constraint(QStringLiteral(R"re(FOREIGN KEY constraint "(\w+)")re"));
    const QString name = constraint.match(message).captured(1);
    for (const ForeignKey &fk : kForeignKeys) {
        if (name != QLatin1String(fk.name)) {
            continue;
        }
        // The server says which side refused: a row still pointed to, or a
        // reference to a row that is not there.
        if (message.contains(QLatin1String("target does not exist"))) {
            return QString::fromUtf8(fk.missing);
        }
        // A caller's code wins over the server's value. For example, FK_PRODUTO_GRUPO with code
        // "7" gives "O grupo 7 tem produtos; troque o grupo deles ou exclua-os antes."
        return QString::fromUtf8(fk.present).arg(code.isEmpty() ? foreignKeyValue(message) : code);
    }
    return QString();
}

// Appending the code makes isLockConflict() true, while the cause's message, SQL code and other
// codes stay, so isUniqueViolation() still answers as before.
DbError DbError::retryWhole(const DbError &cause)
{
    QVector<long> codes = cause.codes();
    codes.append(isc_lock_conflict);
    return DbError(cause.message(), codes, cause.sqlCode());
}

DbError DbError::linkLostAfterSending(const DbError &cause)
{
    // Only the text is replaced. The kept codes leave isConnectionLost() true for the result.
    return DbError(QStringLiteral("A conexão com o servidor foi perdida durante o comando, que pode ter sido "
                                  "concluído no servidor. Confira os dados antes de repetir."),
                   cause.codes(), cause.sqlCode());
}

} // namespace db
