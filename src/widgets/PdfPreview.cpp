/*
 * Shows a PDF with page navigation, zoom and thumbnails, prints it, and can run the whole as a
 * blocking preview over a host window. One QPdfDocument, loaded in the constructor, feeds the page
 * view, the thumbnail model and the printing. Page changes from the buttons, keys and thumbnails
 * go through goToPage() to the view's navigator, and pageShown() then brings the label, buttons
 * and thumbnail selection into line. The zoom box holds the zoom choice: zooming in or out only
 * selects another entry, and applyZoom() carries it to the view. The device behind the document
 * must stay open as long as the preview exists.
 */
#include "PdfPreview.h"

#include "Button.h"
#include "FormWindow.h"

#include <QAbstractListModel>
#include <QCache>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvalia::widgets {

namespace {

// The zoom choices: fitted to the width, the whole page, then percentages.
constexpr int kFitWidth = 0;
// These two values are positions in the zoom box, so the entries must be added in this order; the
// percentages follow from position 2.
constexpr int kWholePage = 1;
// Kept in ascending order, because zoomIn() and zoomOut() take the first match they meet when
// searching up or down.
constexpr std::array<int, 8> kPercentages = {50, 75, 100, 125, 150, 200, 300, 400};
constexpr int kThumbnailWidth = 96;
// Beyond this many pages, the document is shown a page at a time: laying out every page at once
// would read every page's size, tens of megabytes for a statement of years.
constexpr int kContinuousPages = 100;

// The pages of the document as small pictures, drawn when the list shows them and kept for a while.
class PageThumbnails : public QAbstractListModel {
public:
    // The document is borrowed and must outlive the model. When its page count changes, the cached
    // pictures may belong to other pages under the same numbers, so they are dropped within the
    // reset.
    explicit PageThumbnails(QPdfDocument *document, QObject *parent)
        : QAbstractListModel(parent)
        , m_document(document) {
        connect(document, &QPdfDocument::pageCountChanged, this, [this] {
            beginResetModel();
            m_cache.clear();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : m_document->pageCount();
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        const int page = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(page + 1);
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return QStringLiteral("Page %1").arg(page + 1);
        // The height follows the page's proportions: A4 at 595 by 842 points gives 96 by 136
        // pixels. A receipt of 164 by 1600 points gives 937 pixels, cut to 192. A page without a
        // size has no picture, which also avoids a division by zero.
        case Qt::DecorationRole: {
            if (const QImage *image = m_cache.object(page))
                return *image;
            const QSizeF points = m_document->pagePointSize(page);
            if (points.isEmpty())
                return {};
            const QSize size(kThumbnailWidth,
                             std::max(1, qRound(kThumbnailWidth * points.height() / points.width())));
            // Very long pages (a receipt) are cut at twice the width: the top says enough.
            QImage image = m_document->render(page, size);
            if (image.height() > 2 * kThumbnailWidth)
                image = image.copy(0, 0, image.width(), 2 * kThumbnailWidth);
            // The cache owns the copy it is given and may delete it at a later insert, so the
            // local image is returned rather than the cached one.
            m_cache.insert(page, new QImage(image));
            return image;
        }
        default:
            return {};
        }
    }

private:
    QPdfDocument *m_document;
    // Each picture counts for 1, so up to 120 are kept and the least recently used go first. It is
    // mutable because data() is const yet fills it.
    mutable QCache<int, QImage> m_cache{120};
};

QToolButton *glyphButton(const QString &glyph, const QString &name) {
    auto *button = new QToolButton;
    button->setText(glyph);
    // The glyph alone means little to a screen reader, so the name is given apart and doubles as
    // the tooltip.
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setObjectName(QStringLiteral("previewTool"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(false);
    button->setMinimumSize(34, 34);
    return button;
}

} // namespace

PdfPreview::PdfPreview(QIODevice *pdf, QWidget *parent)
    : QWidget(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
    , m_thumbnails(new QListView(this))
    , m_previous(glyphButton(QStringLiteral("‹"), QStringLiteral("Page précédente")))
    , m_next(glyphButton(QStringLiteral("›"), QStringLiteral("Page suivante")))
    , m_pageLabel(new QLabel)
    , m_zoomOut(glyphButton(QStringLiteral("−"), QStringLiteral("Zoom arrière")))
    , m_zoomIn(glyphButton(QStringLiteral("+"), QStringLiteral("Zoom avant")))
    , m_zoom(new QComboBox)
    , m_print(new Button(QStringLiteral("Imprimer…"), Button::Kind::Outline))
    , m_save(new Button(QStringLiteral("Enregistrer le PDF…"), Button::Kind::Primary)) {
    setObjectName(QStringLiteral("pdfPreview"));
    // Loaded before the rest is set up, since the page mode and the thumbnails' visibility are
    // decided once, from the page count. A document that fails to load counts no pages, which
    // leaves the label empty and both page buttons disabled.
    m_document->load(pdf);

    m_view->setObjectName(QStringLiteral("previewPages"));
    m_view->setAccessibleName(QStringLiteral("Aperçu du document"));
    m_view->setDocument(m_document);
    m_view->setPageMode(m_document->pageCount() > kContinuousPages ? QPdfView::PageMode::SinglePage
                                                                   : QPdfView::PageMode::MultiPage);
    m_view->installEventFilter(this);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(12, 12, 12, 12));
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setMinimumSize(240, 200);

    m_thumbnails->setObjectName(QStringLiteral("previewThumbnails"));
    m_thumbnails->setAccessibleName(QStringLiteral("Miniatures des pages"));
    m_thumbnails->setModel(new PageThumbnails(m_document, m_thumbnails));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    // The list takes one item's size for all; measuring each would ask the model for its picture
    // and so draw every page.
    m_thumbnails->setUniformItemSizes(true);
    // The same height limit as the cut in the model, so a long page's picture fits unscaled.
    m_thumbnails->setIconSize(QSize(kThumbnailWidth, 2 * kThumbnailWidth));
    m_thumbnails->setSpacing(6);
    m_thumbnails->setFixedWidth(kThumbnailWidth + 52);
    m_thumbnails->setVisible(m_document->pageCount() > 2);

    m_pageLabel->setObjectName(QStringLiteral("previewPageLabel"));
    m_pageLabel->setMinimumWidth(96);
    m_pageLabel->setAlignment(Qt::AlignCenter);

    m_zoom->setObjectName(QStringLiteral("previewZoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    m_zoom->addItem(QStringLiteral("Ajuster à la largeur"));
    m_zoom->addItem(QStringLiteral("Page entière"));
    // The percentage travels as item data, which is what the zoom methods read; the two fitted
    // entries have none.
    for (int percent : kPercentages)
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    auto *zoomLabel = new QLabel(QStringLiteral("Zoom"));
    zoomLabel->setBuddy(m_zoom);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(6);
    tools->addWidget(m_previous);
    tools->addWidget(m_pageLabel);
    tools->addWidget(m_next);
    tools->addSpacing(16);
    tools->addWidget(zoomLabel);
    tools->addWidget(m_zoomOut);
    tools->addWidget(m_zoom);
    tools->addWidget(m_zoomIn);
    tools->addStretch();
    tools->addWidget(m_print);
    tools->addWidget(m_save);

    auto *pages = new QHBoxLayout;
    pages->setSpacing(10);
    pages->addWidget(m_thumbnails);
    pages->addWidget(m_view, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(tools);
    layout->addLayout(pages, 1);

    QPdfPageNavigator *navigator = m_view->pageNavigator();
    connect(navigator, &QPdfPageNavigator::currentPageChanged, this, &PdfPreview::pageShown);
    connect(m_previous, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(m_zoomIn, &QToolButton::clicked, this, &PdfPreview::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &PdfPreview::zoomOut);
    // Connected after the box is filled, since adding the first entry already changes its index.
    // The view was set to fit the width above, which matches that entry.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &PdfPreview::applyZoom);
    // A click covers the mouse, and activation covers Enter in the list; when both come for one
    // press, the second goes to the same page again.
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex &index) { goToPage(index.row()); });
    connect(m_thumbnails, &QListView::activated, this,
            [this](const QModelIndex &index) { goToPage(index.row()); });
    connect(m_save, &QPushButton::clicked, this, &PdfPreview::saveAsked);
    connect(m_print, &QPushButton::clicked, this, &PdfPreview::printAsked);
    // No page change is signalled for the first page, so the label and buttons get their first
    // state here.
    pageShown(0);
}

// Children are destroyed in the order they were added, and the document was added before the view.
PdfPreview::~PdfPreview() {
    // The view draws from the document: it goes first.
    m_view->setDocument(nullptr);
}

int PdfPreview::pageCount() const {
    return m_document->pageCount();
}

int PdfPreview::currentPage() const {
    return m_view->pageNavigator()->currentPage();
}

void PdfPreview::goToPage(int page) {
    if (pageCount() == 0)
        return;
    // Callers pass the current page plus or minus one without checking it; in a document of 5
    // pages, 5 becomes 4 and -1 becomes 0.
    page = std::clamp(page, 0, pageCount() - 1);
    // Passing the view's own factor keeps the jump from asking for another zoom.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
    pageShown(page);
}

// Safe to repeat for the same page: it is reached from the navigator as the user scrolls, and
// directly from goToPage() and the constructor. Page 0 of 3 reads "Page 1 / 3", with only the next
// button enabled.
void PdfPreview::pageShown(int page) {
    const int count = pageCount();
    m_pageLabel->setText(count == 0 ? QString() : QStringLiteral("Page %1 / %2").arg(page + 1).arg(count));
    m_pageLabel->setAccessibleName(m_pageLabel->text());
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    // The count is tested too because nothing is visible yet when the constructor calls this.
    if (m_thumbnails->isVisible() || count > 2) {
        const QModelIndex index = m_thumbnails->model()->index(page, 0);
        // Only a real change moves the selection, so the list does not scroll back under the user.
        // Setting the current index emits neither clicked nor activated, so this does not lead
        // back to goToPage().
        if (index.isValid() && m_thumbnails->currentIndex() != index) {
            m_thumbnails->setCurrentIndex(index);
            m_thumbnails->scrollTo(index);
        }
    }
}

qreal PdfPreview::zoomFactor() const {
    return m_view->zoomMode() == QPdfView::ZoomMode::Custom ? m_view->zoomFactor() : 0;
}

// Takes a position in the zoom box, not a percentage: position 5 holds 125 and gives a factor of
// 1.25.
void PdfPreview::applyZoom(int choice) {
    if (choice == kFitWidth) {
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    } else if (choice == kWholePage) {
        m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    } else {
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(m_zoom->itemData(choice).toInt() / 100.0);
    }
}

void PdfPreview::zoomIn() {
    // From a fitted zoom, the next percentage above the factor it shows.
    const int percent = qRound(m_view->zoomFactor() * 100);
    // At 100 the first larger entry is 125. At 400 nothing is larger and the zoom stays, but from
    // a fitted choice the last entry is taken even then, so the button still leaves the fitted
    // mode.
    for (int i = 2; i < m_zoom->count(); ++i) {
        if (m_zoom->itemData(i).toInt() > percent ||
            (m_zoom->currentIndex() < 2 && i == m_zoom->count() - 1)) {
            m_zoom->setCurrentIndex(i);
            return;
        }
    }
}

void PdfPreview::zoomOut() {
    const int percent = qRound(m_view->zoomFactor() * 100);
    // Searches downwards, so the first smaller entry is the nearest: 100 gives 75.
    for (int i = m_zoom->count() - 1; i >= 2; --i) {
        if (m_zoom->itemData(i).toInt() < percent) {
            m_zoom->setCurrentIndex(i);
            return;
        }
    }
    // Nothing is smaller, so the lowest percentage is chosen; if it was already selected, the box
    // signals no change.
    m_zoom->setCurrentIndex(2);
}

void PdfPreview::keyPressEvent(QKeyEvent *event) {
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    // The equals key counts as plus because many keyboards have plus on its shifted position.
    if (control && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        zoomIn();
    } else if (control && event->key() == Qt::Key_Minus) {
        zoomOut();
    } else if (event->key() == Qt::Key_PageDown && control) {
        goToPage(currentPage() + 1);
    } else if (event->key() == Qt::Key_PageUp && control) {
        goToPage(currentPage() - 1);
    } else {
        // Other keys go on unaccepted by this method, so the widgets above can still act on them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Follows one window at a time: a new call stops watching the former one, and a null window ends
// the following with the last height kept. With 164 reserved, a window 900 high gives 736, and one
// 400 high gives the minimum of 280.
void PdfPreview::fitHeightTo(QWidget *window, int reserved) {
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_reserved = reserved;
    if (window) {
        window->installEventFilter(this);
        setFixedHeight(std::max(280, window->height() - reserved));
    }
}

bool PdfPreview::eventFilter(QObject *watched, QEvent *event) {
    // A page at a time, Page Down and Page Up turn the pages.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        m_view->pageMode() == QPdfView::PageMode::SinglePage) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
            // The key is consumed, so the view does not scroll as well and keyPressEvent() does
            // not turn a second page when Ctrl is held. With continuous pages the view keeps these
            // keys for its own scrolling.
            goToPage(currentPage() + (key->key() == Qt::Key_PageDown ? 1 : -1));
            return true;
        }
    }
    if (watched == m_window && event->type() == QEvent::Resize)
        setFixedHeight(std::max(280, m_window->height() - m_reserved));
    return QWidget::eventFilter(watched, event);
}

void printPdf(QPdfDocument &document, QWidget *parent, const QString &jobName) {
    const int count = document.pageCount();
    if (count == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Orvalia"));
    // The paper of the first page: A4, A5, or the receipt's roll width and length.
    const QSizeF first = document.pagePointSize(0);
    // A size close to a standard one is taken as that paper; another, such as a receipt's, stays a
    // custom size.
    printer.setPageSize(QPageSize(first, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    // Puts the painter's origin at the corner of the paper rather than of the printable area; the
    // PDF pages bring their own margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setFromTo(1, count);

    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;

    int from = 0;
    int to = count - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The dialog counts pages from 1 and the document from 0, so 3 to 5 becomes 2 to 4. The
        // end is held at or above the start, so at least one page is printed.
        from = std::clamp(printer.fromPage() - 1, 0, count - 1);
        to = std::clamp(printer.toPage() - 1, from, count - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        to = from;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Limits the memory taken by a page: at 300 dots per inch A4 is already 2479 by 3508 pixels,
    // and a printer of 1200 would need sixteen times as many.
    const int dpi = std::min(printer.resolution(), 300);
    for (int page = from; page <= to; ++page) {
        // Beginning to paint already opens the first sheet, so a new one is asked for only from
        // the second page on.
        if (page > from)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(
            page, QSize(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0)));
        // The page at its own size from the paper's top left corner: a receipt keeps its width.
        const QRectF target(QPointF(0, 0), points * (printer.resolution() / 72.0));
        // The target is in the printer's own units, so a picture drawn at 300 is enlarged four
        // times on a 1200 printer and the printed size stays right.
        painter.drawImage(target, image);
    }
    painter.end();
}

// Blocks until the window is dismissed or destroyed, so pdf and actions need to stay valid only
// for the length of the call.
bool runPdfPreview(QWidget *host, const QString &title, QIODevice &pdf, const PreviewActions &actions) {
    if (!host)
        return false;
    QPointer<FormWindow> current;
    auto *preview = new PdfPreview(&pdf);
    FormWindow *window = FormWindow::replace(current, host, title, preview, 1180);
    window->setObjectName(QStringLiteral("previewWindow"));
    // Nothing is typed in a preview: it closes without a question.
    window->setCloseQuestion([](const QString &, const QString &, const QString &) { return true; });
    // The box is as tall as the window allows: its margins, title bar and content margins aside.
    preview->fitHeightTo(host, 64 + 58 + 42);
    // Gives the keyboard to the pages, so the paging keys work without a click first.
    preview->pageView()->setFocus(Qt::OtherFocusReason);

    bool saved = false;
    QObject::connect(preview, &PdfPreview::saveAsked, preview, [&actions, &saved] {
        // Once a save has succeeded the result stays true, even if a later one is cancelled. An
        // empty action does nothing.
        if (actions.save && actions.save())
            saved = true;
    });
    QObject::connect(preview, &PdfPreview::printAsked, preview, [&actions, preview, title] {
        // A given print action replaces the system dialog entirely; it receives the document
        // already loaded for the view.
        if (actions.print)
            actions.print(*preview->document());
        else
            printPdf(*preview->document(), preview->window(), title);
    });

    QEventLoop loop;
    QObject::connect(window, &FormWindow::dismissed, &loop, &QEventLoop::quit);
    // The window can be destroyed without being dismissed, for example along with the host, and
    // the loop must end then too.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    // Deleted at once rather than later, because the preview reads from the caller's device and
    // its connections hold references to actions and saved, which end with this call.
    if (current) {
        current->dismiss();
        delete current;
    }
    return saved;
}

PdfPreview *openPdfPreview(QWidget *host) {
    if (!host)
        return nullptr;
    for (auto *preview : host->findChildren<PdfPreview *>()) {
        // A preview that exists but is hidden, such as one already put away, does not count as
        // open.
        if (preview->isVisible())
            return preview;
    }
    return nullptr;
}

} // namespace orvalia::widgets
