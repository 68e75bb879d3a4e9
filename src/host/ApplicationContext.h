#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace orvalia::host {

struct MainWindowSettings {
    QString label;
    QString title;
    QSize initialSize;
    QSize minimumSize;
    bool resizable = true;
};

// The fixed configuration of the product and of its one window, built once at start.
struct ApplicationContext {
    QString productName;
    QString version;
    QString applicationIdentifier;
    QString description;
    MainWindowSettings mainWindow;
};

ApplicationContext buildApplicationContext();

// Builds the context on a start-up thread with an 8 MiB stack and hands it back to the caller's
// thread. On failure returns nothing and sets `error` to the message to print.
std::optional<ApplicationContext> buildApplicationContextOnStartupThread(QString *error);

// Keeps the memory of the whole program in one allocator arena. The worker threads read years of
// records beside the window: with an arena per thread, what one thread frees is not reused by
// another, and the memory at rest grows by a fifth. Called first thing in main().
void shareOneMemoryArena();

} // namespace orvalia::host
