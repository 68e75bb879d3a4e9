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

ChoiceWithOther::ChoiceWithOther(const QStringList &standard, const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_standard(standard)
    , m_stack(new QStackedWidget(this))
    , m_combo(new QComboBox)
    , m_edit(new QLineEdit)
    , m_back(new QToolButton) {
    m_combo->addItems(standard);
    m_combo->addItem(QStringLiteral("Autre"));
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

QString frontDeskStyleSheet() {
    return QStringLiteral(R"css(
QWidget[missing="true"] { border: 1px solid #dc2626; background: #fef2f2; }

/* Tabs of the accommodation view */
#tabStrip { background: #e2e8f0; border-radius: 12px; }
#tabStrip QPushButton {
    border: none; border-radius: 9px; padding: 8px 18px; font-weight: 700; color: #475569;
    background: transparent;
}
#tabStrip QPushButton:checked { background: #ffffff; color: #6d28d9; }
#tabStrip QPushButton:hover:!checked { color: #0f172a; }

#viewTitle { font-size: 20px; font-weight: 800; color: #1e1b4b; }
#viewSubtitle { color: #64748b; }
#legendItem { color: #475569; font-size: 12px; }

/* Room cards, coloured by status */
#roomCard { border-radius: 14px; border: 1px solid #e2e8f0; background: #ffffff; }
#roomCard[state="free"] { background: #f0fdf4; border-color: #86efac; }
#roomCard[state="occupied"] { background: #fef2f2; border-color: #fca5a5; }
#roomCard[state="cleaning"] { background: #fffbeb; border-color: #fcd34d; }
#roomCard[state="maintenance"] { background: #f1f5f9; border-color: #cbd5e1; }
#roomStrip { border-top-left-radius: 13px; border-top-right-radius: 13px; min-height: 5px; max-height: 5px; }
#roomStrip[state="free"] { background: #16a34a; }
#roomStrip[state="occupied"] { background: #dc2626; }
#roomStrip[state="cleaning"] { background: #d97706; }
#roomStrip[state="maintenance"] { background: #64748b; }
#roomStrip[state="other"] { background: #6d28d9; }
#roomNumber { font-size: 19px; font-weight: 900; color: #0f172a; }
#roomType { font-size: 12px; font-weight: 700; color: #6d28d9; }
#roomDescription { color: #334155; }
#roomDescription[empty="true"] { color: #94a3b8; font-style: italic; }
#roomLine { color: #475569; font-size: 12px; }
#roomPrice { font-size: 15px; font-weight: 800; color: #0f172a; }
#statusPill { border-radius: 9px; padding: 2px 9px; font-size: 11px; font-weight: 800; color: #ffffff; }
#statusPill[state="free"] { background: #16a34a; }
#statusPill[state="occupied"] { background: #dc2626; }
#statusPill[state="cleaning"] { background: #d97706; }
#statusPill[state="maintenance"] { background: #64748b; }
#statusPill[state="other"] { background: #6d28d9; }
#badge {
    border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700; color: #334155;
    background: rgba(255, 255, 255, 0.85); border: 1px solid #e2e8f0;
}
#iconBadge { border-radius: 8px; background: rgba(255, 255, 255, 0.85); border: 1px solid #e2e8f0; padding: 3px; }
#roomStatusChoice { padding: 4px 8px; font-size: 12px; }

/* Forms */
QDateEdit::drop-down { border: none; width: 26px; }
QDateEdit::down-arrow { image: url(:/icons/chevron-down.svg); width: 12px; height: 12px; }
#formSection {
    font-size: 12px; font-weight: 800; letter-spacing: 1px; color: #6d28d9;
    border-bottom: 1px solid #ede9fe; padding-bottom: 6px;
}
#formHeading { font-size: 15px; font-weight: 800; color: #1e1b4b; }
#formNote { color: #475569; background: #f5f3ff; border: 1px solid #ddd6fe; border-radius: 10px; padding: 10px 12px; }
#availability { border-radius: 10px; padding: 9px 12px; font-weight: 700; }
#availability[tone="ok"] { background: #f0fdf4; color: #166534; border: 1px solid #86efac; }
#availability[tone="none"] { background: #fffbeb; color: #92400e; border: 1px solid #fcd34d; }
#estimate { background: #1e1b4b; border-radius: 12px; }
#estimateLabel { color: #c4b5fd; font-size: 11px; font-weight: 800; letter-spacing: 1px; }
#estimateAmount { color: #ffffff; font-size: 20px; font-weight: 900; }
#estimateDetail { color: #ddd6fe; font-size: 12px; }
#otherBack {
    border: 1px solid #cbd5e1; border-radius: 8px; background: #ffffff; color: #64748b;
    font-size: 16px; min-width: 30px; min-height: 30px;
}
#otherBack:hover { color: #be123c; border-color: #be123c; }
QCheckBox { spacing: 8px; color: #334155; }
#documentRow { background: #f8fafc; border: 1px solid #e2e8f0; border-radius: 10px; }
#documentName { font-weight: 600; color: #0f172a; }
#documentSize { color: #64748b; font-size: 12px; }
#emptyNote { color: #94a3b8; font-style: italic; }
#tableFooter { color: #64748b; font-size: 12px; }
#tablePlaceholder { color: #94a3b8; font-size: 14px; font-style: italic; background: transparent; }
#resultCount { color: #64748b; font-size: 12px; font-weight: 600; }
)css");
}

} // namespace orvalia
