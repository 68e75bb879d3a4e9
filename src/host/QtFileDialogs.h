#pragma once

#include "widgets/FileDialogs.h"

#include <QPointer>
#include <QWidget>

namespace orvalia::host {

// The platform's file choosers, above the main window and holding its input, in the desktop's look.
class QtFileDialogs final : public widgets::FileDialogs {
public:
    explicit QtFileDialogs(QWidget *parent)
        : m_parent(parent) {}

    QString saveFileName(const QString &suggestedName, const QString &filterName,
                         const QString &extension) override;
    QStringList openFileNames(const QString &nameFilter, bool multiple) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace orvalia::host
