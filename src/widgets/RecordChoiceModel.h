#pragma once

#include "domain/Change.h"

#include <QAbstractListModel>
#include <QJsonObject>

#include <QStringList>

#include <functional>

namespace orvalia::domain {
class Records;
} // namespace orvalia::domain

namespace orvalia::widgets {

// The entries of a choice over a whole collection (thousands of guests): a first entry, then one
// per record in collection order, each read only when shown. The record's id is the entry's
// Qt::UserRole data. Set on a QComboBox with setChoiceModel, which keeps the box from measuring
// every entry, or shown by a SearchableChoice, which searches the entries' SearchTextRole.
class RecordChoiceModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Label = std::function<QString(const QJsonObject &record)>;
    // The entry's text as a search compares it (see domain::foldForSearch); by default the
    // entry's label, folded. The first entry has none.
    static constexpr int SearchTextRole = Qt::UserRole + 1; // SearchableChoice's choiceSearchTextRole

    RecordChoiceModel(const domain::Records &records, domain::CollectionId collection, QString firstEntry,
                      Label label, QObject *parent = nullptr, Label searchText = {});
    // Reads the collection again (its size, and the search texts when next asked for).
    void reload();
    // The row of the record with this id (the first entry for none or an unknown id).
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const domain::Records &m_records;
    domain::CollectionId m_collection;
    QString m_firstEntry;
    Label m_label;
    Label m_searchText;
    int m_count = 0;
    // The search texts, read at the first search after a reload.
    mutable QStringList m_searchTexts;
};

} // namespace orvalia::widgets

class QComboBox;

namespace orvalia::widgets {
// Shows the model in the box, sized on a few characters rather than on every entry.
void setChoiceModel(QComboBox *box, RecordChoiceModel *model);
} // namespace orvalia::widgets
