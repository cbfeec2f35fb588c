// The rules the database enforces by itself (keys and header defaults on
// insert, stock figures and customer balances kept from items and movements,
// purge mode, trigger privileges), the names its errors carry and the initial
// data every new database starts with. Everything runs as SQL against the test
// server.

#include "TestDb.h"

#include "base/Currency.h"
#include "data/Regras.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDate>
#include <QTest>
#include <QTime>

#include <functional>

using db::Connection;
using db::DbError;
using db::Statement;

// A database error fails the test it happens in instead of ending the run.
#define FAIL_ON_DB_ERROR                                                                                                     \
    catch (const DbError &e)                                                                                                 \
    {                                                                                                                        \
        QFAIL(qPrintable(e.message()));                                                                                      \
    }

namespace {

// Runs `sql`, binding only those values of `params` the statement names, and
// returns the first column of the first row (RETURNING or SELECT), if any.
QVariant run(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    // The statement is prepared on c, so the same helper serves the administrator's connection and
    // the restricted user's.
    Statement st(c, sql);
    // Binding only the names the statement has lets one shared map serve statements that use just
    // some of its keys, as the data-driven slots do.
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (st.hasParam(it.key())) {
            st.setParam(it.key(), it.value());
        }
    }
    st.execute();
    // Statements without a result set, such as a plain UPDATE, give a null QVariant, which toInt
    // turns into 0.
    const QVariant v = st.next() ? st.value(0) : QVariant();
    // Closed before returning, so no statement stays open on the connection between calls.
    st.close();
    return v;
}

QString stockText(int remessa, int encalhe, int venda, int pago)
{
    // All four counters in one string, so a failed comparison shows every figure of the edition at
    // once, e.g. "R12 E0 V0 P0".
    return QStringLiteral("R%1 E%2 V%3 P%4").arg(remessa).arg(encalhe).arg(venda).arg(pago);
}

QString money(const char *text)
{
    // Goes through Currency so expected balances have the very text form balance() returns; the
    // literals passed here all parse.
    return Currency::parse(QString::fromLatin1(text))->toString();
}

} // namespace

class TstRules : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    // One administrator connection for every slot; rows stamped with the user get SYSDBA from it.
    Connection m_db;

    // Runs on the administrator's connection and gives back the first column of the first row.
    QVariant sql(const QString &text, const QVariantMap &params = {}) { return run(m_db, text, params); }
    int insert(const QString &text, const QVariantMap &params = {})
    {
        // The text must be an INSERT without its own RETURNING; a statement that returns nothing
        // yields 0.
        return run(m_db, text + QStringLiteral(" RETURNING ID"), params).toInt();
    }

    // Today by the server's clock, which is what the triggers stamp.
    QDate today() { return sql(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate(); }

    // Fixture rows. Codes and keys come from the insert triggers.
    int newSupplier() { return insert(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')")); }
    // Without a supplier a new one is made; the editor, author, subject and group with ID 1 are
    // rows of the initial data.
    int newProduct(int supplier = 0)
    {
        return insert(QStringLiteral("INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                                     "VALUES ('Revista', :F, 1, 1, 1, 1)"),
                      {{QStringLiteral("F"), supplier ? supplier : newSupplier()}});
    }
    // Without a product a new one is made; recall is set 30 days after launch.
    int newEdition(int product = 0)
    {
        return insert(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                     "VALUES (:P, '100', CURRENT_DATE, CURRENT_DATE + 30)"),
                      {{QStringLiteral("P"), product ? product : newProduct()}});
    }
    // Only an observation is given, so key and codes come from the triggers.
    int newNote() { return insert(QStringLiteral("INSERT INTO NOTA (OBSERVACAO) VALUES ('teste')")); }
    int newCall() { return insert(QStringLiteral("INSERT INTO CE (OBSERVACAO) VALUES ('teste')")); }
    // A customer with an old payment date, so that a new one shows.
    int newCustomer()
    {
        return insert(QStringLiteral("INSERT INTO CLIENTE (NOME, PAGAMENTO) VALUES ('Cliente', DATE '2000-01-01')"));
    }
    // The ID of the history with this code; created when missing.
    int historyId(int codigo, const QString &creditDebit)
    {
        const QVariantMap p{{QStringLiteral("C"), codigo}, {QStringLiteral("CD"), creditDebit}};
        const QVariant id = sql(QStringLiteral("SELECT ID FROM HISTORICO WHERE CODIGO = :C AND CREDITO_DEBITO = :CD"), p);
        // An existing history with that code and side is reused, so rows of a data table sharing a
        // code meet the same row.
        if (!id.isNull()) {
            return id.toInt();
        }
        // Codes missing from the initial data, such as 20 and 21 here, are created with a generic
        // name.
        return insert(QStringLiteral("INSERT INTO HISTORICO (CODIGO, NOME, CREDITO_DEBITO) VALUES (:C, 'Outro', :CD)"), p);
    }

    QString stock(int edition)
    {
        const auto r = m_db.query(QStringLiteral("SELECT REMESSA, ENCALHE, VENDA, PAGO FROM EDICAO WHERE ID = :ID"),
                                  {{QStringLiteral("ID"), edition}});
        // A missing edition gives text no stockText can equal, so the comparison fails and names
        // the edition.
        if (r.rows.size() != 1) {
            return QStringLiteral("no edition %1").arg(edition);
        }
        const auto &row = r.rows[0];
        // NULL counters read as 0 through toInt.
        return stockText(row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toInt());
    }
    // NOTA_ID / CE_ID of an edition, 0 when empty.
    int noteOf(int edition)
    {
        // A NULL NOTA_ID reads as 0 through toInt, which is how "no note" is checked.
        return sql(QStringLiteral("SELECT NOTA_ID FROM EDICAO WHERE ID = :ID"), {{QStringLiteral("ID"), edition}}).toInt();
    }
    int callOf(int edition)
    {
        return sql(QStringLiteral("SELECT CE_ID FROM EDICAO WHERE ID = :ID"), {{QStringLiteral("ID"), edition}}).toInt();
    }
    QString balance(int customer)
    {
        // A NULL balance becomes a default Currency before it is turned into text.
        return sql(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = :ID"), {{QStringLiteral("ID"), customer}})
            .value<Currency>()
            .toString();
    }
    QDate paymentDate(int customer)
    {
        return sql(QStringLiteral("SELECT PAGAMENTO FROM CLIENTE WHERE ID = :ID"), {{QStringLiteral("ID"), customer}})
            .toDate();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialDataHoldsTheRowsTheProgramReliesOn();
    void missingKeysAreFilledOnInsert_data();
    void missingKeysAreFilledOnInsert();
    void headerDefaults_data();
    void headerDefaults();
    void movementStamp_data();
    void movementStamp();
    void noteItemsMoveRemessaAndPointToTheirNote();
    void callItemsMoveEncalheAndPagoAndPointToTheirCall();
    void movementMovesSaleAndBalance_data();
    void movementMovesSaleAndBalance();
    void movementChangeMovesSaleAndBalance_data();
    void movementChangeMovesSaleAndBalance();
    void deletingInPurgeMode_data();
    void deletingInPurgeMode();
    void userWithItemRightsOnlyMovesStockAndBalance();
    void errorsNameTheConstraint_data();
    void errorsNameTheConstraint();
    void noteItemCreatesItsNoteProductAndEdition();
};

void TstRules::initTestCase()
try {
    // Each run makes a new database, so figures and codes start from the initial data only.
    m_params = testdb::createDatabase(QStringLiteral("tst_rules"));
    m_db.open(m_params);
}
// The macro is the handler of this function try block, so a DbError fails the slot with the
// server's message.
FAIL_ON_DB_ERROR

void TstRules::cleanupTestCase()
{
    // Closed first, so this test no longer holds the database when it is dropped.
    m_db.close();
    testdb::dropDatabase(m_params);
}

// ------------------------------------------------------------------
// Initial data

void TstRules::initialDataHoldsTheRowsTheProgramReliesOn()
try {
    // ID <= 8 keeps the initial histories only, leaving out those historyId creates in other
    // slots.
    const auto hist = m_db.query(
        QStringLiteral("SELECT ID, CODIGO, NOME, CREDITO_DEBITO FROM HISTORICO WHERE ID <= 8 ORDER BY ID"));
    QStringList rows;
    for (const auto &r : hist.rows) {
        // One text per row, "ID|CODIGO|NOME|CREDITO_DEBITO", so the whole list compares in one go.
        rows << QStringLiteral("%1|%2|%3|%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toString(), r[3].toString());
    }
    const QStringList expected{
        QStringLiteral("1|1|Dinheiro|C"),   QStringLiteral("2|2|Cheque|C"),     QStringLiteral("3|3|Visa|C"),
        QStringLiteral("4|4|Mastercard|C"), QStringLiteral("5|5|Convênio 1|C"), QStringLiteral("6|6|Convênio 2|C"),
        QStringLiteral("7|7|Convênio 3|C"), QStringLiteral("8|8|Fiado|D"),
    };
    QCOMPARE(rows, expected);

    // Customer 1 starts with a zero balance.
    QCOMPARE(sql(QStringLiteral("SELECT NOME FROM CLIENTE WHERE ID = 1")).toString(), QStringLiteral("Consumidor"));
    QCOMPARE(balance(1), money("0"));
    // Exactly one seller bears the administrator's name.
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM VENDEDOR WHERE NOME = 'SYSDBA'")).toLongLong(), 1);
    // CONFIGURAR holds a single row, ID 1, with purge mode off.
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM CONFIGURAR")).toLongLong(), 1);
    QCOMPARE(sql(QStringLiteral("SELECT EXPURGO FROM CONFIGURAR WHERE ID = 1")).toString(), QStringLiteral("N"));
    QCOMPARE(sql(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 1 AND CODIGO = 1")).toString(),
             QStringLiteral("Revista"));
    // The three other tables PRODUTO needs at ID 1 each hold that row with code 1.
    for (const char *table : {"EDITORA", "AUTOR", "GRUPO"}) {
        QVERIFY2(!sql(QStringLiteral("SELECT NOME FROM %1 WHERE ID = 1 AND CODIGO = 1").arg(QLatin1String(table))).isNull(),
                 table);
    }
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Rule 1: keys of new rows

void TstRules::missingKeysAreFilledOnInsert_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insertSql");
    // Whether the insert trigger fills a CODIGO for the table.
    QTest::addColumn<bool>("hasCodigo");
    // Whether CODIGOF receives the same value as CODIGO.
    QTest::addColumn<bool>("codigofFollowsCodigo");

    // The tag is the table name, which the slot also uses to build SEQ_<table> and its queries.
    const auto row = [](const char *table, const char *sql, bool codigo, bool codigof) {
        QTest::newRow(table) << QString::fromLatin1(table) << QString::fromLatin1(sql) << codigo << codigof;
    };
    // Tables with initial rows show that their sequences were moved past them.
    row("ASSUNTO", "INSERT INTO ASSUNTO (NOME) VALUES (:N)", true, false);
    row("AUTOR", "INSERT INTO AUTOR (NOME) VALUES (:N)", true, false);
    row("EDITORA", "INSERT INTO EDITORA (NOME) VALUES (:N)", true, false);
    row("GRUPO", "INSERT INTO GRUPO (NOME) VALUES (:N)", true, false);
    row("HISTORICO", "INSERT INTO HISTORICO (NOME) VALUES (:N)", true, false);
    row("CLIENTE", "INSERT INTO CLIENTE (NOME) VALUES (:N)", true, false);
    row("VENDEDOR", "INSERT INTO VENDEDOR (NOME) VALUES (:N)", true, false);
    row("FORNECEDOR", "INSERT INTO FORNECEDOR (NOME) VALUES (:N)", true, false);
    // :FORNECEDOR and :PRODUTO come from parent rows made anew for each data row.
    row("PRODUTO",
        "INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
        "VALUES (:N, :FORNECEDOR, 1, 1, 1, 1)",
        true, true);
    row("EDICAO",
        "INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
        "VALUES (:PRODUTO, '7', CURRENT_DATE, CURRENT_DATE)",
        true, true);
    row("NOTA", "INSERT INTO NOTA (OBSERVACAO) VALUES (:N)", true, true);
    row("CE", "INSERT INTO CE (OBSERVACAO) VALUES (:N)", true, true);
    row("ENCOMENDA", "INSERT INTO ENCOMENDA (PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID) VALUES (:PRODUTO, :CLIENTE, 1)", true,
        false);
    row("PESQUISA", "INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES (:N, 'Nota', 'SELECT * FROM NOTA')", true, false);
    // Item, movement, permission and generic rows have no CODIGO, so only their key is checked.
    row("NOTA_ITEM", "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (:NOTA, :EDICAO, 1)", false, false);
    row("CE_ITEM", "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID) VALUES (:CE, :EDICAO)", false, false);
    row("MOVIMENTO", "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID) VALUES (1, 1)", false, false);
    row("PERMISSAO", "INSERT INTO PERMISSAO (USUARIO) VALUES (:N)", false, false);
    row("GENERICO", "INSERT INTO GENERICO (CAMPO) VALUES (:N)", false, false);
}

void TstRules::missingKeysAreFilledOnInsert()
try {
    QFETCH(QString, table);
    QFETCH(QString, insertSql);
    QFETCH(bool, hasCodigo);
    QFETCH(bool, codigofFollowsCodigo);

    // Fresh parent rows for every data row, so each insert finds whatever foreign keys it names.
    const int supplier = newSupplier();
    const int product = newProduct(supplier);
    QVariantMap p{{QStringLiteral("FORNECEDOR"), supplier},
                  {QStringLiteral("PRODUTO"), product},
                  {QStringLiteral("EDICAO"), newEdition(product)},
                  {QStringLiteral("NOTA"), newNote()},
                  {QStringLiteral("CE"), newCall()},
                  {QStringLiteral("CLIENTE"), newCustomer()}};
    const QString returning = insertSql + QStringLiteral(" RETURNING ID");
    // Reads CODIGO, and CODIGOF where it follows, of one row; rows.value(0) gives an empty row
    // when the ID is missing, and its values read as 0.
    const auto codes = [&](int id) {
        return m_db
            .query(QStringLiteral("SELECT CODIGO%1 FROM %2 WHERE ID = %3")
                       .arg(codigofFollowsCodigo ? QStringLiteral(", CODIGOF") : QString(), table)
                       .arg(id))
            .rows.value(0);
    };

    // GEN_ID with step 0 reads the sequence without moving it; it is read after the fixture
    // inserts, so their keys are already counted.
    const int seq = sql(QStringLiteral("SELECT GEN_ID(SEQ_%1, 0) FROM RDB$DATABASE").arg(table)).toInt();
    // The highest code so far, 0 for an empty table.
    const int maxCode = hasCodigo ? sql(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM %1").arg(table)).toInt() : 0;

    p[QStringLiteral("N")] = QStringLiteral("Registro A");
    const int first = run(m_db, returning, p).toInt();
    // The insert trigger takes the next sequence value, one past what was read.
    QCOMPARE(first, seq + 1);
    if (!hasCodigo) {
        return;
    }
    const auto firstCodes = codes(first);
    QCOMPARE(firstCodes.value(0).toInt(), maxCode + 1);
    if (codigofFollowsCodigo) {
        QCOMPARE(firstCodes.value(1).toInt(), maxCode + 1);
    }

    // The next code follows the highest code, not the count of rows or the key.
    sql(QStringLiteral("UPDATE %1 SET CODIGO = CODIGO + 40 WHERE ID = %2").arg(table).arg(first));
    p[QStringLiteral("N")] = QStringLiteral("Registro B");
    const int second = run(m_db, returning, p).toInt();
    // Nothing else drew from the sequence in between, so the keys are consecutive.
    QCOMPARE(second, first + 1);
    const auto secondCodes = codes(second);
    QCOMPARE(secondCodes.value(0).toInt(), maxCode + 42);
    if (codigofFollowsCodigo) {
        QCOMPARE(secondCodes.value(1).toInt(), maxCode + 42);
    }
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Rule 2: headers of notes and return calls created with only their codes

void TstRules::headerDefaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insertSql");
    QTest::addColumn<bool>("keysGiven");   // :ID and :CODIGO drawn by the client
    QTest::addColumn<int>("codigof");      // 0: equal to CODIGO
    QTest::addColumn<QDate>("emissao");    // null: today
    QTest::addColumn<QDate>("vencimento"); // null: today
    QTest::addColumn<QString>("fechada");

    const QDate none;
    // The first two rows bind ID and CODIGO themselves, as the item save in
    // noteItemCreatesItsNoteProductAndEdition does.
    QTest::newRow("note saved with its item")
        << "NOTA"
        << "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (:ID, :CODIGO, 4711)" << true << 4711 << none << none << "N";
    // A NULL CODIGOF takes the value of CODIGO.
    QTest::newRow("note saved with its item, no distributor number")
        << "NOTA"
        << "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (:ID, :CODIGO, NULL)" << true << 0 << none << none << "N";
    // Explicit NULLs get the same defaults as omitted columns: today's EMISSAO and 'N' for
    // FECHADA.
    QTest::newRow("note imported, header values null")
        << "NOTA"
        << "INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (4712, NULL, NULL)" << false << 4712 << none << none << "N";
    // Given values are kept, the date as well as 'S'.
    QTest::newRow("note imported with its date")
        << "NOTA"
        << "INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (4713, DATE '2023-02-01', 'S')" << false << 4713
        << QDate(2023, 2, 1) << none << "S";
    // USUARIO is replaced by the connected user even when the insert names another.
    QTest::newRow("note naming another user")
        << "NOTA"
        << "INSERT INTO NOTA (CODIGOF, USUARIO) VALUES (4714, 'OUTRO')" << false << 4714 << none << none << "N";
    QTest::newRow("return call with only its distributor number")
        << "CE"
        << "INSERT INTO CE (CODIGOF) VALUES (4715)" << false << 4715 << none << none << "N";
    QTest::newRow("return call, header values null")
        << "CE"
        << "INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, FECHADA, USUARIO) "
           "VALUES (4716, NULL, NULL, NULL, NULL, NULL)"
        << false << 4716 << none << none << "N";
    QTest::newRow("return call with its dates, naming another user")
        << "CE"
        << "INSERT INTO CE (CODIGOF, EMISSAO, VENCIMENTO, USUARIO) "
           "VALUES (4717, DATE '2023-02-01', DATE '2023-02-28', 'OUTRO')"
        << false << 4717 << QDate(2023, 2, 1) << QDate(2023, 2, 28) << "N";
}

void TstRules::headerDefaults()
try {
    QFETCH(QString, table);
    QFETCH(QString, insertSql);
    QFETCH(bool, keysGiven);
    QFETCH(int, codigof);
    QFETCH(QDate, emissao);
    QFETCH(QDate, vencimento);
    QFETCH(QString, fechada);

    // Computed before the insert, while the trigger would still give exactly this code.
    const int nextCode = sql(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(table)).toInt();
    QVariantMap p;
    if (keysGiven) {
        // NEXT VALUE advances the sequence, so the ID bound is one the trigger will not hand out
        // again.
        p[QStringLiteral("ID")] = sql(QStringLiteral("SELECT NEXT VALUE FOR SEQ_%1 FROM RDB$DATABASE").arg(table));
        // Ten past the next code, so a kept value can be told from one the trigger would make.
        p[QStringLiteral("CODIGO")] = nextCode + 10;
    }
    const int id = run(m_db, insertSql + QStringLiteral(" RETURNING ID"), p).toInt();
    QVERIFY(id > 0);
    if (keysGiven) {
        // A bound ID is kept, not replaced by a new sequence value.
        QCOMPARE(id, p[QStringLiteral("ID")].toInt());
    }

    const bool isCall = table == QLatin1String("CE");
    // Only return calls have VENCIMENTO.
    const auto r = m_db.query(
        QStringLiteral("SELECT CODIGO, CODIGOF, EMISSAO, ALTERACAO, FECHADA, USUARIO%1 FROM %2 WHERE ID = %3")
            .arg(isCall ? QStringLiteral(", VENCIMENTO") : QString(), table)
            .arg(id));
    QCOMPARE(r.rows.size(), 1);
    const auto &row = r.rows[0];
    const int codigo = keysGiven ? nextCode + 10 : nextCode;
    const QDate day = today();
    QCOMPARE(row[0].toInt(), codigo);
    // A codigof of 0 in the data means CODIGOF equals CODIGO: 4711 when given, the code itself
    // when NULL.
    QCOMPARE(row[1].toInt(), codigof ? codigof : codigo);
    QCOMPARE(row[2].toDate(), emissao.isValid() ? emissao : day);
    // ALTERACAO is today in every row, also when given as NULL.
    QCOMPARE(row[3].toDate(), day);
    QCOMPARE(row[4].toString(), fechada);
    // Whatever the statement names, USUARIO ends up as the connected user, SYSDBA here.
    QCOMPARE(row[5].toString(), QStringLiteral("SYSDBA"));
    if (isCall) {
        QCOMPARE(row[6].toDate(), vencimento.isValid() ? vencimento : day);
    }
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Rule 3: movements are stamped

void TstRules::movementStamp_data()
{
    QTest::addColumn<QString>("insertSql");
    QTest::addColumn<QDate>("data"); // null: today
    QTest::addColumn<QTime>("hora"); // null: now

    // Only seller, history and figures given: DATA, HORA and USUARIO come from the trigger.
    QTest::newRow("counter sale")
        << "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID, QUANTIDADE, VALOR) VALUES (1, 1, 1, 2)" << QDate() << QTime();
    QTest::newRow("explicit nulls, other user")
        << "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID, DATA, HORA, USUARIO) VALUES (1, 1, NULL, NULL, 'OUTRO')"
        << QDate() << QTime();
    // A given date and time are kept, while the user is still replaced.
    QTest::newRow("date and time given") << "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID, DATA, HORA, USUARIO) "
                                            "VALUES (1, 1, DATE '2022-12-31', TIME '10:11:12', 'OUTRO')"
                                         << QDate(2022, 12, 31) << QTime(10, 11, 12);
}

void TstRules::movementStamp()
try {
    QFETCH(QString, insertSql);
    QFETCH(QDate, data);
    QFETCH(QTime, hora);

    // Server times taken just before and after bracket the stamp the trigger writes.
    const QTime before = sql(QStringLiteral("SELECT CURRENT_TIME FROM RDB$DATABASE")).toTime();
    const int id = insert(insertSql);
    const QTime after = sql(QStringLiteral("SELECT CURRENT_TIME FROM RDB$DATABASE")).toTime();
    const auto r = m_db.query(QStringLiteral("SELECT DATA, HORA, USUARIO FROM MOVIMENTO WHERE ID = :ID"),
                              {{QStringLiteral("ID"), id}});
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toDate(), data.isValid() ? data : today());
    const QTime stamped = r.rows[0][1].toTime();
    if (hora.isValid()) {
        QCOMPARE(stamped, hora);
    } else {
        QVERIFY(stamped.isValid());
        if (before <= after) { // not across midnight
            // The stamp must fall within that bracket.
            QVERIFY2(before <= stamped && stamped <= after, qPrintable(stamped.toString()));
        }
    }
    QCOMPARE(r.rows[0][2].toString(), QStringLiteral("SYSDBA"));
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Rule 4: stock figures of editions

void TstRules::noteItemsMoveRemessaAndPointToTheirNote()
try {
    const int e1 = newEdition();
    const int e2 = newEdition();
    const int n1 = newNote();
    const int n2 = newNote();
    const int n3 = newNote();
    // Inserts one item and returns its key.
    const auto item = [&](int note, int edition, int remessa) {
        return insert(QStringLiteral("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (:N, :E, :R)"),
                      {{QStringLiteral("N"), note}, {QStringLiteral("E"), edition}, {QStringLiteral("R"), remessa}});
    };
    // Takes a SET fragment and the item's key.
    const auto change = [&](const char *set, int id) {
        sql(QStringLiteral("UPDATE NOTA_ITEM SET %1 WHERE ID = %2").arg(QLatin1String(set)).arg(id));
    };
    const auto remove = [&](int id) { sql(QStringLiteral("DELETE FROM NOTA_ITEM WHERE ID = %1").arg(id)); };

    // Trace for e1: 10, then 15, then 12 when 10 becomes 7, then 7 when i2 takes its 5 away.
    const int i1 = item(n1, e1, 10);
    QCOMPARE(stock(e1), stockText(10, 0, 0, 0));
    QCOMPARE(noteOf(e1), n1);
    // NOTA_ID follows the item saved last, not the first one.
    const int i2 = item(n2, e1, 5);
    QCOMPARE(stock(e1), stockText(15, 0, 0, 0));
    QCOMPARE(noteOf(e1), n2);

    change("REMESSA = 7", i1); // the difference, and the note of the item saved last
    QCOMPARE(stock(e1), stockText(12, 0, 0, 0));
    QCOMPARE(noteOf(e1), n1);
    // Changing only the item number leaves the counters alone.
    change("ITEM = 2", i1);
    QCOMPARE(stock(e1), stockText(12, 0, 0, 0));

    // Moving an item to another edition takes its old remessa from the first, 12 − 5 = 7, and adds
    // its new one, 6, to the second.
    change(qPrintable(QStringLiteral("EDICAO_ID = %1, REMESSA = 6").arg(e2)), i2);
    QCOMPARE(stock(e1), stockText(7, 0, 0, 0));
    QCOMPARE(stock(e2), stockText(6, 0, 0, 0));
    QCOMPARE(noteOf(e1), n1);
    QCOMPARE(noteOf(e2), n2);

    change(qPrintable(QStringLiteral("NOTA_ID = %1").arg(n2)), i1); // moved to another note
    QCOMPARE(stock(e1), stockText(7, 0, 0, 0));
    QCOMPARE(noteOf(e1), n2);

    remove(i2); // the last item of e2 leaves: no note any more
    QCOMPARE(stock(e2), stockText(0, 0, 0, 0));
    QCOMPARE(noteOf(e2), 0);

    // 7 + 4 + 1 = 12, and the note is that of i4, inserted last.
    const int i3 = item(n1, e1, 4);
    const int i4 = item(n3, e1, 1);
    QCOMPARE(stock(e1), stockText(12, 0, 0, 0));
    QCOMPARE(noteOf(e1), n3);
    remove(i4); // back to the note of the newest remaining item
    QCOMPARE(stock(e1), stockText(11, 0, 0, 0));
    QCOMPARE(noteOf(e1), n1);
    // An emptied note can be deleted: no edition points to it any more.
    QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM NOTA WHERE ID = %1").arg(n3)), 1);
    // i3 leaves, 11 − 4 = 7, and NOTA_ID moves to n2, the note of i1, now the only item left.
    remove(i3);
    QCOMPARE(stock(e1), stockText(7, 0, 0, 0));
    QCOMPARE(noteOf(e1), n2);
    // With no edition pointing to n1 any more, the delete removes one row.
    QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM NOTA WHERE ID = %1").arg(n1)), 1);

    remove(i1);
    QCOMPARE(stock(e1), stockText(0, 0, 0, 0));
    QCOMPARE(noteOf(e1), 0);
    // The same holds for n2 once e1 has no item left.
    QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM NOTA WHERE ID = %1").arg(n2)), 1);
}
FAIL_ON_DB_ERROR

void TstRules::callItemsMoveEncalheAndPagoAndPointToTheirCall()
try {
    const int e1 = newEdition();
    const int e2 = newEdition();
    const int c1 = newCall();
    const int c2 = newCall();
    // Every item says 20 received; only encalhe and venda vary.
    const auto item = [&](int call, int edition, int encalhe, int venda) {
        return insert(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) "
                                     "VALUES (:C, :E, 20, :EN, :V)"),
                      {{QStringLiteral("C"), call},
                       {QStringLiteral("E"), edition},
                       {QStringLiteral("EN"), encalhe},
                       {QStringLiteral("V"), venda}});
    };
    const auto change = [&](const QString &set, int id) {
        sql(QStringLiteral("UPDATE CE_ITEM SET %1 WHERE ID = %2").arg(set).arg(id));
    };
    const auto remove = [&](int id) { sql(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = %1").arg(id)); };

    // CE_ITEM.REMESSA is what had been received: it moves nothing.
    const int i1 = item(c1, e1, 4, 6);
    // The item's ENCALHE goes to the edition's ENCALHE and its VENDA to the edition's PAGO; the
    // edition's VENDA stays 0.
    QCOMPARE(stock(e1), stockText(0, 4, 0, 6));
    QCOMPARE(callOf(e1), c1);
    const int i2 = item(c2, e1, 1, 2);
    // 4 + 1 = 5 and 6 + 2 = 8, and CE_ID now names c2.
    QCOMPARE(stock(e1), stockText(0, 5, 0, 8));
    QCOMPARE(callOf(e1), c2);

    change(QStringLiteral("ENCALHE = 3, VENDA = 7"), i1);
    // 5 − 4 + 3 = 4 and 8 − 6 + 7 = 9, and the call is that of the item changed last.
    QCOMPARE(stock(e1), stockText(0, 4, 0, 9));
    QCOMPARE(callOf(e1), c1);
    change(QStringLiteral("REMESSA = 25, ITEM = 3"), i1);
    // Neither REMESSA nor ITEM moves a counter.
    QCOMPARE(stock(e1), stockText(0, 4, 0, 9));

    change(QStringLiteral("EDICAO_ID = %1, ENCALHE = 2").arg(e2), i2);
    // e1 loses i2's 1 and 2, leaving 3 and 7; e2 gains the new encalhe 2 with the unchanged venda
    // 2.
    QCOMPARE(stock(e1), stockText(0, 3, 0, 7));
    QCOMPARE(stock(e2), stockText(0, 2, 0, 2));
    QCOMPARE(callOf(e1), c1);
    QCOMPARE(callOf(e2), c2);

    remove(i2);
    QCOMPARE(stock(e2), stockText(0, 0, 0, 0));
    QCOMPARE(callOf(e2), 0);
    remove(i1);
    QCOMPARE(stock(e1), stockText(0, 0, 0, 0));
    QCOMPARE(callOf(e1), 0);
    // No edition points to either call any more, so both are deleted.
    QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM CE WHERE ID IN (%1, %2)").arg(c1).arg(c2)), 2);
}
FAIL_ON_DB_ERROR

// One movement inserted, its quantity doubled, then deleted.
void TstRules::movementMovesSaleAndBalance_data()
{
    // Looked up or created through historyId together with creditDebit.
    QTest::addColumn<int>("historico"); // HISTORICO.CODIGO
    QTest::addColumn<QString>("creditDebit");
    QTest::addColumn<bool>("withEdition");
    QTest::addColumn<bool>("withCustomer");
    QTest::addColumn<int>("quantidade");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("saldo"); // after the insert
    QTest::addColumn<bool>("payment");  // PAGAMENTO becomes the movement's DATA

    // Cash and agreement sales of an edition, histories 1 and 7, leave the balance alone.
    QTest::newRow("cash sale (1) of an edition") << 1 << "C" << true << true << 2 << "3.5" << money("0") << false;
    QTest::newRow("agreement sale (7) of an edition") << 7 << "C" << true << true << 1 << "4.9" << money("0") << false;
    // On account, history 8, the balance goes down by quantity × value: 3 × 1,3333 = −3,9999.
    QTest::newRow("sale on account (8) of an edition")
        << 8 << "D" << true << true << 3 << "1.3333" << money("-3.9999") << false;
    QTest::newRow("debit on account (8) without edition") << 8 << "D" << false << true << 1 << "20" << money("-20") << false;
    // Credits without an edition raise the balance, 2 × 10 = 20 in the card row, and set
    // PAGAMENTO.
    QTest::newRow("cash payment (1)") << 1 << "C" << false << true << 1 << "15.25" << money("15.25") << true;
    QTest::newRow("card payment (4)") << 4 << "C" << false << true << 2 << "10" << money("20") << true;
    // Histories 20 and 21 move the balance also with an edition; of these, only the credit without
    // an edition sets PAGAMENTO.
    QTest::newRow("credit history 20 with edition") << 20 << "C" << true << true << 2 << "5" << money("10") << false;
    QTest::newRow("debit history 21 with edition") << 21 << "D" << true << true << 2 << "5" << money("-10") << false;
    QTest::newRow("credit history 20 without edition") << 20 << "C" << false << true << 1 << "7" << money("7") << true;
    QTest::newRow("debit history 21 without edition") << 21 << "D" << false << true << 1 << "7" << money("-7") << false;
    // Without a customer no balance changes, while the sale still moves the edition's VENDA.
    QTest::newRow("anonymous cash sale") << 1 << "C" << true << false << 2 << "3" << money("0") << false;
    QTest::newRow("anonymous sale on account") << 8 << "D" << true << false << 2 << "3" << money("0") << false;
}

void TstRules::movementMovesSaleAndBalance()
try {
    QFETCH(int, historico);
    QFETCH(QString, creditDebit);
    QFETCH(bool, withEdition);
    QFETCH(bool, withCustomer);
    QFETCH(int, quantidade);
    QFETCH(QString, valor);
    QFETCH(QString, saldo);
    QFETCH(bool, payment);

    // A fresh edition and customer per row keep the figures free of other rows.
    const int edition = newEdition();
    const int customer = newCustomer();
    const QDate oldPayment = paymentDate(customer);
    // The sum over all customers shows that no other customer's balance moved.
    const QString totalSql = QStringLiteral("SELECT SUM(SALDO) FROM CLIENTE");
    const Currency totalBefore = sql(totalSql).value<Currency>();
    const Currency value = *Currency::parse(valor);
    const Currency expected = *Currency::parse(saldo);

    // DATA is fixed, so a new PAGAMENTO can be told from the old one.
    const int id = insert(
        QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA) "
                       "VALUES (1, :C, :E, :H, :Q, :V, DATE '2024-03-15')"),
        {{QStringLiteral("C"), withCustomer ? QVariant(customer) : QVariant()},
         {QStringLiteral("E"), withEdition ? QVariant(edition) : QVariant()},
         {QStringLiteral("H"), historyId(historico, creditDebit)},
         {QStringLiteral("Q"), quantidade},
         {QStringLiteral("V"), QVariant::fromValue(value)}});
    // VENDA moves by the quantity only when the movement names the edition.
    QCOMPARE(stock(edition), stockText(0, 0, withEdition ? quantidade : 0, 0));
    QCOMPARE(balance(customer), withCustomer ? expected.toString() : Currency().toString());
    QCOMPARE(sql(totalSql).value<Currency>().toString(), (totalBefore + (withCustomer ? expected : Currency())).toString());
    const QDate newPayment = payment ? QDate(2024, 3, 15) : oldPayment;
    QCOMPARE(paymentDate(customer), newPayment);

    // Doubling the quantity doubles both VENDA and the balance, and PAGAMENTO stays.
    sql(QStringLiteral("UPDATE MOVIMENTO SET QUANTIDADE = QUANTIDADE * 2 WHERE ID = %1").arg(id));
    QCOMPARE(stock(edition), stockText(0, 0, withEdition ? 2 * quantidade : 0, 0));
    QCOMPARE(balance(customer), withCustomer ? (expected * 2).toString() : Currency().toString());
    QCOMPARE(paymentDate(customer), newPayment);

    // Deleting the movement undoes everything: zeros again and the first total.
    sql(QStringLiteral("DELETE FROM MOVIMENTO WHERE ID = %1").arg(id));
    QCOMPARE(stock(edition), stockText(0, 0, 0, 0));
    QCOMPARE(balance(customer), Currency().toString());
    QCOMPARE(sql(totalSql).value<Currency>().toString(), totalBefore.toString());
}
FAIL_ON_DB_ERROR

// A movement changed after it was saved: the old effect goes, the new one comes.
// Editions and customers: 0 none, 1 or 2.
void TstRules::movementChangeMovesSaleAndBalance_data()
{
    QTest::addColumn<QList<int>>("before"); // history code, edition, customer, quantity
    QTest::addColumn<QString>("valorBefore");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QString>("valorAfter");
    // saldo1 and saldo2 are the balances of customers 1 and 2 after the change, venda1 and venda2
    // the VENDA of editions 1 and 2.
    QTest::addColumn<QString>("saldo1");
    QTest::addColumn<QString>("saldo2");
    QTest::addColumn<int>("venda1");
    QTest::addColumn<int>("venda2");

    using L = QList<int>;
    // 2 × 5 = −10 becomes 3 × 5 = −15.
    QTest::newRow("quantity on account") << L{8, 1, 1, 2} << "5" << L{8, 1, 1, 3} << "5" << money("-15") << money("0") << 3
                                         << 0;
    QTest::newRow("value on account") << L{8, 1, 1, 2} << "5" << L{8, 1, 1, 2} << "4.5" << money("-9") << money("0") << 2
                                      << 0;
    QTest::newRow("another customer") << L{8, 1, 1, 2} << "5" << L{8, 1, 2, 2} << "5" << money("0") << money("-10") << 2 << 0;
    QTest::newRow("another edition") << L{1, 1, 1, 2} << "5" << L{1, 2, 1, 2} << "5" << money("0") << money("0") << 0 << 2;
    QTest::newRow("cash sale put on account")
        << L{1, 1, 1, 2} << "5" << L{8, 1, 1, 2} << "5" << money("-10") << money("0") << 2 << 0;
    QTest::newRow("sale on account paid in cash")
        << L{8, 1, 1, 2} << "5" << L{1, 1, 1, 2} << "5" << money("0") << money("0") << 2 << 0;
    // A cash sale losing its edition counts as a payment and credits 2 × 5 = 10.
    QTest::newRow("edition taken off a cash sale")
        << L{1, 1, 1, 2} << "5" << L{1, 0, 1, 2} << "5" << money("10") << money("0") << 0 << 0;
    QTest::newRow("edition put on a payment")
        << L{1, 0, 1, 1} << "10" << L{1, 1, 1, 1} << "10" << money("0") << money("0") << 1 << 0;
    QTest::newRow("customer taken off") << L{8, 1, 1, 2} << "5" << L{8, 1, 0, 2} << "5" << money("0") << money("0") << 2 << 0;
    QTest::newRow("customer put on") << L{8, 1, 0, 2} << "5" << L{8, 1, 1, 2} << "5" << money("-10") << money("0") << 2 << 0;
    // The old debit on customer 1 goes; history 20 with edition 2 credits customer 2 with 3 × 2 =
    // 6.
    QTest::newRow("everything at once") << L{8, 1, 1, 2} << "5" << L{20, 2, 2, 3} << "2" << money("0") << money("6") << 0
                                        << 3;
}

void TstRules::movementChangeMovesSaleAndBalance()
try {
    QFETCH(QList<int>, before);
    QFETCH(QString, valorBefore);
    QFETCH(QList<int>, after);
    QFETCH(QString, valorAfter);
    QFETCH(QString, saldo1);
    QFETCH(QString, saldo2);
    QFETCH(int, venda1);
    QFETCH(int, venda2);

    // Index 0 of each array is 0, which idOrNull turns into NULL, so a list entry of 0 means none.
    const int editions[] = {0, newEdition(), newEdition()};
    const int customers[] = {0, newCustomer(), newCustomer()};
    const auto values = [&](const QList<int> &m, const QString &valor) {
        const auto idOrNull = [](int id) { return id ? QVariant(id) : QVariant(); };
        // History 8 is looked up as a debit, every other code here as a credit.
        return QVariantMap{{QStringLiteral("H"), historyId(m[0], m[0] == 8 ? QStringLiteral("D") : QStringLiteral("C"))},
                           {QStringLiteral("E"), idOrNull(editions[m[1]])},
                           {QStringLiteral("C"), idOrNull(customers[m[2]])},
                           {QStringLiteral("Q"), m[3]},
                           {QStringLiteral("V"), QVariant::fromValue(*Currency::parse(valor))}};
    };

    QVariantMap p = values(before, valorBefore);
    const int id = insert(
        QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
                       "VALUES (1, :C, :E, :H, :Q, :V)"),
        p);
    p = values(after, valorAfter);
    // The update reuses the same map with ID added.
    p[QStringLiteral("ID")] = id;
    sql(QStringLiteral("UPDATE MOVIMENTO SET CLIENTE_ID = :C, EDICAO_ID = :E, HISTORICO_ID = :H, QUANTIDADE = :Q, VALOR = :V "
                       "WHERE ID = :ID"),
        p);

    QCOMPARE(balance(customers[1]), saldo1);
    QCOMPARE(balance(customers[2]), saldo2);
    QCOMPARE(stock(editions[1]), stockText(0, 0, venda1, 0));
    QCOMPARE(stock(editions[2]), stockText(0, 0, venda2, 0));
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Rule 5: purge mode, and a configuration without its row

void TstRules::deletingInPurgeMode_data()
{
    QTest::addColumn<QString>("insertSql");
    QTest::addColumn<QString>("updateSql");
    QTest::addColumn<QString>("deleteSql");
    QTest::addColumn<QString>("headerDeleteSql");
    QTest::addColumn<QString>("purge"); // CONFIGURAR.EXPURGO, or "none" without the row
    QTest::addColumn<QString>("updatedStock");
    QTest::addColumn<QString>("updatedSaldo");

    // Statements and expected figures for one kind of row; movements have no header to delete.
    struct Kind {
        const char *name, *insert, *update, *remove, *header;
        QString stock, saldo;
    };
    // After the update each row sits on edition2 with 4: remessa 4, encalhe 4 with PAGO 2, or
    // VENDA 4 with a balance of 4 × 2,5 = −10.
    const Kind kinds[] = {
        {"note item", "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (:NOTA, :EDICAO, 10)",
         "UPDATE NOTA_ITEM SET EDICAO_ID = :EDICAO2, REMESSA = 4 WHERE ID = :ID", "DELETE FROM NOTA_ITEM WHERE ID = :ID",
         "DELETE FROM NOTA WHERE ID = :NOTA", stockText(4, 0, 0, 0), money("0")},
        {"return call item", "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ENCALHE, VENDA) VALUES (:CE, :EDICAO, 10, 3)",
         "UPDATE CE_ITEM SET EDICAO_ID = :EDICAO2, ENCALHE = 4, VENDA = 2 WHERE ID = :ID",
         "DELETE FROM CE_ITEM WHERE ID = :ID", "DELETE FROM CE WHERE ID = :CE", stockText(0, 4, 0, 2), money("0")},
        {"movement",
         "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
         "VALUES (1, :CLIENTE, :EDICAO, 8, 10, 2.5)",
         "UPDATE MOVIMENTO SET EDICAO_ID = :EDICAO2, QUANTIDADE = 4 WHERE ID = :ID", "DELETE FROM MOVIMENTO WHERE ID = :ID",
         "", stockText(0, 0, 4, 0), money("-10")},
    };
    // Three kinds by three purge settings make nine rows.
    for (const Kind &k : kinds) {
        for (const char *purge : {"N", "S", "none"}) {
            QTest::addRow("%s, purge %s", k.name, purge)
                << QString::fromLatin1(k.insert) << QString::fromLatin1(k.update) << QString::fromLatin1(k.remove)
                << QString::fromLatin1(k.header) << QString::fromLatin1(purge) << k.stock << k.saldo;
        }
    }
}

void TstRules::deletingInPurgeMode()
try {
    QFETCH(QString, insertSql);
    QFETCH(QString, updateSql);
    QFETCH(QString, deleteSql);
    QFETCH(QString, headerDeleteSql);
    QFETCH(QString, purge);
    QFETCH(QString, updatedStock);
    QFETCH(QString, updatedSaldo);

    // Never committed, so the rows and figures made here go as well.
    db::TransactionGuard tx(m_db); // rolled back: the configuration row comes back
    const int edition = newEdition();
    const int edition2 = newEdition();
    const int customer = newCustomer();
    QVariantMap p{{QStringLiteral("EDICAO"), edition},
                  {QStringLiteral("EDICAO2"), edition2},
                  {QStringLiteral("CLIENTE"), customer},
                  {QStringLiteral("NOTA"), newNote()},
                  {QStringLiteral("CE"), newCall()}};
    // "none" removes the configuration row altogether.
    if (purge == QLatin1String("none")) {
        QCOMPARE(m_db.execute(QStringLiteral("DELETE FROM CONFIGURAR WHERE ID = 1")), 1);
    } else {
        QCOMPARE(m_db.execute(QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = :X WHERE ID = 1"),
                              {{QStringLiteral("X"), purge}}),
                 1);
    }

    // Saving still moves the figures in purge mode, also from one edition to another.
    p[QStringLiteral("ID")] = run(m_db, insertSql + QStringLiteral(" RETURNING ID"), p);
    // The ID returned by the insert is bound as :ID; the update moves the row to edition2, leaving
    // edition at zero.
    run(m_db, updateSql, p);
    QCOMPARE(stock(edition), stockText(0, 0, 0, 0));
    QCOMPARE(stock(edition2), updatedStock);
    QCOMPARE(balance(customer), updatedSaldo);

    run(m_db, deleteSql, p);
    // Only 'S' keeps the figures on delete; 'N' and a missing row both reverse them.
    const bool kept = purge == QLatin1String("S");
    QCOMPARE(stock(edition2), kept ? updatedStock : stockText(0, 0, 0, 0));
    QCOMPARE(balance(customer), kept ? updatedSaldo : Currency().toString());
    if (!headerDeleteSql.isEmpty()) {
        run(m_db, headerDeleteSql, p); // the emptied note or return call goes too
    }
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Trigger privileges: a user with rights on the documents and their items
// only (none on EDICAO, CLIENTE, HISTORICO, CONFIGURAR, AUDITORIA).
void TstRules::userWithItemRightsOnlyMovesStockAndBalance()
try {
    const QString user = QStringLiteral("VRULES_TST");
    const QString password = QStringLiteral("Vr-8271");
    // Errors from DROP USER are swallowed, so a user that is not there is no failure.
    const auto dropUser = [&] {
        try {
            m_db.execute(QStringLiteral("DROP USER %1").arg(user));
        } catch (const DbError &) {
            // not there
        }
    };
    // Dropped first, so a user left behind does not stop CREATE USER.
    dropUser();
    m_db.execute(QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(user, password));
    // The destructor drops the user on any way out of the slot, including the early return of a
    // failed QCOMPARE and an exception.
    struct Cleanup {
        std::function<void()> fn;
        ~Cleanup() { fn(); }
    } cleanup{dropUser};
    // Rights on the documents and items only; the figures they move live in tables this user may
    // not touch.
    for (const char *table : {"NOTA", "NOTA_ITEM", "CE", "CE_ITEM", "MOVIMENTO"}) {
        m_db.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO USER %2").arg(QLatin1String(table), user));
    }
    const int edition = newEdition();
    const int customer = newCustomer();
    // A user other than the administrator writes movements with his own seller.
    const QVariant seller = m_db.scalar(QStringLiteral("UPDATE OR INSERT INTO VENDEDOR (NOME) VALUES ('%1') MATCHING (NOME) "
                                                       "RETURNING ID")
                                            .arg(user));

    // Same database, other credentials.
    db::ConnectionParams up = m_params;
    up.user = user;
    up.password = password;
    Connection uc;
    uc.open(up);
    // Runs SQL on the user's connection, the counterpart of sql().
    const auto as = [&](const QString &text, const QVariantMap &params = {}) { return run(uc, text, params); };
    const QVariantMap p{{QStringLiteral("E"), edition}, {QStringLiteral("C"), customer}};

    // The user really has no rights of its own on the figures.
    try {
        as(QStringLiteral("UPDATE EDICAO SET REMESSA = 99 WHERE ID = :E"), p);
        QFAIL("the user updated EDICAO directly");
    } catch (const DbError &e) {
        // The server's refusal must mention the missing permission.
        QVERIFY2(e.message().contains(QLatin1String("no permission")), qPrintable(e.message()));
    }

    const int note = as(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (31) RETURNING ID")).toInt();
    const int call = as(QStringLiteral("INSERT INTO CE (CODIGOF) VALUES (32) RETURNING ID")).toInt();
    QVariantMap q = p;
    q[QStringLiteral("V")] = seller;
    q[QStringLiteral("N")] = note;
    q[QStringLiteral("CE")] = call;
    const int noteItem =
        as(QStringLiteral("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (:N, :E, 10) RETURNING ID"), q).toInt();
    as(QStringLiteral("UPDATE NOTA_ITEM SET REMESSA = 8 WHERE ID = %1").arg(noteItem));
    const int callItem = as(QStringLiteral(
                                "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ENCALHE, VENDA) VALUES (:CE, :E, 2, 3) RETURNING ID"),
                            q)
                             .toInt();
    const int movement = as(QStringLiteral(
                                "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
                                "VALUES (:V, :C, :E, 8, 2, 4) RETURNING ID"),
                            q)
                             .toInt();

    // Remessa 10 then 8, encalhe 2, VENDA 2 from the movement's quantity, PAGO 3 from the call
    // item's venda; balance −(2 × 4) = −8.
    QCOMPARE(stock(edition), stockText(8, 2, 2, 3));
    QCOMPARE(noteOf(edition), note);
    QCOMPARE(callOf(edition), call);
    QCOMPARE(balance(customer), money("-8"));
    // Both headers and the movement carry the restricted user as USUARIO.
    for (const char *table : {"NOTA", "CE", "MOVIMENTO"}) {
        const int id = QByteArray(table) == "NOTA" ? note : QByteArray(table) == "CE" ? call : movement;
        QCOMPARE(sql(QStringLiteral("SELECT USUARIO FROM %1 WHERE ID = %2").arg(QLatin1String(table)).arg(id)).toString(),
                 user);
    }

    // With purge mode back at 'N', the initial value, these deletes by the user undo every figure.
    as(QStringLiteral("DELETE FROM MOVIMENTO WHERE ID = %1").arg(movement));
    as(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = %1").arg(callItem));
    as(QStringLiteral("DELETE FROM NOTA_ITEM WHERE ID = %1").arg(noteItem));
    QCOMPARE(stock(edition), stockText(0, 0, 0, 0));
    QCOMPARE(balance(customer), money("0"));
    uc.close();
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// Constraint names in the server's errors

void TstRules::errorsNameTheConstraint_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");
    // The numeric error the server reports, checked through hasCode.
    QTest::addColumn<qlonglong>("code");
    // What the user reads of a refused foreign key, with {PARAM} standing
    // for the parameter's value (the key the server gives).
    QTest::addColumn<QString>("told");

    // The codes for a refused unique key and a refused foreign key.
    const qlonglong unique = 335544665;
    const qlonglong foreign = 335544466;
    const QString uk = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint");
    const QString fk = QStringLiteral("violation of FOREIGN KEY constraint");
    const QString missing = QStringLiteral("Foreign key reference target does not exist");
    const QString present = QStringLiteral("Foreign key references are present for the record");

    // The codes taken are those of the fixture rows, read with codeOf.
    QTest::newRow("note code taken") << "INSERT INTO NOTA (CODIGO) VALUES (:NOTA_CODIGO)"
                                     << QStringList{uk, "\"UK_NOTA_CODIGO\" on table \"NOTA\""} << unique << QString();
    QTest::newRow("return call code taken")
        << "INSERT INTO CE (CODIGO) VALUES (:CE_CODIGO)" << QStringList{uk, "\"UK_CE_CODIGO\""} << unique << QString();
    QTest::newRow("product code taken")
        << "INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
           "VALUES (:PRODUTO_CODIGO, 'X', :FORNECEDOR, 1, 1, 1, 1)"
        << QStringList{uk, "\"UK_PRODUTO_CODIGO\""} << unique << QString();
    QTest::newRow("edition code taken") << "INSERT INTO EDICAO (CODIGO, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                           "VALUES (:EDICAO_CODIGO, :PRODUTO, '2', CURRENT_DATE, CURRENT_DATE)"
                                        << QStringList{uk, "\"UK_EDICAO_CODIGO\""} << unique << QString();
    // Customer 1 of the initial data already has code 1.
    QTest::newRow("customer code changed to a taken one") << "UPDATE CLIENTE SET CODIGO = 1 WHERE ID = :CLIENTE"
                                                          << QStringList{uk, "\"UK_CLIENTE_CODIGO\""} << unique << QString();
    // ID 1 of HISTORICO is in the initial data.
    QTest::newRow("key taken") << "INSERT INTO HISTORICO (ID, CODIGO, NOME) VALUES (1, 90001, 'Pix')"
                               << QStringList{uk, "\"PK_HISTORICO\""} << unique << QString();
    // These inserts point at ID −1, which no row has.
    QTest::newRow("item of a missing edition")
        << "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (:NOTA, -1, 1)"
        << QStringList{fk, "\"FK_NOTA_ITEM_EDICAO\"", missing} << foreign
        << QStringLiteral("Registro referênciado não esta cadastrado.\n\nA edição do item da nota não está cadastrada.");
    QTest::newRow("item of a missing return call")
        << "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID) VALUES (-1, :EDICAO)" << QStringList{fk, "\"FK_CE_ITEM_CE\"", missing}
        << foreign
        << QStringLiteral("Registro referênciado não esta cadastrado.\n\nA chamada de encalhe do item não está cadastrada.");
    QTest::newRow("movement of a missing history")
        << "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID) VALUES (1, -1)"
        << QStringList{fk, "\"FK_MOVIMENTO_HISTORICO\"", missing} << foreign
        << QStringLiteral("Registro referênciado não esta cadastrado.\n\nO histórico do movimento não está cadastrado.");
    // These deletes hit rows the fixture's note item, debit or chain of parents refer to.
    QTest::newRow("edition with items deleted")
        << "DELETE FROM EDICAO WHERE ID = :EDICAO" << QStringList{fk, "\"FK_NOTA_ITEM_EDICAO\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nA edição {EDICAO} está em itens de nota; exclua-os antes.");
    QTest::newRow("supplier with products deleted")
        << "DELETE FROM FORNECEDOR WHERE ID = :FORNECEDOR" << QStringList{fk, "\"FK_PRODUTO_FORNECEDOR\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nO fornecedor {FORNECEDOR} tem produtos; troque o fornecedor deles ou exclua-os antes.");
    QTest::newRow("customer with movements deleted")
        << "DELETE FROM CLIENTE WHERE ID = :CLIENTE" << QStringList{fk, "\"FK_MOVIMENTO_CLIENTE\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nO cliente {CLIENTE} tem movimentos; exclua-os antes.");
    // History 8 is used by the fixture's debit; the text names the history by its ID directly.
    QTest::newRow("history in use deleted")
        << "DELETE FROM HISTORICO WHERE ID = 8" << QStringList{fk, "\"FK_MOVIMENTO_HISTORICO\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nO histórico 8 tem movimentos; troque o histórico deles ou exclua-os antes.");
    QTest::newRow("product with editions deleted")
        << "DELETE FROM PRODUTO WHERE ID = :PRODUTO" << QStringList{fk, "\"FK_EDICAO_PRODUTO\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nO produto {PRODUTO} tem edições; exclua-as antes.");
    QTest::newRow("note with items deleted")
        << "DELETE FROM NOTA WHERE ID = :NOTA" << QStringList{fk, "\"FK_EDICAO_NOTA\"", present} << foreign
        << QStringLiteral(
               "Existe outra tabela fazendo referência a este registro.\n\nA nota {NOTA} tem edições; exclua-as antes.");
}

void TstRules::errorsNameTheConstraint()
try {
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    QFETCH(qlonglong, code);
    QFETCH(QString, told);

    // A note item for one edition, a debit on account (no edition) for a customer.
    const int supplier = newSupplier();
    const int product = newProduct(supplier);
    const int edition = newEdition(product);
    const int note = newNote();
    const int call = newCall();
    const int customer = newCustomer();
    // The note item gives the edition remessa 3 and points it to the note; the debit on account
    // leaves the customer at −1.
    insert(QStringLiteral("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (%1, %2, 3)").arg(note).arg(edition));
    insert(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, VALOR) VALUES (1, %1, 8, 1)")
               .arg(customer));
    // Existing codes, so the "code taken" statements collide with them.
    const auto codeOf = [&](const char *table, int id) {
        return sql(QStringLiteral("SELECT CODIGO FROM %1 WHERE ID = %2").arg(QLatin1String(table)).arg(id));
    };
    const QVariantMap p{{QStringLiteral("FORNECEDOR"), supplier},
                        {QStringLiteral("PRODUTO"), product},
                        {QStringLiteral("PRODUTO_CODIGO"), codeOf("PRODUTO", product)},
                        {QStringLiteral("EDICAO"), edition},
                        {QStringLiteral("EDICAO_CODIGO"), codeOf("EDICAO", edition)},
                        {QStringLiteral("NOTA"), note},
                        {QStringLiteral("NOTA_CODIGO"), codeOf("NOTA", note)},
                        {QStringLiteral("CE_CODIGO"), codeOf("CE", call)},
                        {QStringLiteral("CLIENTE"), customer}};
    try {
        run(m_db, statement, p);
        // Reached only when the server accepts the statement.
        QFAIL("the statement was accepted");
    } catch (const DbError &e) {
        for (const QString &text : expected) {
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
        // hasCode takes a long, hence the cast.
        QVERIFY2(e.hasCode(static_cast<long>(code)), qPrintable(e.message()));
        if (!told.isEmpty()) {
            // Each {KEY} in the expected text becomes that key's value in p, e.g. {EDICAO} becomes
            // the edition's ID.
            for (auto it = p.cbegin(); it != p.cend(); ++it) {
                told.replace(u'{' + it.key() + u'}', it.value().toString());
            }
            // Deletes are translated as deletes and every other statement as an insert, the UPDATE
            // row included.
            const bool deleting = statement.startsWith(QLatin1String("DELETE"));
            QCOMPARE(TraduzirErroGravacao(e, deleting ? UpdateKind::Delete : UpdateKind::Insert), told);
        }
    }
    // The refused statement changed nothing: remessa 3 and balance −1 are still those of the
    // fixture.
    QCOMPARE(stock(edition), stockText(3, 0, 0, 0));
    QCOMPARE(balance(customer), money("-1"));
}
FAIL_ON_DB_ERROR

// ------------------------------------------------------------------
// A note item for an edition that does not exist yet: the item save writes
// note, product and edition first, then the item, in one transaction.
void TstRules::noteItemCreatesItsNoteProductAndEdition()
try {
    const int supplier = newSupplier();
    // Each call draws a new key from the sequence, as an insert with a key drawn by the client
    // needs.
    const auto next = [&](const char *table) {
        return sql(QStringLiteral("SELECT NEXT VALUE FOR SEQ_%1 FROM RDB$DATABASE").arg(QLatin1String(table))).toInt();
    };
    // One past the highest code, computed inside the transaction just before each insert.
    const auto nextCode = [&](const char *table) {
        return sql(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(QLatin1String(table))).toInt();
    };
    int note = 0, product = 0, edition = 0;
    {
        // Nothing is kept unless commit is reached; leaving the block without it rolls everything
        // back.
        db::TransactionGuard tx(m_db);
        note = next("NOTA");
        // Only keys and distributor number are given; the header defaults are checked after the
        // commit.
        sql(QStringLiteral("INSERT INTO NOTA(ID, CODIGO, CODIGOF) VALUES(:ID, :CODIGO, :CODIGOF)"),
            {{QStringLiteral("ID"), note}, {QStringLiteral("CODIGO"), nextCode("NOTA")}, {QStringLiteral("CODIGOF"), 55012}});
        product = next("PRODUTO");
        const int productCode = nextCode("PRODUTO");
        // The product code is used for both CODIGO and CODIGOF.
        sql(QStringLiteral(
                "INSERT INTO PRODUTO(ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
                "CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
                "VALUES(:ID, :CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, 1, 1, 1, 1, "
                "'7891234567895', NULL, :PRECO, 0, 0, NULL)"),
            {{QStringLiteral("ID"), product},
             {QStringLiteral("CODIGO"), productCode},
             {QStringLiteral("CODIGOF"), productCode},
             {QStringLiteral("NOME"), QStringLiteral("Almanaque")},
             {QStringLiteral("FORNECEDOR_ID"), supplier},
             {QStringLiteral("PRECO"), QVariant::fromValue(Currency::fromRaw(129000))}});
        edition = next("EDICAO");
        const int editionCode = nextCode("EDICAO");
        // :CODIGO is bound to both CODIGO and CODIGOF of the edition, and NOTA_ID names the new
        // note directly.
        sql(QStringLiteral(
                "INSERT INTO EDICAO(ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, ISBN, "
                "PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, CAPA, OBSERVACAO) "
                "VALUES(:ID, :CODIGO, :CODIGO, :PRODUTO_ID, 'Almanaque', '12', '789123456789500012', NULL, "
                ":PRECO, CURRENT_DATE, CURRENT_DATE + 30, 'T', :NOTA_ID, NULL, NULL)"),
            {{QStringLiteral("ID"), edition},
             {QStringLiteral("CODIGO"), editionCode},
             {QStringLiteral("PRODUTO_ID"), product},
             {QStringLiteral("PRECO"), QVariant::fromValue(Currency::fromRaw(129000))},
             {QStringLiteral("NOTA_ID"), note}});
        // The item's key comes straight from the sequence inside the insert.
        sql(QStringLiteral("INSERT INTO NOTA_ITEM(ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) "
                           "VALUES(NEXT VALUE FOR SEQ_NOTA_ITEM, 1, 12, :NOTA_ID, :EDICAO_ID)"),
            {{QStringLiteral("NOTA_ID"), note}, {QStringLiteral("EDICAO_ID"), edition}});
        tx.commit();
    }

    // The item's remessa 12 is on the edition, which points to the new note.
    QCOMPARE(stock(edition), stockText(12, 0, 0, 0));
    QCOMPARE(noteOf(edition), note);
    const auto r = m_db.query(QStringLiteral("SELECT EMISSAO, ALTERACAO, FECHADA, USUARIO, CODIGOF FROM NOTA WHERE ID = :ID"),
                              {{QStringLiteral("ID"), note}});
    QCOMPARE(r.rows.size(), 1);
    // EMISSAO and ALTERACAO today, FECHADA 'N' and USUARIO the connected user, as in
    // headerDefaults for notes, with CODIGOF kept.
    QCOMPARE(r.rows[0][0].toDate(), today());
    QCOMPARE(r.rows[0][1].toDate(), today());
    QCOMPARE(r.rows[0][2].toString(), QStringLiteral("N"));
    QCOMPARE(r.rows[0][3].toString(), QStringLiteral("SYSDBA"));
    QCOMPARE(r.rows[0][4].toInt(), 55012);
    QCOMPARE(sql(QStringLiteral("SELECT PRODUTO_ID FROM EDICAO WHERE ID = %1").arg(edition)).toInt(), product);
}
FAIL_ON_DB_ERROR

QTEST_GUILESS_MAIN(TstRules)
#include "tst_rules.moc"
