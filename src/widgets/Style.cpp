#include "Style.h"

namespace orvalia {

QString applicationStyleSheet() {
    return QStringLiteral(R"css(
QWidget {
    font-size: 13px;
    color: #0f172a;
}
QMainWindow, #page {
    background: #f1f5f9;
}
QToolTip {
    color: #f8fafc;
    background: #0f172a;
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
QScrollBar::handle:hover { background: #94a3b8; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

/* Cards */
#card {
    background: #ffffff;
    border: 1px solid #e2e8f0;
    border-radius: 14px;
}
#cardTitle {
    font-size: 12px;
    font-weight: 800;
    letter-spacing: 1px;
    color: #475569;
}

/* Buttons */
orvalia--Button {
    border-radius: 10px;
    font-weight: 700;
    letter-spacing: 0.5px;
    padding: 8px 16px;
    font-size: 12px;
    border: 1px solid transparent;
}
orvalia--Button[size="sm"] { padding: 4px 10px; font-size: 11px; border-radius: 8px; }
orvalia--Button[size="lg"] { padding: 12px 22px; font-size: 14px; border-radius: 12px; }
orvalia--Button[kind="primary"] {
    color: #ffffff;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6d28d9, stop:1 #7c3aed);
}
orvalia--Button[kind="primary"]:hover { background: #5b21b6; }
orvalia--Button[kind="secondary"] { color: #6d28d9; background: #ffffff; border-color: #6d28d9; }
orvalia--Button[kind="secondary"]:hover { background: #f5f3ff; }
orvalia--Button[kind="danger"] { color: #ffffff; background: #dc2626; }
orvalia--Button[kind="danger"]:hover { background: #b91c1c; }
orvalia--Button[kind="outline"] { color: #334155; background: transparent; border-color: #cbd5e1; }
orvalia--Button[kind="outline"]:hover { background: #f8fafc; border-color: #94a3b8; }
orvalia--Button[kind="amber"] { color: #451a03; background: #fbbf24; }
orvalia--Button[kind="amber"]:hover { background: #f59e0b; }
orvalia--Button:focus { border: 2px solid #0f172a; }
orvalia--Button:disabled { color: #94a3b8; background: #e2e8f0; border-color: #e2e8f0; }

/* Form fields */
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: #ffffff;
    border: 1px solid #cbd5e1;
    border-radius: 8px;
    padding: 6px 8px;
    selection-background-color: #7c3aed;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus {
    border: 1px solid #7c3aed;
}
QComboBox::drop-down {
    border: none;
    width: 26px;
}
QComboBox::down-arrow {
    image: url(:/icons/chevron-down.svg);
    width: 12px;
    height: 12px;
}
QComboBox QAbstractItemView {
    background: #ffffff;
    border: 1px solid #cbd5e1;
    selection-background-color: #ede9fe;
    selection-color: #0f172a;
}
QLabel#fieldLabel { font-size: 12px; font-weight: 600; color: #334155; }

/* Tables */
QTableView {
    background: #ffffff;
    border: 1px solid #e2e8f0;
    border-radius: 10px;
    gridline-color: #f1f5f9;
    selection-background-color: #ede9fe;
    selection-color: #0f172a;
}
QHeaderView::section {
    background: #f8fafc;
    color: #475569;
    font-weight: 700;
    font-size: 11px;
    border: none;
    border-bottom: 1px solid #e2e8f0;
    padding: 8px 6px;
}

/* Dialogs drawn inside the window */
#dialogBox {
    background: #ffffff;
    border: 1px solid #8b5cf6;
    border-radius: 16px;
}
#dialogBand {
    color: #ffffff;
    font-weight: 900;
    letter-spacing: 3px;
    font-size: 12px;
    padding: 12px 18px;
    border-top-left-radius: 15px;
    border-top-right-radius: 15px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6d28d9, stop:1 #be123c);
}
#dialogMessage { font-size: 14px; color: #1e293b; }
#formScroll, #formPage {
    background: transparent;
}
#formBox {
    background: #ffffff;
    border-radius: 16px;
}
#formTitleBar {
    border-bottom: 1px solid #e2e8f0;
}
#formTitle { font-size: 16px; font-weight: 800; color: #1e1b4b; }
#formClose {
    border: none;
    font-size: 20px;
    color: #64748b;
    background: transparent;
    padding: 2px 8px;
}
#formClose:hover { color: #be123c; }
)css");
}

} // namespace orvalia
