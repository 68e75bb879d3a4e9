#pragma once

#include <QPushButton>

class QAbstractButton;

namespace orvalia::widgets {

// Puts text that the user typed (a dish, a product, a guest's name) on a button, shown and read
// as written: an "&" is drawn and read as itself, never taken as a shortcut mark. Every button
// that shows such text gets it through here.
void setUserText(QAbstractButton *button, const QString &text);

// The application's button: a kind (what the action means) and a size, drawn by the
// application style sheet. Labels show in capitals.
class Button : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString size READ sizeName CONSTANT)

public:
    enum class Kind { Primary, Secondary, Danger, Outline, Amber };
    enum class Size { Small, Medium, Large };

    explicit Button(const QString &label, Kind kind = Kind::Primary, Size size = Size::Medium,
                    QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString kindName() const;
    QString sizeName() const;

private:
    Kind m_kind;
    Size m_size;
};

} // namespace orvalia::widgets
