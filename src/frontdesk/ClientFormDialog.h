#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace orvalia {

class Button;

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
    Button *printButton() const { return m_print; }

Q_SIGNALS:
    void edited();
    void printRequested();

private:
    QLineEdit *m_title;
    QPlainTextEdit *m_fields;
    Button *m_print;
};

} // namespace orvalia
