// The application's style sheet reaches the kit's own widgets: a class renamed or moved to another
// namespace must still be drawn in the application's colours.

#include "widgets/Button.h"
#include "widgets/Style.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

using namespace orvalia::widgets;

class TestStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsTakeTheirKindsColours_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("primary") << int(Button::Kind::Primary) << palette::violet;
        QTest::newRow("danger") << int(Button::Kind::Danger) << palette::red;
    }

    void buttonsTakeTheirKindsColours() {
        QFETCH(int, kind);
        QFETCH(QColor, fill);
        QWidget window;
        window.setStyleSheet(applicationStyleSheet());
        auto *layout = new QVBoxLayout(&window);
        auto *button = new Button(QStringLiteral("Enregistrer"), static_cast<Button::Kind>(kind));
        layout->addWidget(button);
        window.resize(240, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A pixel inside the rounded border, away from the text; the primary kind starts a gradient
        // there, so a shade of difference is allowed.
        const QImage image = button->grab().toImage();
        const QColor drawn = image.pixelColor(6, image.height() / 2);
        const int distance = std::abs(drawn.red() - fill.red()) + std::abs(drawn.green() - fill.green()) +
                             std::abs(drawn.blue() - fill.blue());
        QVERIFY2(distance <= 12, qPrintable(drawn.name() + " instead of " + fill.name()));
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
