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

// The lines of a document to save: a list, or a source that hands them one by one, so that a
// document of thousands of pages is written as its lines are composed and never held whole. A
// source may be called more than once and hands the same lines each time.
class PdfLines {
public:
    using Sink = std::function<void(const QString &line)>;
    using Source = std::function<void(const Sink &line)>;

    PdfLines(QStringList lines) // NOLINT: every document but the long ones is a list
        : m_list(std::move(lines)) {}
    // `count`, when known, is the number of lines the source hands: the writing tells its progress.
    static PdfLines streamed(Source source, qsizetype count = 0) {
        PdfLines lines{QStringList()};
        lines.m_source = std::move(source);
        lines.m_count = count;
        return lines;
    }

    bool isStreamed() const { return bool(m_source); }
    // The list; empty for a source.
    const QStringList &list() const { return m_list; }
    const Source &source() const { return m_source; }
    // The number of lines: of the list, or as announced by the source (0 when unknown).
    qsizetype count() const { return m_source ? m_count : m_list.size(); }
    void forEach(const Sink &line) const {
        if (m_source) {
            m_source(line);
            return;
        }
        for (const QString &each : m_list)
            line(each);
    }
    QStringList toList() const {
        if (!m_source)
            return m_list;
        QStringList all;
        m_source([&all](const QString &line) { all.append(line); });
        return all;
    }

private:
    QStringList m_list;
    Source m_source;
    qsizetype m_count = 0;
};

// Saves document lines as a PDF where the user chooses and tells the user the outcome; true
// when a file was written.
using SavePdf =
    std::function<bool(const QString &defaultName, const PdfLines &lines, const QString &pageFormat)>;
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
