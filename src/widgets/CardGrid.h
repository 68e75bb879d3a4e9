#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace orvalia::widgets {

// Cards in their order, as many per line as the width allows (each at least `minimumCardWidth`
// wide, the lines sharing the width evenly), or a placeholder text when there is none. For short
// lists only: each card is a widget.
class CardGrid : public QWidget {
    Q_OBJECT

public:
    CardGrid(int minimumCardWidth, const QString &emptyText, QWidget *parent = nullptr);

    // Takes ownership of the new cards; the previous ones are deleted once control returns to the
    // event loop (one of them may be the sender of the signal that led here).
    void setCards(const QList<QWidget *> &cards);
    int columnCount() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    int m_minimumCardWidth;
    QGridLayout *m_layout;
    QLabel *m_empty;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};

} // namespace orvalia::widgets
