/*
 * Turns a style sheet template and the palette into the text that dresses the application's
 * windows, and sets up the application at start. The text is built once, on the first request, by
 * replacing each @name of the template, and the cached result serves later requests. The set-up
 * puts an event filter on the application; when a parentless window is polished or shown, the
 * filter gives it the sheet, and the widgets inside inherit it. The icon resources are registered
 * on the same path, before the sheet that refers to them is handed out. A window already on screen
 * when the filter is installed gets the sheet only the next time it is shown, so the set-up
 * belongs before the first window.
 */
#include "Style.h"

#include "AccessibleLayers.h"
#include "Button.h"
#include "InputRules.h"
#include "WheelGuard.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

// Resources of a static library are registered by name, from outside any namespace.
static bool initIconResources() {
    // The macro declares the resource's initialising function and calls it. Inside a namespace
    // that declaration would name a function of the namespace, which nothing defines, and the link
    // would fail. The call also gives the linker a reference to the resource's object, which it
    // may otherwise leave out of a program linked with a static library.
    Q_INIT_RESOURCE(icons);
    return true;
}

namespace orvalia::widgets {

namespace {

// Colours are named as @name and filled in from the palette.
constexpr char16_t styleSheetTemplate[] = uR"css(
QWidget {
    font-size: 13px;
    color: @slate900;
}
QMainWindow, #page {
    background: @slate100;
}
QToolTip {
    color: @slate50;
    background: @slate900;
    border: none;
    padding: 4px 6px;
}

/* Scroll bars */
QScrollBar:vertical {
    background: transparent;
    width: 10px;
    margin: 2px;
}
QScrollBar:horizontal {
    background: transparent;
    height: 10px;
    margin: 2px;
}
QScrollBar::handle:vertical {
    background: #cbd5e1;
    border-radius: 3px;
    min-height: 32px;
}
QScrollBar::handle:horizontal {
    background: #cbd5e1;
    border-radius: 3px;
    min-width: 32px;
}
QScrollBar::handle:hover { background: @slate400; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

/* Cards */
#card {
    background: @white;
    border: 1px solid @slate200;
    border-radius: 14px;
}
#cardTitle {
    font-size: 12px;
    font-weight: 800;
    letter-spacing: 1px;
    color: @slate600;
}

/* Buttons */
@Button {
    border-radius: 10px;
    font-weight: 700;
    letter-spacing: 0.5px;
    padding: 8px 16px;
    font-size: 12px;
    border: 1px solid transparent;
}
@Button[size="sm"] { padding: 4px 10px; font-size: 11px; border-radius: 8px; }
@Button[size="lg"] { padding: 12px 22px; font-size: 14px; border-radius: 12px; }
@Button[kind="primary"] {
    color: @white;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @violet, stop:1 @violetBright);
}
@Button[kind="primary"]:hover { background: @violetDark; }
@Button[kind="secondary"] { color: @violet; background: @white; border-color: @violet; }
@Button[kind="secondary"]:hover { background: @violetTint; }
@Button[kind="danger"] { color: @white; background: @red; }
@Button[kind="danger"]:hover { background: #b91c1c; }
@Button[kind="outline"] { color: @slate700; background: transparent; border-color: #cbd5e1; }
@Button[kind="outline"]:hover { background: @slate50; border-color: @slate400; }
@Button[kind="amber"] { color: #451a03; background: #fbbf24; }
@Button[kind="amber"]:hover { background: #f59e0b; }
@Button:focus { border: 2px solid @slate900; }
@Button:disabled { color: @slate400; background: @slate200; border-color: @slate200; }

/* Form fields */
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: @white;
    border: 1px solid #cbd5e1;
    border-radius: 8px;
    padding: 6px 8px;
    selection-background-color: @violetBright;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus {
    border: 1px solid @violetBright;
}
/* Choice lists open as a list under the field, every entry visible up to maxVisibleItems. */
QComboBox { combobox-popup: 0; }
QComboBox::drop-down {
    border: none;
    width: 26px;
}
QComboBox::down-arrow {
    image: url(:/icons/chevron-down.svg);
    width: 12px;
    height: 12px;
}
QComboBox QAbstractItemView, QListView#choicePopup {
    background: @white;
    border: 1px solid #cbd5e1;
    selection-background-color: @violetSoft;
    selection-color: @slate900;
    outline: none;
}
QComboBox QAbstractItemView::item, QListView#choicePopup::item { min-height: 28px; padding: 0 8px; }
QLabel#fieldLabel { font-size: 12px; font-weight: 600; color: @slate700; }

/* Tables */
QTableView {
    background: @white;
    border: 1px solid @slate200;
    border-radius: 10px;
    gridline-color: @slate100;
    selection-background-color: @violetSoft;
    selection-color: @slate900;
}
QHeaderView::section {
    background: @slate50;
    color: @slate600;
    font-weight: 700;
    font-size: 11px;
    border: none;
    border-bottom: 1px solid @slate200;
    padding: 8px 6px;
}

/* Dialogs drawn inside the window */
#dialogBox {
    background: @white;
    border: 1px solid #8b5cf6;
    border-radius: 16px;
}
#dialogBand {
    color: @white;
    font-weight: 900;
    letter-spacing: 3px;
    font-size: 12px;
    padding: 12px 18px;
    border-top-left-radius: 15px;
    border-top-right-radius: 15px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @violet, stop:1 @crimson);
}
#dialogMessage { font-size: 14px; color: #1e293b; }
#progressLayer { background: rgba(15, 23, 42, 0.62); }
#progressBox { background: @white; border-radius: 16px; }
#progressLabel { font-size: 14px; font-weight: 700; color: @indigoNight; }
#progressBox QProgressBar, #loadingBar { border: none; border-radius: 5px; background: @violetSoft; max-height: 10px; }
#progressBox QProgressBar::chunk, #loadingBar::chunk { border-radius: 5px; background: @violetBright; }
#formScroll, #formPage {
    background: transparent;
}
#formBox {
    background: @white;
    border-radius: 16px;
}
#formTitleBar {
    border-bottom: 1px solid @slate200;
}
#formTitle { font-size: 16px; font-weight: 800; color: @indigoNight; }
#formClose {
    border: none;
    font-size: 20px;
    color: @slate500;
    background: transparent;
    padding: 2px 8px;
}
#formClose:hover { color: @crimson; }

/* The shell: sidebar, header, view area */
#sidebar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @indigoNight, stop:1 #2e1065);
}
#sidebar QLabel { color: @sidebarInk; }
#sidebarBrand { font-size: 22px; font-weight: 900; letter-spacing: 4px; color: @white; }
#sidebarTagline { font-size: 11px; color: #a5b4fc; letter-spacing: 1px; }
#sidebar QToolButton {
    color: #c7d2fe;
    background: transparent;
    border: none;
    border-radius: 12px;
    padding: 8px 12px;
    font-size: 14px;
    font-weight: 600;
    text-align: left;
}
#sidebar QToolButton:hover { background: rgba(255, 255, 255, 0.08); color: @white; }
#sidebar QToolButton:checked {
    color: @white;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @violetBright, stop:1 @crimson);
}
#sidebar QToolButton:focus { border: 1px solid #a5b4fc; }
#sidebarToggle { padding: 6px; }
#userBox { background: rgba(255, 255, 255, 0.06); border-radius: 14px; }
#userInitial {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #8b5cf6, stop:1 #e11d48);
    color: @white;
    font-size: 18px;
    font-weight: 800;
    border-radius: 10px;
}
#userName { color: @white; font-weight: 700; }
#userRole { color: #a5b4fc; font-size: 11px; }
#header { background: @white; border-bottom: 1px solid @slate200; }
#headerTitle { font-size: 18px; font-weight: 900; letter-spacing: 2px; color: @indigoNight; }
#headerDate { font-size: 13px; color: @slate600; font-weight: 600; }
#headerMode { font-size: 13px; color: @slate500; }
#headerMode[offline="true"] { color: @red; font-weight: 600; }
#viewArea, #viewPage { background: @slate100; }
#placeholderTitle { font-size: 22px; font-weight: 800; color: @indigoNight; }
#placeholderText { color: @slate500; }

/* Sign-in, profile and recovery */
#signInCard { background: @white; border-radius: 20px; }
#signInBrand { font-size: 34px; font-weight: 900; letter-spacing: 6px; color: @violetDeep; }
#signInTagline { font-size: 13px; color: @slate500; }
#signInLink { color: @violet; border: none; font-weight: 600; text-align: center; padding: 6px; }
#signInLink:hover { color: @crimson; }
#firstRunPanel { background: @violetTint; border: 1px solid @violetLine; border-radius: 12px; }
#firstRunTitle { font-weight: 800; color: @violetDeep; }
#firstRunNote { color: @slate600; font-size: 12px; }
#firstRunWarning { color: #b91c1c; font-size: 12px; }
#profileBanner { background: #fff7ed; color: #9a3412; border: 1px solid #fed7aa; border-radius: 10px;
                 padding: 10px; font-weight: 700; }
#recoveryTitle { font-size: 16px; font-weight: 800; color: @indigoNight; }
#recoveryQuestion { font-weight: 700; color: @violetDeep; }

/* Settings */
#settingsNote { color: @slate500; font-size: 12px; }
#resetEverything { color: #cbd5e1; border: none; font-size: 11px; background: transparent; }
#resetEverything:hover { color: @slate400; }
#logoPreview { border: 1px solid @slate200; border-radius: 8px; padding: 2px; background: @white; }

/* Front desk: tabs, room cards, forms and tables */
QWidget[missing="true"], QLineEdit[invalid="true"] { border: 1px solid @red; background: @redSoft; }
#calendarPopup { background: @white; border: 1px solid @slate200; }
#calendarPopup #qt_calendar_navigationbar { background: @violet; }
#calendarPopup #qt_calendar_navigationbar QToolButton { color: @white; font-weight: 700; background: transparent; }
#calendarPopup QTableView { border: none; border-radius: 0; }
#calendarPopup QAbstractItemView { selection-background-color: @violetBright; selection-color: @white; }

/* Tabs of the accommodation view */
#tabStrip { background: @slate200; border-radius: 12px; }
#tabStrip QPushButton {
    border: none; border-radius: 9px; padding: 8px 18px; font-weight: 700; color: @slate600;
    background: transparent;
}
#tabStrip QPushButton:checked { background: @white; color: @violet; }
#tabStrip QPushButton:hover:!checked { color: @slate900; }

#viewTitle { font-size: 20px; font-weight: 800; color: @indigoNight; }
#viewSubtitle { color: @slate500; }
#legendItem { color: @slate600; font-size: 12px; }

/* Room cards, coloured by status */
#roomCard { border-radius: 14px; border: 1px solid @slate200; background: @white; }
#roomCard[state="free"] { background: #f0fdf4; border-color: #86efac; }
#roomCard[state="occupied"] { background: @redSoft; border-color: #fca5a5; }
#roomCard[state="cleaning"] { background: #fffbeb; border-color: #fcd34d; }
#roomCard[state="maintenance"] { background: @slate100; border-color: #cbd5e1; }
#roomStrip { border-top-left-radius: 13px; border-top-right-radius: 13px; min-height: 5px; max-height: 5px; }
#roomStrip[state="free"] { background: @green; }
#roomStrip[state="occupied"] { background: @red; }
#roomStrip[state="cleaning"] { background: @amber; }
#roomStrip[state="maintenance"] { background: @slate500; }
#roomStrip[state="other"] { background: @violet; }
#roomNumber { font-size: 19px; font-weight: 900; color: @slate900; }
#roomType { font-size: 12px; font-weight: 700; color: @violet; }
#roomDescription { color: @slate700; }
#roomDescription[empty="true"] { color: @slate400; font-style: italic; }
#roomLine { color: @slate600; font-size: 12px; }
#roomPrice { font-size: 15px; font-weight: 800; color: @slate900; }
#statusPill { border-radius: 9px; padding: 2px 9px; font-size: 11px; font-weight: 800; color: @white; }
#statusPill[state="free"] { background: @green; }
#statusPill[state="occupied"] { background: @red; }
#statusPill[state="cleaning"] { background: @amber; }
#statusPill[state="maintenance"] { background: @slate500; }
#statusPill[state="other"] { background: @violet; }
#badge {
    border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700; color: @slate700;
    background: rgba(255, 255, 255, 0.85); border: 1px solid @slate200;
}
#iconBadge { border-radius: 8px; background: rgba(255, 255, 255, 0.85); border: 1px solid @slate200; padding: 3px; }
#roomStatusChoice { padding: 4px 8px; font-size: 12px; }

/* Forms */
QDateEdit::drop-down { border: none; width: 26px; }
QDateEdit::down-arrow { image: url(:/icons/chevron-down.svg); width: 12px; height: 12px; }
#formSection {
    font-size: 12px; font-weight: 800; letter-spacing: 1px; color: @violet;
    border-bottom: 1px solid @violetSoft; padding-bottom: 6px;
}
#formHeading { font-size: 15px; font-weight: 800; color: @indigoNight; }
#formNote { color: @slate600; background: @violetTint; border: 1px solid @violetLine; border-radius: 10px; padding: 10px 12px; }
#availability { border-radius: 10px; padding: 9px 12px; font-weight: 700; }
#availability[tone="ok"] { background: #f0fdf4; color: @greenDark; border: 1px solid #86efac; }
#availability[tone="none"] { background: #fffbeb; color: @amberDark; border: 1px solid #fcd34d; }
#estimate { background: @indigoNight; border-radius: 12px; }
#estimateLabel { color: #c4b5fd; font-size: 11px; font-weight: 800; letter-spacing: 1px; }
#estimateAmount { color: @white; font-size: 20px; font-weight: 900; }
#estimateDetail { color: @violetLine; font-size: 12px; }
#otherBack {
    border: 1px solid #cbd5e1; border-radius: 8px; background: @white; color: @slate500;
    font-size: 16px; min-width: 30px; min-height: 30px;
}
#otherBack:hover { color: @crimson; border-color: @crimson; }
QCheckBox { spacing: 8px; color: @slate700; }
#documentRow { background: @slate50; border: 1px solid @slate200; border-radius: 10px; }
#documentName { font-weight: 600; color: @slate900; }
#documentSize { color: @slate500; font-size: 12px; }
#emptyNote { color: @slate400; font-style: italic; }
#tableFooter { color: @slate500; font-size: 12px; }
#tablePlaceholder { color: @slate400; font-size: 14px; font-style: italic; background: transparent; }
#resultCount { color: @slate500; font-size: 12px; font-weight: 600; }
#roomScroll, #roomScroll > QWidget > QWidget { background: transparent; }

/* Restaurant and stock */
#tableCard { border-radius: 14px; border: 1px solid @slate200; background: @slate50; }
#tableName { font-size: 16px; font-weight: 800; color: @slate900; }
#tableLine { color: @slate600; font-size: 12px; }
#tableNote { color: @slate500; font-size: 12px; font-style: italic; }
#cardAction { border: 1px solid @slate200; border-radius: 8px; background: @white; padding: 4px; }
#cardAction:hover { border-color: @violet; }
#cardAction[danger="true"]:hover { border-color: @red; background: @redSoft; }
#fieldNote { color: @slate500; font-size: 11px; }
#computedValue { font-size: 15px; font-weight: 800; color: @violetDark; padding: 6px 0; }
#supplySummary {
    color: @indigoNight; font-weight: 700; background: @violetTint; border: 1px solid @violetLine;
    border-radius: 10px; padding: 10px 12px;
}
#inventoryScroll, #inventoryScroll > QWidget > QWidget { background: transparent; }
#orderOffers, #orderOffers > QWidget > QWidget, #cartLines, #cartLines > QWidget > QWidget { background: transparent; }

/* Accounting: the financial dashboard */
#figureTitle { font-size: 12px; font-weight: 700; color: @slate500; }
#figureValue { font-size: 24px; font-weight: 800; color: @slate900; }
#figureValue[tone="positive"] { color: @green; }
#figureValue[tone="negative"] { color: @red; }
#breakdownLabel { font-size: 12px; color: @slate500; }
#breakdownValue { font-size: 12px; font-weight: 700; color: @slate700; }

/* Personnel: the pay slip form */
#payrollScroll, #payrollScroll > QWidget > QWidget { background: transparent; }
#statutoryNoteBox { background: @violetTint; border: 1px solid @violetLine; border-radius: 10px; }
#statutoryNote { color: @slate600; }
#payFigure { background: @slate50; border: 1px solid @slate200; border-radius: 10px; }
#payFigureLabel { color: @slate500; font-size: 11px; font-weight: 700; }
#cnapsFigure, #ostieFigure, #irsaFigure, #deductionsFigure { color: @slate900; font-weight: 800; }
#netFigure { color: @violet; font-weight: 900; }
#payLineAdd {
    min-width: 28px; min-height: 28px; border-radius: 8px; border: 1px solid @violetLine; background: @violetTint;
    color: @violet; font-weight: 900; font-size: 16px;
}

/* Texts shared by the restaurant, billing and dashboard views */
#mutedText { color: @slate500; font-size: 12px; }
#emptyText { color: @slate400; font-size: 13px; font-style: italic; }
#sectionHeading { font-size: 16px; font-weight: 800; color: @indigoNight; }
#noticeText {
    background: @violetTint; border: 1px solid @violetLine; border-radius: 8px; padding: 6px 10px; color: @violetDeep;
}
#linkButton { border: none; background: transparent; color: @violet; font-weight: 700; padding: 4px 8px; }
#linkButton:hover { text-decoration: underline; }

/* Dashboard */
#occupancyBar { border: none; border-radius: 4px; background: @slate100; }
#occupancyBar::chunk { border-radius: 4px; background: @violet; }
#feedTitle { font-weight: 800; color: @slate900; }
#feedDetail { color: @slate500; font-size: 12px; }

/* Restaurant: orders */
#orderBadge { border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 800; }
#orderBadge[tone="violet"] { background: @violetSoft; color: @violetDeep; }
#orderBadge[tone="amber"] { background: @amberSoft; color: @amberDark; }
#cardAmount { font-size: 16px; font-weight: 900; color: @violet; }
#orderOffer {
    text-align: left; padding: 8px 12px; border: 1px solid @slate200; border-radius: 10px; background: @white;
    color: @slate900;
}
#orderOffer:hover { border-color: @violet; background: @violetTint; }
#orderOffer:disabled { color: @slate400; background: @slate50; }
#cartPanel { background: @slate50; border: 1px solid @slate200; border-radius: 12px; }
#cartLine { background: @white; border: 1px solid @slate200; border-radius: 10px; }
#cartLineName { font-weight: 800; color: @slate900; }
#cartLineTotal { font-weight: 800; color: @violet; }
#cartTotal { font-size: 20px; font-weight: 900; color: @indigoNight; }
#stepButton {
    min-width: 28px; min-height: 28px; border-radius: 8px; border: 1px solid @violetLine; background: @violetTint;
    color: @violet; font-weight: 900; font-size: 16px;
}
#iconButton { border: none; background: transparent; padding: 4px; }
#iconButton:hover { background: @redSoft; border-radius: 6px; }

/* Client billing */
#billedGuest { font-size: 16px; font-weight: 800; color: @slate900; }
#roomBillButton {
    text-align: left; padding: 8px 12px; border: 1px solid @slate200; border-radius: 10px; background: @white;
    color: @slate700; font-weight: 600;
}
#roomBillButton:hover { border-color: @violet; }
#roomBillButton:checked { background: @violet; border-color: @violet; color: @white; }
)css";

} // namespace

// The work is done by a lambda that initialises a local static, so it runs on the first call
// alone, even when several threads call at once. Nothing called from the lambda may call
// applicationStyleSheet() in turn: entering a static's initialisation again while it runs is
// undefined behaviour.
QString applicationStyleSheet() {
    static const QString sheet = [] {
        // The sheet names images such as :/icons/chevron-down.svg for the arrows of choice lists
        // and date fields. Registering the resources here means that whoever holds the sheet can
        // also load what it refers to.
        initWidgetResources();
        // The keys are views on string literals and the values are addresses of the palette's
        // constants, both of which last as long as the program, so the table copies neither. The
        // lookup is exact and minds case: a colour new to the template needs its entry here under
        // the same spelling. Pointers let a missing name come back as null, where a table of
        // QColor would give a default colour that looks like an answer.
        static const QHash<QStringView, const QColor *> colours{
            {u"violet", &palette::violet},
            {u"violetDeep", &palette::violetDeep},
            {u"violetBright", &palette::violetBright},
            {u"violetDark", &palette::violetDark},
            {u"violetSoft", &palette::violetSoft},
            {u"violetTint", &palette::violetTint},
            {u"violetLine", &palette::violetLine},
            {u"indigoNight", &palette::indigoNight},
            {u"crimsonDeep", &palette::crimsonDeep},
            {u"crimson", &palette::crimson},
            {u"slate900", &palette::slate900},
            {u"slate700", &palette::slate700},
            {u"slate500", &palette::slate500},
            {u"slate400", &palette::slate400},
            {u"slate100", &palette::slate100},
            {u"slate50", &palette::slate50},
            {u"green", &palette::green},
            {u"greenDark", &palette::greenDark},
            {u"greenSoft", &palette::greenSoft},
            {u"red", &palette::red},
            {u"redSoft", &palette::redSoft},
            {u"redLine", &palette::redLine},
            {u"amber", &palette::amber},
            {u"amberDark", &palette::amberDark},
            {u"amberSoft", &palette::amberSoft},
            {u"white", &palette::white},
            {u"sidebarInk", &palette::sidebarInk},
            {u"slate200", &palette::slate200},
            {u"slate600", &palette::slate600},
        };
        // No length is passed, so the conversion stops at the zero that ends the literal. The
        // template must therefore hold no zero character of its own.
        const QString text = QString::fromUtf16(styleSheetTemplate);
        QString filled;
        // The template's size is only a first guess at the result's: a colour is written in seven
        // characters, so "@violet" keeps its length, "@red" grows by three and "@indigoNight"
        // shrinks by five. The string still grows by itself if the guess is short.
        filled.reserve(text.size());
        // The name is the longest run of letters and digits after the @, so "@violetDeep" is read
        // whole and not as "@violet" followed by "Deep", which replacing the names one after
        // another could do. It ends at the first other character, as in "@Button[size=" or
        // "@slate900;". The match knows nothing of style sheet syntax: an @word inside a comment
        // of the template counts as a name too.
        static const QRegularExpression token(QStringLiteral("@([A-Za-z0-9]+)"));
        // Position in the template up to which everything has been carried over to the result,
        // names replaced. It holds at the start of each turn of the loop and again at its end.
        qsizetype done = 0;
        // The matches come from left to right and do not overlap, which lets one pass with one
        // position build the whole result.
        for (const QRegularExpressionMatch &match : token.globalMatch(text)) {
            // Copies the plain text between the previous name and this one. Positions refer to the
            // template, which stays unchanged, so a replacement longer or shorter than its name
            // shifts nothing, and replaced text is not searched again.
            filled += QStringView(text).mid(done, match.capturedStart() - done);
            // Moved past the name before the branches below, so that the early continue for the
            // button leaves it right as well. Otherwise the next turn would copy the raw @name
            // into the sheet.
            done = match.capturedEnd();
            // The kit's button is selected by its class name as Qt spells it in a style sheet, read
            // from the class itself so that it follows the class wherever it lives.
            if (match.capturedView(1) == u"Button") {
                // A class in a namespace is spelled with "--" in a selector because a colon there
                // starts a pseudo-state or a sub-control: a class a::Button becomes a--Button. The
                // suffixes in the template, such as [kind="primary"] or :hover, follow unchanged
                // from the text after the name.
                filled += QString::fromLatin1(Button::staticMetaObject.className())
                              .replace(QStringLiteral("::"), QStringLiteral("--"));
                // Button is no colour and has no entry in the table, so going on would trip the
                // assertion below.
                continue;
            }
            // For a name without an entry, value() returns a default-made pointer, which is null.
            const QColor *colour = colours.value(match.capturedView(1));
            // Catches a misspelt name in builds with assertions. Where they are compiled out, the
            // line below handles the null pointer.
            Q_ASSERT_X(colour, "applicationStyleSheet", "unknown colour name");
            // name() writes the colour as #rrggbb: violet, made of 0x6d, 0x28 and 0xd9, becomes
            // "#6d28d9". That form has no opacity, so translucent colours have to stand in the
            // template as rgba(). Without a colour the whole match goes back in, its @ included,
            // which leaves the faulty name readable in the sheet.
            filled += colour ? colour->name() : match.captured();
        }
        // The loop copies only what precedes a name, so the text after the last one is still due;
        // here it holds the brace that closes the last rule. For a template without names the
        // position is still 0 and the whole text is copied.
        filled += QStringView(text).mid(done);
        return filled;
    }();
    // The copy returned shares its characters with the static one, so asking again for each window
    // costs next to nothing.
    return sheet;
}

namespace {

// Gives the style sheet to each window of the application as it is first laid out: a window
// without a parent that is not one of Qt's own dialogs (file chooser, colour chooser, message box).
// Popups, menus and tooltips take it from the widget they belong to. Qt's dialogs are opened
// without a parent, so that they keep the desktop's look.
class StyledWindows final : public QObject {
public:
    using QObject::QObject;

protected:
    // Being installed on the application, this runs ahead of the delivery of events to the
    // application's objects, so it has to stay cheap: the type of the event is compared first, and
    // the dearer tests are made only for the two types that matter.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A window is polished as it is first shown, after its native window is made; a widget
        // without a parent that is only measured is not a window yet. A window polished before it
        // was first shown is styled when it shows.
        const bool polished = event->type() == QEvent::Polish;
        // Show is watched besides Polish because a widget is normally polished once. If that
        // happened while it was only being measured, Show is the remaining chance to style it. The
        // widget test is needed since the filter also sees events of objects that are not widgets.
        if ((polished || event->type() == QEvent::Show) && watched->isWidgetType()) {
            // isWidgetType() has just been checked, which makes the unchecked cast valid.
            auto *widget = static_cast<QWidget *>(watched);
            // A widget with a parent inherits the sheet, so setting it again would only repeat the
            // work. A parentless QDialog is passed over whatever its class, so one of the
            // application's own needs a parent or a direct call of applyStyleSheet(). The created
            // test applies to Polish alone: a window measured early fails it, then passes at Show.
            // A sheet already set is kept, and as applyStyleSheet() sets one, the last test also
            // stops a window from being styled twice, once at Polish and again at each Show.
            if (widget->isWindow() && !widget->parentWidget() && !qobject_cast<QDialog *>(widget) &&
                (!polished || widget->testAttribute(Qt::WA_WState_Created)) && widget->styleSheet().isEmpty())
                applyStyleSheet(widget);
        }
        // The base class returns false, so the event always goes on to its receiver: the filter
        // watches and stops nothing.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The pointer must not be null. Whatever sheet the window had is replaced, not added to. It can be
// called directly for a window that the event filter passes over, such as a dialog without a
// parent.
void applyStyleSheet(QWidget *window) {
    window->setStyleSheet(applicationStyleSheet());
}

// Can be called again for the same application without doubling the event filters it installs, as
// each is looked for first. The application object must exist, since it becomes the owner of both
// filters.
void applyApplicationSetUp(QApplication &application) {
    // Sets what a default-made QLocale stands for from here on, and with it how numbers and dates
    // are written. QLocale objects made earlier keep the locale they had, which is why this comes
    // before the rest.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The style sheet goes to the application's own windows, never to the whole application,
    // where Qt's dialogs would take it too.
    application.setStyleSheet(QString());
    // Once per application, whatever the number of calls.
    static QPointer<StyledWindows> styledWindows;
    // The pointer turns null by itself when the application deletes its children. A process that
    // makes one QApplication after another, as a test program may, so gets a new filter for each,
    // where a plain static flag would leave the second application unstyled.
    if (!styledWindows) {
        // The application is the parent and deletes the filter with itself; nothing else may
        // delete it.
        styledWindows = new StyledWindows(&application);
        // A filter on the application object sees the events of its widgets, so windows need not
        // register themselves to be styled.
        application.installEventFilter(styledWindows);
    }
    // The guard is a child of the application, so a second call finds it there and adds no other;
    // two guards would both handle each wheel event. Looking it up by type relies on the class's
    // own meta-object. StyledWindows declares none, so it could not be found in this way and is
    // remembered by the pointer above. Qt asks the filter installed last first, so on a first call
    // the wheel guard sees an event before the styling filter does.
    if (!application.findChild<WheelGuard *>())
        application.installEventFilter(new WheelGuard(&application));
    // The rules for input and layers come last, once the locale and both filters are in place.
    // These two calls have no check around them here, so they run again each time the set-up does.
    InputRules::install();
    installAccessibleLayers();
}

// Stands inside the namespace and only passes on to the function above it, which has to stay
// outside. Code that loads an icon without asking for the style sheet first can call it directly.
void initWidgetResources() {
    // A local static is initialised the first time control gets here, so the registration runs
    // once and later calls only test a hidden flag. That is also why initIconResources() returns a
    // value: a static needs something to be initialised with.
    static const bool done = initIconResources();
    // The value is always true and nobody reads it; this only keeps the compiler from warning
    // about an unused variable.
    Q_UNUSED(done);
}

} // namespace orvalia::widgets
