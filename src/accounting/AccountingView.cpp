/*
 * Shows the hotel's finances on one page: total figures, the filtered general ledger and the
 * register of issued documents, with commands to add entries, export rows and produce PDFs. A
 * change in the collections reaches refresh(), which either filters the register again or has
 * rebuild() make a new ledger; filterLedger() then gives the table its rows and the cards their
 * totals from one selection. The ledger is an immutable object behind a shared pointer, also read
 * by the export, the reprint and the restaurant statement. It must exist before filterLedger()
 * runs, because that method dereferences it unchecked; the constructor therefore ends with
 * rebuild().
 */
#include "AccountingView.h"

#include "IssuedDocumentsModel.h"
#include "LedgerModel.h"
#include "ManualEntryDialog.h"
#include "StatementPeriodDialog.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IssuedDocuments.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/LedgerList.h"
#include "domain/ledger/RestaurantStatement.h"
#include "domain/reports/ReportExport.h"
#include "exports/ListExport.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FlowGrid.h"
#include "widgets/Icons.h"
#include "widgets/ListFilterBar.h"
#include "widgets/RecordTable.h"
#include "widgets/Style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::accounting {

namespace {

// The label has no parent here; it gets one through the layout it is later added to. The object
// name is what a style sheet can select it by, and mouse selection lets the user copy an amount.
QLabel *figureLabel(const QString &objectName) {
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A card of the dashboard: its title, its figure and what goes under it.
Card *figureCard(const QString &title, QLabel *value, QLayout *details = nullptr) {
    auto *card = new Card;
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("figureTitle"));
    card->body()->addWidget(heading);
    card->body()->addWidget(value);
    if (details)
        card->body()->addLayout(details);
    // The stretch takes up spare height, so the title and figure stay at the top when the card is
    // taller than its content.
    card->body()->addStretch();
    return card;
}

} // namespace

AccountingView::AccountingView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_model(new LedgerModel(this))
    , m_table(new RecordTable(QStringLiteral("Aucune transaction enregistrée")))
    , m_ledgerFilter(new ListFilterBar(services.clock, QStringLiteral("Rechercher dans le grand livre"),
                                       QStringLiteral("Rechercher : description, catégorie, référence…")))
    , m_issuedModel(new IssuedDocumentsModel(services.collections, this))
    , m_issuedTable(new RecordTable(QStringLiteral("Aucun document émis")))
    , m_issuedFilter(new ListFilterBar(services.clock, QStringLiteral("Rechercher un document émis"),
                                       QStringLiteral("Rechercher : numéro, client ou employé, type…")))
    , m_balance(figureLabel(QStringLiteral("figureValue")))
    , m_revenue(figureLabel(QStringLiteral("figureValue")))
    , m_lodging(figureLabel(QStringLiteral("breakdownValue")))
    , m_restaurant(figureLabel(QStringLiteral("breakdownValue")))
    , m_otherRevenue(figureLabel(QStringLiteral("breakdownValue")))
    , m_expense(figureLabel(QStringLiteral("figureValue")))
    , m_statementA4(new Button(QStringLiteral("État restaurant PDF A4"), Button::Kind::Outline))
    , m_statementA5(new Button(QStringLiteral("État restaurant PDF A5"), Button::Kind::Outline))
    , m_newEntry(new Button(QStringLiteral("Nouvelle Transaction"), Button::Kind::Primary)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_table->view()->setAccessibleName(QStringLiteral("Grand livre des mouvements"));
    setObjectName(QStringLiteral("accountingView"));

    auto *heading = new QLabel(QStringLiteral("Tableau de bord financier"));
    heading->setObjectName(QStringLiteral("viewTitle"));
    m_statementA4->setIcon(appIcon(Icon::Printer));
    m_statementA5->setIcon(appIcon(Icon::Printer));
    m_newEntry->setIcon(appIcon(Icon::Plus, palette::white));
    // The expense tone never changes, so setting it once before the label is shown is enough. The
    // balance tone depends on the sign and is set again in filterLedger().
    m_expense->setProperty("tone", QStringLiteral("negative"));
    m_heading = heading;
    m_actions = new QWidget;
    m_actionRows = new QGridLayout(m_actions);
    m_actionRows->setContentsMargins(0, 0, 0, 0);
    m_actionRows->setSpacing(10);
    m_top = new QGridLayout;
    m_top->setHorizontalSpacing(10);
    m_top->setVerticalSpacing(10);

    auto *breakdown = new QGridLayout;
    breakdown->setHorizontalSpacing(12);
    breakdown->setVerticalSpacing(2);
    // Each row puts its caption in column 0 and its figure in column 1. Right alignment makes the
    // figures of the three rows end on the same edge.
    const auto addBreakdown = [breakdown](int row, const QString &label, QLabel *value) {
        auto *name = new QLabel(label);
        name->setObjectName(QStringLiteral("breakdownLabel"));
        breakdown->addWidget(name, row, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        breakdown->addWidget(value, row, 1);
    };
    addBreakdown(0, QStringLiteral("Hébergement:"), m_lodging);
    addBreakdown(1, QStringLiteral("Restauration:"), m_restaurant);
    addBreakdown(2, QStringLiteral("Autres Recettes:"), m_otherRevenue);

    m_cards = new FlowGrid(16);
    m_cards->addWidget(figureCard(QStringLiteral("Solde Net"), m_balance));
    m_cards->addWidget(figureCard(QStringLiteral("Total Recettes"), m_revenue, breakdown));
    m_cards->addWidget(figureCard(QStringLiteral("Total Dépenses"), m_expense));

    // In a narrow window the description gives up width: the date, the category and the amounts
    // are read in full.
    m_table->setModel(m_model, 44, LedgerModel::DescriptionColumn, {104, 0, 124, 150, 150});
    m_table->keepColumnWidth(LedgerModel::DateColumn);
    m_table->keepColumnWidth(LedgerModel::CategoryColumn);
    m_table->keepColumnWidth(LedgerModel::RevenueColumn);
    m_table->keepColumnWidth(LedgerModel::ExpenseColumn);
    // Amounts stand right-aligned, revenues in green and expenses in red.
    auto *amounts = new QStyledItemDelegate(m_table->view());
    // A view does not take ownership of a delegate set on it, so the delegate is a child of the
    // view and is deleted with it. One plain delegate serves both columns.
    m_table->view()->setItemDelegateForColumn(LedgerModel::RevenueColumn, amounts);
    m_table->view()->setItemDelegateForColumn(LedgerModel::ExpenseColumn, amounts);
    m_table->setMinimumHeight(420);
    auto *ledgerCard = new Card(QStringLiteral("Grand Livre des Mouvements"));
    ledgerCard->body()->addWidget(m_ledgerFilter);
    // The rows the filter keeps, as a spreadsheet.
    m_exportCsv = new Button(QStringLiteral("Exporter CSV"), Button::Kind::Secondary);
    m_exportCsv->setObjectName(QStringLiteral("exportCsv"));
    m_exportCsv->setAccessibleName(QStringLiteral("Exporter le grand livre en CSV"));
    m_exportXlsx = new Button(QStringLiteral("Exporter Excel"), Button::Kind::Secondary);
    m_exportXlsx->setObjectName(QStringLiteral("exportXlsx"));
    m_exportXlsx->setAccessibleName(QStringLiteral("Exporter le grand livre en Excel"));
    auto *exportRow = new QHBoxLayout;
    exportRow->addStretch();
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_exportXlsx);
    ledgerCard->body()->addLayout(exportRow);
    ledgerCard->body()->addWidget(m_table, 1);

    // The register of issued documents, newest first; "Aperçu" (an icon button, so that the
    // kinds, dates and amounts are read in full in a narrow window) opens one in the preview. The
    // numbers give up width beside the clients and employees.
    m_issuedTable->setModel(m_issuedModel, 44, IssuedDocumentsModel::PartyColumn,
                            {122, 150, 140, 0, 112, 56});
    for (const int column : {IssuedDocumentsModel::KindColumn, IssuedDocumentsModel::DateColumn,
                             IssuedDocumentsModel::AmountColumn})
        m_issuedTable->keepColumnWidth(column);
    m_issuedTable->setMinimumStretchWidth(150);
    m_issuedTable->view()->setItemDelegateForColumn(IssuedDocumentsModel::AmountColumn,
                                                    new QStyledItemDelegate(m_issuedTable->view()));
    m_issuedTable->setRowActions(IssuedDocumentsModel::ActionsColumn,
                                 {{QStringLiteral("Aperçu"), true, Icon::Printer, false}});
    m_issuedTable->view()->setAccessibleName(QStringLiteral("Documents émis"));
    m_issuedTable->setMinimumHeight(320);
    auto *issuedCard = new Card(QStringLiteral("Documents émis"));
    auto *issuedNote =
        new QLabel(QStringLiteral("Chaque facture, ticket de caisse, bulletin de paie et état financier "
                                  "émis, tel qu’il a été imprimé la première fois."));
    issuedNote->setObjectName(QStringLiteral("mutedText"));
    issuedNote->setWordWrap(true);
    issuedCard->body()->addWidget(issuedNote);
    issuedCard->body()->addWidget(m_issuedFilter);
    issuedCard->body()->addWidget(m_issuedTable, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(m_top);
    layout->addWidget(m_cards);
    layout->addWidget(ledgerCard, 1);
    layout->addWidget(issuedCard, 1);
    // This first call puts the heading and the buttons into their grids, which are empty until
    // now. It also makes m_narrow and m_buttonsInRow match what is laid out, so resizeEvent() can
    // compare against them.
    arrange(false, true);
    // A layout imposes its own minimum size on its widget unless one was set explicitly. This
    // placeholder keeps the wide arrangement from blocking a narrower window; resizeEvent()
    // replaces it with a computed minimum.
    setMinimumWidth(1);

    connect(m_statementA4, &QPushButton::clicked, this,
            [this] { printRestaurantStatement(QStringLiteral("a4")); });
    connect(m_statementA5, &QPushButton::clicked, this,
            [this] { printRestaurantStatement(QStringLiteral("a5")); });
    connect(m_newEntry, &QPushButton::clicked, this, &AccountingView::openManualEntry);
    connect(m_ledgerFilter, &ListFilterBar::filterChanged, this, &AccountingView::filterLedger);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportLedger(exports::ListFormat::Csv); });
    connect(m_exportXlsx, &QPushButton::clicked, this, [this] { exportLedger(exports::ListFormat::Xlsx); });
    connect(m_issuedFilter, &ListFilterBar::filterChanged, this, &AccountingView::filterIssued);
    // The action number is ignored because the register offers a single row action; the record id
    // alone says what to open.
    connect(m_issuedTable, &RecordTable::actionTriggered, this,
            [this](const QString &id, int) { reprintIssuedDocument(id); });
    connect(&services.collections, &Collections::changed, this, &AccountingView::refresh);
    // The first fill is done by hand, since no change signal has arrived yet. rebuild() covers the
    // ledger and its figures but not the register, hence the separate filterIssued().
    rebuild();
    filterIssued();
}

AccountingView::~AccountingView() = default;

// Lays out the header for one of its arrangements and records which one is in place. Widgets leave
// their old cells before they get new ones, and removing one that is not yet in the grid does
// nothing, so the constructor can use the same path.
void AccountingView::arrange(bool narrow, bool buttonsInRow) {
    m_narrow = narrow;
    m_buttonsInRow = buttonsInRow;
    // In a narrow window the buttons go under the title, on two rows when one is too wide.
    for (Button *button : {m_statementA4, m_statementA5, m_newEntry})
        m_actionRows->removeWidget(button);
    m_actionRows->addWidget(m_statementA4, 0, 1);
    m_actionRows->addWidget(m_statementA5, 0, 2);
    // On one row the third button takes row 0, column 3. On two rows it goes to row 1, column 2,
    // directly under the A5 button.
    m_actionRows->addWidget(m_newEntry, buttonsInRow ? 0 : 1, buttonsInRow ? 3 : 2);
    // Column 0 holds no widget; its stretch absorbs the spare width and pushes the buttons to the
    // right edge.
    m_actionRows->setColumnStretch(0, 1);

    m_top->removeWidget(m_heading);
    m_top->removeWidget(m_actions);
    m_top->addWidget(m_heading, 0, 0);
    m_top->addWidget(m_actions, narrow ? 1 : 0, narrow ? 0 : 1);
    // Both stretches are written every time because a grid keeps the old values. When narrow,
    // title and buttons share column 0, which takes the full width; when wide, the title keeps its
    // natural width and the buttons' column takes the rest.
    m_top->setColumnStretch(0, narrow ? 1 : 0);
    m_top->setColumnStretch(1, narrow ? 0 : 1);
}

// Chooses the header arrangement from the current width. The button widths are measured by size
// hint rather than by actual size, so the result does not depend on the arrangement now in place.
void AccountingView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int spacing = m_actionRows->spacing();
    const int statements = m_statementA4->sizeHint().width() + m_statementA5->sizeHint().width() + spacing;
    const int buttons = statements + m_newEntry->sizeHint().width() + spacing;
    // The least the view needs: the shell's scroll area may then give it no more than the window
    // has, and the view chooses its arrangement from that.
    const int narrowest = std::max({m_cards->minimumWidth(), m_heading->sizeHint().width(), statements});
    // Set only on a change, because a new minimum can itself resize the view and lead back into
    // this method.
    if (minimumWidth() != narrowest)
        setMinimumWidth(narrowest);
    // Suppose the buttons are 200, 200 and 180 wide, the title 250 and both spacings 10:
    // statements is 410 and buttons 600. The title and buttons then share a line from 860 up; at
    // 700 the buttons go under the title on one row, and at 500 they take two rows.
    const bool narrow = width() < m_heading->sizeHint().width() + m_top->horizontalSpacing() + buttons;
    const bool buttonsInRow = width() >= buttons;
    if (narrow != m_narrow || buttonsInRow != m_buttonsInRow)
        arrange(narrow, buttonsInRow);
}

QWidget *createAccountingView(AppServices &services, QWidget *parent) {
    return new AccountingView(services, parent);
}

// Routes a change to the cheapest update that covers it. Register entries do not enter the ledger,
// so they only cause the register to be filtered again. Settings are in the second group because
// the currency is read again during a rebuild. Changes to other collections are ignored.
void AccountingView::refresh(CollectionId id) {
    if (id == CollectionId::IssuedDocuments) {
        filterIssued();
        return;
    }
    if (id == CollectionId::Transactions || id == CollectionId::Bookings || id == CollectionId::Orders ||
        id == CollectionId::Settings)
        rebuild();
}

void AccountingView::rebuild() {
    // The previous ledger, null on the first call, is handed to buildLedger() and stays alive
    // until the new one is complete, since the assignment comes last. Whoever still shares the old
    // pointer keeps an unchanged ledger.
    m_ledger = std::make_shared<const Ledger>(buildLedger(m_services.collections, m_ledger.get()));
    // The model gets the new ledger before filterLedger() gives it rows, because those rows are
    // chosen from that ledger.
    m_model->setLedger(m_ledger, m_services.collections.currency());
    filterLedger();
}

void AccountingView::exportLedger(exports::ListFormat format) {
    if (!m_ledger)
        return;
    // Done before the filter and the rows are read, so that the file name, the title and the
    // exported rows rest on the same search text.
    m_ledgerFilter->flushTyping();
    const ListFilter filter = m_ledgerFilter->filter();
    const QString path = m_services.files.saveFileName(
        exports::listFileName(QStringLiteral("grand-livre"), filter.period, format),
        exports::formatFilterName(format), exports::formatExtension(format));
    // An empty path means that no file was chosen, and the export ends without a message.
    if (path.isEmpty())
        return;
    // The ledger and the rows are taken together, after the file dialog has returned, because the
    // rows only have meaning for the ledger they were selected from.
    const LedgerTable table(m_ledger, m_model->rows());
    m_services.dialogs.showAlert(
        exports::exportList(path, format, table,
                            exports::listTitle(QStringLiteral("Grand livre"), exports::filterParts(filter))));
}

// Applies the current search and period to the ledger, then updates the table, the counts and the
// cards. It shares its name with the domain function that does the selection, which is why that
// call is written with its full namespace.
void AccountingView::filterLedger() {
    const QString currency = m_services.collections.currency();
    const ListFilter filter = m_ledgerFilter->filter();
    // The figures are those of the rows shown.
    LedgerSelection selection = orvalia::domain::filterLedger(*m_ledger, m_services.collections, filter);
    // Counted before the rows are moved into the model, after which selection.rows can no longer
    // be relied on. The figures are a separate member and remain readable below.
    const auto shown = static_cast<qsizetype>(selection.rows.size());
    m_model->setRows(std::move(selection.rows));
    // Nothing is shown for 0 rows; 1 gives "1 opération" and 2 gives "2 opérations".
    m_table->setCountText(shown == 0 ? QString()
                                     : QStringLiteral("%1 opération%2")
                                           .arg(formatCount(shown))
                                           .arg(shown > 1 ? QStringLiteral("s") : QString()));
    // Depends on whether a filter is set, not on the count: a search without matches still reports
    // a result, in the singular because the "s" is added only above 1.
    m_ledgerFilter->setResultText(filter.isEmpty() ? QString()
                                                   : QStringLiteral("%1 résultat%2")
                                                         .arg(formatCount(shown))
                                                         .arg(shown > 1 ? QStringLiteral("s") : QString()));

    const LedgerFigures &figures = selection.figures;
    m_balance->setText(formatMoney(figures.balance(), currency));
    // A balance of exactly zero counts as positive.
    m_balance->setProperty("tone",
                           figures.balance() < 0 ? QStringLiteral("negative") : QStringLiteral("positive"));
    // A style sheet rule that tests a property is not evaluated again when the property changes,
    // so the label is unpolished and polished to pick up the new tone.
    m_balance->style()->unpolish(m_balance);
    m_balance->style()->polish(m_balance);
    m_revenue->setText(formatMoney(figures.revenue, currency));
    m_lodging->setText(formatMoney(figures.lodgingRevenue, currency));
    m_restaurant->setText(formatMoney(figures.restaurantRevenue, currency));
    m_otherRevenue->setText(formatMoney(figures.otherRevenue(), currency));
    m_expense->setText(formatMoney(figures.expense, currency));
}

// Serves both a changed filter and changed records, since setFilter() reloads the model even when
// the filter is the same. The row count must be read after that call.
void AccountingView::filterIssued() {
    const ListFilter filter = m_issuedFilter->filter();
    m_issuedModel->setFilter(filter);
    const int shown = m_issuedModel->rowCount();
    m_issuedTable->setCountText(shown == 0 ? QString()
                                           : QStringLiteral("%1 document%2 émis")
                                                 .arg(formatCount(shown))
                                                 .arg(shown > 1 ? QStringLiteral("s") : QString()));
    m_issuedFilter->setResultText(filter.isEmpty() ? QString()
                                                   : QStringLiteral("%1 résultat%2")
                                                         .arg(formatCount(shown))
                                                         .arg(shown > 1 ? QStringLiteral("s") : QString()));
}

void AccountingView::reprintIssuedDocument(const QString &documentId) {
    // The ledger is passed along because a reprint can come back as a restaurant statement instead
    // of as stored lines.
    const IssuedReprint reprint =
        orvalia::domain::reprintIssuedDocument(m_services.collections, documentId, m_ledger);
    if (!reprint.isReady()) {
        m_services.dialogs.showAlert(reprint.message);
        return;
    }
    if (!m_services.savePdf)
        return;
    // A statement yields its lines one at a time through a sink, with the total given in advance.
    // The lambda holds its own copy, so it does not depend on the local reprint, which ends with
    // this method.
    if (const std::optional<RestaurantStatement> &statement = reprint.statement) {
        m_services.savePdf(
            reprint.fileName,
            PdfLines::streamed(
                [statement = *statement](const PdfLines::Sink &line) { statement.forEachLine(line); },
                statement->lineCount()),
            reprint.pageFormat);
        return;
    }
    m_services.savePdf(reprint.fileName, reprint.lines, reprint.pageFormat);
}

// Returns null when there is no window or it has been closed. Manual entries and the statement
// period share the one editor host, so the content is requested by its type.
ManualEntryDialog *AccountingView::manualEntryDialog() const {
    FormWindow *window = m_editors.window();
    return window && window->isOpen() ? m_editors.content<ManualEntryDialog>() : nullptr;
}

void AccountingView::openManualEntry() {
    auto *dialog = new ManualEntryDialog(currencySymbol(m_services.collections.currency()));
    // The form is read when this callback runs, not when the dialog opens, so it holds what the
    // user has entered by then.
    m_editors.run(QStringLiteral("Nouvelle Transaction Manuelle"), dialog, 560, [this, dialog] {
        return addManualEntry(dialog->form(), m_services.clock, m_services.ids);
    });
}

// Emits the same signal as a submission from the dialog, so it follows the same route; without an
// open form it does nothing.
void AccountingView::saveManualEntry() {
    if (ManualEntryDialog *dialog = manualEntryDialog())
        Q_EMIT dialog->submitted();
}

StatementPeriodDialog *AccountingView::statementPeriodDialog() const {
    FormWindow *window = m_editors.window();
    return window && window->isOpen() ? m_editors.content<StatementPeriodDialog>() : nullptr;
}

// Opens the period dialog and returns; the statement is made later, in the handler of its
// submitted signal. The normalised format is for the window title only: " A5 " gives A5 and
// anything else but a5 gives A4, while pageFormat itself is passed on unchanged.
void AccountingView::printRestaurantStatement(const QString &pageFormat) {
    const QDateTime now = m_services.clock.now();
    auto *dialog = new StatementPeriodDialog(now.toLocalTime().date());
    const QString format = pageFormat.trimmed().toLower() == QLatin1StringView("a5") ? QStringLiteral("A5")
                                                                                     : QStringLiteral("A4");
    FormWindow *window =
        m_editors.open(QStringLiteral("État financier du restaurant (%1)").arg(format), dialog, 520);
    // The window is the context object, so the connection ends with it. A refused period leaves
    // the window open, and the handler can run again after a correction.
    connect(dialog, &Editor::submitted, window, [this, dialog, window, now, pageFormat] {
        const StatementPeriod period = dialog->period();
        if (const QString refusal = statementPeriodRefusal(period); !refusal.isEmpty()) {
            dialog->showMissingFields();
            m_services.dialogs.showAlert(refusal);
            return;
        }
        // The period has already been copied out, and the dialog is not used after its window is
        // dismissed.
        window->dismiss();
        const QString establishment = textField(m_services.collections.settings(), QLatin1StringView("name"));
        const QString currency = m_services.collections.currency();
        // The ledger is the one current at submission, so it includes changes made while the
        // dialog was open, whereas the time is still that of the opening.
        const RestaurantStatement statement =
            composeRestaurantStatement(m_ledger, establishment, currency, now, pageFormat, period);
        // The statement goes in the register of issued documents by its period and fingerprint.
        const IssuedDocument issued = issuedStatement(statement, period, establishment, currency, now);
        // Registration comes before the PDF and does not depend on savePdf being set. An empty
        // change is reported as ignored, so nothing is written for it.
        decideAndWrite(m_services, [this, &issued] {
            const Change change = issuedDocumentChange(m_services.collections, issued);
            return change.isEmpty() ? Decision::ignored() : Decision::accepted(change);
        });
        if (m_services.savePdf)
            m_services.savePdf(
                statement.fileName,
                PdfLines::streamed([statement](const PdfLines::Sink &line) { statement.forEachLine(line); },
                                   statement.lineCount()),
                statement.pageFormat);
    });
}

} // namespace orvalia::accounting
