#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvalia {

struct AppServices;

// "Configuration": the establishment's identity printed on every document, the currency and the
// tax rate, and the backup, restore and complete reset of the data.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // `restart` starts the application again once a restore or a reset is done.
    SettingsView(AppServices &services, std::function<void()> restart,
                 QWidget *parent = nullptr);

    void importLogo();
    void saveInformation();
    void downloadBackup();
    void restoreFromBackup();
    void resetEverything();

private:
    void setField(const QString &field, const QJsonValue &value);
    void showLogo(const QString &dataUrl);

    AppServices &m_services;
    std::function<void()> m_restart;
    QLabel *m_logoPreview;
};

} // namespace orvalia
