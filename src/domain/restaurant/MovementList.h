#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include "domain/Change.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvalia::domain {

class Records;

// The movements list of the inventory view, newest first, with what the filters need of each row
// (its moment, its product and its type). The three are read in one pass over the records, in
// stored order: reaching a record costs more than reading a few of its fields, and filtering years
// of movements then reads no record again.
class MovementList {
public:
    enum class Type : char { In, Out, Adjust, Other };
    struct Row {
        qsizetype position = 0; // in `hotel_stock_movements`
        qint64 when = 0;        // see momentKey; 0 when unreadable
        int product = -1;       // as productSlot
        Type type = Type::Other;
    };

    MovementList(const RecordList &movements, const RecordList &inventory);
    // The same movements beside other products: the rows are kept, their products looked up again.
    MovementList(const MovementList &previous, const RecordList &inventory);
    // The list after movements were added at the end or replaced in place (a supply, an order's
    // exits, a correction): only those are read and put in their place. Nothing for other changes.
    static std::optional<MovementList> following(const MovementList &previous, const RecordList &movements,
                                                 const QList<Change::Operation> &done);

    const std::vector<Row> &rows() const { return m_rows; }
    const RecordList &movements() const { return m_movements; }
    // Each product's name, trimmed and in lower case, in the order of `hotel_inventory`.
    const QStringList &productKeys() const { return m_productKeys; }
    // The product of a movement as an index in productKeys; -1 when the product is unknown.
    int productSlot(const QString &productId) const { return m_productSlots.value(productId, -1); }

private:
    MovementList() = default;
    void readProducts(const RecordList &inventory);
    Row rowAt(qsizetype position) const;

    RecordList m_movements;
    std::vector<Row> m_rows;
    QStringList m_productIds; // in the order of productKeys
    QStringList m_productKeys;
    QHash<QString, int> m_productSlots;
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

// The indexes in `list.rows()` of the rows the filter keeps, in order.
std::vector<int> filterMovements(const MovementList &list, const MovementFilter &filter);

} // namespace orvalia::domain
