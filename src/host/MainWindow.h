#pragma once

#include "ApplicationContext.h"
#include "CommandDispatcher.h"

#include <QMainWindow>

#include <memory>

namespace orvalia {

class Clock;
class FileDialogs;
class IdSource;
class OverlayDialogs;
class RecordStore;
class Shell;
struct FirstRunConfig;

// The application's only window. Every dialog and form is drawn inside it; the shell fills it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `files` may be given by tests; by default the platform's choosers are used.
    MainWindow(const ApplicationContext &context, RecordStore &store, const Clock &clock, IdSource &ids,
               const FirstRunConfig &firstRun, FileDialogs *files = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    Shell &shell() { return *m_shell; }
    // The host commands the application calls, "save_pdf_text" among them.
    CommandDispatcher &commands() { return m_commands; }
    OverlayDialogs &dialogs() { return *m_dialogs; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<OverlayDialogs> m_dialogs;
    std::unique_ptr<FileDialogs> m_ownFiles;
    CommandDispatcher m_commands;
    Shell *m_shell; // owned by the window as its central widget
};

} // namespace orvalia
