#pragma once

#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QStringList>

class QCompleter;

namespace orvalia::widgets {

// The role of an entry's text as a search compares it (see domain::foldForSearch), which a
// SearchableChoice's model gives for every entry but the first; RecordChoiceModel gives it.
constexpr int choiceSearchTextRole = Qt::UserRole + 1;

// The entries of a choice that hold every word typed, accents and case ignored (a search over
// the source's choiceSearchTextRole). The first entry ("Sélectionner …") is never offered by a
// search.
class ChoiceSearchModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearch(const QString &search);
    const QStringList &words() const { return m_words; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
    QStringList m_words;
};

// A choice among many records (tens of thousands of guests) that can be typed into: each word
// typed narrows the list shown under the field to the entries holding it ("aubigne 034" finds
// "DUPONT-D'AUBIGNÉ — 034 12 345 67"), and choosing one makes it the box's current entry, with
// activated() as for a choice made from the list. The text typed never becomes an entry: leaving
// the field shows the current entry again. Arrow keys and the drop-down list work as in any
// choice; the list and the search read only the entries shown.
class SearchableChoice : public QComboBox {
    Q_OBJECT

public:
    // `model`: a first entry, then one per record, with the record's id as Qt::UserRole data and
    // its search text as choiceSearchTextRole (a RecordChoiceModel, for instance).
    explicit SearchableChoice(QAbstractItemModel *model, QWidget *parent = nullptr);

    ChoiceSearchModel *searchModel() const { return m_search; }
    QCompleter *searchCompleter() const { return m_completer; }
    // Narrows the offered entries as typing would (for tests and for a search given elsewhere).
    void search(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showCurrentText();

    ChoiceSearchModel *m_search;
    QCompleter *m_completer;
};

} // namespace orvalia::widgets
