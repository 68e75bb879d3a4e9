/*
 * Presents the issued documents that pass a filter as a read-only table. Each reload takes the
 * document list and the positions the filter keeps, and a row is resolved by going through its
 * position to the record. The table therefore shows the state of the last reload, and the owner
 * has to call setFilter() or reload() after the records change.
 */
#include "IssuedDocumentsModel.h"

#include "domain/Formatting.h"
#include "domain/IssuedDocuments.h"
#include "domain/Records.h"
#include "widgets/TableDelegates.h"

#include <QDateTime>
#include <QJsonObject>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::accounting {

IssuedDocumentsModel::IssuedDocumentsModel(const Records &records, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records) {
    reload();
}

// Both members are replaced inside one model reset, because the positions are indexes into the
// list; refreshing only one could make a row point at another document.
void IssuedDocumentsModel::reload() {
    beginResetModel();
    m_documents = m_records.list(CollectionId::IssuedDocuments);
    m_positions = filterIssuedDocuments(m_records, m_filter);
    endResetModel();
}

void IssuedDocumentsModel::setFilter(const ListFilter &filter) {
    m_filter = filter;
    reload();
}

int IssuedDocumentsModel::rowCount(const QModelIndex &parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

int IssuedDocumentsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString IssuedDocumentsModel::documentIdAt(int row) const {
    // A row outside the filtered range gives an empty id instead of an invalid access.
    if (row < 0 || row >= rowCount())
        return {};
    return textField(m_documents.at(m_positions[static_cast<std::size_t>(row)]).toObject(),
                     QLatin1StringView("id"));
}

QVariant IssuedDocumentsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QJsonObject record = m_documents.at(m_positions[static_cast<std::size_t>(index.row())]).toObject();
    // Answered for any column, so the record can be identified from whichever cell is at hand.
    if (role == RecordIdRole)
        return textField(record, QLatin1StringView("id"));
    if (role == Qt::TextAlignmentRole && index.column() == AmountColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; };
    switch (index.column()) {
    case KindColumn:
        return issuedKindLabel(textField(record, QLatin1StringView("kind")));
    case NumberColumn:
        return orDash(textField(record, QLatin1StringView("number")));
    case DateColumn: {
        const QDateTime moment =
            QDateTime::fromString(textField(record, QLatin1StringView("issuedAt")), Qt::ISODateWithMs);
        // The stored moment is shown in local time: 22:30 UTC on 5 March reads "05/03/2024 23:30"
        // one hour east. A missing or unreadable date gives a dash.
        return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                : QStringLiteral("—");
    }
    case PartyColumn:
        return orDash(textField(record, QLatin1StringView("party")));
    case AmountColumn: {
        const QString currency = textField(record, QLatin1StringView("currency"));
        // The currency recorded with the document wins over the present one, so a later change of
        // currency does not relabel old amounts.
        return formatMoney(record.value(QLatin1StringView("amount")),
                           currency.isEmpty() ? m_records.currency() : currency);
    }
    default:
        return {};
    }
}

QVariant IssuedDocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KindColumn:
        return QStringLiteral("Type");
    case NumberColumn:
        return QStringLiteral("Numéro");
    case DateColumn:
        return QStringLiteral("Date");
    case PartyColumn:
        return QStringLiteral("Client / employé");
    case AmountColumn:
        return QStringLiteral("Montant");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

} // namespace orvalia::accounting
