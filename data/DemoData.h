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
// 100,000 editions. The same scale always gives the same data.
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

DemoSummary fillDemoData(db::Connection &connection, int scale, const std::function<void(const QString &)> &progress = {});
