#pragma once

#include "ApplicationContext.h"
#include "CommandDispatcher.h"
#include "store/DeskSetup.h"

#include <QMainWindow>

#include <functional>
#include <memory>

namespace orvalia::domain {
class Clock;
class IdSource;
} // namespace orvalia::domain

namespace orvalia::store {
class RecordStore;
struct FirstRunConfig;
} // namespace orvalia::store

namespace orvalia::widgets {
class FileDialogs;
class OverlayDialogs;
} // namespace orvalia::widgets

namespace orvalia::shell {
class Shell;
} // namespace orvalia::shell

namespace orvalia::host {

// The application's only window. Every dialog and form is drawn inside it; the shell fills it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // This desk's setup, where it is kept, and how the program starts again on another store.
    struct Desk {
        store::DeskSetup setup;
        QString setupPath;
        QString passwordPath;
        std::function<void()> restartProgram;
    };

    // `files` may be given by tests; by default the platform's choosers are used.
    MainWindow(const ApplicationContext &context, store::RecordStore &store, const domain::Clock &clock,
               domain::IdSource &ids, const store::FirstRunConfig &firstRun,
               widgets::FileDialogs *files = nullptr, QWidget *parent = nullptr, Desk desk = {});
    ~MainWindow() override;

    shell::Shell &shell() { return *m_shell; }
    // The host commands the application calls, "save_pdf_text" among them.
    CommandDispatcher &commands() { return m_commands; }
    widgets::OverlayDialogs &dialogs() { return *m_dialogs; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<widgets::OverlayDialogs> m_dialogs;
    std::unique_ptr<widgets::FileDialogs> m_ownFiles;
    CommandDispatcher m_commands;
    shell::Shell *m_shell; // owned by the window as its central widget
};

} // namespace orvalia::host
