#include "Button.h"

#include "InputRules.h"

namespace orvalia::widgets {

Button::Button(const QString &label, Kind kind, Size size, QWidget *parent)
    : QPushButton(parent)
    , m_kind(kind)
    , m_size(size) {
    setLabel(label);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    // Enter presses a focused button, wherever it is.
    InputRules::install();
}

void setUserText(QAbstractButton *button, const QString &text) {
    button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Screen readers are given the text itself rather than the shown text read back.
    button->setAccessibleName(text);
}

void Button::setLabel(const QString &label) {
    // Shown in capitals; read as written.
    setUserText(this, label.toUpper());
    setAccessibleName(label);
}

QString Button::kindName() const {
    switch (m_kind) {
    case Kind::Primary:
        return QStringLiteral("primary");
    case Kind::Secondary:
        return QStringLiteral("secondary");
    case Kind::Danger:
        return QStringLiteral("danger");
    case Kind::Outline:
        return QStringLiteral("outline");
    case Kind::Amber:
        return QStringLiteral("amber");
    }
    return {};
}

QString Button::sizeName() const {
    switch (m_size) {
    case Size::Small:
        return QStringLiteral("sm");
    case Size::Medium:
        return QStringLiteral("md");
    case Size::Large:
        return QStringLiteral("lg");
    }
    return {};
}

} // namespace orvalia::widgets
