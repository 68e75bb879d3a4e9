/*
 * Declares the guest register screen, which owns the table model, its filter and the host for the
 * form windows. The open and delete methods are the entry points used by the buttons and row
 * actions; the accessors expose the inner widgets and models without handing over ownership.
 */
#pragma once

#include "domain/frontdesk/Guest.h"
#include "store/Collections.h"
#include "widgets/Editor.h"
#include "widgets/RecordTable.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;

namespace orvalia::widgets {
struct AppServices;
class Button;
class RowActionsDelegate;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

class ClientFormDialog;
class GuestDialog;
class GuestFilterModel;
class GuestTableModel;

// "Clients": the guest register with its search, the guest form and the blank client form.
class GuestsView : public QWidget {
    Q_OBJECT

public:
    GuestsView(widgets::AppServices &services, QWidget *parent = nullptr);

    void openNewGuest();
    void openGuest(const QString &guestId);
    // Asks for confirmation, and does nothing when the id is not in the register.
    void deleteGuestAsked(const QString &guestId);
    void openBlankClientForm();
    void printBlankClientForm();

    QLineEdit *searchEdit() const { return m_search; }
    QTableView *table() const { return m_register->view(); }
    GuestTableModel *model() const { return m_model; }
    GuestFilterModel *filter() const { return m_filter; }
    widgets::RowActionsDelegate *rowActions() const { return m_register->rowActions(); }
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    GuestDialog *guestDialog() const;
    ClientFormDialog *clientFormDialog() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Connected to every collection change, but acts only on the guests.
    void refresh(domain::CollectionId id);
    void updateCount();
    void prepareSearchWhenIdle();
    void runGuestEditor(const QString &title, const domain::GuestForm &form, const QString &editingId);
    void importFiles();

    // Held by reference and used by nearly every action, so the services must outlive the view.
    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    QLineEdit *m_search;
    widgets::RecordTable *m_register;
    GuestTableModel *m_model;
    GuestFilterModel *m_filter;
    // The blank form's title and fields live while the view is shown.
    QString m_formTitle;
    // One field per line, joined with line breaks, as the blank form dialog takes and returns
    // them.
    QString m_formFields;
};

} // namespace orvalia::frontdesk
