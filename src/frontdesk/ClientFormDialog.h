#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace orvalia::widgets {
class Button;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// The content of the blank client form window: the form's title, its fields one per line, and
// the button that writes the PDF.
class ClientFormDialog : public QWidget {
    Q_OBJECT

public:
    ClientFormDialog(const QString &title, const QString &fields, QWidget *parent = nullptr);

    QString title() const;
    QString fields() const;

    QLineEdit *titleEdit() const { return m_title; }
    QPlainTextEdit *fieldsEdit() const { return m_fields; }
    widgets::Button *printButton() const { return m_print; }

Q_SIGNALS:
    void edited();
    void printRequested();

private:
    QLineEdit *m_title;
    QPlainTextEdit *m_fields;
    widgets::Button *m_print;
};

} // namespace orvalia::frontdesk
