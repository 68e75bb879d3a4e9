#pragma once

namespace orvalia::widgets {

// Tells assistive technologies what the in-window layers are: a form window is a dialog named by
// its title, a message layer a dialog (an alert when it only informs) named by its message. They
// are drawn inside the main window rather than as windows of their own, so without this a screen
// reader would meet them as anonymous panels. An entry of a set of pages (PageTabButton) is a
// page tab.
void installAccessibleLayers();

} // namespace orvalia::widgets
