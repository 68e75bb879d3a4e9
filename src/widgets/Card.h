#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace orvalia::widgets {

// A white panel with an optional title in capitals: the unit of every view's layout.
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(const QString &title = {}, QWidget *parent = nullptr);

    // Where the card's content goes.
    QVBoxLayout *body() const { return m_body; }
    void setTitle(const QString &title);

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
};

} // namespace orvalia::widgets
