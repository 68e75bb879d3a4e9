#include "ApplicationContext.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "domain/AppIdentity.h"
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Accounts.h"
#include "store/DeskSetup.h"
#include "store/RecordStore.h"
#include "store/SharedStore.h"
#include "widgets/Icons.h"
#include "widgets/OverlayDialogs.h"
#include "widgets/ProgressLayer.h"
#include "widgets/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;

namespace {

[[noreturn]] void failStart(const QString &message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stderr);
    std::_Exit(101);
}

QString launchFailure(const QString &description) {
    return QStringLiteral("erreur lors du lancement de %1: %2")
        .arg(orvalia::domain::productName(), description);
}

// Qt aborts when the window system cannot be reached; that is a launch failure with our exit status.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg)
        failStart(launchFailure(message));
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

// Opens the establishment's server. Unreachable, it is said with the server's name, and the user
// may try again or quit: never a silent switch to this desk's own records, which would make two
// diverging copies of one establishment.
std::unique_ptr<RecordStore> openSharedStore(const orvalia::host::ApplicationContext &context,
                                             const DeskSetup &desk) {
    ServerSettings server = desk.server;
    RecordStoreOptions options;
    options.deskId = desk.deskId;
    for (;;) {
        // Read again at each try: a keyring unlocked meanwhile gives it.
        server.password = ServerPassword(ServerPassword::defaultPath(), desk.server).read();
        QString error;
        QString detail;
        RecordStore::OpenFailure failure = RecordStore::OpenFailure::None;
        if (std::unique_ptr<RecordStore> store =
                SharedStore::open(server, &error, options, &failure, &detail))
            return store;
        std::fprintf(stderr, "%s\n", qUtf8Printable(launchFailure(error)));
        error[0] = error.at(0).toUpper();
        QMessageBox box(QMessageBox::Warning, context.mainWindow.title, error);
        // The technical words stay one click away ("Détails"), in the client library's language.
        if (!detail.isEmpty())
            box.setDetailedText(detail);
        QPushButton *retry = box.addButton(QStringLiteral("Réessayer"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Quitter"), QMessageBox::RejectRole);
        box.setDefaultButton(retry);
        box.exec();
        if (box.clickedButton() != retry)
            return nullptr;
    }
}

// Opens this desk's store and runs the window until the program quits; `restart` tells that the
// desk asked to start again on another store.
int runDesk(const orvalia::host::ApplicationContext &context, bool *restart) {
    QString error;
    // One program per store: a second start brings the running window to the front. The store's
    // own lock refuses it when it cannot reach the first (another session's temporary folder).
    const QString storePath = orvalia::store::RecordStore::defaultPath();
    orvalia::host::SingleInstance instance(storePath);
    switch (instance.claim()) {
    case orvalia::host::SingleInstance::Claim::OtherAnswered:
        return 0;
    case orvalia::host::SingleInstance::Claim::OtherSilent:
        failStart(launchFailure(orvalia::host::SingleInstance::silentMessage(storePath)));
    case orvalia::host::SingleInstance::Claim::First:
        break;
    }

    // Converting a store of the first layout takes a few seconds with years of records: a small
    // window tells it once it lasts half a second, and keeps redrawing.
    QWidget conversionWindow;
    conversionWindow.setWindowTitle(context.mainWindow.title);
    conversionWindow.resize(560, 200);
    orvalia::widgets::ProgressLayer conversion(
        &conversionWindow, QStringLiteral("Mise à jour des données… Veuillez patienter."));
    QElapsedTimer conversionTime;
    conversionTime.start();
    orvalia::store::RecordStore::Options options;
    options.checkAfterOpening = true;
    options.progress = [&](qint64 done, qint64 total) {
        if (!conversionWindow.isVisible() &&
            conversionTime.elapsed() >= orvalia::widgets::ProgressLayer::showAfterMs)
            conversionWindow.show();
        conversion.advance(done, total);
    };
    const DeskSetup desk = DeskSetup::load(DeskSetup::defaultPath());
    std::unique_ptr<RecordStore> store;
    if (desk.shared) {
        store = openSharedStore(context, desk);
        if (!store)
            return 101;
    } else {
        store = RecordStore::open(storePath, &error, options);
    }
    conversionWindow.hide();
    if (!store)
        failStart(launchFailure(error));

    orvalia::domain::SystemClock clock;
    orvalia::domain::RandomIdSource ids(clock);
    const orvalia::store::FirstRunConfig firstRun =
        orvalia::store::FirstRunConfig::load(orvalia::store::FirstRunConfig::defaultPath());
    bool *restartAsked = restart;
    orvalia::host::MainWindow::Desk deskOfWindow{desk, DeskSetup::defaultPath(),
                                                 ServerPassword::defaultPath(), [restartAsked] {
                                                     *restartAsked = true;
                                                     QCoreApplication::exit(0);
                                                 }};
    orvalia::host::MainWindow window(context, *store, clock, ids, firstRun, nullptr, nullptr,
                                     std::move(deskOfWindow));
    window.show();
    // A conversion is told once, when it is done.
    if (store->conversion())
        window.dialogs().showAlert(orvalia::store::RecordStore::conversionMessage(*store->conversion()));
    // The store's integrity is checked beside the window (years of records take a second to read),
    // and every write waits for the verdict: a damaged store is told before any work is lost, and
    // the program stops as it would have at start.
    QTimer integrity;
    integrity.setInterval(100);
    QObject::connect(&integrity, &QTimer::timeout, &window, [&] {
        const std::optional<QString> verdict = store->integrityVerdict();
        if (!verdict)
            return;
        integrity.stop();
        if (verdict->isEmpty())
            return;
        std::fprintf(stderr, "%s\n", qUtf8Printable(launchFailure(*verdict)));
        QString message = *verdict;
        message.replace(0, 1, message.left(1).toUpper());
        window.dialogs().showAlertAndWait(message);
        QCoreApplication::exit(101);
    });
    integrity.start();
    QObject::connect(&instance, &orvalia::host::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    return QApplication::exec() == 0 ? 0 : 101;
}

} // namespace

int main(int argc, char *argv[]) {
    orvalia::host::shareOneMemoryArena();
    qInstallMessageHandler(messageHandler);

    QString error;
    const std::optional<orvalia::host::ApplicationContext> context =
        orvalia::host::buildApplicationContextOnStartupThread(&error);
    if (!context)
        failStart(error);

    QApplication application(argc, argv);
    QApplication::setApplicationName(context->productName);
    QApplication::setApplicationVersion(context->version);
    QApplication::setDesktopFileName(context->applicationIdentifier);
    QApplication::setWindowIcon(orvalia::widgets::drawnIcon(QStringLiteral(":/app/orvalia.svg")));
    // Qt's own texts (the file choosers, the editing menus) in French when the translations exist.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    orvalia::widgets::applyApplicationSetUp(application);

    bool restart = false;
    const int status = runDesk(*context, &restart);
    if (restart) {
        // The desk changed store: the program starts again from the beginning, everything of
        // this run closed (the store's lock, the single-instance socket).
        std::fflush(nullptr);
        ::execv("/proc/self/exe", argv);
        failStart(launchFailure(QStringLiteral("impossible de redémarrer : %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    }
    return status;
}
