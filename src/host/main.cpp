#include "ApplicationContext.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "domain/AppIdentity.h"
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Accounts.h"
#include "store/RecordStore.h"
#include "widgets/Icons.h"
#include "widgets/ProgressLayer.h"
#include "widgets/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failStart(const QString &message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stderr);
    std::_Exit(101);
}

QString launchFailure(const QString &description) {
    return QStringLiteral("erreur lors du lancement de %1: %2").arg(orvalia::productName(), description);
}

// Qt aborts when the window system cannot be reached; that is a launch failure with our exit status.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg)
        failStart(launchFailure(message));
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char *argv[]) {
    qInstallMessageHandler(messageHandler);

    QString error;
    const std::optional<orvalia::ApplicationContext> context =
        orvalia::buildApplicationContextOnStartupThread(&error);
    if (!context)
        failStart(error);

    QApplication application(argc, argv);
    QApplication::setApplicationName(context->productName);
    QApplication::setApplicationVersion(context->version);
    QApplication::setDesktopFileName(context->applicationIdentifier);
    QApplication::setWindowIcon(orvalia::drawnIcon(QStringLiteral(":/app/orvalia.svg")));
    // Qt's own texts (the file choosers, the editing menus) in French when the translations exist.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    orvalia::applyApplicationSetUp(application);

    // One program per store: a second start brings the running window to the front.
    const QString storePath = orvalia::RecordStore::defaultPath();
    orvalia::SingleInstance instance(storePath);
    switch (instance.claim()) {
    case orvalia::SingleInstance::Claim::OtherAnswered:
        return 0;
    case orvalia::SingleInstance::Claim::OtherSilent:
        failStart(launchFailure(orvalia::SingleInstance::silentMessage(storePath)));
    case orvalia::SingleInstance::Claim::First:
        break;
    }

    // Converting a store of the first layout takes a few seconds with years of records: a small
    // window tells it once it lasts half a second, and keeps redrawing.
    QWidget conversionWindow;
    conversionWindow.setWindowTitle(context->mainWindow.title);
    conversionWindow.resize(560, 200);
    orvalia::ProgressLayer conversion(&conversionWindow,
                                      QStringLiteral("Mise à jour des données… Veuillez patienter."));
    QElapsedTimer conversionTime;
    conversionTime.start();
    orvalia::RecordStore::Options options;
    options.progress = [&](qint64 done, qint64 total) {
        if (!conversionWindow.isVisible() && conversionTime.elapsed() >= orvalia::ProgressLayer::showAfterMs)
            conversionWindow.show();
        conversion.advance(done, total);
    };
    const std::unique_ptr<orvalia::RecordStore> store =
        orvalia::RecordStore::open(storePath, &error, options);
    conversionWindow.hide();
    if (!store)
        failStart(launchFailure(error));

    orvalia::SystemClock clock;
    orvalia::RandomIdSource ids(clock);
    const orvalia::FirstRunConfig firstRun =
        orvalia::FirstRunConfig::load(orvalia::FirstRunConfig::defaultPath());
    orvalia::MainWindow window(*context, *store, clock, ids, firstRun);
    window.show();
    QObject::connect(&instance, &orvalia::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    return application.exec() == 0 ? 0 : 101;
}
