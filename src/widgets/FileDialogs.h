#pragma once

#include <QString>
#include <QStringList>

namespace orvalia::widgets {

// The native file choosers, behind an interface so that tests never open a real dialog.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Asks where to save. `filterName` and `extension` describe the one file type offered
    // (for instance "Document PDF" and "pdf"). Returns the chosen path, or an empty text when
    // the user cancels.
    virtual QString saveFileName(const QString &suggestedName, const QString &filterName,
                                 const QString &extension) = 0;

    // Asks for files to open; `nameFilter` uses Qt's filter syntax ("Images (*.png *.jpg)").
    // Returns the chosen paths, none when the user cancels.
    virtual QStringList openFileNames(const QString &nameFilter, bool multiple) = 0;
};

} // namespace orvalia::widgets
