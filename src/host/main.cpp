#include "ApplicationContext.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "domain/AppIdentity.h"
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Accounts.h"
#include "store/RecordStore.h"
#include "widgets/Icons.h"
#include "widgets/OverlayDialogs.h"
#include "widgets/ProgressLayer.h"
#include "widgets/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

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
    conversionWindow.setWindowTitle(context->mainWindow.title);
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
    const std::unique_ptr<orvalia::store::RecordStore> store =
        orvalia::store::RecordStore::open(storePath, &error, options);
    conversionWindow.hide();
    if (!store)
        failStart(launchFailure(error));

    orvalia::domain::SystemClock clock;
    orvalia::domain::RandomIdSource ids(clock);
    const orvalia::store::FirstRunConfig firstRun =
        orvalia::store::FirstRunConfig::load(orvalia::store::FirstRunConfig::defaultPath());
    orvalia::host::MainWindow window(*context, *store, clock, ids, firstRun);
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
    return application.exec() == 0 ? 0 : 101;
}
