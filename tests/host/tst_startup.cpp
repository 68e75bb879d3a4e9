/*
 * Checks how the program starts, first by building its context and main window inside the test,
 * then by launching the built binary as a child process. A launched program gets a temporary
 * XDG_DATA_HOME, and its exit code and error output come back to the test. The store path is
 * computed here in the same way as the program lays out its data folder, and the socket name and
 * the lock path are derived from it, so a change of layout must be made on both sides. Tests with
 * two starts wait until the first program proves it is ready, because an earlier second start
 * could win the race.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "host/ApplicationContext.h"
#include "host/MainWindow.h"
#include "shell/Shell.h"
#include "store/Accounts.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include "host/SingleInstance.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;
using namespace orvalia::host;

namespace {

// exitCode stays -1 for a program that crashed or had to be killed, so such an end cannot pass for
// an expected status such as 0 or 101.
struct Run {
    int exitCode = -1;
    QString standardError;
};

Run runOrvalia(const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVALIA_BINARY), {});
    // A start that hangs is cut after 30 seconds. The second wait lets the killed process end
    // before its output is read and the QProcess is destroyed.
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
    }
    // After a crash exitCode() has no meaning, so it is read only after a normal exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs the program until it stops or until its error output holds `expected` (the program then
// waits for its user, who is shown the same sentence in the window): it is stopped there.
Run runOrvaliaUntilItSays(const QProcessEnvironment &environment, const QString &expected) {
    // The loop below also ends when the program stops by itself, so a start that fails early does
    // not use up the 30 seconds.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVALIA_BINARY), {});
    QByteArray standardError;
    QElapsedTimer waited;
    waited.start();
    // The bytes gathered so far are decoded together each time. A read may end in the middle of an
    // accented letter, and decoding each piece alone would spoil the sentence looked for.
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 30'000 &&
           !QString::fromUtf8(standardError).contains(expected)) {
        // A short wait, so the state and the elapsed time are looked at again even when the
        // program writes nothing.
        process.waitForReadyRead(200);
        standardError += process.readAllStandardError();
    }
    // A program stopped here ends with exit code -1, so a caller that waits for a sentence cannot
    // check the status as well.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    // Collects what was written between the last read of the loop and the end of the process.
    standardError += process.readAllStandardError();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(standardError)};
}

// Starts from the test's own environment, so the program still finds its libraries, and changes
// only the data folder.
QProcessEnvironment environmentWithData(const QString &dataHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return environment;
}

QString storePathIn(const QString &dataHome) {
    return dataHome + QStringLiteral("/com.orvalia.Orvalia/records.sqlite3");
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The offscreen platform opens windows without a display, so a failed start comes from the
// situation under test and not from the machine.
QProcessEnvironment offscreenWithData(const QString &dataHome) {
    QProcessEnvironment environment = environmentWithData(dataHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
        // The version is pinned here, so raising it in the program means changing this line too.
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
        // The clock and the identifiers are declared before the window, like the store, so they
        // are destroyed after it.
        FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
        SequentialIdSource ids;
        MainWindow window(buildApplicationContext(), *store, clock, ids, FirstRunConfig{});
        window.show();
        // The sizes are read only once the window is exposed, as a window system may still change
        // them before that.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(1080, 700));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvalia"));
        // Both dimensions are under the minimum, so 800 x 500 must come out as 1080 x 700.
        window.resize(800, 500);
        QCOMPARE(window.size(), QSize(1080, 700));
        // The collections were opened and seeded at the first start.
        QCOMPARE(store->keys().size(), collectionCount);
        QCOMPARE(window.shell().collections().list(CollectionId::Rooms).size(), 4);
    }

    void startWithoutADisplayFailsWithStatus101() {
        QTemporaryDir dir;
        QProcessEnvironment environment = environmentWithData(dir.path());
        // Without either display variable the forced xcb platform has nothing to connect to. The
        // program must report this and return 101: an abort inside Qt would come back from
        // runOrvalia as -1.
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
        // Content that does not begin like an SQLite file. All 5000 bytes are compared afterwards,
        // so a rewrite of the same length would be seen too.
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

    void startFailuresNameTheFileAndLeaveItAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The messages hold the typographic apostrophe ’, and they must match the program's text
        // to the character.
        QTest::newRow("one-byte text file") << "text"
                                            << "n’est pas une base de données d’Orvalia";
        QTest::newRow("damaged store") << "damaged"
                                       << "est endommagée";
        QTest::newRow("store used by another program") << "busy"
                                                       << "utilisée par un autre programme";
        QTest::newRow("data folder that cannot be made") << "folder"
                                                         << "impossible d’écrire";
    }
    // Prepares one faulty situation, keeps the bytes of the file concerned, starts the program,
    // then checks the message and that those bytes are unchanged.
    void startFailuresNameTheFileAndLeaveItAsItWas() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = storePathIn(dir.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        sqlite3 *holder = nullptr;
        if (kind == QLatin1String("text") || kind == QLatin1String("folder")) {
            // For the folder, a file stands where the data folder should be.
            const QString target = kind == QLatin1String("text") ? path : QFileInfo(path).absolutePath();
            // The folder was made just above. It has to go before a file can take its name.
            if (kind == QLatin1String("folder"))
                QVERIFY(QDir(target).removeRecursively());
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        } else {
            {
                // The inner block ends the life of the store and its collections, so the test no
                // longer has them open when the file is damaged or locked.
                QString error;
                auto store = RecordStore::open(path, &error);
                QVERIFY(store);
                FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
                Collections collections(*store, clock);
                collections.openAll();
                QJsonArray guests;
                // 400 guests with names of 200 letters give 80,000 letters to store, so there is
                // data well beyond the header before the damage is done.
                for (int i = 0; i < 400; ++i)
                    guests.append(
                        QJsonObject{{"id", QString::number(i)}, {"name", QString(200, QLatin1Char('n'))}});
                collections.replaceAll(CollectionId::Guests, guests);
            }
            if (kind == QLatin1String("damaged")) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Overwrites 2000 bytes starting 3000 before the end. The last 1000 bytes and the
                // length of the file stay as they were, so the damage does not show in the size or
                // at the beginning.
                file.seek(file.size() - 3000);
                file.write(QByteArray(2000, '\xff'));
            } else {
                QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
                // BEGIN EXCLUSIVE takes its lock at once, where a plain BEGIN would wait for the
                // first statement.
                QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
        }
        // In the folder case there is no store file to compare, so the file standing in the
        // folder's place is watched instead.
        const QString checked = kind == QLatin1String("folder") ? QFileInfo(path).absolutePath() : path;
        const QByteArray before = fileBytes(checked);

        // A damaged store is found beside the window, which tells it and writes nothing; the other
        // failures stop the start.
        const bool damaged = kind == QLatin1String("damaged");
        // The damaged start keeps its window open, so runOrvalia would wait its full 30 seconds
        // and then kill it.
        const Run run = damaged ? runOrvaliaUntilItSays(offscreenWithData(dir.path()), message)
                                : runOrvalia(offscreenWithData(dir.path()));
        // Closing a null handle does nothing, so the kinds that never opened one pass through here
        // too. For the busy kind it also rolls back the open transaction.
        sqlite3_close(holder);
        if (!damaged)
            QCOMPARE(run.exitCode, 101);
        QVERIFY2(run.standardError.contains(QStringLiteral("erreur lors du lancement de Orvalia")),
                 qPrintable(run.standardError));
        QVERIFY2(run.standardError.contains(message), qPrintable(run.standardError));
        // The full store path is expected for the folder case as well, although the obstacle is
        // its parent.
        QVERIFY2(run.standardError.contains(path), qPrintable(run.standardError));
        QCOMPARE(fileBytes(checked), before);
    }

    void aSecondStartBringsTheRunningWindowForward() {
        QTemporaryDir dir;
        // The name comes from the store path alone, so the test reaches the child's socket without
        // being told its name.
        const QString name = SingleInstance::serverName(storePathIn(dir.path()));
        QProcess first;
        first.setProcessEnvironment(offscreenWithData(dir.path()));
        first.start(QStringLiteral(ORVALIA_BINARY), {});
        QVERIFY(first.waitForStarted());
        // Ready once its window runs: it answers a request to come forward.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // QTRY evaluates the expression again until it holds. Each try therefore uses a
                // new socket, and a refused connection just means the program is not ready yet.
                QLocalSocket probe;
                probe.connectToServer(name);
                if (!probe.waitForConnected(200))
                    return false;
                probe.write("raise\n");
                return probe.waitForReadyRead(2000) && probe.readAll() == "ok\n";
            }(),
            30'000);

        const Run second = runOrvalia(offscreenWithData(dir.path()));
        // The second program ends with 0, not as a failure: it hands over to the first, which must
        // still be running.
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(10'000))
            first.kill();
        // Waits once more after a possible kill, so the child is gone before its data folder is
        // removed. After a normal end it returns at once.
        first.waitForFinished();
    }

    void aSecondStartFromAnotherSessionIsRefused() {
        // Another session has its own temporary folder, where the first program's socket cannot
        // be found: the store's own lock refuses the second.
        QTemporaryDir dir;
        QTemporaryDir firstTemporary;
        QTemporaryDir secondTemporary;
        const QString path = storePathIn(dir.path());
        QProcessEnvironment environment = offscreenWithData(dir.path());
        // On Unix, Qt places local sockets in the temporary folder, so different TMPDIR values
        // stand for different sessions.
        environment.insert(QStringLiteral("TMPDIR"), firstTemporary.path());
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(ORVALIA_BINARY), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Opened without O_CREAT, so the probe does not create the lock file itself. Until
                // the program has made it, the result is -1 and the wait goes on.
                const int fd = ::open(QFile::encodeName(RecordStore::lockPath(path)).constData(), O_RDWR);
                // With LOCK_NB a lock held elsewhere fails at once instead of blocking, and that
                // failure is the sign that the first program is ready. If the probe gets the lock,
                // the close below gives it back.
                const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                if (fd >= 0)
                    ::close(fd);
                return held;
            }(),
            30'000);

        // Only the temporary folder changes. The data folder stays the same, so both programs want
        // the same store.
        environment.insert(QStringLiteral("TMPDIR"), secondTemporary.path());
        const Run second = runOrvalia(environment);
        // A refusal with 101, unlike the 0 of a second start that finds the first one's socket.
        QCOMPARE(second.exitCode, 101);
        QVERIFY2(second.standardError.contains(QStringLiteral("utilisée par un autre programme")),
                 qPrintable(second.standardError));
        QVERIFY2(second.standardError.contains(path), qPrintable(second.standardError));
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(10'000))
            first.kill();
        first.waitForFinished();
    }

    void aRunningProgramThatDoesNotAnswerIsReported() {
        QTemporaryDir dir;
        const QString path = storePathIn(dir.path());
        QLocalServer silent;
        // A socket file left by an earlier run would make listen fail, so it is removed first.
        QLocalServer::removeServer(SingleInstance::serverName(path));
        QVERIFY(silent.listen(SingleInstance::serverName(path)));
        QProcess process;
        process.setProcessEnvironment(offscreenWithData(dir.path()));
        process.start(QStringLiteral(ORVALIA_BINARY), {});
        // The silent program accepts the connection (the event loop runs) but never answers.
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20'000);
        QCOMPARE(process.exitCode(), 101);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("ne répond pas")), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFile::exists(path)); // the store was not even opened
    }
};

// A real window is created in this process, so a full widget application is needed.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
