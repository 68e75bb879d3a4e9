#pragma once

#include <QToolButton>

namespace orvalia::widgets {

// An entry of a set of pages, such as the shell's sidebar: a checkable button, one of its group
// being the current page. Assistive technologies meet it as a page tab, selected when it is the
// current one ("Comptabilité, onglet, sélectionné"), rather than as a check box, and its press
// action shows its page.
class PageTabButton : public QToolButton {
    Q_OBJECT

public:
    explicit PageTabButton(QWidget *parent = nullptr);
};

} // namespace orvalia::widgets
