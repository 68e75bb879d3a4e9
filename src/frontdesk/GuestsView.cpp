/*
 * Shows the guest register with its search box and runs the actions on it: creating, editing and
 * deleting a guest, attaching files and printing a blank form. Records go from Collections into
 * the table model, then through the filter into the table. Edits travel the other way as a
 * Decision that Collections applies, and its changed signal leads back to refresh(), which reloads
 * the list. Forms are opened through one EditorHost, and the dialogs report by signals to this
 * view, which does the work.
 */
#include "GuestsView.h"

#include "widgets/Style.h"

#include "ClientFormDialog.h"
#include "GuestDialog.h"
#include "GuestModel.h"
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/ClientForm.h"
#include "domain/frontdesk/GuestFiles.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FormFields.h"
#include "widgets/FormWindow.h"
#include "widgets/Icons.h"
#include "widgets/TableDelegates.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

GuestsView::GuestsView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_search(new QLineEdit)
    , m_register(new RecordTable(QStringLiteral("Aucun client trouvé en base")))
    , m_model(new GuestTableModel(this))
    , m_filter(new GuestFilterModel(this))
    , m_formTitle(defaultClientFormTitle())
    , m_formFields(defaultClientFormFields().join(QLatin1Char('\n'))) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_register->view()->setAccessibleName(QStringLiteral("Registre des clients"));
    setObjectName(QStringLiteral("guestsView"));

    m_search->setPlaceholderText(QStringLiteral("Rechercher un client par nom, téléphone, nationalité..."));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Rechercher un client"));
    QAction *searchMark =
        m_search->addAction(appIcon(Icon::Search, palette::slate400), QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Rechercher"));
    // Looks up the clear action by the object name Qt gives it internally. It exists only once the
    // clear button is enabled, and the test leaves the text alone if no such action is found.
    if (auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(QStringLiteral("Effacer la recherche"));
    m_search->setMinimumHeight(38);
    auto *blankForm = new Button(QStringLiteral("Formulaire Client Vide"), Button::Kind::Outline);
    blankForm->setIcon(appIcon(Icon::Printer));
    auto *newGuest = new Button(QStringLiteral("Nouveau Client"), Button::Kind::Primary);
    newGuest->setIcon(appIcon(Icon::Plus, palette::white));
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(m_search, 1);
    top->addWidget(blankForm);
    top->addWidget(newGuest);

    // The table is given the filter, not the model, so the rows on screen are filter rows. Row
    // actions therefore report a record id, which stays right whatever the search hides.
    m_filter->setSourceModel(m_model);
    // Icon buttons named "Modifier" and "Suppr." (their tooltips), so that the names keep their
    // room in a narrow window.
    m_register->setModel(m_filter, 58, GuestTableModel::NameColumn, {0, 220, 150, 100, 96});
    m_register->setMinimumStretchWidth(250);
    m_register->setRowActions(GuestTableModel::ActionsColumn,
                              {{QStringLiteral("Modifier"), true, Icon::Pencil, false},
                               {QStringLiteral("Suppr."), true, Icon::Trash, true}});

    auto *searchCard = new Card;
    searchCard->body()->addLayout(top);
    auto *registerCard = new Card(QStringLiteral("Registre des clients"));
    registerCard->body()->addWidget(m_register, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(searchCard);
    layout->addWidget(registerCard, 1);

    // The filter is updated first because updateCount() reads the number of rows it lets through.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setSearch(text);
        updateCount();
    });
    connect(blankForm, &QPushButton::clicked, this, &GuestsView::openBlankClientForm);
    connect(newGuest, &QPushButton::clicked, this, &GuestsView::openNewGuest);
    // The action number is the position in the list given to setRowActions(): 0 is "Modifier" and
    // 1 is "Suppr.". Reordering that list means changing this test too.
    connect(m_register, &RecordTable::actionTriggered, this, [this](const QString &id, int action) {
        if (action == 0)
            openGuest(id);
        else
            deleteGuestAsked(id);
    });
    connect(&services.collections, &Collections::changed, this, &GuestsView::refresh);

    // The source holds a reference to the collections, so they must outlive the model. It is set
    // before the guests are loaded, which lets the first preparation use it.
    m_model->setSearchTextSource(
        [&collections = services.collections] { return guestSearchTexts(collections); });
    m_model->setGuests(services.collections.list(CollectionId::Guests));
    updateCount();
    prepareSearchWhenIdle();
}

// A zero timer fires once control is back in the event loop. With the model as context object, the
// call is dropped if the model is destroyed first. Several refreshes in a row may queue several
// calls, but those that find the texts ready return at once.
void GuestsView::prepareSearchWhenIdle() {
    // Reading the search texts of a large register takes a moment: it is done right after the
    // list is shown, before anyone can type, so that the first letter filters at once.
    QTimer::singleShot(0, m_model, [model = m_model] { model->prepareSearch(); });
}

void GuestsView::showEvent(QShowEvent *event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they leave the fields as they are. So does a blank form that is still open, since
    // printing reads these two members and not the dialog.
    QWidget::showEvent(event);
    // The blank form starts again from its defaults each time the view is opened.
    if (!event->spontaneous() && !clientFormDialog()) {
        m_formTitle = defaultClientFormTitle();
        m_formFields = defaultClientFormFields().join(QLatin1Char('\n'));
    }
}

void GuestsView::refresh(CollectionId id) {
    if (id != CollectionId::Guests)
        return;
    // The whole list is replaced and the search kept, so the count has to be worked out again
    // afterwards and the search texts prepared anew.
    m_model->setGuests(m_services.collections.list(CollectionId::Guests));
    updateCount();
    prepareSearchWhenIdle();
}

void GuestsView::updateCount() {
    // Filter rows are what the user sees, model rows the whole register. With 12 guests and a
    // search matching 3, the text is "3 sur 12 clients"; without a search it is "12 clients
    // enregistrés". The plural follows the total in both.
    const int shown = m_filter->rowCount();
    const int total = m_model->rowCount();
    if (m_filter->search().isEmpty())
        m_register->setCountText(QStringLiteral("%1 client%2 enregistré%2")
                                     .arg(total)
                                     .arg(total > 1 ? QStringLiteral("s") : QString()));
    else
        m_register->setCountText(QStringLiteral("%1 sur %2 client%3")
                                     .arg(shown)
                                     .arg(total)
                                     .arg(total > 1 ? QStringLiteral("s") : QString()));
}

GuestDialog *GuestsView::guestDialog() const {
    return m_editors.content<GuestDialog>();
}

ClientFormDialog *GuestsView::clientFormDialog() const {
    FormWindow *window = m_editors.window();
    // A window that has been closed counts as no form, which lets showEvent() restore the
    // defaults.
    return window && window->isOpen() ? m_editors.content<ClientFormDialog>() : nullptr;
}

void GuestsView::openNewGuest() {
    runGuestEditor(QStringLiteral("Ajout d’un Nouveau Client"), GuestForm(), {});
}

void GuestsView::openGuest(const QString &guestId) {
    const RecordList &guests = m_services.collections.list(CollectionId::Guests);
    const qsizetype index = indexOfRecord(guests, guestId);
    // A guest who has left the register in the meantime opens nothing.
    if (index < 0)
        return;
    runGuestEditor(QStringLiteral("Modifier le Client"),
                   GuestForm::fromGuest(Guest::fromJson(guests.at(index).toObject())), guestId);
}

// Serves both creating and editing: an empty editingId means a new guest. The form is filled
// before the window opens, and the save happens only when the dialog reports submitted.
void GuestsView::runGuestEditor(const QString &title, const GuestForm &form, const QString &editingId) {
    auto *dialog = new GuestDialog;
    dialog->setForm(form);
    FormWindow *window = m_editors.open(title, dialog, 820);
    // The window is the context object, so the connection ends with it. The id is captured by
    // value because the handler runs long after this method has returned.
    connect(dialog, &Editor::submitted, window, [this, dialog, window, editingId] {
        // Kept as a function because it runs twice: once to see whether the form would be
        // accepted, and again inside decideAndApply(). Each run reads the form and the register
        // afresh, so the answer that counts does not rest on what was true before the question.
        const auto save = [&] {
            return orvalia::domain::saveGuest(m_services.collections, dialog->form(), editingId,
                                              m_services.clock, m_services.ids);
        };
        // A guest the register seems to hold already is saved only once the user says so.
        if (save().isAccepted()) {
            // Reached only for a form that would be accepted, so nobody is asked about a duplicate
            // and then told that a field is wrong. An empty question means there is nothing to
            // confirm, and declining leaves the window open with its contents.
            const QString question =
                orvalia::domain::duplicateGuestQuestion(m_services.collections, dialog->form(), editingId);
            if (!question.isEmpty() &&
                !m_services.dialogs.askConfirm(question, orvalia::domain::guestMessages::saveAnyway))
                return;
        }
        carryOutDecision(m_services.collections.decideAndApply(save), dialog, window, m_services);
    });
    connect(dialog, &GuestDialog::importRequested, this, &GuestsView::importFiles);
}

void GuestsView::importFiles() {
    GuestDialog *dialog = guestDialog();
    if (!dialog)
        return;
    const QStringList paths = m_services.files.openFileNames(QStringLiteral("Tous les fichiers (*)"), true);
    if (paths.isEmpty())
        return;
    const GuestFileImport imported = importGuestFiles(paths, m_services.clock, m_services.ids);
    // Whatever was read is added even when a refusal came with it, and the message follows. The
    // files join the form being edited; they are stored when that form is saved.
    dialog->addDocuments(imported.documents);
    if (!imported.refusal.isEmpty())
        m_services.dialogs.showAlert(imported.refusal);
}

void GuestsView::deleteGuestAsked(const QString &guestId) {
    const RecordList &guests = m_services.collections.list(CollectionId::Guests);
    const qsizetype index = indexOfRecord(guests, guestId);
    if (index < 0)
        return;
    // The name is copied out now for the question, while the decision below searches by id again,
    // since a position in the list can change when the register does.
    const QString name = textField(guests.at(index).toObject(), QLatin1StringView("name"));
    decideAndWrite(
        m_services,
        [this, guestId] {
            // Deleted once: a guest another desk deleted meanwhile leaves nothing to do.
            return indexOfRecord(m_services.collections.list(CollectionId::Guests), guestId) < 0
                       ? Decision::ignored()
                       : Decision::accepted(Change().remove(CollectionId::Guests, guestId));
        },
        [this, name] {
            return m_services.dialogs.askConfirm(guestMessages::deleteQuestion(name),
                                                 QStringLiteral("Supprimer"));
        });
}

void GuestsView::openBlankClientForm() {
    auto *dialog = new ClientFormDialog(m_formTitle, m_formFields);
    m_editors.open(QStringLiteral("Générer / imprimer un formulaire client vide"), dialog, 640);
    // Each edit is copied into the view's own members. Printing then uses the current text, and
    // the text outlives the dialog until the view is next shown.
    connect(dialog, &ClientFormDialog::edited, this, [this, dialog] {
        m_formTitle = dialog->title();
        m_formFields = dialog->fields();
    });
    connect(dialog, &ClientFormDialog::printRequested, this, &GuestsView::printBlankClientForm);
}

void GuestsView::printBlankClientForm() {
    const BlankClientForm form = composeBlankClientForm(m_services.collections.settings(), m_formTitle,
                                                        m_formFields, m_services.clock.now());
    // A form that is not ready carries the message explaining why, and nothing is written.
    if (!form.isReady()) {
        m_services.dialogs.showAlert(form.message);
        return;
    }
    // The window stays open: the same form can be printed again or adjusted.
    if (m_services.savePdf)
        m_services.savePdf(form.fileName, form.lines, QStringLiteral("a4"));
}

} // namespace orvalia::frontdesk
