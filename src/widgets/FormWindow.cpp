#include "FormWindow.h"

#include "OverlayDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvalia::widgets {

FormWindow::FormWindow(QWidget *host, const QString &title, int maximumWidth)
    : QWidget(host)
    , m_maximumWidth(maximumWidth)
    , m_scroll(new QScrollArea(this))
    , m_box(new QWidget)
    , m_title(new QLabel(title))
    , m_contentLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("formWindow"));
    setAccessibleName(title);
    hide();
    // Names first: the style sheet is matched when a widget is first laid out.
    m_box->setObjectName(QStringLiteral("formBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("formPage"));
    // Stretches rather than an alignment let wrapped texts in the form take their full height.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_box);
    row->addStretch();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 32, 16, 32);
    pageLayout->addLayout(row);
    pageLayout->addStretch();
    m_scroll->setWidget(page);
    // A field that takes the keyboard, by Tab or because it was left empty, is scrolled into view.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { reveal(now); });

    auto *titleBar = new QWidget(m_box);
    titleBar->setObjectName(QStringLiteral("formTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    m_title->setObjectName(QStringLiteral("formTitle"));
    auto *close = new QPushButton(QStringLiteral("×"), titleBar);
    close->setObjectName(QStringLiteral("formClose"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
        else
            dismiss();
    });
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(24, 16, 14, 14);
    titleLayout->addWidget(m_title, 1);
    titleLayout->addWidget(close);

    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(titleBar);
    m_contentLayout->setContentsMargins(24, 18, 24, 24);
    boxLayout->addLayout(m_contentLayout);

    host->installEventFilter(this);
}

FormWindow *FormWindow::replace(QPointer<FormWindow> &current, QWidget *host, const QString &title,
                                QWidget *content, int maximumWidth) {
    if (current) {
        current->dismiss();
        current->deleteLater();
    }
    auto *form = new FormWindow(host, title, maximumWidth);
    form->setContent(content);
    connect(form, &FormWindow::dismissed, form, &QObject::deleteLater);
    current = form;
    form->open();
    return form;
}

void FormWindow::setContent(QWidget *content) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_contentLayout->addWidget(content);
}

FormWindow::~FormWindow() {
    // Deleting the form's fields moves the focus: by then this is no longer a form window.
    disconnect(m_focusWatch);
}

void FormWindow::setTitle(const QString &title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void FormWindow::open() {
    m_previousFocus = QApplication::focusWidget();
    layoutBox();
    show();
    raise();
    // Dialogs already open stay above the form.
    for (QObject *sibling : parentWidget()->children()) {
        if (auto *overlay = qobject_cast<DialogOverlay *>(sibling); overlay && overlay->isVisible())
            overlay->raise();
    }
    // The first field of the form takes the keyboard.
    if (m_content) {
        QWidget *first = m_content;
        while (first && first->focusPolicy() == Qt::NoFocus)
            first = first->nextInFocusChain() != m_content ? first->nextInFocusChain() : nullptr;
        if (first && m_content->isAncestorOf(first))
            first->setFocus(Qt::OtherFocusReason);
        else
            m_content->setFocus(Qt::OtherFocusReason);
    }
}

void FormWindow::reveal(QWidget *field) {
    if (field && isVisible() && m_box->isAncestorOf(field))
        m_scroll->ensureWidgetVisible(field, 16, 48);
}

void FormWindow::dismiss() {
    if (!isVisible())
        return;
    hide();
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT dismissed();
}

void FormWindow::layoutBox() {
    QWidget *host = parentWidget();
    setGeometry(host->rect());
    m_scroll->setGeometry(rect());
    m_box->setFixedWidth(std::max(200, std::min(m_maximumWidth, host->width() - 32)));
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layoutBox();
    return QWidget::eventFilter(watched, event);
}

void FormWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(76, 29, 149, 128)); // violet at half opacity
}

void FormWindow::keyPressEvent(QKeyEvent *event) {
    // Escape does not close a form; no key reaches the view underneath.
    event->accept();
}

void FormWindow::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

} // namespace orvalia::widgets
