#include "widgets/FlowGrid.h"

#include <QTest>
#include <QVBoxLayout>

using namespace orvalia::widgets;

class TestFlowGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("all in a row") << 900 << 4;
        // Three would fit, but four cards go two by two rather than three and one.
        QTest::newRow("two rows filled evenly") << 700 << 2;
        QTest::newRow("one a row") << 300 << 1;
    }

    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto &grid = *new FlowGrid(10);
        layout->addWidget(&grid);
        for (int i = 0; i < 4; ++i) {
            auto *card = new QWidget;
            card->setMinimumSize(200, 50);
            grid.addWidget(card);
        }
        window.resize(width, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(grid.width(), width);
        QCOMPARE(grid.columnCount(), columns);
        // The grid never asks for more than its widest card, so a narrow window stacks them.
        QCOMPARE(grid.minimumWidth(), 200);
    }
};

QTEST_MAIN(TestFlowGrid)
#include "tst_flowgrid.moc"
