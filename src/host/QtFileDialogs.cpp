#include "QtFileDialogs.h"

#include <QFileDialog>

using namespace orvalia::widgets;

namespace orvalia::host {

QString QtFileDialogs::saveFileName(const QString &suggestedName, const QString &filterName,
                                    const QString &extension) {
    const QString filter = QStringLiteral("%1 (*.%2)").arg(filterName, extension);
    return QFileDialog::getSaveFileName(m_parent, QString(), suggestedName, filter);
}

QStringList QtFileDialogs::openFileNames(const QString &nameFilter, bool multiple) {
    if (multiple)
        return QFileDialog::getOpenFileNames(m_parent, QString(), QString(), nameFilter);
    const QString path = QFileDialog::getOpenFileName(m_parent, QString(), QString(), nameFilter);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

} // namespace orvalia::host
