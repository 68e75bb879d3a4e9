#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace orvalia::widgets {

// Cards side by side in columns, as many columns as their least widths allow; the others go to
// the next rows, filled evenly, the last card of a short row taking what is left of it. Its least width is
// the widest card's, so that a narrow window stacks the cards instead of cutting figures or scrolling
// sideways.
class FlowGrid : public QWidget {
    Q_OBJECT

public:
    explicit FlowGrid(int spacing = 16, QWidget *parent = nullptr);

    // `stretch` shares the width of a row between its cards.
    void addWidget(QWidget *widget, int stretch = 1);
    int columnCount() const { return m_columns; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnsFitting(int width) const;
    void arrange(int columns);

    QGridLayout *m_grid;
    QList<QWidget *> m_items;
    QList<int> m_stretches;
    int m_columns = 0;
};

} // namespace orvalia::widgets
