/*
 * Builds the application's window: the dialogs drawn over it, the file choosers, the PDF command
 * and the shell that fills it. The constructor prepares one save function and hands it to the
 * shell in its environment, along with the services and this desk's setup. A document saved
 * through that function goes to the preview or, for some receipts, straight to a file. Closing the
 * window is left to the shell's decision.
 */
#include "MainWindow.h"

#include "QtFileDialogs.h"
#include "SavePdfCommand.h"
#include "Views.h"
#include "shell/Shell.h"
#include "store/Accounts.h"
#include "store/Collections.h"
#include "widgets/OverlayDialogs.h"
#include "widgets/PdfSave.h"

#include <QCloseEvent>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;

namespace orvalia::host {

MainWindow::MainWindow(const ApplicationContext &context, RecordStore &store, const Clock &clock,
                       IdSource &ids, const FirstRunConfig &firstRun, FileDialogs *files, QWidget *parent,
                       Desk desk)
    : QMainWindow(parent)
    , m_dialogs(std::make_unique<OverlayDialogs>(this)) {
    setObjectName(context.mainWindow.label);
    setWindowTitle(context.mainWindow.title);
    resize(context.mainWindow.initialSize);
    setMinimumSize(context.mainWindow.minimumSize);

    // Choosers passed in stay the caller's and must outlive the window; the default ones belong to
    // it.
    if (!files) {
        m_ownFiles = std::make_unique<QtFileDialogs>(this);
        files = m_ownFiles.get();
    }
    const SavePdfCommand saveCommand(*files);
    saveCommand.registerWith(m_commands);
    // Every document opens first in the preview; a receipt goes without it when the till is set so.
    SavePdf saveThroughHost = [this, saveCommand](const QString &defaultName, const PdfLines &lines,
                                                  const QString &format) {
        const PdfLines::Source source =
            singleLineSource(lines.isStreamed() ? lines.source() : documents::linesOf(lines.list()));
        if (!skipsPreview(m_shell->collections().settings(), format))
            return previewThenSave(this, *m_dialogs, saveCommand, defaultName, source, format, lines.count());
        if (lines.isStreamed())
            return tellPdfSaveOutcome(*m_dialogs, saveCommand.save(defaultName, source, format));
        // A document held as a list goes through the registered command, so its arguments pass the
        // dispatcher's checks.
        return savePdf(&m_commands, *m_dialogs, defaultName, lines.list(), format);
    };
    ShellEnvironment environment{store, clock,           ids, *m_dialogs, *files, firstRun,
                                 this,  saveThroughHost, {},  {}};
    environment.desk = std::move(desk.setup);
    environment.deskPath = std::move(desk.setupPath);
    environment.passwordPath = std::move(desk.passwordPath);
    environment.restartProgram = std::move(desk.restartProgram);
    // Must come before the environment is moved into the shell.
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
