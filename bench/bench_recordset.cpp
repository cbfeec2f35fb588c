// The cached record set against what a programmer could do without it,
// measured side by side in one run on a demonstration database:
//
//   1. opening cdsEdicao over every edition, against a plain loop of the
//      client library copying the same rows into vectors, and against Qt's
//      own Firebird driver filling a QSqlQueryModel;
//   2. a local index on PRODUTO_NOME, against std::stable_sort of the same
//      keys with the same comparison (the pt-BR collation, case-insensitive,
//      through sort keys made once per row, as QCollator advises for sorting);
//   3. applying 10,000 new catalogue rows, against a prepared insert loop in
//      one transaction;
//   4. memory held per edition row, against the raw bytes of its values.
//
//   bench_recordset --database DB [--user U] [--password P]

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "dataset/Provider.h"
#include "base/Prompt.h"
#include "db/DbError.h"
#include "db/FbApi.h"
#include "db/Statement.h"

#include <QCollator>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Firebird;

namespace {

// Shared by report() and main(), so every result line goes to standard output in the order the
// sections run.
QTextStream out(stdout);

// Runs f the given number of times and returns the middle of the sorted wall-clock times in
// milliseconds. runs must be at least 1, or the indexing reads an empty vector. With an even count
// it takes the upper middle: with 4 runs it returns sorted[2].
template <typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The client library alone: fetch every row and copy its message into a vector.
std::size_t plainLoop(db::Connection &c, const QString &sql)
{
    // Each fetched row's whole output message is copied into its own vector, so this loop also
    // pays for keeping every row, as the record set does.
    std::vector<std::vector<char>> rows;
    const QByteArray text = sql.toLatin1();
    db::fb::call([&](auto *s) {
        ITransaction *tra = c.beginTransaction();
        // The statement is prepared with SQL dialect 3 and with the output metadata fetched during
        // prepare. That metadata gives the message length that sizes the single fetch buffer.
        IStatement *st = c.attachment()->prepare(s, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = st->getOutputMetadata(s);
        std::vector<char> buffer(meta->getMessageLength(s));
        IResultSet *rs = st->openCursor(s, tra, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(s, buffer.data()) == IStatus::RESULT_OK) {
            rows.push_back(buffer);
        }
        // The cursor, metadata, statement and transaction are released in reverse order of
        // creation. The transaction is committed last.
        rs->close(s);
        meta->release();
        st->free(s);
        tra->commit(s);
    });
    return rows.size();
}

void report(const char *what, double ours, double other, const char *otherName, double target)
{
    // The ratio compares our time with the other's, so lower is better. For example, 13.0 ms
    // against 10.0 ms gives 1.30, which prints "ok" at target 1.30 and "MISSED" at 1.20.
    const double ratio = ours / other;
    out << QStringLiteral("%1: %2 ms, %3 %4 ms, ratio %5 (target %6) %7\n")
               .arg(QString::fromLatin1(what))
               .arg(ours, 0, 'f', 1)
               .arg(QString::fromLatin1(otherName))
               .arg(other, 0, 'f', 1)
               .arg(ratio, 0, 'f', 2)
               .arg(target, 0, 'f', 2)
               .arg(ratio <= target ? QStringLiteral("ok") : QStringLiteral("MISSED"));
}

} // namespace

// The sections run in the order 1, 2, 4, 3. The memory count needs cdsEdicao still open with its
// rows, and section 3 comes only after it is closed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", QStringLiteral("x")));
    parser.addOptions({database, user, password});
    parser.addHelpOption();
    parser.process(app);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        RecordSet &edicao = *dm.cdsEdicao;
        const QString sql = edicao.baseSql;
        constexpr int runs = 3;

        // 1. Opening.
        std::size_t plainRows = 0;
        // plainRows is kept for the editions line, so the three paths can be checked to have read
        // the same number of rows.
        const double plain = medianMs(runs, [&] { plainRows = plainLoop(dm.Conexao(), sql); });
        // Using baseSql unchanged makes cdsEdicao read every edition, with no filter, just as the
        // plain loop does.
        edicao.commandText = sql;
        const double ours = medianMs(runs, [&] { edicao.open(); });
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
        qdb.setDatabaseName(parser.value(database));
        qdb.setUserName(parser.value(user));
        qdb.setPassword(parser.value(password));
        // The client character set for the Qt connection is passed as a database parameter block
        // option.
        qdb.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
        // A value of -1 marks the Qt driver as unavailable or failed to connect. The second report
        // for section 1 is then skipped.
        double qt = -1;
        int qtRows = 0;
        if (qdb.open()) {
            qt = medianMs(runs, [&] {
                QSqlQueryModel model;
                model.setQuery(sql, qdb);
                // QSqlQueryModel fetches rows lazily in batches. Looping until canFetchMore is
                // false loads every row, so the timing covers the whole result, like the other two
                // paths.
                while (model.canFetchMore()) {
                    model.fetchMore();
                }
                qtRows = model.rowCount();
            });
        } else {
            out << "Qt Firebird driver not available: " << qdb.lastError().text() << "\n";
        }
        out << "editions: " << edicao.recordCount() << " (plain loop " << plainRows << ", Qt " << qtRows << ")\n";
        report("1. open cdsEdicao", ours, plain, "plain client loop", 1.3);
        if (qt > 0) {
            report("1. open cdsEdicao", ours, qt, "QSqlQueryModel/QIBASE", 1.0);
        }

        // 2. Local index on the product name.
        const int nameField = edicao.fieldByName(QStringLiteral("PRODUTO_NOME")).index();
        const double indexMs = medianMs(runs, [&] {
            // Each timed run defines an index named INDEX over PRODUTO_NOME, makes it current,
            // then clears the index name to return to the unindexed order.
            edicao.addIndex({QStringLiteral("INDEX"), QStringLiteral("PRODUTO_NOME"), QString(),
                             QStringLiteral("PRODUTO_NOME")});
            edicao.setIndexName(QStringLiteral("INDEX"));
            edicao.setIndexName(QString());
        });
        // The names are copied out before timing, so only building the sort keys and sorting is
        // measured against the index.
        std::vector<QString> names;
        for (int i = 0; i < edicao.recordCount(); ++i) {
            names.push_back(edicao.valueAt(i, nameField).toString());
        }
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const double sortMs = medianMs(runs, [&] {
            // Each sort key is paired with its row position. The stable sort keeps rows with equal
            // keys in their original order, and building the keys inside the lambda counts their
            // cost.
            std::vector<std::pair<QCollatorSortKey, int>> keys;
            keys.reserve(names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
                keys.emplace_back(collator.sortKey(names[i]), static_cast<int>(i));
            }
            std::stable_sort(keys.begin(), keys.end(),
                             [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        });
        report("2. index on PRODUTO_NOME", indexMs, sortMs, "std::stable_sort", 1.5);

        // 4. Memory.
        std::size_t raw = 0;
        // Calculated fields and null values are skipped. Strings count one byte per character,
        // Integer, Date and Time count 4, and every other type counts 8. For example, a
        // 20-character name, two integers and a price give 20 + 8 + 8 = 36 bytes.
        for (int pos = 0; pos < edicao.recordCount(); ++pos) {
            for (int f = 0; f < edicao.fieldCount(); ++f) {
                const Field &field = edicao.field(f);
                if (field.calculated) {
                    continue;
                }
                const QVariant v = edicao.valueAt(pos, f);
                if (v.isNull()) {
                    continue;
                }
                switch (field.type()) {
                case FieldType::String:
                case FieldType::Memo:
                    raw += static_cast<std::size_t>(v.toString().size()); // one byte a character, as stored
                    break;
                case FieldType::Integer:
                case FieldType::Date:
                case FieldType::Time:
                    raw += 4;
                    break;
                default:
                    raw += 8;
                }
            }
        }
        const double perRow = static_cast<double>(edicao.rowBytes()) / edicao.recordCount();
        const double rawPerRow = static_cast<double>(raw) / edicao.recordCount();
        out << QStringLiteral("4. memory per edition row: %1 bytes, raw values %2 bytes, ratio %3 (target 3.00) %4\n")
                   .arg(perRow, 0, 'f', 0)
                   .arg(rawPerRow, 0, 'f', 0)
                   .arg(perRow / rawPerRow, 0, 'f', 2)
                   .arg(perRow / rawPerRow <= 3 ? QStringLiteral("ok") : QStringLiteral("MISSED"));
        // Closing only after the memory count matters, because valueAt and rowBytes read the
        // cached rows.
        edicao.close();

        // 3. Applying 10,000 new catalogue rows.
        constexpr int count = 10000;
        RecordSet &assunto = *dm.cdsAssunto;
        // The 10,000 rows are appended and posted locally before the timer starts. Only
        // applyUpdates, which writes them to the database, is timed.
        assunto.open();
        for (int i = 0; i < count; ++i) {
            assunto.append();
            assunto.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Bench A %1").arg(i));
            assunto.post();
        }
        QElapsedTimer t;
        t.start();
        assunto.applyUpdates(0);
        const double applyMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        assunto.close();
        t.restart();
        {
            // The block scope makes the guard's destruction fall inside the timed span, which is
            // read only after the block ends.
            db::TransactionGuard tr(dm.Conexao());
            db::Statement ins(dm.Conexao(),
                              QStringLiteral("INSERT INTO ASSUNTO (ID, NOME) VALUES (NEXT VALUE FOR SEQ_ASSUNTO, ?)"));
            for (int i = 0; i < count; ++i) {
                ins.setParam(0, QStringLiteral("Bench B %1").arg(i));
                ins.execute();
            }
            tr.commit();
        }
        const double loopMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        report("3. apply 10,000 new rows", applyMs, loopMs, "prepared insert loop", 1.5);
        // Both the "Bench A" and the "Bench B" rows share the prefix "Bench ", so this one delete
        // removes every row that section 3 inserted.
        dm.Conexao().execute(QStringLiteral("DELETE FROM ASSUNTO WHERE NOME STARTING WITH 'Bench '"));
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
