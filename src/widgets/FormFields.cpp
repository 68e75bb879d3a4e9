/*
 * Input parts for forms: a day typed or picked in a calendar, a choice list that can give way to
 * free text, number fields that refuse bad input, and helpers for captions and required-field
 * marks. In the date field a user edit goes from edited() to judge(), which settles the rejected
 * state first and the stored day second; days set by code go through setDate() and are not judged.
 * Number fields share numberRefusal(), which decides what may be typed, and typedNumber(), which
 * reads it. Error marks are dynamic properties, so the style has to be applied again after each
 * change.
 */
#include "FormFields.h"

#include "Icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <optional>

namespace orvalia::widgets {

namespace {

// judge() compares with this padded form too, so it is also the one a typed day ends up in.
const QString shownFormat = QStringLiteral("dd/MM/yyyy");

// The day a complete DD/MM/YYYY text names; null while the text is incomplete, invalid when it
// is complete but names no day.
std::optional<QDate> typedDay(const QString &text) {
    // "12/05" has two parts and "12/05/20" a two-character year, so both are incomplete;
    // "5/6/2024" is complete without its leading zeros.
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(2).size() != 4)
        return std::nullopt;
    // QDate checks the calendar itself: 31/02/2024 gives an invalid date inside the optional,
    // which lets judge() tell a wrong day from an unfinished one.
    return QDate(parts.at(2).toInt(), parts.at(1).toInt(), parts.at(0).toInt());
}

} // namespace

DateField::DateField(QWidget *parent)
    : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    // Digits with their slashes, or the eight digits typed in one go.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,8}|[0-9]{1,2}/([0-9]{0,2}(/[0-9]{0,4})?)?")), this));
    QAction *calendar = addAction(appIcon(Icon::Calendar, palette::slate500), QLineEdit::TrailingPosition);
    calendar->setText(QStringLiteral("Ouvrir le calendrier"));
    calendar->setToolTip(QStringLiteral("Ouvrir le calendrier (Alt+Bas)"));
    connect(calendar, &QAction::triggered, this, &DateField::openCalendar);
    // textEdited follows user edits and not setText(), so edited() can rewrite the text without
    // being called again.
    connect(this, &QLineEdit::textEdited, this, &DateField::edited);
}

void DateField::setEarliest(const QDate &day) {
    m_earliest = day;
}

// Fills the field from code or from the calendar. The day is not compared with m_earliest here,
// and an invalid one clears the text.
void DateField::setDate(const QDate &day) {
    {
        const QSignalBlocker blocker(this);
        setText(day.isValid() ? day.toString(shownFormat) : QString());
    }
    // Kept in step with the text, or edited() would compare the next edit with an old length.
    m_typedLength = text().size();
    setRejected(false);
    setValue(day);
}

// isEmpty() looks at the stored day and not at the text, so an unfinished or rejected entry gives
// an empty text as well.
QString DateField::dateText() const {
    return isEmpty() ? QString() : m_date.toString(Qt::ISODate);
}

// Ten characters are enough for the day, so "2024-05-02T10:30:00" gives 2 May 2024. A text that is
// no ISO date empties the field.
void DateField::setDateText(const QString &text) {
    setDate(QDate::fromString(text.left(10), Qt::ISODate));
}

// Tidies the text after a user edit, then has it judged. Typing "12" shows "12/", going on to
// "12/05" shows "12/05/", and pasting "12052024" shows "12/05/2024".
void DateField::edited(const QString &typed) {
    // A slash typed after one that came by itself counts once.
    QString text = QString(typed).replace(QStringLiteral("//"), QStringLiteral("/"));
    // Slashes are added just when the text gets longer with the cursor at its end. Otherwise
    // Backspace on "12/" would leave "12" and the slash would come straight back.
    const bool growing = text.size() > m_typedLength && cursorPosition() == text.size();
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression partDone(QStringLiteral("^[0-9]{2}(/[0-9]{2})?$"));
    if (eightDigits.match(text).hasMatch())
        text = text.left(2) + u'/' + text.mid(2, 2) + u'/' + text.mid(4);
    else if (growing && partDone.match(text).hasMatch())
        text += u'/';
    // setText() sends the cursor to the end, so an edit in the middle that needs no tidying is
    // left alone.
    if (text != typed) {
        const QSignalBlocker blocker(this);
        setText(text);
    }
    m_typedLength = text.size();
    judge(false);
}

// Sorts the text into empty, incomplete, impossible, too early or usable; all but the last store a
// null day. The rejected state is set before setValue() in every branch, so that a slot on
// dateTextChanged already reads the right isRejected(). `leaving` turns an incomplete text into an
// error.
void DateField::judge(bool leaving) {
    const QString text = this->text().trimmed();
    if (text.isEmpty()) {
        setRejected(false);
        setValue(QDate());
        return;
    }
    const std::optional<QDate> day = typedDay(text);
    if (!day) {
        // While the user is still typing, `leaving` is false: the reason is ignored and the field
        // is not marked.
        setRejected(leaving, QStringLiteral("Date incomplète : jj/mm/aaaa"));
        setValue(QDate());
        return;
    }
    if (!day->isValid()) {
        setRejected(true, QStringLiteral("Cette date n’existe pas."));
        setValue(QDate());
        return;
    }
    // A null m_earliest sets no limit, and the earliest day itself is accepted.
    if (m_earliest.isValid() && *day < m_earliest) {
        setRejected(true, QStringLiteral("Date au plus tôt le %1.").arg(m_earliest.toString(shownFormat)));
        setValue(QDate());
        return;
    }
    setRejected(false);
    // On leaving, "5/6/2024" becomes "05/06/2024". Done during typing, this would move the cursor.
    if (leaving && text != day->toString(shownFormat)) {
        const QSignalBlocker blocker(this);
        setText(day->toString(shownFormat));
        m_typedLength = this->text().size();
    }
    setValue(*day);
}

// The one place that changes m_date, so the signal goes out just when the day differs. Typing
// 12/05/2024 in an empty field emits once, at the last digit; deleting that digit emits again with
// an empty text.
void DateField::setValue(const QDate &day) {
    const QDate value = day.isValid() ? day : QDate();
    if (value == m_date)
        return;
    m_date = value;
    Q_EMIT dateTextChanged(dateText());
}

// The reason is renewed even if the field was already rejected, because an incomplete date may
// have become one that does not exist.
void DateField::setRejected(bool rejected, const QString &reason) {
    setToolTip(rejected ? reason : QString());
    // A screen reader says why the field holds no date rather than reading it as empty.
    setAccessibleDescription(rejected ? reason : QString());
    if (property("invalid").toBool() == rejected)
        return;
    setProperty("invalid", rejected);
    // A style sheet does not follow a changed dynamic property by itself; unpolish and polish make
    // it match its selectors again.
    style()->unpolish(this);
    style()->polish(this);
}

void DateField::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier)) ||
        event->key() == Qt::Key_F4) {
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent *event) {
    // Opening the calendar takes the focus away for a moment; the day is judged when it closes.
    if (!m_popup)
        judge(true);
    QLineEdit::focusOutEvent(event);
}

void DateField::openCalendar() {
    if (m_popup)
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setGridVisible(false);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    if (m_earliest.isValid())
        calendar->setMinimumDate(m_earliest);
    // The calendar starts on the set day, else the home day, else today, moved up to the earliest
    // day if it falls before it.
    QDate shown = m_date;
    if (!shown.isValid())
        shown = m_home.isValid() ? m_home : QDate::currentDate();
    if (m_earliest.isValid() && shown < m_earliest)
        shown = m_earliest;
    calendar->setSelectedDate(shown);
    // Six weeks of days always in sight, whatever the style sheet adds around the cells.
    calendar->setMinimumSize(QSize(300, 250));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(calendar);
    const auto choose = [this, popup](const QDate &day) {
        setDate(day);
        popup->close();
    };
    // clicked serves the mouse and activated the Enter key.
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    connect(calendar, &QCalendarWidget::activated, this, choose);
    // Runs whether or not a day was chosen, and makes up for the judgement that focusOutEvent()
    // skipped while the popup was open.
    connect(popup, &QObject::destroyed, this, [this] {
        setFocus(Qt::PopupFocusReason);
        judge(true);
    });
    // Set before the popup is shown, since the focus leaves the field then and focusOutEvent()
    // checks this pointer. The QPointer becomes null when the popup is deleted, which lets the
    // calendar open again.
    m_popup = popup;
    // The style sheet's spacing counts in the size: polish before measuring.
    popup->ensurePolished();
    popup->adjustSize();
    // Under the field, or above it when the screen ends first.
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen *shownOn = screen()) {
        const QRect area = shownOn->availableGeometry();
        if (place.y() + popup->height() > area.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // Keeps the popup between the screen's left and right edges. The inner max matters when
        // the popup is wider than the screen: std::clamp needs an upper bound that is not below
        // the lower one.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    }
    popup->move(place);
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

ChoiceWithOther::ChoiceWithOther(const QStringList &standard, const QString &placeholder, QWidget *parent,
                                 const QString &otherLabel)
    : QWidget(parent)
    , m_standard(standard)
    , m_stack(new QStackedWidget(this))
    , m_combo(new QComboBox)
    , m_edit(new QLineEdit)
    , m_back(new QToolButton) {
    m_combo->addItems(standard);
    // The extra entry comes last, so its index equals m_standard.size(); the handler below and
    // setValue() rely on this.
    m_combo->addItem(otherLabel);
    m_edit->setPlaceholderText(placeholder);
    m_back->setText(QStringLiteral("×"));
    m_back->setObjectName(QStringLiteral("otherBack"));
    m_back->setToolTip(QStringLiteral("Revenir à la liste"));
    m_back->setCursor(Qt::PointingHandCursor);

    auto *otherPage = new QWidget;
    auto *otherLayout = new QHBoxLayout(otherPage);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->setSpacing(6);
    otherLayout->addWidget(m_edit, 1);
    otherLayout->addWidget(m_back);
    // Page 0 is the list and page 1 the text box with its button; isOther() and showOther() depend
    // on this order.
    m_stack->addWidget(m_combo);
    m_stack->addWidget(otherPage);
    m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // activated follows the user's choices and not setCurrentIndex(), so setValue() does not emit
    // valueChanged.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index == m_standard.size()) {
            // Drops a text left from an earlier visit, so value() is empty until the user types.
            m_edit->clear();
            showOther(true);
            m_edit->setFocus(Qt::OtherFocusReason);
        }
        Q_EMIT valueChanged();
    });
    connect(m_back, &QToolButton::clicked, this, [this] {
        // The list still stands on the extra entry here; without this, value() would return that
        // entry's label.
        m_combo->setCurrentIndex(0);
        showOther(false);
        m_combo->setFocus(Qt::OtherFocusReason);
        Q_EMIT valueChanged();
    });
    connect(m_edit, &QLineEdit::textEdited, this, &ChoiceWithOther::valueChanged);
}

QString ChoiceWithOther::value() const {
    return isOther() ? m_edit->text() : m_combo->currentText();
}

// With standard values "A" and "B", "C" is not found, so the list moves to index 2 and the text
// box opens with "C". An empty text that is not found has index -1, which is raised to 0.
void ChoiceWithOther::setValue(const QString &value) {
    const qsizetype index = m_standard.indexOf(value);
    if (index >= 0 || value.isEmpty()) {
        m_combo->setCurrentIndex(static_cast<int>(std::max<qsizetype>(0, index)));
        showOther(false);
    } else {
        m_combo->setCurrentIndex(static_cast<int>(m_standard.size()));
        m_edit->setText(value);
        showOther(true);
    }
}

bool ChoiceWithOther::isOther() const {
    return m_stack->currentIndex() == 1;
}

void ChoiceWithOther::showOther(bool other) {
    m_stack->setCurrentIndex(other ? 1 : 0);
}

namespace {

// Besides the plain space, takes the no-break and narrow no-break spaces that French number
// formatting puts between thousands, so a pasted amount is accepted.
bool isSpace(QChar c) {
    return c == u' ' || c == QChar(0x00a0) || c == QChar(0x202f);
}

// The limit of 0 for whole numbers is not what stops them: numberRefusal() already returns at
// their first comma or point.
int decimalsOf(NumberKind kind) {
    switch (kind) {
    case NumberKind::Money:
        return 2;
    case NumberKind::Whole:
        return 0;
    case NumberKind::Decimal:
        return 3;
    case NumberKind::Rate:
        return 2;
    }
    return 0;
}

QString allowedText(NumberKind kind) {
    switch (kind) {
    case NumberKind::Money:
        return QStringLiteral("Un montant s’écrit avec des chiffres, des espaces et une virgule.");
    case NumberKind::Whole:
        return QStringLiteral("Un nombre entier s’écrit avec des chiffres seulement.");
    case NumberKind::Decimal:
    case NumberKind::Rate:
        return QStringLiteral("Un nombre s’écrit avec des chiffres, des espaces et une virgule.");
    }
    return {};
}

// Refuses what a number field cannot take, and says why under the field.
class NumberValidator final : public QValidator {
public:
    NumberValidator(NumberKind kind, QLineEdit *field)
        : QValidator(field)
        , m_kind(kind)
        , m_field(field) {}

    // QLineEdit drops an edit judged Invalid, so a refused character never stays in the field. The
    // position argument is not needed.
    State validate(QString &input, int &) const override {
        const QString refusal = numberRefusal(input, m_kind);
        if (!refusal.isEmpty()) {
            // The tooltip pops up just for the field in use, not when another part of the program
            // checks a text.
            if (m_field && m_field->hasFocus()) {
                m_field->setToolTip(refusal);
                QToolTip::showText(m_field->mapToGlobal(QPoint(0, m_field->height())), refusal, m_field);
            }
            return Invalid;
        }
        if (m_field && !m_field->toolTip().isEmpty())
            m_field->setToolTip(QString());
        // A lone comma is Intermediate: it may stay while the user goes on typing, but it is not a
        // finished number.
        return typedNumber(input) || input.trimmed().isEmpty() ? Acceptable : Intermediate;
    }

private:
    NumberKind m_kind;
    QPointer<QLineEdit> m_field;
};

} // namespace

int numberDigits(NumberKind kind) {
    switch (kind) {
    case NumberKind::Money:
        // An amount is kept as a double: with its cents, 13 digits before the comma stay exact.
        return 13;
    case NumberKind::Rate:
        return 3;
    case NumberKind::Whole:
    case NumberKind::Decimal:
        break;
    }
    return 9;
}

// Counts digits on both sides of the separator in one pass and returns the first reason found. "1
// 234,567" has 4 digits before and 3 after, so it is refused for Money and accepted for Decimal.
QString numberRefusal(const QString &text, NumberKind kind) {
    int separators = 0;
    int digitsBefore = 0;
    int digitsAfter = 0;
    bool leading = true;
    for (const QChar c : text) {
        // isDigit() also accepts the digits of other scripts, hence the ASCII test.
        if (c.isDigit() && c.unicode() < 128) {
            // Zeros at the start do not use up the limit: "000123" counts as three digits, "100"
            // as three too.
            if (separators > 0) {
                ++digitsAfter;
            } else if (!(leading && c == u'0')) {
                leading = false;
                ++digitsBefore;
            }
        } else if (isSpace(c)) {
            continue;
        } else if ((c == u',' || c == u'.') && kind != NumberKind::Whole && separators == 0) {
            ++separators;
        } else if (c == u',' || c == u'.') {
            return kind == NumberKind::Whole ? allowedText(kind)
                                             : QStringLiteral("Une seule virgule par nombre.");
        } else {
            return allowedText(kind);
        }
    }
    // Only limits of 2 and 3 get this far, which is why two messages are enough.
    if (digitsAfter > decimalsOf(kind))
        return decimalsOf(kind) == 2 ? QStringLiteral("Deux décimales au plus.")
                                     : QStringLiteral("Trois décimales au plus.");
    if (digitsBefore > numberDigits(kind))
        return (kind == NumberKind::Money
                    ? QStringLiteral("Montant trop élevé : %1 chiffres au plus avant la virgule.")
                    : QStringLiteral("Nombre trop grand : %1 chiffres au plus."))
            .arg(numberDigits(kind));
    return {};
}

// "1 234,50" becomes "1234.50" and gives 1234.5. The limits of a kind are not checked here; that
// is numberRefusal()'s part.
std::optional<double> typedNumber(const QString &text) {
    QString plain;
    for (const QChar c : text) {
        if (!isSpace(c))
            plain += c == u',' ? u'.' : c;
    }
    if (plain.isEmpty() || plain == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The hints merely suggest a keyboard layout to input methods; the validator does the refusing. A
// placeholder set beforehand is kept.
void makeNumberField(QLineEdit *field, NumberKind kind) {
    field->setValidator(new NumberValidator(kind, field));
    field->setInputMethodHints(kind == NumberKind::Whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    if (field->placeholderText().isEmpty())
        field->setPlaceholderText(QStringLiteral("0"));
}

QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setTextFormat(Qt::PlainText);
    // The buddy ties the caption to its input for accessibility tools.
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

// A property that was never set reads as false, so clearing an unmarked field does nothing.
void setMissing(QWidget *field, bool missing) {
    if (field->property("missing").toBool() == missing)
        return;
    field->setProperty("missing", missing);
    field->style()->unpolish(field);
    field->style()->polish(field);
    // The outline is not seen by everyone: screen readers say it when the field takes the focus.
    const QString said = QStringLiteral("Champ obligatoire, à renseigner.");
    // A description already there, such as a date's rejection reason, is not overwritten, and
    // clearing removes just the text set here.
    if (missing && field->accessibleDescription().isEmpty())
        field->setAccessibleDescription(said);
    else if (!missing && field->accessibleDescription() == said)
        field->setAccessibleDescription({});
}

// The label has no parent yet; the layout or widget it is added to takes ownership.
QLabel *sectionTitle(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("formSection"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace orvalia::widgets
