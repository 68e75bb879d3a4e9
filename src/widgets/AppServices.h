#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvalia::domain {
class Clock;
class IdSource;
} // namespace orvalia::domain

namespace orvalia::store {
class Collections;
} // namespace orvalia::store

namespace orvalia::widgets {

class DialogService;
class FileDialogs;

// Saves document lines as a PDF where the user chooses and tells the user the outcome; true
// when a file was written.
using SavePdf =
    std::function<bool(const QString &defaultName, const QStringList &lines, const QString &pageFormat)>;
// Composes and saves an invoice of the given kind ("order", "client-bill") for a record.
using PrintInvoice =
    std::function<void(const QString &kind, const QJsonObject &record, const QString &pageFormat)>;

// What every view is handed by the shell: the business data, the dialogs, the injected clock,
// identifiers and file choosers, the printing services, and the window in which form windows
// are drawn.
struct AppServices {
    store::Collections &collections;
    DialogService &dialogs;
    const domain::Clock &clock;
    domain::IdSource &ids;
    FileDialogs &files;
    SavePdf savePdf;
    PrintInvoice printInvoice;
    QWidget *overlayHost = nullptr;
};

} // namespace orvalia::widgets
