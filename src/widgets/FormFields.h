#pragma once

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QStackedWidget;
class QToolButton;

namespace orvalia::widgets {

// A calendar day typed as DD/MM/YYYY (the slashes come by themselves) or chosen in a calendar
// (the button in the field, Alt+Down or F4). Empty shows "jj/mm/aaaa" and Delete empties it. A
// typed day is judged once complete: a day that does not exist or comes before the earliest
// allowed one is outlined and counts as no date.
class DateField : public QLineEdit {
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    // The first day that may be typed or chosen; a null date allows any day. A date already in
    // the field stays as it is, so that the form's rules can judge it.
    void setEarliest(const QDate &day);
    QDate earliest() const { return m_earliest; }
    // The month the calendar opens on while the field is empty (the current month by default).
    void setCalendarHome(const QDate &day) { m_home = day; }

    QDate date() const { return m_date; }
    void setDate(const QDate &day);
    // YYYY-MM-DD, or empty.
    QString dateText() const;
    void setDateText(const QString &text);
    bool isEmpty() const { return !m_date.isValid(); }
    // The typed text is complete (or was left) but is not a day that may be chosen.
    bool isRejected() const { return property("invalid").toBool(); }
    // Why the typed text is rejected ("Date au plus tôt le 02/05/2024."), empty when it is not;
    // also the field's description for screen readers.
    QString rejectionReason() const { return isRejected() ? toolTip() : QString(); }

    // The calendar under the field, on the set date or the home month.
    void openCalendar();
    QWidget *calendarPopup() const { return m_popup; }

Q_SIGNALS:
    void dateTextChanged(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void edited(const QString &text);
    void judge(bool leaving);
    void setValue(const QDate &day);
    void setRejected(bool rejected, const QString &reason = QString());

    QDate m_date;
    QDate m_earliest;
    QDate m_home;
    qsizetype m_typedLength = 0;
    QPointer<QWidget> m_popup;
};

// A choice among standard values with an "Autre" entry that swaps the choice for a text box,
// and a "×" button that goes back to the choice.
class ChoiceWithOther : public QWidget {
    Q_OBJECT

public:
    // `otherLabel` names the entry that opens the text box.
    ChoiceWithOther(const QStringList &standard, const QString &placeholder, QWidget *parent = nullptr,
                    const QString &otherLabel = QStringLiteral("Autre"));

    // The chosen standard value or the typed text (untrimmed).
    QString value() const;
    // A standard value selects it; any other non-empty text opens the text box with it; the
    // empty text selects the first standard value.
    void setValue(const QString &value);
    bool isOther() const;

    QComboBox *combo() const { return m_combo; }
    QLineEdit *otherEdit() const { return m_edit; }
    QToolButton *backButton() const { return m_back; }

Q_SIGNALS:
    void valueChanged();

private:
    void showOther(bool other);

    QStringList m_standard;
    QStackedWidget *m_stack;
    QComboBox *m_combo;
    QLineEdit *m_edit;
    QToolButton *m_back;
};

// What a number field takes: an amount of money (digits, spaces, one comma or point and two
// decimals), a whole number (digits), or a decimal number (a quantity in a unit that divides:
// digits, spaces, one comma or point and three decimals), or a rate in percent (three digits and
// two decimals).
enum class NumberKind { Money, Whole, Decimal, Rate };

// Turns a one-line field into a number field of that kind. What the field cannot take is refused
// as it is typed or pasted, and a French tooltip under the field says why (letters, a minus sign,
// a second comma, too many decimals, an amount too large to be held exactly).
void makeNumberField(QLineEdit *field, NumberKind kind);
// Why `text` cannot be typed in a number field of that kind; empty when it can.
QString numberRefusal(const QString &text, NumberKind kind);
// The number typed in a number field (spaces left out, a comma read as a point); nothing when
// the text is empty or not a number.
std::optional<double> typedNumber(const QString &text);
// The largest number of digits before the comma that a field of that kind holds.
int numberDigits(NumberKind kind);

// A field's label above its input.
QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent = nullptr);
// Marks a required field left empty (red border) until it is filled.
void setMissing(QWidget *field, bool missing);
// A section heading inside a form.
QLabel *sectionTitle(const QString &text);

} // namespace orvalia::widgets
