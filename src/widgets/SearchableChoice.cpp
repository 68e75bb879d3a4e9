#include "SearchableChoice.h"

#include "domain/SearchText.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

using namespace orvalia::domain;

namespace orvalia::widgets {

void ChoiceSearchModel::setSearch(const QString &search) {
    if (search == m_search)
        return;
    m_search = search;
    m_words = searchWords(search);
    // One pass over the whole list: removing rows range by range costs more on a long one.
    invalidateRowsFilter();
}

bool ChoiceSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (sourceParent.isValid() || sourceRow == 0)
        return false;
    if (m_words.isEmpty())
        return true;
    const QString text = sourceModel()->index(sourceRow, 0).data(choiceSearchTextRole).toString();
    return matchesSearchWords(text, m_words);
}

SearchableChoice::SearchableChoice(QAbstractItemModel *model, QWidget *parent)
    : QComboBox(parent)
    , m_search(new ChoiceSearchModel(this))
    , m_completer(new QCompleter(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    setMaxVisibleItems(14);
    setModel(model);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    lineEdit()->setPlaceholderText(QStringLiteral("Rechercher par nom, téléphone ou numéro de pièce…"));

    m_search->setSourceModel(model);
    m_completer->setModel(m_search);
    // The search model chooses the entries; the completer only shows them.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    if (auto *popup = qobject_cast<QListView *>(m_completer->popup()))
        popup->setUniformItemSizes(true);
    // A window of its own: the application's style sheet knows it by this name.
    m_completer->popup()->setObjectName(QStringLiteral("choicePopup"));
    setCompleter(m_completer);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this](QString text) {
        // Typed after the entry shown ("Sélectionner un client", or the chosen guest) rather than
        // over it: what was typed is the search.
        const QString shown = itemText(currentIndex());
        if (!shown.isEmpty() && text.size() > shown.size() && text.startsWith(shown)) {
            text = text.mid(shown.size());
            lineEdit()->setText(text);
        }
        search(text);
    });
    // After a choice the search starts afresh.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { m_search->setSearch(QString()); });
}

void SearchableChoice::search(const QString &text) {
    m_search->setSearch(text);
    if (m_search->words().isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void SearchableChoice::focusInEvent(QFocusEvent *event) {
    QComboBox::focusInEvent(event);
    // However the field is reached, typing replaces the entry shown and searches at once.
    if (event->reason() != Qt::PopupFocusReason && lineEdit() &&
        lineEdit()->text() == itemText(currentIndex()))
        QTimer::singleShot(0, lineEdit(), [edit = lineEdit()] { edit->selectAll(); });
}

void SearchableChoice::focusOutEvent(QFocusEvent *event) {
    // A focus that goes to the list of found entries is still the search.
    const bool toPopup = m_completer->popup() && m_completer->popup()->isVisible();
    QComboBox::focusOutEvent(event);
    if (!toPopup)
        showCurrentText();
}

void SearchableChoice::showCurrentText() {
    const QString current = itemText(currentIndex());
    if (lineEdit() && lineEdit()->text() != current)
        lineEdit()->setText(current);
}

} // namespace orvalia::widgets
