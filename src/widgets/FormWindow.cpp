/*
 * Shows a form as a layer over its host widget: a tinted background, and on it a scrolling page
 * with a titled box around the content. open() remembers the focus, lays the box out and gives the
 * keyboard to the first field; dismiss() undoes this and emits dismissed. Between the two,
 * noteUserInput() takes a snapshot of the shown values, and requestClose() compares it with the
 * current ones to know whether to ask before closing. InputRules is told when the layer opens and
 * closes.
 */
#include "FormWindow.h"

#include "InputRules.h"
#include "OverlayDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvalia::widgets {

QString unsavedFormQuestion() {
    return QStringLiteral("Des informations saisies dans ce formulaire ne sont pas enregistrées. "
                          "Voulez-vous fermer le formulaire sans les enregistrer ?");
}

// Builds the form hidden; open() gives it its size and shows it. `host` must not be null, as its
// size and events are used.
FormWindow::FormWindow(QWidget *host, const QString &title, int maximumWidth)
    : QWidget(host)
    , m_maximumWidth(maximumWidth)
    , m_scroll(new QScrollArea(this))
    , m_box(new QWidget)
    , m_title(new QLabel(title))
    , m_contentLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("formWindow"));
    setAccessibleName(title);
    InputRules::install();
    hide();
    // Names first: the style sheet is matched when a widget is first laid out.
    m_box->setObjectName(QStringLiteral("formBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    // Leaves the viewport unfilled so that the tint from paintEvent() shows around the box.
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
    m_title->setTextFormat(Qt::PlainText); // titles may quote a name typed by the user
    auto *close = new QPushButton(QStringLiteral("×"), titleBar);
    close->setObjectName(QStringLiteral("formClose"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &FormWindow::runCloseAction);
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

    // The form is not in a layout of the host, so it watches the host's resize events to keep
    // covering it.
    host->installEventFilter(this);
}

// Puts a new form in the place of the current one, without asking about unsaved input. The old one
// is dismissed first, which hands the focus back to the widget behind, and open() then remembers
// that widget for the new form.
FormWindow *FormWindow::replace(QPointer<FormWindow> &current, QWidget *host, const QString &title,
                                QWidget *content, int maximumWidth) {
    if (current) {
        current->dismiss();
        // dismiss() does nothing on a hidden form, so the deletion is asked for here as well.
        current->deleteLater();
    }
    auto *form = new FormWindow(host, title, maximumWidth);
    form->setContent(content);
    // Deletion waits for the event loop, so a form may be dismissed from one of its own buttons.
    connect(form, &FormWindow::dismissed, form, &QObject::deleteLater);
    current = form;
    form->open();
    return form;
}

// The layout takes ownership of `content`. It must not be the widget already set, which is
// scheduled for deletion here.
void FormWindow::setContent(QWidget *content) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_contentLayout->addWidget(content);
}

FormWindow::~FormWindow() {
    // Deleting the form's fields moves the focus: by then this is no longer a form window.
    disconnect(m_focusWatch);
    // Covers a form deleted while still open; after dismiss() this is a second call for the same
    // layer.
    InputRules::layerClosed(this);
}

void FormWindow::setTitle(const QString &title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void FormWindow::open() {
    // Read before anything is shown, while the focus is still on the widget to return to.
    m_previousFocus = QApplication::focusWidget();
    // A form opened again starts without a snapshot, so earlier input no longer counts as unsaved.
    m_before.reset();
    layoutBox();
    InputRules::layerOpened(this);
    show();
    raise();
    // Dialogs already open stay above the form.
    for (QObject *sibling : parentWidget()->children()) {
        if (auto *overlay = qobject_cast<DialogOverlay *>(sibling); overlay && overlay->isVisible())
            overlay->raise();
    }
    // The first field of the form takes the keyboard.
    if (m_content) {
        if (QWidget *first = InputRules::firstFocusable(m_content))
            first->setFocus(Qt::OtherFocusReason);
        else
            m_content->setFocus(Qt::OtherFocusReason);
    }
}

// focusChanged reports the whole application, with a null widget when the focus is lost, so
// anything outside the box is ignored. The field is kept 16 pixels from the sides and 48 from the
// top and bottom.
void FormWindow::reveal(QWidget *field) {
    if (field && isVisible() && m_box->isAncestorOf(field))
        m_scroll->ensureWidgetVisible(field, 16, 48);
}

void FormWindow::dismiss() {
    if (!isVisible())
        return;
    hide();
    InputRules::layerClosed(this);
    // The widget may have been hidden or disabled while the form was open; the focus is then left
    // where it is.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Emitted last, when the form is hidden and the focus settled, so slots see the final state.
    Q_EMIT dismissed();
}

// A close action replaces dismiss(), so it has to dismiss the form itself if the form is to go
// away.
void FormWindow::runCloseAction() {
    if (m_closeAction)
        m_closeAction();
    else
        dismiss();
}

// Keeps the first snapshot until the next open(). It must be called before the first change
// reaches a field, or that change would be part of the starting values.
void FormWindow::noteUserInput() {
    if (!m_before && isVisible())
        m_before = shownValues();
}

QStringList FormWindow::shownValues() const {
    // What the user can change in a form, field by field, and what it shows in answer (totals,
    // lines added to a list).
    QStringList values;
    if (!m_content)
        return values;
    // The values are compared by position, so a field added or removed counts as a change too.
    // Spin boxes are covered by the line edit inside them, and an item view counts through its
    // number of rows.
    for (const QWidget *widget : m_content->findChildren<QWidget *>()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(widget))
            values << line->text();
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
            values << plain->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
            values << rich->toPlainText();
        else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            values << QString::number(combo->currentIndex()) + combo->currentText();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
                 button && button->isCheckable())
            values << QString::number(button->isChecked());
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            values << label->text();
        else if (const auto *list = qobject_cast<const QAbstractItemView *>(widget))
            values << QString::number(list->model() ? list->model()->rowCount() : 0);
    }
    return values;
}

// Compares values rather than keystrokes: a field changed from "12" to "13" and back to "12" is
// not unsaved input.
bool FormWindow::hasTypedInput() const {
    return m_before && *m_before != shownValues();
}

void FormWindow::requestClose() {
    if (!isVisible())
        return;
    if (hasTypedInput()) {
        // The form may be deleted while the question is open. The pointer is tested first
        // afterwards, before any member is used.
        const QPointer<FormWindow> self(this);
        const QString confirm = QStringLiteral("Fermer sans enregistrer");
        const QString cancel = QStringLiteral("Continuer la saisie");
        // A question function, when set, stands in for the real dialog and answers true to close.
        const bool close =
            m_question ? m_question(unsavedFormQuestion(), confirm, cancel)
                       : OverlayDialogs(parentWidget()).askConfirm(unsavedFormQuestion(), confirm, cancel);
        if (!self || !close)
            return;
    }
    runCloseAction();
}

void FormWindow::layoutBox() {
    QWidget *host = parentWidget();
    setGeometry(host->rect());
    m_scroll->setGeometry(rect());
    // The 32 pixels are the page's left and right margins of 16. With a maximum of 640, a host
    // 1000 wide gives 640 and one 500 wide gives 468; below 232 the box stays at 200.
    m_box->setFixedWidth(std::max(200, std::min(m_maximumWidth, host->width() - 32)));
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layoutBox();
    // The base class returns false, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void FormWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(76, 29, 149, 128)); // violet at half opacity
}

void FormWindow::keyPressEvent(QKeyEvent *event) {
    // No key reaches the view underneath.
    event->accept();
    // Keys that the focused field leaves unused climb up to here. Closing comes last because it
    // may end the form's life.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        requestClose();
}

void FormWindow::mousePressEvent(QMouseEvent *event) {
    // An accepted press does not travel on to the host, and a click beside the box does not close
    // the form.
    event->accept();
}

bool FormWindow::focusNextPrevChild(bool next) {
    // Tab goes round the form's own fields and buttons, never to the window behind.
    InputRules::focusNextInside(this, next);
    // A child's Tab climbs through its parents to this method; true tells Qt that the move is
    // done, so it goes no further up.
    return true;
}

} // namespace orvalia::widgets
