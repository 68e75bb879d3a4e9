#pragma once

#include "domain/ListSearch.h"
#include "domain/Period.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvalia::domain {
class Clock;
} // namespace orvalia::domain

namespace orvalia::widgets {

class Button;
class DateField;

// The filter of a long list: a search field (accents and case ignored), the period's "Du" and
// "Au" days, the quick choices "Aujourd’hui", "Ce mois-ci", "Cette année" and "Toutes les dates",
// the number of rows kept and "Réinitialiser". A quick choice reads the day once from the clock
// it is given. Typing is gathered for a moment before the filter is said to change, so that a
// list of years is filtered once per pause rather than once per key.
class ListFilterBar : public QWidget {
    Q_OBJECT

public:
    // `searchName` names the search field for screen readers ("Rechercher une réservation");
    // `placeholder` is shown in it while empty.
    ListFilterBar(const domain::Clock &clock, const QString &searchName, const QString &placeholder,
                  QWidget *parent = nullptr);

    domain::ListFilter filter() const;
    // Shows a filter (the search and both days) and reports it at once.
    void setFilter(const domain::ListFilter &filter);
    void pickQuick(domain::Period::Quick choice);
    void showEveryDate();
    void reset();
    // The line beside the quick choices ("125 résultats"); hidden when empty.
    void setResultText(const QString &text);
    // Reports a search being typed now rather than after the pause.
    void flushTyping();

    QLineEdit *searchField() const { return m_search; }
    DateField *fromField() const { return m_from; }
    DateField *toField() const { return m_to; }
    QPushButton *quickButton(domain::Period::Quick choice) const;
    QPushButton *everyDateButton() const { return m_every; }
    Button *resetButton() const { return m_reset; }
    QLabel *resultLabel() const { return m_result; }

    // How long typing is gathered, in milliseconds.
    static constexpr int typingPause = 60;

Q_SIGNALS:
    void filterChanged();

private:
    void datesEdited();
    void showPeriod(const domain::Period &period);
    void markChoice();
    void report();

    const domain::Clock &m_clock;
    QLineEdit *m_search;
    DateField *m_from;
    DateField *m_to;
    QPushButton *m_today;
    QPushButton *m_month;
    QPushButton *m_year;
    QPushButton *m_every;
    QButtonGroup *m_choices;
    QLabel *m_result;
    Button *m_reset;
    QTimer *m_typing;
    // The quick choice last picked, while the days are still the ones it gave.
    int m_choice = -1;
    bool m_settingDays = false;
    domain::ListFilter m_reported;
};

} // namespace orvalia::widgets
