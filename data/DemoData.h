#pragma once

#include <QString>

#include <functional>

namespace db {
class Connection;
}

// Fills a new database with a living newsstand: suppliers of every file kind,
// catalogues, products, editions delivered on notes and settled on return
// calls, customers, sellers, sales and account movements. Stock figures and
// balances are never written here: they follow from the items and movements
// through the database's own rules.
//
// Scale 1 is about 1,000 products and 10,000 editions; scale 10 about
// 100,000 editions. The same scale and years always give the same data.
//
// Without years (0) every product has only its latest editions, the oldest a
// couple of years back for the monthly titles. With years the shop has been
// open that long: titles started and ceased over the years (one in ten
// still runs), the editions are sold on the days and hours a shop sells
// (weekday mornings most, Sundays least) and the customers on account pay
// their month at the start of the next one. Scale 50 with 10 years is about
// 500,000 editions and 3 million movements.
//
// The rows are committed in batches, so that the cost stays linear in the
// size; a failure leaves the batches before it in the database.
struct DemoSummary {
    int suppliers = 0;
    int products = 0;
    int editions = 0;
    int notes = 0;
    int noteItems = 0;
    int returnCalls = 0;
    int returnItems = 0;
    int customers = 0;
    int movements = 0;
};

DemoSummary fillDemoData(db::Connection &connection, int scale, const std::function<void(const QString &)> &progress = {},
                         int years = 0);
