#pragma once

#include "ApplicationContext.h"

#include <QMainWindow>

#include <memory>

namespace orvalia {

class Clock;
class Collections;
class OverlayDialogs;
class RecordStore;

// The application's only window. It owns the business data for the whole run and shows the
// application's pages; every dialog is drawn inside it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(const ApplicationContext &context, RecordStore &store, const Clock &clock,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    Collections &collections() { return *m_collections; }
    OverlayDialogs &dialogs() { return *m_dialogs; }

private:
    QWidget *buildWelcomePage();

    std::unique_ptr<Collections> m_collections;
    std::unique_ptr<OverlayDialogs> m_dialogs;
};

// Told to the user when a change could not be written to the disk.
QString storageFailureMessage();

} // namespace orvalia
