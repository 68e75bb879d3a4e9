// "Postes et base partagée": the form read by the keyboard, the transfer of this desk's records to
// the server with the desk's setup kept for the next start, and the password kept apart.

#include "shell/SharingCard.h"
#include "store/Collections.h"
#include "store/DeskSetup.h"
#include "store/SharedStore.h"
#include "support/FakeServices.h"
#include "support/TestServer.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia::store;
using namespace orvalia::shell;
using namespace orvalia::testing;
using orvalia::test::FakeDialogs;
using orvalia::test::FakeFiles;
using orvalia::test::FakeKeyring;

// Builds the card on a local store, with fake dialogs, file chooser and keyring, and drives it by
// keys, clicks or direct calls. Restarting is a function handed to the card, so a test sees it as
// a flag. The connection is a function too, replaced in two tests; the transfer test leaves it out
// and works with the test server.
class TestSharingCard : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class and deleted with it. Each test therefore gives its files
    // names of its own, so that no setup or password is found by another test.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Fills the form by Tab and typing alone, which also fixes the order of the fields: server,
    // port, database.
    void fieldsAreLabelledAndFilledByTheKeyboard() {
        std::unique_ptr<RecordStore> store =
            RecordStore::open(m_dir.filePath(QStringLiteral("a.sqlite3")), nullptr);
        QVERIFY(store);
        FakeDialogs dialogs;
        FakeFiles files;
        // The card works on a reference to the store, so the store is declared first and outlives
        // it. The setup is a default one, which the card shows as a desk on its own.
        SharingCard card({*store,
                          DeskSetup{},
                          m_dir.filePath(QStringLiteral("desk.json")),
                          m_dir.filePath(QStringLiteral("password")),
                          dialogs,
                          files,
                          nullptr,
                          {}});
        card.show();
        // Key focus belongs to the active window; without it QApplication::focusWidget() could be
        // null in the steps below.
        card.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&card));
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("sharingMode"))->text(),
                 QStringLiteral("Mode actuel : Ce poste seul"));
        for (const QString &label :
             {QStringLiteral("Serveur"), QStringLiteral("Port"), QStringLiteral("Base de données"),
              QStringLiteral("Utilisateur"), QStringLiteral("Mot de passe"),
              QStringLiteral("Connexion sécurisée"), QStringLiteral("Certificat d’autorité")}) {
            const auto labels = card.findChildren<QLabel *>();
            const auto found = std::find_if(labels.cbegin(), labels.cend(),
                                            [&](const QLabel *each) { return each->text() == label; });
            // The buddy ties the label to its field for the keyboard and for assistive tools. The
            // search result is tested before it is dereferenced, so a missing label fails with its
            // name instead of crashing.
            QVERIFY2(found != labels.cend() && (*found)->buddy(), qPrintable(label));
        }
        auto *host = card.findChild<QLineEdit *>(QStringLiteral("serverHost"));
        host->setFocus();
        QTest::keyClicks(host, QStringLiteral("192.168.1.10"));
        QTest::keyClick(host, Qt::Key_Tab);
        // Selects whatever the port field already holds, so that the digits replace it rather than
        // join it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5433"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hotel"));
        const ServerSettings form = card.form();
        QCOMPARE(form.host, QStringLiteral("192.168.1.10"));
        QCOMPARE(form.port, 5433);
        QCOMPARE(form.database, QStringLiteral("hotel"));
        // The security was not touched: an encrypted connection is required unless the user
        // chooses otherwise.
        QCOMPARE(form.security, ServerSettings::Security::Required);

        // A missing field is said, and nothing is tried.
        card.testConnection();
        // The user's name is the field still empty. value(0) gives an empty string when there was
        // no alert, so the check fails without reading past the list.
        QCOMPARE(dialogs.alerts.value(0),
                 QStringLiteral("Renseignez le serveur, la base de données et l’utilisateur."));
    }

    // The authority's certificate: asked only for a verified connection, chosen through the file
    // chooser or typed, and required to be a file that exists before the server is tried.
    void authorityCertificate_data() {
        // The security travels as an int, the form in which the combo box also holds it as item
        // data.
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("certificate"); // "chosen": a file that exists, through "Choisir…"
        QTest::addColumn<QString>("refusal");     // empty: the form goes on to the server
        QTest::newRow("exigée: no certificate asked")
            << int(ServerSettings::Security::Required) << QString() << QString();
        QTest::newRow("vérifiée without a certificate")
            << int(ServerSettings::Security::Verified) << QString()
            << QStringLiteral("Choisissez le certificat d’autorité du serveur : une connexion vérifiée en a "
                              "besoin pour s’assurer que c’est bien le serveur de l’établissement.");
        // The refusal quotes the path, so a typing mistake can be seen in the message itself.
        QTest::newRow("vérifiée with a missing file")
            << int(ServerSettings::Security::Verified) << QStringLiteral("/nulle/part/autorite.crt")
            << QStringLiteral("Le certificat d’autorité « /nulle/part/autorite.crt » est introuvable. "
                              "Choisissez le fichier du certificat.");
        QTest::newRow("vérifiée with the chosen file")
            << int(ServerSettings::Security::Verified) << QStringLiteral("chosen") << QString();
    }
    // Runs one attempt for each row. Either the form is refused, with the focus put on the
    // certificate's field, or it reaches the replaced connection function exactly once.
    void authorityCertificate() {
        QFETCH(int, security);
        QFETCH(QString, certificate);
        QFETCH(QString, refusal);
        std::unique_ptr<RecordStore> store =
            RecordStore::open(m_dir.filePath(QStringLiteral("c.sqlite3")), nullptr);
        QVERIFY(store);
        const QString chosen = m_dir.filePath(QStringLiteral("autorite.crt"));
        // The file needs to exist but not to hold a usable certificate, because the connection
        // below is replaced and does not read it.
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN CERTIFICATE-----\n");
        file.close();
        FakeDialogs dialogs;
        FakeFiles files;
        // The path the fake chooser returns when "Choisir…" is pressed.
        files.openPaths = {chosen};
        QList<ServerSettings> tried;
        SharingCard card({*store,
                          DeskSetup{},
                          m_dir.filePath(QStringLiteral("desk-c.json")),
                          m_dir.filePath(QStringLiteral("password-c")),
                          dialogs,
                          files,
                          nullptr,
                          {},
                          [&](const ServerSettings &server, QString *error) {
                              // Records what the card would connect with, then reports a failure
                              // through the error text and a null store. No network is involved,
                              // and the test stops at the attempt.
                              tried << server;
                              *error = QStringLiteral("le serveur ne répond pas");
                              return std::unique_ptr<RecordStore>();
                          }});
        card.show();
        card.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&card));
        // Host, database and user are filled in, so the check for missing fields passes and the
        // certificate is the next thing that can be refused.
        ServerSettings server;
        server.host = QStringLiteral("192.168.1.10");
        server.database = QStringLiteral("hotel");
        server.user = QStringLiteral("reception");
        card.setForm(server);

        auto *authority = card.findChild<QLineEdit *>(QStringLiteral("serverAuthority"));
        auto *choose = card.findChild<QPushButton *>(QStringLiteral("chooseAuthority"));
        QVERIFY(authority && choose);
        QCOMPARE(choose->accessibleName(), QStringLiteral("Choisir le certificat d’autorité"));
        // The form starts with the required security, for which no certificate is asked.
        QVERIFY(!authority->isEnabled() && !choose->isEnabled());

        // The security chosen by the keyboard; the certificate's field follows it.
        auto *securityBox = card.findChild<QComboBox *>(QStringLiteral("serverSecurity"));
        securityBox->setFocus();
        // Only goes down the list, so the wanted entry must stand at or below the current one; a
        // value that is not in the list would keep this loop running. For the required security it
        // does not run at all.
        while (securityBox->currentData().toInt() != security)
            QTest::keyClick(securityBox, Qt::Key_Down);
        const bool verified = security == int(ServerSettings::Security::Verified);
        QCOMPARE(authority->isEnabled(), verified);
        QCOMPARE(choose->isEnabled(), verified);
        if (certificate == QLatin1String("chosen")) {
            // Tab reaches the field and then the button, and Space presses the button. Both must
            // be enabled by now, since Tab skips disabled widgets.
            QTest::keyClick(securityBox, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), authority);
            QTest::keyClick(authority, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), choose);
            QTest::keyClick(choose, Qt::Key_Space);
            QCOMPARE(authority->text(), chosen);
        } else if (!certificate.isEmpty()) {
            authority->setText(certificate);
        }

        card.testConnection();
        if (refusal.isEmpty()) {
            QCOMPARE(tried.size(), 1);
            QCOMPARE(tried.first().security, ServerSettings::Security(security));
            // Compared for the verified row alone, because the other accepted row leaves the
            // certificate empty.
            if (verified)
                QCOMPARE(tried.first().authorityCertificate, chosen);
        } else {
            QVERIFY(tried.isEmpty());
            QCOMPARE(dialogs.alerts.value(0), refusal);
            QCOMPARE(QApplication::focusWidget(), authority);
        }
    }

    // A desk that leaves its server for another keeps only the new server's password.
    void joiningAnotherServerForgetsTheFormerPassword() {
        // The desk starts out shared, with its password in the keyring under a key made from the
        // server's settings. Joining another server must end with one entry, the new one.
        std::unique_ptr<RecordStore> store =
            RecordStore::open(m_dir.filePath(QStringLiteral("d.sqlite3")), nullptr);
        QVERIFY(store);
        DeskSetup desk;
        desk.shared = true;
        desk.deskId = QStringLiteral("caisse");
        desk.server.host = QStringLiteral("ancien-serveur");
        desk.server.database = QStringLiteral("hotel");
        desk.server.user = QStringLiteral("caisse");
        FakeKeyring keyring;
        keyring.held.insert(ServerPassword::keyringKey(desk.server), QStringLiteral("ancien"));
        FakeDialogs dialogs;
        FakeFiles files;
        dialogs.confirmAnswers = {true};
        bool restarted = false;
        // Named rather than written in place, because the keyring is set as a member afterwards,
        // before the environment is moved into the card.
        SharingEnvironment environment{*store,
                                       desk,
                                       m_dir.filePath(QStringLiteral("desk-d.json")),
                                       m_dir.filePath(QStringLiteral("password-d")),
                                       dialogs,
                                       files,
                                       nullptr,
                                       [&] { restarted = true; },
                                       [&](const ServerSettings &, QString *) {
                                           // An empty local store stands in for the new server, so
                                           // joining succeeds without one.
                                           return RecordStore::open(
                                               m_dir.filePath(QStringLiteral("e.sqlite3")), nullptr);
                                       }};
        // A plain pointer: the keyring is declared before the card and so outlives it.
        environment.keyring = &keyring;
        SharingCard card(std::move(environment));
        // The card fetched the password of the present server by itself; the setup given to it
        // holds none.
        QCOMPARE(card.form().password, QStringLiteral("ancien"));

        // Starts from the filled form, so database and user stay the same. The change of host
        // alone must be enough to make it another keyring entry.
        ServerSettings next = card.form();
        next.host = QStringLiteral("nouveau-serveur");
        next.password = QStringLiteral("nouveau");
        card.setForm(next);
        card.joinEstablishment();
        QVERIFY2(restarted, qPrintable(dialogs.alerts.join(QLatin1Char('\n'))));
        // The whole map is compared, so a former password left beside the new one makes the test
        // fail.
        QCOMPARE(keyring.held,
                 (QMap<QString, QString>{{ServerPassword::keyringKey(next), QStringLiteral("nouveau")}}));
    }

    // The password goes to the keyring when the computer has one, else to a file of the desk's user.
    void transferKeepsTheSetupAndThePasswordApart_data() {
        QTest::addColumn<bool>("keyringAtHand");
        QTest::newRow("in the keyring") << true;
        QTest::newRow("no keyring: a file readable by the user only") << false;
    }
    // Sends a local store to the server, then checks the three places it touches: the desk's setup
    // file, the password's place and the server's records. Without a test server the test is
    // skipped, not failed.
    void transferKeepsTheSetupAndThePasswordApart() {
        QFETCH(bool, keyringAtHand);
        if (!hasTestServer())
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        const std::optional<ServerSettings> server = freshDatabase();
        QVERIFY(server);
        // The row's flag is part of the file names, so the second row does not find the store,
        // setup or password of the first.
        std::unique_ptr<RecordStore> local =
            RecordStore::open(m_dir.filePath(QStringLiteral("b-%1.sqlite3").arg(keyringAtHand)), nullptr);
        QVERIFY(local);
        // A single value here and a list of items below: the two kinds of record that the transfer
        // has to carry over.
        QVERIFY(
            local->write(QStringLiteral("hotel_settings"), QStringLiteral("{\"name\":\"Hôtel Étoile\"}")));
        QVERIFY(local->transaction([](StoreWriter &writer) {
            return writer.makeList(QStringLiteral("hotel_guests"), true) &&
                   writer.putItem(QStringLiteral("hotel_guests"), 1, "{\"id\":\"g1\"}");
        }));
        FakeDialogs dialogs;
        FakeFiles files;
        dialogs.confirmAnswers = {true};
        bool restarted = false;
        const QString deskPath = m_dir.filePath(QStringLiteral("desk-b-%1.json").arg(keyringAtHand));
        const QString passwordPath = m_dir.filePath(QStringLiteral("password-b-%1").arg(keyringAtHand));
        FakeKeyring keyring;
        keyring.available = keyringAtHand;
        // No connection function is given, so the card opens the server itself.
        SharingEnvironment environment{*local,  DeskSetup{}, deskPath, passwordPath,
                                       dialogs, files,       nullptr,  [&] { restarted = true; }};
        environment.keyring = &keyring;
        SharingCard card(std::move(environment));
        // The certificate, a path of this desk and no secret, is kept with the setup.
        ServerSettings withAuthority = *server;
        withAuthority.authorityCertificate = QStringLiteral("/etc/ssl/certs/autorite-hotel.crt");
        card.setForm(withAuthority);
        card.findChild<QPushButton *>(QStringLiteral("transferToServer"))->click();
        QVERIFY2(restarted, qPrintable(dialogs.alerts.join(QLatin1Char('\n'))));

        // Read back from the file, as the next start would do, and not from the card's own state.
        const DeskSetup kept = DeskSetup::load(deskPath);
        QVERIFY(kept.shared);
        QCOMPARE(kept.server.host, server->host);
        QCOMPARE(kept.server.authorityCertificate, withAuthority.authorityCertificate);
        QVERIFY(!kept.deskId.isEmpty());
        QFile setupFile(deskPath);
        QVERIFY(setupFile.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the setup, so the password is found under whatever name it
        // might have been written.
        QVERIFY(!setupFile.readAll().contains(server->password.toUtf8()));
        // The same reading works for both rows: from the keyring when there is one, otherwise from
        // the file.
        QCOMPARE(ServerPassword(passwordPath, kept.server, keyring).read(), server->password);
        if (keyringAtHand) {
            QCOMPARE(keyring.held.value(ServerPassword::keyringKey(*server)), server->password);
            QVERIFY(!QFile::exists(passwordPath));
        } else {
            QVERIFY(keyring.held.isEmpty());
            QFile passwordFile(passwordPath);
            QVERIFY(passwordFile.open(QIODevice::ReadOnly));
            QCOMPARE(passwordFile.readAll(), server->password.toUtf8());
            // Masks the reading rights of the group and of others; the result must be empty, which
            // leaves the file to its owner.
            QCOMPARE(passwordFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        }

        // Opened apart from the card, to see what really reached the server. The list comes back
        // as a JSON array with its one guest.
        std::unique_ptr<SharedStore> shared = SharedStore::open(*server, nullptr);
        QVERIFY(shared);
        QCOMPARE(shared->read(QStringLiteral("hotel_guests")), QStringLiteral("[{\"id\":\"g1\"}]"));
        QCOMPARE(shared->read(QStringLiteral("hotel_settings")),
                 QStringLiteral("{\"name\":\"Hôtel Étoile\"}"));

        // A second transfer to a server that holds an establishment asks first; declined, nothing moves.
        restarted = false;
        // The flag is cleared because the first transfer set it. This time the answer is no, so a
        // restart would mean that the refusal was ignored.
        dialogs.confirmAnswers = {false};
        card.transferToServer();
        QVERIFY(!restarted);
        QVERIFY(dialogs.questions.last().contains(
            QStringLiteral("contient déjà les données d’un établissement")));
    }
};

// The card is a widget and needs the QApplication that this macro creates before it runs the
// tests.
QTEST_MAIN(TestSharingCard)
#include "tst_sharingcard.moc"
