#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvalia {

class Records;

// The movements list of the inventory view, newest first, with what its filters compare kept
// ready: years of movements are filtered without reading a record again.
struct MovementList {
    enum class Type : char { In, Out, Adjust, Other };
    struct Row {
        qsizetype position = 0; // in `hotel_stock_movements`
        qint64 when = 0;        // UTC moment as the number YYYYMMDDhhmmssmmm; 0 when unreadable
        int product = -1;       // in `productKeys`; -1 when the product is unknown
        Type type = Type::Other;
    };
    std::vector<Row> rows;
    // Each product's name, trimmed and in lower case, in the order of `hotel_inventory`.
    QStringList productKeys;
};

// Built once per value of the movements and the products; shared until either changes.
std::shared_ptr<const MovementList> movementList(const Records &records);

// What the user filters on; an empty filter keeps every row.
struct MovementFilter {
    QString search; // part of the product's name, any case, surrounding blanks ignored
    QDate day;      // the movement's UTC day; invalid for any day
    QString type;   // "IN", "OUT", "ADJUST", or empty for every type

    bool isEmpty() const { return search.trimmed().isEmpty() && !day.isValid() && type.isEmpty(); }
};

// The indexes in `list.rows` of the rows the filter keeps, in order.
std::vector<int> filterMovements(const MovementList &list, const MovementFilter &filter);

} // namespace orvalia
