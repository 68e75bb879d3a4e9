#pragma once

#include <QDateEdit>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace orvalia {


// A calendar day that may be left empty. Empty shows "jj/mm/aaaa"; days before the earliest
// allowed one cannot be chosen.
class DateField : public QDateEdit {
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    // The first day that may be chosen; a null date allows any day.
    void setEarliest(const QDate &day);
    // YYYY-MM-DD, or empty.
    QString dateText() const;
    void setDateText(const QString &text);
    bool isEmpty() const { return date() <= minimumDate(); }

Q_SIGNALS:
    void dateTextChanged(const QString &text);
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

// A field's label above its input.
QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent = nullptr);
// Marks a required field left empty (red border) until it is filled.
void setMissing(QWidget *field, bool missing);
// A section heading inside a form.
QLabel *sectionTitle(const QString &text);


} // namespace orvalia
