#include "QtFileDialogs.h"

#include <QFileDialog>
#include <QWindow>

using namespace orvalia::widgets;

namespace orvalia::host {

namespace {

// The dialog has no parent widget, so that the application's style sheet (given to the main
// window and what it holds) does not reach it: it keeps the desktop's look. It stays above the
// main window and holds the application's input until it is answered.
QStringList ask(QWidget *window, QFileDialog::AcceptMode mode, QFileDialog::FileMode files,
                const QString &suggestedName, const QString &filter, const QString &extension) {
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(files);
    if (!extension.isEmpty())
        dialog.setDefaultSuffix(extension);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (window && window->window()->windowHandle()) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(window->window()->windowHandle());
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString QtFileDialogs::saveFileName(const QString &suggestedName, const QString &filterName,
                                    const QString &extension) {
    const QString filter = QStringLiteral("%1 (*.%2)").arg(filterName, extension);
    const QStringList chosen =
        ask(m_parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, suggestedName, filter, QString());
    return chosen.value(0);
}

QStringList QtFileDialogs::openFileNames(const QString &nameFilter, bool multiple) {
    return ask(m_parent, QFileDialog::AcceptOpen,
               multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, QString(), nameFilter,
               QString());
}

} // namespace orvalia::host
