#pragma once

#include "domain/RecordList.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvalia::domain {
struct GuestSearchTexts;
} // namespace orvalia::domain

namespace orvalia::frontdesk {

// The guest register in register order: name with the identity document, contact, nationality,
// number of attached files and the row's actions. Rows are read from the stored records only when
// shown.
class GuestTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ContactColumn, NationalityColumn, FilesColumn, ActionsColumn, ColumnCount };

    explicit GuestTableModel(QObject *parent = nullptr);

    void setGuests(const domain::RecordList &guests);
    // Where the search texts come from when the first search is typed; by default they are read
    // from the guests held by the model.
    void setSearchTextSource(std::function<std::shared_ptr<const domain::GuestSearchTexts>()> source);
    // Reads the search texts now rather than at the first letter typed.
    void prepareSearch() const;
    const domain::RecordList &guests() const { return m_guests; }

    // Whether a row holds every word of a search (see domain::searchWords); the text searched in
    // is built once per register change, on the first search.
    bool matches(int row, const QStringList &words) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    domain::RecordList m_guests;
    std::function<std::shared_ptr<const domain::GuestSearchTexts>()> m_searchSource;
    mutable std::shared_ptr<const domain::GuestSearchTexts> m_searchTexts;
};

// The register filtered by the search box.
class GuestFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit GuestFilterModel(QObject *parent = nullptr);

    void setSearch(const QString &search);
    const QString &search() const { return m_search; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
    QStringList m_words; // the search's words, folded
};

} // namespace orvalia::frontdesk
