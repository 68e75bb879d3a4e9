#include "FormFields.h"

#include "Icons.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvalia {

namespace {

const QDate oldestDay(1900, 1, 1);

} // namespace

DateField::DateField(QWidget *parent)
    : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setSpecialValueText(QStringLiteral("jj/mm/aaaa"));
    setMaximumDate(QDate(9999, 12, 31));
    setMinimumDate(oldestDay.addDays(-1));
    setDate(minimumDate());
    calendarWidget()->setGridVisible(false);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    connect(this, &QDateEdit::dateChanged, this, [this] { Q_EMIT dateTextChanged(dateText()); });
}

void DateField::setEarliest(const QDate &day) {
    const bool wasEmpty = isEmpty();
    const QDate floor = day.isValid() ? day : oldestDay;
    // The day before the earliest one stands for "no date".
    setMinimumDate(floor.addDays(-1));
    if (wasEmpty && date() != minimumDate())
        setDate(minimumDate());
}

QString DateField::dateText() const {
    return isEmpty() ? QString() : date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DateField::setDateText(const QString &text) {
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid()) {
        setDate(minimumDate());
        return;
    }
    if (day <= minimumDate())
        setMinimumDate(std::min(day, oldestDay).addDays(-1));
    setDate(day);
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
    m_stack->addWidget(m_combo);
    m_stack->addWidget(otherPage);
    m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index == m_standard.size()) {
            m_edit->clear();
            showOther(true);
            m_edit->setFocus(Qt::OtherFocusReason);
        }
        Q_EMIT valueChanged();
    });
    connect(m_back, &QToolButton::clicked, this, [this] {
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

QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

void setMissing(QWidget *field, bool missing) {
    if (field->property("missing").toBool() == missing)
        return;
    field->setProperty("missing", missing);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

QLabel *sectionTitle(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("formSection"));
    return label;
}


} // namespace orvalia
