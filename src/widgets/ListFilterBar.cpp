/*
 * Gathers a search text and a period into one ListFilter and signals when it changes. The fields
 * themselves hold the current state: filter() reads them, and each way of changing them ends in
 * report(), which compares with the last reported filter and emits only on a difference. Typing
 * gets there through a single-shot timer, dates and quick choices at once. Setting both days from
 * code runs under m_settingDays, so that listeners don't see a half-changed period.
 */
#include "ListFilterBar.h"

#include "Button.h"
#include "FormFields.h"
#include "domain/Clock.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalia::domain;

namespace orvalia::widgets {

namespace {

// The button id of "Toutes les dates", after ids 0 to 2 of the quick choices; it must match that
// button's place in the constructor's list.
constexpr int everyChoice = 3;

} // namespace

// The clock is kept by reference and must outlive the bar. Most child widgets are made without a
// parent and get one when the layouts are installed.
ListFilterBar::ListFilterBar(const Clock &clock, const QString &searchName, const QString &placeholder,
                             QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_search(new QLineEdit)
    , m_from(new DateField)
    , m_to(new DateField)
    , m_today(new QPushButton(QStringLiteral("Aujourd’hui")))
    , m_month(new QPushButton(QStringLiteral("Ce mois-ci")))
    , m_year(new QPushButton(QStringLiteral("Cette année")))
    , m_every(new QPushButton(QStringLiteral("Toutes les dates")))
    , m_choices(new QButtonGroup(this))
    , m_result(new QLabel)
    , m_reset(new Button(QStringLiteral("Réinitialiser"), Button::Kind::Outline, Button::Size::Small))
    , m_typing(new QTimer(this)) {
    setObjectName(QStringLiteral("listFilterBar"));
    m_search->setPlaceholderText(placeholder);
    m_search->setAccessibleName(searchName);
    m_search->setClearButtonEnabled(true);
    // The days keep their width; the search takes what is left.
    for (DateField *day : {m_from, m_to}) {
        day->setMinimumWidth(140);
        day->setMaximumWidth(160);
    }
    m_from->setAccessibleName(QStringLiteral("Du"));
    m_to->setAccessibleName(QStringLiteral("Au"));
    auto *fromLabel = new QLabel(QStringLiteral("Du"));
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QStringLiteral("Au"));
    toLabel->setBuddy(m_to);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(m_search, 1);
    searchRow->addSpacing(4);
    searchRow->addWidget(fromLabel);
    searchRow->addWidget(m_from);
    searchRow->addWidget(toLabel);
    searchRow->addWidget(m_to);

    // The quick choices as a strip of tabs; the one whose days are shown stays marked.
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("tabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(3, 3, 3, 3);
    stripLayout->setSpacing(3);
    const QList<QPushButton *> choices = {m_today, m_month, m_year, m_every};
    for (int i = 0; i < choices.size(); ++i) {
        QPushButton *button = choices.at(i);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The index becomes the button's id, and pickQuick uses the number of a Period::Quick as
        // that id. The order of this list must therefore follow the enum's values.
        m_choices->addButton(button, i);
        stripLayout->addWidget(button);
    }
    m_every->setChecked(true);
    // The choices keep their whole names however narrow the window.
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_result->setObjectName(QStringLiteral("resultCount"));
    // The hidden label keeps its space, so the row does not shift when a result text comes or
    // goes.
    QSizePolicy kept = m_result->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_result->setSizePolicy(kept);
    m_result->hide();
    m_reset->hide();
    auto *choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(8);
    choiceRow->addWidget(strip);
    choiceRow->addStretch(1);
    choiceRow->addWidget(m_result);
    // Beside the days, so that the choices' row holds in a narrow window.
    searchRow->addWidget(m_reset);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(searchRow);
    layout->addLayout(choiceRow);

    m_typing->setSingleShot(true);
    m_typing->setInterval(typingPause);
    connect(m_typing, &QTimer::timeout, this, &ListFilterBar::report);
    // Starting a running timer again restarts it, so the report comes one typingPause after the
    // last change, not after the first.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_typing->start(); });
    // Enter in the search filters at once.
    connect(m_search, &QLineEdit::returnPressed, this, &ListFilterBar::flushTyping);
    connect(m_from, &DateField::dateTextChanged, this, &ListFilterBar::datesEdited);
    connect(m_to, &DateField::dateTextChanged, this, &ListFilterBar::datesEdited);
    // The buttons are wired to clicked, which setChecked does not emit, so marking a button in
    // markChoice cannot pick it again.
    connect(m_today, &QPushButton::clicked, this, [this] { pickQuick(Period::Quick::Today); });
    connect(m_month, &QPushButton::clicked, this, [this] { pickQuick(Period::Quick::ThisMonth); });
    connect(m_year, &QPushButton::clicked, this, [this] { pickQuick(Period::Quick::ThisYear); });
    connect(m_every, &QPushButton::clicked, this, &ListFilterBar::showEveryDate);
    connect(m_reset, &QPushButton::clicked, this, &ListFilterBar::reset);
}

QPushButton *ListFilterBar::quickButton(Period::Quick choice) const {
    switch (choice) {
    case Period::Quick::Today:
        return m_today;
    case Period::Quick::ThisMonth:
        return m_month;
    case Period::Quick::ThisYear:
        return m_year;
    }
    return nullptr;
}

ListFilter ListFilterBar::filter() const {
    return {m_search->text(), Period{m_from->date(), m_to->date()}};
}

void ListFilterBar::setFilter(const ListFilter &filter) {
    {
        // Without the blocker, setText would start the typing timer although report() is called
        // below anyway.
        const QSignalBlocker blocker(m_search);
        m_search->setText(filter.search);
    }
    // Drops a pause left from earlier typing, whose text has just been replaced.
    m_typing->stop();
    m_choice = -1;
    showPeriod(filter.period);
    report();
}

void ListFilterBar::pickQuick(Period::Quick choice) {
    // The one reading of the clock for this action.
    showPeriod(Period::quick(choice, m_clock.today()));
    // Set after showPeriod, which clears m_choice; the second markChoice then marks the picked
    // button.
    m_choice = static_cast<int>(choice);
    markChoice();
    report();
}

void ListFilterBar::showEveryDate() {
    showPeriod(Period::every());
    report();
}

void ListFilterBar::reset() {
    // Takes the same path as any other filter, so listeners hear of it only if something was set
    // before.
    setFilter({});
    m_search->setFocus(Qt::OtherFocusReason);
}

void ListFilterBar::flushTyping() {
    // With no typing pending there is nothing to report, so Enter on an unchanged search does
    // nothing.
    if (m_typing->isActive()) {
        m_typing->stop();
        report();
    }
}

void ListFilterBar::setResultText(const QString &text) {
    m_result->setText(text);
    m_result->setVisible(!text.isEmpty());
}

void ListFilterBar::showPeriod(const Period &period) {
    // Each setDate can trigger datesEdited. Without the flag, moving from January to March would
    // first report a period with the new start and the old end, and filter the list twice.
    m_settingDays = true;
    m_from->setDate(period.from);
    m_to->setDate(period.to);
    m_settingDays = false;
    m_choice = -1;
    markChoice();
}

void ListFilterBar::datesEdited() {
    if (m_settingDays)
        return;
    // A day edited by hand ends the quick choice, even if the days typed are the ones it would
    // give.
    m_choice = -1;
    markChoice();
    report();
}

void ListFilterBar::markChoice() {
    // A picked choice wins, then an unbounded period marks button 3, and other periods give -1.
    // With m_choice at 1 the month button is marked, even when the period was worked out on an
    // earlier day.
    const int marked = m_choice >= 0 ? m_choice : filter().period.isEvery() ? everyChoice : -1;
    if (marked >= 0) {
        m_choices->button(marked)->setChecked(true);
        return;
    }
    // Days typed by hand: no choice is marked.
    m_choices->setExclusive(false);
    for (QAbstractButton *button : m_choices->buttons())
        button->setChecked(false);
    m_choices->setExclusive(true);
}

void ListFilterBar::report() {
    // The filter read below already includes any text still waiting, so a later timeout would be
    // redundant.
    m_typing->stop();
    const ListFilter current = filter();
    m_reset->setVisible(!current.isEmpty());
    if (current == m_reported)
        return;
    // Stored before the signal, so a slot that calls back into the bar compares against the new
    // filter.
    m_reported = current;
    Q_EMIT filterChanged();
}

} // namespace orvalia::widgets
