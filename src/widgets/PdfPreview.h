#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QIODevice;
class QLabel;
class QListView;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace orvalia::widgets {

class Button;

// What the preview's two actions do.
struct PreviewActions {
    // "Enregistrer le PDF…": saves the document where the user chooses; true when a file was written.
    std::function<bool()> save;
    // "Imprimer…": by default the system's print dialog over the preview (see printPdf).
    std::function<void(QPdfDocument &document)> print;
};

// A PDF document seen before it is saved or printed: its pages one under the other, zoom (fit
// to the width, whole page, or a percentage), page navigation, thumbnails of the pages for a
// long document, and the actions "Enregistrer le PDF…" and "Imprimer…". It reads the document
// from a device that stays open while it is shown; a long document is never held whole, its
// pages are drawn as they come into view, and beyond a hundred pages it is shown a page at a time
// (Page Down and Page Up turn them).
class PdfPreview : public QWidget {
    Q_OBJECT

public:
    explicit PdfPreview(QIODevice *pdf, QWidget *parent = nullptr);
    ~PdfPreview() override;

    QPdfDocument *document() const { return m_document; }
    QPdfView *pageView() const { return m_view; }
    int pageCount() const;
    // The page shown at the top of the view, from 0.
    int currentPage() const;
    void goToPage(int page);
    // The zoom as a factor (1 is 100 %) when a percentage is chosen, 0 when fitted.
    qreal zoomFactor() const;
    void zoomIn();
    void zoomOut();

    Button *saveButton() const { return m_save; }
    Button *printButton() const { return m_print; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QComboBox *zoomChoice() const { return m_zoom; }
    QLabel *pageLabel() const { return m_pageLabel; }
    // Shown for documents of more than two pages.
    QListView *thumbnails() const { return m_thumbnails; }

    // Keeps the preview as tall as the window it is shown in allows.
    void fitHeightTo(QWidget *window, int reserved);

Q_SIGNALS:
    void saveAsked();
    void printAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyZoom(int choice);
    void pageShown(int page);

    QPdfDocument *m_document;
    QPdfView *m_view;
    QListView *m_thumbnails;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_pageLabel;
    QToolButton *m_zoomOut;
    QToolButton *m_zoomIn;
    QComboBox *m_zoom;
    Button *m_print;
    Button *m_save;
    QPointer<QWidget> m_window;
    int m_reserved = 0;
};

// Prints the document through the system's print dialog: each page at its own size (A4, A5, or
// a receipt at the width of its 58 or 80 mm roll), drawn at up to 300 dots per inch.
void printPdf(QPdfDocument &document, QWidget *parent, const QString &jobName);

// Opens the preview in a form window over `host` titled `title`, and waits (the window keeps
// working) until it is closed by its close button or Escape. True when the document was saved
// from it.
bool runPdfPreview(QWidget *host, const QString &title, QIODevice &pdf, const PreviewActions &actions);

// The preview window open over `host`, if any (for tests).
PdfPreview *openPdfPreview(QWidget *host);

} // namespace orvalia::widgets
