#pragma once

#include "domain/Settings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::shell {

// "Configuration": the establishment's identity printed on every document, the currency and the
// tax rate, whether receipts at the till print without their preview, and the backup, restore and complete
// reset of the data.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // `restart` starts the application again once a restore or a reset is done.
    SettingsView(widgets::AppServices &services, std::function<void()> restart, QWidget *parent = nullptr);

    void importLogo();
    void saveInformation();
    void downloadBackup();
    void restoreFromBackup();
    void resetEverything();

    // Adds a section before the reset at the foot of the view.
    void addSection(QWidget *section);

    void setForm(const domain::SettingsForm &form);
    domain::SettingsForm form() const;

private:
    // Where the progress of a long backup or restore is shown.
    QWidget *progressHost() const;
    // Writes what the user changed at once, as each keystroke or choice is made.
    void formEdited();
    void showLogo(const QString &dataUrl);

    widgets::AppServices &m_services;
    std::function<void()> m_restart;
    QLabel *m_logoPreview;
    QString m_logo;
    QLineEdit *m_name;
    QComboBox *m_currency;
    QLineEdit *m_taxRate;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QPlainTextEdit *m_address;
    QLineEdit *m_nif;
    QLineEdit *m_stat;
    QCheckBox *m_skipReceiptPreview;
    QPushButton *m_reset = nullptr;
};

} // namespace orvalia::shell
