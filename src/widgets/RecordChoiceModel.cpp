/*
 * Presents a collection as list rows without copying its records: row 0 is the fixed first entry
 * and row n is record n - 1, read when a view asks for it. The row count is taken at reload and
 * stays fixed until the next one, so reload has to follow a change in the collection. Search texts
 * are the exception to reading on demand: the first request computes them for all rows, and reload
 * drops them.
 */
#include "RecordChoiceModel.h"

#include "domain/Records.h"
#include "domain/SearchText.h"

#include <QComboBox>
#include <QJsonArray>
#include <QListView>

using namespace orvalia::domain;

namespace orvalia::widgets {

RecordChoiceModel::RecordChoiceModel(const Records &records, CollectionId collection, QString firstEntry,
                                     Label label, QObject *parent, Label searchText)
    : QAbstractListModel(parent)
    , m_records(records)
    , m_collection(collection)
    , m_firstEntry(std::move(firstEntry))
    , m_label(std::move(label))
    , m_searchText(std::move(searchText)) {
    reload();
}

void RecordChoiceModel::reload() {
    beginResetModel();
    m_count = static_cast<int>(m_records.list(m_collection).size());
    m_searchTexts.clear();
    endResetModel();
}

int RecordChoiceModel::rowOf(const QString &id) const {
    if (id.isEmpty())
        return 0;
    const qsizetype index = indexOfRecord(m_records.list(m_collection), id);
    // Record index 4 is row 5, after the first entry. A record added since the last reload can lie
    // past m_count and has no row yet, so it also gives row 0.
    return index < 0 || index >= m_count ? 0 : static_cast<int>(index) + 1;
}

int RecordChoiceModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_count + 1;
}

QVariant RecordChoiceModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() > m_count)
        return {};
    if (role == SearchTextRole) {
        if (index.row() == 0)
            return QString();
        if (m_searchTexts.size() != m_count) {
            // Read once for the whole list: a search walks every entry at each letter typed.
            const RecordList &list = m_records.list(m_collection);
            m_searchTexts.clear();
            m_searchTexts.reserve(m_count);
            for (qsizetype i = 0; i < m_count && i < list.size(); ++i) {
                const QJsonObject record = list.at(i).toObject();
                m_searchTexts.append(m_searchText ? m_searchText(record) : foldForSearch(m_label(record)));
            }
            // If the collection has shrunk since the last reload, the missing rows get empty
            // texts. The sizes then match, which keeps the lookup below in range and spares a new
            // pass at the next call.
            while (m_searchTexts.size() < m_count)
                m_searchTexts.append(QString());
        }
        return m_searchTexts.at(index.row() - 1);
    }
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::EditRole &&
        role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    // The first entry's id is empty, which rowOf maps back to row 0.
    if (index.row() == 0)
        return role == Qt::UserRole ? QVariant(QString()) : QVariant(m_firstEntry);
    const RecordList &list = m_records.list(m_collection);
    // The list is read live and may be shorter than m_count until the next reload.
    if (index.row() - 1 >= list.size())
        return {};
    const QJsonObject record = list.at(index.row() - 1).toObject();
    if (role == Qt::UserRole)
        return textField(record, QLatin1StringView("id"));
    return m_label(record);
}

void setChoiceModel(QComboBox *box, RecordChoiceModel *model) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    box->setModel(model);
    // With uniform sizes the popup measures one entry and uses that size for the others, instead
    // of building every label to lay out the list.
    if (auto *list = qobject_cast<QListView *>(box->view()))
        list->setUniformItemSizes(true);
}

} // namespace orvalia::widgets
