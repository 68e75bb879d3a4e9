#include "MainWindow.h"

#include "QtFileDialogs.h"
#include "SavePdfCommand.h"
#include "Views.h"
#include "shell/Shell.h"
#include "store/Accounts.h"
#include "widgets/OverlayDialogs.h"
#include "widgets/PdfSave.h"

#include <QCloseEvent>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;

namespace orvalia::host {

MainWindow::MainWindow(const ApplicationContext &context, RecordStore &store, const Clock &clock,
                       IdSource &ids, const FirstRunConfig &firstRun, FileDialogs *files, QWidget *parent)
    : QMainWindow(parent)
    , m_dialogs(std::make_unique<OverlayDialogs>(this)) {
    setObjectName(context.mainWindow.label);
    setWindowTitle(context.mainWindow.title);
    resize(context.mainWindow.initialSize);
    setMinimumSize(context.mainWindow.minimumSize);

    if (!files) {
        m_ownFiles = std::make_unique<QtFileDialogs>(this);
        files = m_ownFiles.get();
    }
    SavePdfCommand(*files).registerWith(m_commands);
    SavePdf saveThroughHost = [this](const QString &defaultName, const QStringList &lines,
                                     const QString &format) {
        return savePdf(&m_commands, *m_dialogs, defaultName, lines, format);
    };
    ShellEnvironment environment{store, clock,           ids, *m_dialogs, *files, firstRun,
                                 this,  saveThroughHost, {},  {}};
    installViews(environment);
    m_shell = new Shell(std::move(environment));
    setCentralWidget(m_shell);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_shell->mayClose())
        event->accept();
    else
        event->ignore();
}

MainWindow::~MainWindow() {
    // The shell's views may still answer dialogs while they go: remove them first.
    delete takeCentralWidget();
}

} // namespace orvalia::host
