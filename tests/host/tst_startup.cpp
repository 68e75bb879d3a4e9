#include "store/Accounts.h"
#include "host/ApplicationContext.h"
#include "domain/Clock.h"
#include "store/Collections.h"
#include "domain/IdSource.h"
#include "host/MainWindow.h"
#include "store/RecordStore.h"
#include "shell/Shell.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia;

namespace {

struct Run {
    int exitCode = -1;
    QString standardError;
};

Run runOrvalia(const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVALIA_BINARY), {});
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment environmentWithData(const QString &dataHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return environment;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contextIsBuiltOnTheStartupThread() {
        QString error;
        const auto context = buildApplicationContextOnStartupThread(&error);
        QVERIFY2(context, qPrintable(error));
        QCOMPARE(context->productName, QStringLiteral("Orvalia"));
        QCOMPARE(context->version, QStringLiteral("1.1.0"));
        QCOMPARE(context->description,
                 QStringLiteral("Orvalia - Gestion hôtellerie, restauration, stock et facturation"));
        QCOMPARE(context->mainWindow.title, QStringLiteral("Orvalia"));
    }

    void windowOpensAtItsSizeAndKeepsItsMinimum() {
        QTemporaryDir dir;
        QString error;
        auto store = RecordStore::open(dir.filePath(QStringLiteral("records.sqlite3")), &error);
        QVERIFY(store);
        FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
        SequentialIdSource ids;
        MainWindow window(buildApplicationContext(), *store, clock, ids, FirstRunConfig{});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(1080, 700));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvalia"));
        window.resize(800, 500);
        QCOMPARE(window.size(), QSize(1080, 700));
        // The collections were opened and seeded at the first start.
        QCOMPARE(store->keys().size(), collectionCount);
        QCOMPARE(window.shell().collections().list(CollectionId::Rooms).size(), 4);
    }

    void startWithoutADisplayFailsWithStatus101() {
        QTemporaryDir dir;
        QProcessEnvironment environment = environmentWithData(dir.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const Run run = runOrvalia(environment);
        QCOMPARE(run.exitCode, 101);
        QVERIFY2(run.standardError.contains(QStringLiteral("erreur lors du lancement de Orvalia")),
                 qPrintable(run.standardError));
    }

    void startWithAForeignStoreFileFailsWithoutTouchingIt() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("com.orvalia.Orvalia"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/records.sqlite3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content(5000, 'q');
        file.write(content);
        file.close();

        QProcessEnvironment environment = environmentWithData(dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run run = runOrvalia(environment);
        QCOMPARE(run.exitCode, 101);
        QVERIFY2(run.standardError.contains(QStringLiteral("erreur lors du lancement de Orvalia")),
                 qPrintable(run.standardError));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
