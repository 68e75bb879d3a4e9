// Where a desk keeps its server's password: the system's keyring when the computer has one, else
// a file readable by the desk's user only; never both.

#include "store/DeskSetup.h"
#include "store/Keyring.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia::store;
using orvalia::test::FakeKeyring;

namespace {

ServerSettings reception() {
    ServerSettings server;
    server.host = QStringLiteral("192.168.1.10");
    server.port = 5433;
    server.database = QStringLiteral("hotel");
    server.user = QStringLiteral("reception");
    return server;
}

QByteArray fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestServerPassword : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

private Q_SLOTS:
    void keptInTheKeyringOrElseInAFile_data() {
        QTest::addColumn<bool>("keyringAtHand");
        QTest::newRow("in the keyring") << true;
        QTest::newRow("no keyring: a file readable by the user only") << false;
    }
    void keptInTheKeyringOrElseInAFile() {
        QFETCH(bool, keyringAtHand);
        FakeKeyring keyring;
        keyring.available = keyringAtHand;
        const QString path = m_dir.filePath(QStringLiteral("password-%1").arg(++m_files));
        const ServerPassword password(path, reception(), keyring);
        const QString key = QStringLiteral("reception@192.168.1.10:5433/hotel");
        QCOMPARE(ServerPassword::keyringKey(reception()), key);

        QVERIFY(password.write(QStringLiteral("s3cret é")));
        if (keyringAtHand) {
            QCOMPARE(keyring.held, (QMap<QString, QString>{{key, QStringLiteral("s3cret é")}}));
            QVERIFY(!QFile::exists(path));
        } else {
            QVERIFY(keyring.held.isEmpty());
            QCOMPARE(fileText(path), QStringLiteral("s3cret é").toUtf8());
            QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
        QCOMPARE(password.read(), QStringLiteral("s3cret é"));

        // Written again, where it is kept: still in one place only.
        QVERIFY(password.write(QStringLiteral("autre")));
        QCOMPARE(password.read(), QStringLiteral("autre"));
        QCOMPARE(QFile::exists(path), !keyringAtHand);

        password.forget();
        QVERIFY(keyring.held.isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(password.read(), QString());
    }

    // A desk that kept its password in a file, on a computer that now has a keyring: the password
    // moves into the keyring at its first reading, and the file goes.
    void aFileFromBeforeMovesIntoTheKeyring() {
        const QString path = m_dir.filePath(QStringLiteral("password-before"));
        FakeKeyring none;
        none.available = false;
        QVERIFY(ServerPassword(path, reception(), none).write(QStringLiteral("ancien")));
        QVERIFY(QFile::exists(path));

        FakeKeyring keyring;
        QCOMPARE(ServerPassword(path, reception(), keyring).read(), QStringLiteral("ancien"));
        QCOMPARE(keyring.held.value(ServerPassword::keyringKey(reception())), QStringLiteral("ancien"));
        QVERIFY(!QFile::exists(path));
    }

    // The system's own keyring: where there is one, the password goes in and out of it; where there
    // is none (no Secret Service, no session bus), it steps aside and the file keeps it.
    void theSystemKeyringKeepsItOrStepsAside() {
        const SystemKeyring keyring;
        const QString key = QStringLiteral("orvalia-test-%1").arg(QCoreApplication::applicationPid());
        const QString path = m_dir.filePath(QStringLiteral("password-system"));
        ServerSettings server = reception();
        server.user = key;
        const ServerPassword password(path, server, keyring);
        QVERIFY(password.write(QStringLiteral("s3cret")));
        const bool inKeyring = keyring.read(ServerPassword::keyringKey(server)).has_value();
        QCOMPARE(QFile::exists(path), !inKeyring);
        QCOMPARE(password.read(), QStringLiteral("s3cret"));
        password.forget();
        QVERIFY(!keyring.read(ServerPassword::keyringKey(server)));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
