/*
 * Presents the guest register as a table and filters it by the words typed in the search box.
 * GuestTableModel holds the record list and turns one JSON record into cell texts each time a cell
 * is asked for. GuestFilterModel sits on top, splits the search into words and asks the table
 * model about each row. The texts searched in are a cache kept beside the guests: setGuests()
 * drops it and prepareSearch() fills it again, either ahead of time or on the first search.
 */
#include "GuestModel.h"

#include "domain/Decision.h"
#include "domain/SearchText.h"
#include "domain/frontdesk/Guest.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "widgets/TableDelegates.h"

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

GuestTableModel::GuestTableModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void GuestTableModel::setGuests(const RecordList &guests) {
    beginResetModel();
    m_guests = guests;
    // Dropped before endResetModel(), because the filter may then ask about rows again. The size
    // test in prepareSearch() alone would miss a renamed guest, where the count stays the same.
    m_searchTexts.reset();
    endResetModel();
}

void GuestTableModel::setSearchTextSource(std::function<std::shared_ptr<const GuestSearchTexts>()> source) {
    m_searchSource = std::move(source);
    // Texts obtained the earlier way are forgotten, so the next search asks the new source.
    m_searchTexts.reset();
}

void GuestTableModel::prepareSearch() const {
    // Row numbers index both lists, so the cache counts as ready only when it has one text per
    // guest. If the source gives 200 texts for 201 guests, or there is no source, the texts are
    // built from the guests held here; this keeps the lookup in matches() within range for a valid
    // row.
    if (m_searchTexts && m_searchTexts->texts.size() == m_guests.size())
        return;
    m_searchTexts = m_searchSource ? m_searchSource() : nullptr;
    if (!m_searchTexts || m_searchTexts->texts.size() != m_guests.size())
        m_searchTexts = std::make_shared<const GuestSearchTexts>(GuestSearchTexts::build(m_guests));
}

bool GuestTableModel::matches(int row, const QStringList &words) const {
    // An empty search accepts the row before the texts are touched, so showing the whole register
    // does not cause them to be read.
    if (words.isEmpty())
        return true;
    prepareSearch();
    return matchesSearchWords(m_searchTexts->texts.at(row), words);
}

int GuestTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_guests.size());
}

int GuestTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GuestTableModel::data(const QModelIndex &index, int role) const {
    // A row past the end gives an empty value instead of reading outside the record list.
    if (!index.isValid() || index.row() >= m_guests.size())
        return {};
    if (role != Qt::DisplayRole && role != SecondLineRole && role != AvatarRole && role != BadgeToneRole &&
        role != RecordIdRole && role != Qt::ToolTipRole)
        return {};
    const QJsonObject guest = m_guests.at(index.row()).toObject();
    const auto field = [&guest](const char *key) { return textField(guest, QLatin1StringView(key)); };
    // Answered before the column is looked at, so the record's id can be read from any cell of the
    // row.
    if (role == RecordIdRole)
        return field("id");

    switch (index.column()) {
    case NameColumn: {
        const QString name = field("name");
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return name;
        if (role == AvatarRole)
            return name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
        if (role == SecondLineRole) {
            const QString type = field("idType");
            const QString number = field("idCard");
            return QString((type.isEmpty() ? QStringLiteral("Pièce") : type) + QStringLiteral(" : ") +
                           (number.isEmpty() ? QStringLiteral("non renseignée") : number));
        }
        return {};
    }
    case ContactColumn: {
        if (role == Qt::DisplayRole) {
            const QString email = field("email");
            return email.isEmpty() ? QStringLiteral("—") : email;
        }
        if (role == SecondLineRole)
            return field("phone");
        return {};
    }
    case NationalityColumn: {
        const QString nationality = field("nationality");
        if (role == Qt::DisplayRole)
            return nationality.isEmpty() ? QStringLiteral("NON RENSEIGNÉE") : nationality;
        if (role == BadgeToneRole)
            return nationality.isEmpty() ? QStringLiteral("grey") : QStringLiteral("violet");
        return {};
    }
    case FilesColumn: {
        if (role == Qt::DisplayRole) {
            const qsizetype count = guest.value(QLatin1StringView("documents")).toArray().size();
            // The plural starts at two: 0 gives "0 fichier", 1 gives "1 fichier" and 3 gives "3
            // fichiers".
            return QStringLiteral("%1 fichier%2").arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant GuestTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Nom complet");
    case ContactColumn:
        return QStringLiteral("Contact");
    case NationalityColumn:
        return QStringLiteral("Nationalité");
    case FilesColumn:
        return QStringLiteral("Dossiers");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

GuestFilterModel::GuestFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {}

void GuestFilterModel::setSearch(const QString &search) {
    if (search == m_search)
        return;
    m_search = search;
    // The words must be ready before invalidate(), which makes filterAcceptsRow() run with them.
    m_words = searchWords(search);
    // A full re-filter in one pass: removing the rows that no longer match range by range costs
    // far more on a large register.
    invalidate();
}

bool GuestFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (sourceParent.isValid())
        return false;
    // The cast is unchecked: the source model of this filter has to be a GuestTableModel.
    const auto *guests = static_cast<const GuestTableModel *>(sourceModel());
    return guests->matches(sourceRow, m_words);
}

} // namespace orvalia::frontdesk
