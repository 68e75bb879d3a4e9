/*
 * Drives the room, booking and guest screens of the front desk through their own widgets and
 * checks what reaches the store, the tables and the recorded dialogs. A case creates its
 * AppFixture first, fills the collections it needs with small JSON records, then builds a view on
 * the fixture's services; declared first, the fixture outlives the view that refers to it. Input
 * goes through buttons, combos, typed keys or the view's own openers, and results are read back
 * from the fixture: stored lists, alerts, questions, suggested file names and printed pages.
 * Answers to questions and file paths must be put in the fixture before the click that asks for
 * them. Expected dates rest on the fixture's today, 2 May 2024.
 */
#include "frontdesk/AccommodationView.h"
#include "frontdesk/BookingDialog.h"
#include "frontdesk/BookingModel.h"
#include "frontdesk/ClientFormDialog.h"
#include "frontdesk/FrontDeskViews.h"
#include "frontdesk/GuestDialog.h"
#include "frontdesk/GuestModel.h"
#include "frontdesk/GuestsView.h"
#include "frontdesk/RoomDialog.h"
#include "frontdesk/RoomGrid.h"
#include "support/AppFixture.h"
#include "support/ExportChecks.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/ListFilterBar.h"
#include "widgets/RecordTable.h"
#include "widgets/TableDelegates.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "frontdesk/BookingModel.h"
#include "widgets/SearchableChoice.h"

#include <QAbstractItemView>
#include <QCompleter>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;
using namespace orvalia::test;

namespace {

// The fixed type and price are part of the expected results: "(Double)" appears in the room choice
// texts, and three nights at 100000 give the 300.000 Ar estimate.
QJsonObject room(const QString &id, const QString &number, const QString &status = "Disponible") {
    return {{"id", id}, {"number", number}, {"type", "Double"}, {"price", 100000}, {"status", status}};
}

QJsonObject booking(const QString &id, const QString &roomId, const QString &guestId, const QString &start,
                    const QString &end, const QString &status = "Confirmé") {
    return {{"id", id},       {"roomId", roomId}, {"guestId", guestId},   {"startDate", start},
            {"endDate", end}, {"status", status}, {"totalPrice", 200000}, {"paymentMode", "Au départ"}};
}

// Leaves out the e-mail, identity document and files; a case that needs them inserts them
// afterwards. Rows built from this record alone therefore show the texts for missing details.
QJsonObject guest(const QString &id, const QString &name, const QString &phone, const QString &nationality) {
    return {{"id", id}, {"name", name}, {"phone", phone}, {"nationality", nationality}};
}

// Reads the flag of the item, which tells whether the user can pick that row. It works for a combo
// on a QStandardItemModel, QComboBox's default; with another model it returns false, so a negated
// check means something only beside one that expects true. The row must exist, as item() returns
// null beyond the end.
bool comboItemEnabled(const QComboBox *combo, int row) {
    const auto *items = qobject_cast<const QStandardItemModel *>(combo->model());
    return items && items->item(row)->isEnabled();
}

// Looks the record up by id and takes the first match. "(none)" tells a record that is gone from
// one whose status is empty, which is how the deletion check below reads it.
QString statusOf(const RecordList &list, const QString &id) {
    for (const QJsonValue &value : list) {
        if (value.toObject().value("id").toString() == id)
            return value.toObject().value("status").toString();
    }
    return "(none)";
}

// The room a view has in the smallest window, the sidebar open.
const QSize smallestViewArea(742, 600);

// Saves a picture of a widget where ORVALIA_SHOTS_DIR says, to look at a layout.
void saveShot(QWidget *widget, const QString &name) {
    // Without the variable nothing is drawn or written, so ordinary runs leave no pictures behind.
    // The folder has to exist already, because saving a pixmap does not create it.
    const QString folder = qEnvironmentVariable("ORVALIA_SHOTS_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Qt Test runs each private slot as one case. The class holds no fields, so a case cannot depend
// on what another left behind and can be run alone.
class TestFrontDeskViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roomGridOnAFreshStore() {
        // No collection is set here: the four rooms are the ones the fixture's store starts with.
        // Other cases also lean on them, for instance on room "1" being CH 101's card at index 0.
        AppFixture fixture;
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->showRoomsTab(); // the view opens on the room chart
        view->resize(1000, 760);
        const QList<RoomCard *> &cards = view->roomGrid()->cards();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards.at(2)->statusChoice()->currentText(), "Ménage");
        // The card carries its status twice: as the French text in the list and as a "state"
        // property with its own English word. Both have to follow the stored status.
        QCOMPARE(cards.at(2)->property("state").toString(), "cleaning");
        // The whole list is compared, so the order of the lines counts as well. The equipment line
        // is at index 5, the position the room form case reads later.
        QCOMPARE(
            cards.at(0)->lineTexts(),
            (QStringList{"CH 101", "Simple", "Chambre simple avec vue sur jardin",
                         "Emplacement : Non précisé", "Capacité : 2 personne(s) • Lits : 1 (1 lit double)",
                         "Équipements : Wi-Fi • TV • SDB privée • Eau chaude",
                         "Autres particularités : Aucune", "90.000 Ar / nuit"}));
        // Badges name the equipment differently from the line above: "TV" becomes "Télévision" and
        // "SDB privée" becomes "Salle de bain privée", while "Eau chaude" gets no badge.
        QCOMPARE(cards.at(0)->badgeTexts(),
                 (QStringList{"2 pers.", "1 lit(s)", "Wi-Fi", "Télévision", "Salle de bain privée"}));
        QCOMPARE(cards.at(0)->toolTip(),
                 "Chambre simple avec vue sur jardin\nWi-Fi • TV • SDB privée • Eau chaude");
        // One add button serves both tabs. Its accessible name changes with the tab, so a case has
        // to show the right tab before clicking it.
        QCOMPARE(view->addButton()->accessibleName(), "Chambre");
        view->showBookingsTab();
        QCOMPARE(view->addButton()->accessibleName(), "Réservation");
    }

    void roomFormAddsEditsAndRefuses() {
        AppFixture fixture;
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->showRoomsTab(); // the view opens on the room chart
        view->addButton()->click();
        RoomDialog *dialog = view->roomDialog();
        QVERIFY(dialog);
        QVERIFY(view->openForm()->isOpen());
        // A new room starts as available without the user choosing a status.
        QCOMPARE(dialog->form().status, "Disponible");

        // Nothing typed: nothing happens, the required fields are outlined.
        dialog->saveButton()->click();
        QVERIFY(view->openForm()->isOpen());
        QVERIFY(dialog->numberEdit()->property("missing").toBool());
        QCOMPARE(dialog->numberEdit()->accessibleDescription(), "Champ obligatoire, à renseigner.");

        dialog->numberEdit()->setText(" 101 ");
        dialog->priceEdit()->setText("120000");
        dialog->saveButton()->click();
        // The list holds exactly this alert, so the empty save before it raised none and showed
        // its refusal on the fields alone. " 101 " is recognised as the existing 101, which means
        // that the blanks around the number do not count in the comparison.
        QCOMPARE(fixture.dialogs.alerts, QStringList{"Une chambre portant ce numéro existe déjà."});

        dialog->numberEdit()->setText("301");
        // "Autre" replaces the list by a free text field. The back button returns to the list with
        // "Simple" chosen, and "Autre" is then picked again to type a type of its own.
        choose(dialog->typeChoice()->combo(), "Autre");
        QVERIFY(dialog->typeChoice()->isOther());
        dialog->typeChoice()->backButton()->click();
        QCOMPARE(dialog->typeChoice()->value(), "Simple");
        choose(dialog->typeChoice()->combo(), "Autre");
        dialog->typeChoice()->otherEdit()->setText("Bungalow");
        dialog->saveButton()->click();
        // After a successful save the form may be gone or merely closed, and both are accepted.
        // The null test has to come first, since the second half uses the pointer.
        QVERIFY(!view->openForm() || !view->openForm()->isOpen());
        QCOMPARE(fixture.list(CollectionId::Rooms).size(), 5);
        const QJsonObject added = fixture.list(CollectionId::Rooms).last().toObject();
        QCOMPARE(added.value("type").toString(), "Bungalow");
        // The grid is read again after the save, with no reload asked for: the view has to follow
        // the store by itself, going from four cards to five.
        QCOMPARE(view->roomGrid()->cards().size(), 5);
        QCOMPARE(view->roomGrid()->cards().last()->lineTexts().at(5),
                 "Équipements : Aucun équipement renseigné");
        // Capacity and beds were left alone in the form, so the badges show its defaults of one
        // person and one bed.
        QCOMPARE(view->roomGrid()->cards().last()->badgeTexts(), (QStringList{"1 pers.", "1 lit(s)"}));

        // Editing opens the free-text type with the room's own type.
        view->roomGrid()->cards().last()->editButton()->click();
        QCOMPARE(view->openForm()->findChild<QLabel *>("formTitle")->text(), "Modifier la Chambre");
        // "Bungalow" was typed by hand, so the edit form must come back in free text mode. Opened
        // on the list instead, it could lose the room's type at the next save.
        QVERIFY(view->roomDialog()->typeChoice()->isOther());
        QCOMPARE(view->roomDialog()->typeChoice()->value(), "Bungalow");
    }

    void formsAnswerTheEnterKey() {
        AppFixture fixture;
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        // The window is shown because keyboard focus only takes effect on a visible widget, and
        // both halves of this case give focus to a widget before pressing Enter.
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        // Enter in a one-line field submits the form.
        view->openNewRoom();
        RoomDialog *dialog = view->roomDialog();
        dialog->numberEdit()->setText("301");
        dialog->priceEdit()->setText("80000");
        dialog->priceEdit()->setFocus();
        QTest::keyClick(dialog->priceEdit(), Qt::Key_Return);
        // The save button is not touched here: the fifth room can only come from the Enter key in
        // the price field.
        QCOMPARE(fixture.list(CollectionId::Rooms).size(), 5);
        QVERIFY(!view->openForm()->isOpen());

        // Enter on a focused button presses it.
        view->openNewRoom();
        // The dialog is fetched again after each opening, so the pointer from the first form is
        // not used once that form has closed.
        dialog = view->roomDialog();
        dialog->numberEdit()->setText("302");
        dialog->priceEdit()->setText("80000");
        dialog->saveButton()->setFocus();
        QTest::keyClick(dialog->saveButton(), Qt::Key_Return);
        QCOMPARE(fixture.list(CollectionId::Rooms).size(), 6);
        QCOMPARE(fixture.list(CollectionId::Rooms).last().toObject().value("number").toString(), "302");
    }

    void roomStatusAndDeletion() {
        AppFixture fixture;
        // The stay is paid and ended more than a year before the fixture's today, yet it must
        // still block the deletion of room 1 below: the refusal does not depend on the dates being
        // past.
        fixture.set(CollectionId::Bookings, {booking("b1", "1", "g1", "2023-01-01", "2023-01-02", "Payé")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);

        // The wheel over a status list that was not selected first changes nothing.
        QComboBox *first = view->roomGrid()->cards().at(0)->statusChoice();
        // An angle of -120 is one notch downwards, which would move an ordinary combo box to its
        // next entry. The event is sent straight to the list without giving it focus first, as
        // when a user scrolls the page with the pointer over a card.
        QWheelEvent wheel(QPointF(5, 5), first->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(first, &wheel);
        // The store is checked beside the shown text, because a change of this list is written to
        // the room at once, without a save button.
        QCOMPARE(first->currentText(), "Disponible");
        QCOMPARE(statusOf(fixture.list(CollectionId::Rooms), "1"), "Disponible");

        choose(view->roomGrid()->cards().at(1)->statusChoice(), "Maintenance");
        // Lets queued events run before the store is read, so the check does not depend on whether
        // the change is handled during the choice or just after it.
        QCoreApplication::processEvents();
        QCOMPARE(statusOf(fixture.list(CollectionId::Rooms), "2"), "Maintenance");

        view->roomGrid()->cards().at(0)->deleteButton()->click();
        QCOMPARE(fixture.dialogs.alerts,
                 QStringList{"Cette chambre possède une réservation active. Annulez ou "
                             "terminez la réservation avant de supprimer la chambre."});
        // The refusal comes before the confirmation: a room that cannot be deleted must not lead
        // to a question first.
        QVERIFY(fixture.dialogs.questions.isEmpty());

        // Answers are used up in order: the first click gets no and leaves four rooms, the second
        // gets yes and deletes the room. The question is therefore recorded twice.
        fixture.dialogs.confirmAnswers = {false, true};
        view->roomGrid()->cards().at(3)->deleteButton()->click();
        QCOMPARE(fixture.list(CollectionId::Rooms).size(), 4);
        view->roomGrid()->cards().at(3)->deleteButton()->click();
        QCOMPARE(fixture.dialogs.questions,
                 QStringList(2, "Voulez-vous vraiment supprimer cette chambre ? [Supprimer]"));
        QCOMPARE(statusOf(fixture.list(CollectionId::Rooms), "4"), "(none)");
    }

    void bookingFormFromChoiceToSave() {
        AppFixture fixture; // today is 2024-05-02
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034", "MALAGASY"),
                                           guest("g2", "Martin Claire", "033", "FRANCAISE")});
        fixture.set(CollectionId::Bookings, {booking("b1", "2", "g2", "2024-05-01", "2024-05-04")});
        // One room for each outcome on the dates 2 to 5 May: 101 is free, 102 is held by b1 from 1
        // to 4 May, and 103 is free of bookings but under maintenance.
        fixture.set(CollectionId::Rooms,
                    {room("1", "101"), room("2", "102"), room("3", "103", "Maintenance")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->showBookingsTab();
        view->addButton()->click();
        BookingDialog *dialog = view->bookingDialog();
        QVERIFY(dialog);
        QCOMPARE(view->openForm()->findChild<QLabel *>("formTitle")->text(), "Écran de Réservation Chambre");
        // Row 0 is the prompt and guests follow in stored order, not by name. Index 1 is therefore
        // g1, which the choice further down relies on.
        QCOMPARE(comboTexts(dialog->guestChoice()),
                 (QStringList{"Sélectionner un client", "RAKOTO Jean — 034", "Martin Claire — 033"}));
        // Before the dates are known no room can be judged, so saving is disabled and the
        // availability line stays hidden.
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(dialog->availabilityLabel()->isHidden());

        // Arriving today is allowed. The stay 2 to 5 May shares the nights of 2 and 3 May with b1,
        // which is what closes room 102.
        dialog->arrivalField()->setDateText("2024-05-02");
        dialog->departureField()->setDateText("2024-05-05");
        // Rooms that cannot be taken stay in the list with their reason and are disabled instead
        // of removed, so row numbers do not shift with the dates. A room held back by its status
        // shows that status.
        QCOMPARE(comboTexts(dialog->roomChoice()),
                 (QStringList{"Sélectionner une chambre", "✓ Chambre 101 (Double) — Disponible sur ces dates",
                              "✕ Chambre 102 (Double) — Déjà réservée sur ces dates",
                              "✕ Chambre 103 (Double) — Maintenance"}));
        QVERIFY(comboItemEnabled(dialog->roomChoice(), 1));
        QVERIFY(!comboItemEnabled(dialog->roomChoice(), 2));
        QVERIFY(!comboItemEnabled(dialog->roomChoice(), 3));
        // Counts the rooms that can be chosen, one out of three here, not the length of the list.
        QCOMPARE(dialog->availabilityLabel()->text(),
                 "✓  1 chambre(s) disponible(s) pour la période choisie.");

        dialog->roomChoice()->setCurrentIndex(1);
        QVERIFY(dialog->saveButton()->isEnabled());
        // Three nights, from 2 to 5 May, at 100000 each make 300000. The day of departure is not
        // charged.
        QCOMPARE(dialog->estimateLabel()->text(), "300.000 Ar");

        // No client chosen yet: nothing happens.
        dialog->saveButton()->click();
        QVERIFY(view->openForm()->isOpen());
        // Save is enabled as soon as a room is chosen, so the missing client is caught by the
        // click itself, which keeps the form open without an alert.
        QVERIFY(fixture.dialogs.alerts.isEmpty());

        dialog->guestChoice()->setCurrentIndex(1);
        choose(dialog->paymentChoice()->combo(), "Autre");
        dialog->paymentChoice()->otherEdit()->setText("Mobile money");
        dialog->saveButton()->click();
        QVERIFY(!view->openForm() || !view->openForm()->isOpen());

        // A new booking is appended, so it is the last record of the stored list, although it
        // comes first in the table.
        const QJsonObject saved = fixture.list(CollectionId::Bookings).last().toObject();
        QCOMPARE(saved.value("guestId").toString(), "g1");
        QCOMPARE(saved.value("totalPrice").toDouble(), 300000.0);
        QCOMPARE(saved.value("paymentMode").toString(), "Mobile money");
        // Saving a stay that starts today also updates the room: it was "Disponible" and is now
        // "Occupé".
        QCOMPARE(statusOf(fixture.list(CollectionId::Rooms), "1"), "Occupé");
        // Row 0 is the new booking because the table puts the latest arrival first: 2 May comes
        // before b1's 1 May.
        QCOMPARE(rowText(*view->bookingModel(), 0),
                 "RAKOTO Jean | CH 101 | 02/05/2024 — 05/05/2024 | 300.000 Ar | Mobile money | Confirmé");
    }

    // Namesakes are told apart by telephone and identity number, and the choice is searched by any
    // part of them, accents and case ignored, through the keyboard.
    void bookingFormFindsAGuestAmongNamesakes() {
        AppFixture fixture;
        QJsonObject first = guest("g1", "DUBOIS Mamy", "034 12 345 67", "MALAGASY");
        first.insert("idType", "CIN");
        first.insert("idCard", "101 234 567 890");
        fixture.set(CollectionId::Guests,
                    {first, guest("g2", "DUBOIS Mamy", "032 98 765 43", "MALAGASY"),
                     guest("g3", "DUPONT-D'AUBIGNÉ Marie", "033 00 000 00", "FRANCAISE")});
        fixture.set(CollectionId::Rooms, {room("1", "101")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->showBookingsTab();
        view->addButton()->click();
        BookingDialog *dialog = view->bookingDialog();
        QVERIFY(dialog);
        // The dialog hands out its guest choice as a combo box; the cast gives access to the
        // search model and completer, and fails the case if the plain widget is ever put back.
        auto *choice = qobject_cast<SearchableChoice *>(dialog->guestChoice());
        QVERIFY(choice);
        // The identity document is added to the label only when the guest has one. g1 and g2 share
        // a name and are told apart by the telephone, and g1 by the CIN number as well.
        QCOMPARE(choice->itemText(1), "DUBOIS Mamy — 034 12 345 67 — CIN 101 234 567 890");
        QCOMPARE(choice->itemText(2), "DUBOIS Mamy — 032 98 765 43");

        // Reads the ids of the matches from the search model, not from the combo, whose own rows
        // keep their places during a search. The ids come in model order, so the comparisons below
        // check order too.
        const auto found = [choice] {
            QStringList ids;
            for (int row = 0; row < choice->searchModel()->rowCount(); ++row)
                ids << choice->searchModel()->index(row, 0).data(Qt::UserRole).toString();
            return ids;
        };
        struct Case {
            QString typed;
            QStringList ids;
        };
        // Each typed word has to match somewhere. "dubois 0329876" finds only g2, its digits
        // matching "032 98 765 43" with the blanks left out; "101234" finds g1 across the blanks
        // of its CIN number; "AUBIGNE" matches in the middle of a name and without the accent.
        for (const Case &c :
             {Case{"AUBIGNE", {"g3"}}, Case{"dubois", {"g1", "g2"}}, Case{"dubois 0329876", {"g2"}},
              Case{"101234", {"g1"}}, Case{"d'aubigné marie", {"g3"}}, Case{"zzz", {}}}) {
            choice->search(c.typed);
            QCOMPARE(found(), c.ids);
        }

        // Typed, then chosen from the list of found guests with the arrow and Enter.
        choice->setFocus();
        // Empties the field so that the keys start a new search instead of being added to the text
        // already there.
        choice->lineEdit()->clear();
        QTest::keyClicks(choice->lineEdit(), "aubigne");
        QCOMPARE(found(), QStringList{"g3"});
        QAbstractItemView *popup = choice->searchCompleter()->popup();
        // The list opens once events are handled, so the check is repeated until it shows or times
        // out. The two keys that follow go to the list itself and need it open.
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        // The guest was the only row found, yet the index is 3: the choice has to be carried back
        // to the full list, where the prompt is 0 and g1, g2 and g3 follow.
        QCOMPARE(choice->currentIndex(), 3);
        QCOMPARE(dialog->form().guestId, "g3");
        QCOMPARE(choice->lineEdit()->text(), "DUPONT-D'AUBIGNÉ Marie — 033 00 000 00");

        // Clicked into and typed at once, over the entry shown: the search starts with the first
        // letter, its list drawn as the application's.
        popup->hide();
        choice->setCurrentIndex(0);
        // Focus has to leave the field first, so that the click below counts as entering it.
        // Otherwise the case would only test typing in a field already in use.
        dialog->arrivalField()->setFocus();
        QTest::mouseClick(choice->lineEdit(), Qt::LeftButton, {}, choice->lineEdit()->rect().center());
        QCoreApplication::processEvents();
        QTest::keyClicks(choice->lineEdit(), "dubois");
        // Exactly the typed letters: the prompt that was shown has been replaced, not typed into,
        // and no first letter was lost.
        QCOMPARE(choice->lineEdit()->text(), "dubois");
        QCOMPARE(found(), QStringList({"g1", "g2"}));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->objectName(), "choicePopup");
        // The style may be set on the list or on the window that holds it; either is accepted, but
        // one of them must have it.
        QVERIFY(!popup->styleSheet().isEmpty() || !popup->window()->styleSheet().isEmpty());
    }

    void changingDatesUnchoosesAConflictingRoom() {
        AppFixture fixture;
        // Only the bookings are replaced: the rooms are the fixture's own, and b1 holds room 1
        // from 10 to 12 May.
        fixture.set(CollectionId::Bookings, {booking("b1", "1", "g1", "2024-05-10", "2024-05-12")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->openNewBooking();
        BookingDialog *dialog = view->bookingDialog();
        dialog->arrivalField()->setDateText("2024-05-05");
        dialog->departureField()->setDateText("2024-05-08");
        // From 5 to 8 May room 1 is free, so row 1 can be chosen before the dates are moved.
        dialog->roomChoice()->setCurrentIndex(1);
        QCOMPARE(dialog->form().roomId, "1");
        // The stay now runs from 5 to 11 May and takes in the night of 10 May, which b1 holds. The
        // room goes back to the prompt at row 0, and without a room the booking cannot be saved.
        dialog->departureField()->setDateText("2024-05-11");
        QCOMPARE(dialog->roomChoice()->currentIndex(), 0);
        QVERIFY(!dialog->saveButton()->isEnabled());
        // The arrival cannot be typed before today on a new booking.
        dialog->arrivalField()->clear();
        // The digits are typed day first, so this is 1 April 2024. Keys are used instead of
        // setDateText because the limit concerns what the user types. A rejected field gives out
        // an empty date, so code reading it cannot take the refused one for valid.
        QTest::keyClicks(dialog->arrivalField(), "01042024");
        QVERIFY(dialog->arrivalField()->dateText().isEmpty());
        QVERIFY(dialog->arrivalField()->isRejected());
    }

    // A past arrival on a new booking: the save says why, and so does the field to a screen reader.
    void aPastArrivalIsExplained() {
        AppFixture fixture; // today is 2024-05-02
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034", "MALAGASY")});
        fixture.set(CollectionId::Rooms, {room("1", "101")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->openNewBooking();
        BookingDialog *dialog = view->bookingDialog();
        dialog->guestChoice()->setCurrentIndex(1);
        dialog->departureField()->setDateText("2024-05-05");
        // The room is chosen while the arrival is still empty, so that the refused arrival is the
        // only thing wrong when the form is saved.
        dialog->roomChoice()->setCurrentIndex(1);
        QTest::keyClicks(dialog->arrivalField(), "01052024");
        QVERIFY(dialog->arrivalField()->isRejected());
        QCOMPARE(dialog->arrivalField()->accessibleDescription(), "Date au plus tôt le 02/05/2024.");
        // click() does nothing on a disabled button, so the alert also proves that Save stays
        // enabled with a refused arrival; the user would otherwise get no explanation.
        dialog->saveButton()->click();
        // The alert quotes 01/05/2024 although a rejected field gives out no date: the message has
        // to be built from the typed text. The reason in it is the one the field offers as its
        // accessible description.
        QCOMPARE(
            fixture.dialogs.alerts,
            QStringList{"La date d’occupation « 01/05/2024 » n’est pas acceptée : Date au plus tôt le "
                        "02/05/2024. Une nouvelle réservation ne peut pas commencer avant aujourd’hui."});
        QVERIFY(view->openForm()->isOpen());
        QCOMPARE(fixture.list(CollectionId::Bookings).size(), 0);
    }

    void editedBookingDatesAreJudgedOnSave() {
        AppFixture fixture; // today is 2024-05-02
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034", "MALAGASY")});
        fixture.set(CollectionId::Rooms, {room("1", "101"), room("2", "102")});
        // Both bookings are on room 1: b1, the one being edited, from 10 to 12 May, and b2 from 20
        // to 22 May, which serves as the later conflict.
        fixture.set(CollectionId::Bookings, {booking("b1", "1", "g1", "2024-05-10", "2024-05-12"),
                                             booking("b2", "1", "g1", "2024-05-20", "2024-05-22")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->openBooking("b1");
        BookingDialog *dialog = view->bookingDialog();
        // b1 itself holds room 1 on these dates, but a booking must not conflict with itself, so
        // its room is still chosen when the form opens.
        QCOMPARE(dialog->form().roomId, "1");

        // Moving the arrival past the departure keeps the departure; the save says why it refuses.
        dialog->arrivalField()->setDateText("2024-05-15");
        // With an arrival on the 15th and a departure on the 12th the form corrects nothing, and
        // the room stays chosen as well. The order of the dates is judged by the save.
        QCOMPARE(dialog->departureField()->dateText(), "2024-05-12");
        QCOMPARE(dialog->form().roomId, "1");
        dialog->saveButton()->click();
        QCOMPARE(fixture.dialogs.alerts,
                 QStringList{"La date de départ doit être postérieure à la date d’occupation."});

        // Dates on which another booking holds the edited booking's own room unchoose it.
        dialog->departureField()->setDateText("2024-05-21");
        QCOMPARE(dialog->roomChoice()->currentIndex(), 0);
        QCOMPARE(dialog->roomChoice()->itemText(1), "✓ Chambre 101 (Double) — Déjà réservée sur ces dates");
    }

    // The bookings open on the newest arrival; a guest's name is searched without its accents,
    // then the list is limited to this month, the count following.
    void bookingListSearchedAndLimitedToThisMonth() {
        AppFixture fixture; // today: 2 May 2024
        fixture.set(CollectionId::Guests, {guest("g1", "DUPONT-D'AUBIGNÉ Marie", "033", "FRANCAISE"),
                                           guest("g2", "RAKOTO Jean", "034", "MALAGASY")});
        fixture.set(CollectionId::Rooms, {room("1", "101"), room("2", "204")});
        // The four stays are spread so that each filter step changes the result: b1 lies in March,
        // b2 ends on 1 May, b3 lies within May and b4 in June. b1 and b3 belong to the same guest.
        fixture.set(CollectionId::Bookings, {booking("b1", "1", "g1", "2024-03-01", "2024-03-04", "Payé"),
                                             booking("b2", "2", "g2", "2024-04-29", "2024-05-01", "Payé"),
                                             booking("b3", "1", "g1", "2024-05-20", "2024-05-22"),
                                             booking("b4", "2", "g2", "2024-06-10", "2024-06-12")});
        AccommodationView view(*fixture.services);
        // Attached before any filter is used, so the model is watched through all the row changes
        // that follow.
        attachModelTester(view.bookingModel());
        view.resize(1100, 700);
        view.show();
        view.showBookingsTab();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        BookingTableModel *model = view.bookingModel();
        // Reads the ids in the order shown, so one comparison covers both the filter and the
        // sorting.
        const auto shownIds = [model] {
            QStringList ids;
            for (int row = 0; row < model->rowCount(); ++row)
                ids << model->index(row, 0).data(RecordIdRole).toString();
            return ids;
        };
        QCOMPARE(shownIds(), (QStringList{"b4", "b3", "b2", "b1"}));
        // The view hands out the inner table, while the count label belongs to the RecordTable
        // around it. The loop climbs the parents until the first one of that type.
        RecordTable *table = nullptr;
        for (QWidget *widget = view.bookingTable(); widget && !table; widget = widget->parentWidget())
            table = qobject_cast<RecordTable *>(widget);
        QVERIFY(table);
        QCOMPARE(table->countLabel()->text(), "4 réservations");

        ListFilterBar *bar = view.bookingFilter();
        QVERIFY(bar->isVisible());
        // Typing filters after a delay, so the signal has to be awaited. The spy is created before
        // the keys are sent, or an early signal could be missed. The quick button below filters at
        // once and needs no wait.
        QSignalSpy filtered(bar, &ListFilterBar::filterChanged);
        QTest::keyClicks(bar->searchField(), "Aubigne");
        QVERIFY(filtered.wait());
        QCOMPARE(shownIds(), (QStringList{"b3", "b1"}));
        QCOMPARE(table->countLabel()->text(), "2 réservations");
        QCOMPARE(bar->resultLabel()->text(), "2 résultats");

        bar->quickButton(Period::Quick::ThisMonth)->click();
        // The month is added to the search and does not replace it: of Marie's two stays, March
        // falls away and only b3 is left.
        QCOMPARE(shownIds(), QStringList{"b3"});
        QCOMPARE(table->countLabel()->text(), "1 réservation");

        // The export holds the rows the filter keeps, dates and amounts as a spreadsheet reads them.
        QCOMPARE(view.exportCsvButton()->accessibleName(), "Exporter les réservations en CSV");
        QCOMPARE(view.exportXlsxButton()->accessibleName(), "Exporter les réservations en Excel");
        // The export asks for a path and gets this one, so it must be set before the click.
        fixture.files.savePath = fixture.dir.filePath("reservations.csv");
        view.exportCsvButton()->click();
        // The suggested name carries the bounds of the period filter: the whole of May, not the
        // dates of the exported stay.
        QCOMPARE(fixture.files.lastSuggestedName, "reservations-2024-05-01-au-2024-05-31.csv");
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "Fichier CSV enregistré avec succès :\n" + fixture.files.savePath);
        // Unlike the table, the file gives arrival and departure a column each and writes the
        // amount with a decimal comma and no thousands separator. Only the row left by the filter
        // is there.
        QCOMPARE(csvLines(fixture.files.savePath),
                 (QStringList{
                     "Client;Chambre;Arrivée;Départ;Total;Paiement;Statut",
                     "DUPONT-D'AUBIGNÉ Marie;CH 101;20/05/2024;22/05/2024;200000,00;Au départ;Confirmé"}));

        // The stay that ends on the month's first day is in the month.
        bar->searchField()->clear();
        // Applies the emptied search at once instead of waiting for the typing delay, so the rows
        // can be read on the next line.
        bar->flushTyping();
        QCOMPARE(shownIds(), (QStringList{"b3", "b2"}));

        // A booking saved meanwhile shows if the filter keeps it.
        fixture.collections->apply(
            Change().insert(CollectionId::Bookings, booking("b5", "2", "g1", "2024-05-02", "2024-05-03")));
        QCOMPARE(shownIds(), (QStringList{"b3", "b5", "b2"}));

        bar->resetButton()->click();
        // Reset lifts the month as well as the search, so June and March come back. Without a
        // filter the result label is empty, as the total count already says it.
        QCOMPARE(shownIds(), (QStringList{"b4", "b3", "b5", "b2", "b1"}));
        QVERIFY(bar->resultLabel()->text().isEmpty());
    }

    void bookingListEditAndDelete() {
        AppFixture fixture;
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034", "MALAGASY")});
        fixture.set(CollectionId::Rooms, {room("1", "101", "Occupé")});
        // A booking without dates, total, status or payment mode, and whose room and guest do not
        // exist. The table must still show it, with a replacement text for what is missing.
        QJsonObject odd{{"id", "b3"}, {"roomId", "gone"}, {"guestId", "nobody"}, {"extra", 1}};
        fixture.set(CollectionId::Bookings, {booking("b1", "1", "g1", "2024-05-01", "2024-05-04", "Payé"),
                                             booking("b2", "1", "nobody", "2024-04-01", "2024-04-04"), odd});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        attachModelTester(view->bookingModel());
        view->resize(1100, 700);
        view->show();
        view->showBookingsTab();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        QCOMPARE(rowText(*view->bookingModel(), 0),
                 "RAKOTO Jean | CH 101 | 01/05/2024 — 04/05/2024 | 200.000 Ar | Au départ | Payé");
        QCOMPARE(view->bookingModel()->index(0, BookingTableModel::StatusColumn).data(BadgeToneRole),
                 "green");
        // Having no arrival, the record sorts after the dated ones and ends up in row 2.
        QCOMPARE(rowText(*view->bookingModel(), 2), "Inconnu | CH  | - — - | 0 Ar | Non défini | ");

        // A paid booking warns before its form opens; declining leaves it closed.
        fixture.dialogs.confirmAnswers = {false};
        // The row's buttons are drawn in the client cell, so the click aims at that column. The
        // last argument picks the button: 0 edits, and 1, used further down, deletes.
        clickRowAction(view->bookingTable(),
                       view->bookingActions()->actionsFor(view->bookingTable()->model()->index(0, 0)), 0,
                       BookingTableModel::ClientColumn, 0);
        QCOMPARE(fixture.dialogs.questions,
                 QStringList{
                     "Cette réservation a déjà été encaissée. Les écritures comptables et factures associées "
                     "resteront inchangées. Continuer la modification ? [Réservation déjà facturée]"});
        // The dialog must not exist at all after a no: the question comes before the form is
        // built.
        QVERIFY(!view->bookingDialog());
        fixture.dialogs.confirmAnswers = {true};
        clickRowAction(view->bookingTable(),
                       view->bookingActions()->actionsFor(view->bookingTable()->model()->index(0, 0)), 0,
                       BookingTableModel::ClientColumn, 0);
        // With yes, the form opens on the stored booking even though its dates lie partly before
        // today: the limit on past arrivals applies to new bookings.
        BookingDialog *dialog = view->bookingDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->form().roomId, "1");
        QCOMPARE(dialog->form().guestId, "g1");
        QCOMPARE(dialog->form().startDate, "2024-05-01");
        QCOMPARE(dialog->saveButton()->accessibleName(), "Enregistrer les modifications");
        view->openForm()->dismiss();

        // Drops the two questions about the paid booking, so the comparison below sees only the
        // one about deleting.
        fixture.dialogs.questions.clear();
        fixture.dialogs.confirmAnswers = {true};
        clickRowAction(view->bookingTable(),
                       view->bookingActions()->actionsFor(view->bookingTable()->model()->index(0, 0)), 0,
                       BookingTableModel::ClientColumn, 1);
        QCOMPARE(
            fixture.dialogs.questions,
            QStringList{
                "Supprimer la réservation de RAKOTO Jean du 2024-05-01 au 2024-05-04 ? Les écritures "
                "comptables et factures déjà créées ne seront pas supprimées. [Supprimer la réservation]"});
        QCOMPARE(fixture.list(CollectionId::Bookings).size(), 2);
        // Deleting the current stay also frees its room, which was stored as "Occupé". b2 still
        // names room 1, but its stay ended in April.
        QCOMPARE(statusOf(fixture.list(CollectionId::Rooms), "1"), "Disponible");

        fixture.set(CollectionId::Bookings, {});
        // The placeholder lies on the table's viewport. isVisible() can be asked here because the
        // view was shown above.
        QVERIFY(view->bookingTable()->viewport()->findChild<QLabel *>("tablePlaceholder")->isVisible());
    }

    void guestRegisterSearchAndRows() {
        AppFixture fixture;
        // This record covers the awkward cases: a name starting with a lower-case accented letter,
        // an empty nationality and two files. The third guest below has no name, and its
        // "documents" is text instead of a list.
        QJsonObject withFiles = guest("g2", "éloïse Martin", "033 45 678 90", "");
        withFiles.insert("email", "eloise@exemple.fr");
        withFiles.insert("idType", "Passeport");
        withFiles.insert("documents",
                         QJsonArray{QJsonObject{{"name", "a.pdf"}}, QJsonObject{{"name", "b.pdf"}}});
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034 11 222 33", "MALAGASY"), withFiles,
                                           QJsonObject{{"id", "g3"}, {"documents", "broken"}}});
        auto view = std::make_unique<GuestsView>(*fixture.services);
        attachModelTester(view->filter());
        // A reference to the live filter model, so the row count and contents follow each search
        // below. In rowText's output a bar separates columns and a slash separates the lines
        // within a cell.
        const QAbstractItemModel &rows = *view->filter();
        QCOMPARE(rowText(rows, 0),
                 "RAKOTO Jean / Pièce : non renseignée | — / 034 11 222 33 | MALAGASY | 0 fichier | ");
        QCOMPARE(rowText(rows, 1),
                 "éloïse Martin / Passeport : non renseignée | eloise@exemple.fr / 033 45 678 90 | "
                 "NON RENSEIGNÉE | 2 fichiers | ");
        // The initial is put in upper case and keeps its accent.
        QCOMPARE(rows.index(1, 0).data(AvatarRole).toString(), "É");
        // Files that are not a list count as none, and a missing telephone leaves the contact cell
        // with a single line.
        QCOMPARE(rowText(rows, 2), " / Pièce : non renseignée | — | NON RENSEIGNÉE | 0 fichier | ");

        // The search covers the nationality too. Setting the text filters at once here, so no
        // signal is awaited, unlike the typed search in the bookings.
        view->searchEdit()->setText("Malagasy");
        QCOMPARE(rows.rowCount(), 1);
        view->searchEdit()->setText("45 678");
        QCOMPARE(rows.index(0, 0).data(RecordIdRole).toString(), "g2");
        // Accents and case ignored, a telephone found without its blanks, every word matched.
        for (const QString search : {"ELOISE", "0334567890", "martin 033"}) {
            view->searchEdit()->setText(search);
            QCOMPARE(rows.rowCount(), 1);
            QCOMPARE(rows.index(0, 0).data(RecordIdRole).toString(), "g2");
        }
        view->searchEdit()->setText("zzz");
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(view->findChild<QLabel *>("tablePlaceholder")->text(), "Aucun client trouvé en base");
        // isHidden() is asked instead of isVisible(): this view is never shown, so isVisible()
        // would be false whatever the state of the placeholder.
        QVERIFY(!view->findChild<QLabel *>("tablePlaceholder")->isHidden());
        view->searchEdit()->clear();
        QCOMPARE(rows.rowCount(), 3);
    }

    void guestFormWithFiles() {
        AppFixture fixture;
        QFile small(fixture.dir.filePath("cin.jpg"));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write(QByteArray(300, 'x'));
        small.close();
        QFile large(fixture.dir.filePath("video.mp4"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // Gives the file its size without writing its content: 3 × 1024 × 1024 bytes, which are
        // the 3072 Ko quoted in the alert.
        large.resize(3 * 1024 * 1024);
        large.close();
        // The paths the import will receive, in this order: a small file, one that is never
        // created, and one over the size limit.
        fixture.files.openPaths = {small.fileName(), fixture.dir.filePath("gone.pdf"), large.fileName()};

        auto view = std::make_unique<GuestsView>(*fixture.services);
        view->openNewGuest();
        GuestDialog *dialog = view->guestDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->form().nationalityOption, "MALAGASY");
        QCOMPARE(dialog->form().idType, "CIN");
        // The free nationality field only shows for the "other" choice, so it is hidden while
        // MALAGASY is preselected.
        QVERIFY(dialog->nationalityTextField()->isHidden());

        dialog->importButton()->click();
        // The 300 bytes of cin.jpg show as 1 Ko, not 0. The video is refused on its own: the files
        // chosen with it stay in the list.
        QCOMPARE(dialog->documentTexts(), (QStringList{"cin.jpg 1 Ko", "gone.pdf 1 Ko"}));
        QCOMPARE(fixture.dialogs.alerts.size(), 1);
        QVERIFY(fixture.dialogs.alerts.first().contains("« video.mp4 » (3072 Ko)"));
        // The remove buttons follow the order of the files, so index 1 takes away gone.pdf and
        // leaves cin.jpg to be saved.
        static_cast<QToolButton *>(dialog->documentRemoveButtons().at(1))->click();
        QCOMPARE(dialog->documentTexts(), QStringList{"cin.jpg 1 Ko"});

        dialog->nameEdit()->setText("  RABE Paul ");
        dialog->phoneEdit()->setText("034 00 000 00");
        choose(dialog->nationalityChoice(), "AUTRE (A PRECISER)");
        QVERIFY(!dialog->nationalityTextField()->isHidden());
        dialog->saveButton()->click();
        // last() is used because the alert about the large video is still in the list.
        QCOMPARE(fixture.dialogs.alerts.last(), "Veuillez préciser la nationalité du client.");
        dialog->nationalityEdit()->setText("suisse");
        dialog->saveButton()->click();
        QVERIFY(!view->openForm() || !view->openForm()->isOpen());

        const QJsonObject saved = fixture.list(CollectionId::Guests).last().toObject();
        // The blanks around the typed name are gone, and the typed "suisse" is stored in upper
        // case like the nationalities of the list.
        QCOMPARE(saved.value("name").toString(), "RABE Paul");
        QCOMPARE(saved.value("nationality").toString(), "SUISSE");
        QCOMPARE(saved.value("documents").toArray().size(), 1);
        // The file's content is stored inside the guest record as a data URL, with the type
        // matching its .jpg name, so the record does not depend on the imported file staying where
        // it was.
        QVERIFY(saved.value("documents")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("dataUrl")
                    .toString()
                    .startsWith("data:image/jpeg;base64,"));
        QCOMPARE(view->filter()->rowCount(), 1);

        fixture.dialogs.confirmAnswers = {true};
        // Calls the step behind the delete button directly; the question is still asked and has to
        // be answered first.
        view->deleteGuestAsked(saved.value("id").toString());
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Supprimer définitivement le client \"RABE Paul\" ? [Supprimer]");
        QCOMPARE(fixture.list(CollectionId::Guests).size(), 0);
    }

    // The same guest again: asked first, and nothing saved while the answer is no.
    void aSecondGuestAlikeIsAskedAbout() {
        AppFixture fixture;
        fixture.set(CollectionId::Guests,
                    {QJsonObject{{"id", "g1"}, {"name", "RABE Paul"}, {"phone", "034 00 000 00"}}});
        auto view = std::make_unique<GuestsView>(*fixture.services);
        view->openNewGuest();
        GuestDialog *dialog = view->guestDialog();
        // Neither entry equals the stored one letter for letter: the name differs in case and the
        // telephone has no blanks. They must be recognised as the same, and the question quotes
        // the stored spelling.
        dialog->nameEdit()->setText("Rabe Paul");
        dialog->phoneEdit()->setText("0340000000");
        fixture.dialogs.confirmAnswers = {false};
        dialog->saveButton()->click();
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Le registre contient déjà RABE Paul (034 00 000 00) avec le même nom et le même téléphone. "
                 "Enregistrer quand même ce client ? [Enregistrer quand même]");
        QCOMPARE(fixture.list(CollectionId::Guests).size(), 1);
        // After a no the form stays open with its entries, so the same dialog is saved again below
        // without typing anything twice.
        QVERIFY(view->openForm()->isOpen());
        fixture.dialogs.confirmAnswers = {true};
        dialog->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::Guests).size(), 2);
        QVERIFY(!view->openForm() || !view->openForm()->isOpen());
    }

    void aMissingFieldIsScrolledIntoView() {
        AppFixture fixture;
        // The host is made only 420 px high so that the guest form cannot fit and has to scroll.
        fixture.host->resize(1080, 420);
        fixture.host->activateWindow();
        // hasFocus() is only true in the active window, so the focus check below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(fixture.host.get()));
        auto view = std::make_unique<GuestsView>(*fixture.services);
        view->openNewGuest();
        GuestDialog *dialog = view->guestDialog();
        auto *scroll = view->openForm()->findChild<QScrollArea *>("formScroll");
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Makes sure that the form really was scrolled down. If it all fitted, the name field
        // would be in view anyway and the case would prove nothing.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        dialog->saveButton()->click();
        QVERIFY(dialog->nameEdit()->hasFocus());
        // The field's top left corner in the coordinates of the visible part: from 0 up to, but
        // not including, the viewport's height means in view. The position is printed on failure.
        const QPoint top = dialog->nameEdit()->mapTo(scroll->viewport(), QPoint(0, 0));
        QVERIFY2(top.y() >= 0 && top.y() < scroll->viewport()->height(),
                 qPrintable(QString::number(top.y())));
    }

    // In the smallest window (1080 × 700, the sidebar open: a view 742 px wide) the bookings'
    // status and client stay readable and nothing asks for more width than there is.
    void bookingsFitTheSmallestWindow() {
        AppFixture fixture;
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTOARISOA Jean-Baptiste", "034", "MALAGASY")});
        fixture.set(CollectionId::Rooms, {room("1", "101")});
        QJsonObject stay = booking("b1", "1", "g1", "2024-05-01", "2024-05-04");
        stay.insert("paymentMode", "Mobile money");
        fixture.set(CollectionId::Bookings, {stay});
        QWidget area;
        area.resize(smallestViewArea);
        // The area owns the view and deletes it, so the plain new needs no matching delete.
        auto *view = new AccommodationView(*fixture.services, &area);
        view->resize(smallestViewArea);
        area.show();
        view->showBookingsTab();
        // Lets pending layout and resize events run, so the column widths measured below are the
        // final ones.
        QCoreApplication::processEvents();
        saveShot(view, "bookings");
        QVERIFY2(view->minimumSizeHint().width() <= smallestViewArea.width(),
                 qPrintable(QString::number(view->minimumSizeHint().width())));
        QTableView *table = view->bookingTable();
        const QFontMetrics metrics(table->font());
        // These two columns must fit on one line: the width of the text plus 16 px of margin.
        for (const int column : {int(BookingTableModel::StatusColumn), int(BookingTableModel::TotalColumn)}) {
            const QString text = table->model()->index(0, column).data().toString();
            QVERIFY2(table->columnWidth(column) >= metrics.horizontalAdvance(text) + 16,
                     qPrintable(text + ": " + QString::number(table->columnWidth(column))));
        }
        // The client's name (bold, beside its buttons) and the dates, on two lines at most.
        const QModelIndex client = table->model()->index(0, BookingTableModel::ClientColumn);
        const QRect cell = table->visualRect(client);
        QFont bold = table->font();
        bold.setBold(true);
        // The name may use the space from the cell's left edge to its first button, less 20 px.
        // With a button starting 200 px into the cell, 180 px would be left. The bold font is
        // measured because bold text is wider.
        QVERIFY2(readsInFull(client.data().toString(), QFontMetrics(bold),
                             view->bookingActions()->actionsFor(client)->buttonRect(cell, 0).left() -
                                 cell.left() - 20,
                             true),
                 qPrintable(QString::number(cell.width())));
        const QString dates = table->model()->index(0, BookingTableModel::DatesColumn).data().toString();
        QVERIFY2(readsInFull(dates, metrics, table->columnWidth(BookingTableModel::DatesColumn) - 20, true),
                 qPrintable(dates));
        // A range of 0 means that the table cannot be scrolled sideways.
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        // The payment mode goes in the narrow window only.
        QVERIFY(table->isColumnHidden(BookingTableModel::PaymentColumn));
        // Both are resized because the area has no layout that would stretch the view along with
        // it.
        area.resize(1100, 700);
        view->resize(1100, 700);
        QCoreApplication::processEvents();
        QVERIFY(!table->isColumnHidden(BookingTableModel::PaymentColumn));
    }

    // In the smallest window the guests' names are read in full and nothing scrolls sideways.
    void guestsFitTheSmallestWindow() {
        AppFixture fixture;
        QJsonObject longName = guest("g1", "RAKOTOARISOA Jean-Baptiste", "034 11 222 33", "MALAGASY");
        longName.insert("email", "jean-baptiste.rakotoarisoa@exemple.mg");
        fixture.set(CollectionId::Guests, {longName});
        QWidget area;
        area.resize(smallestViewArea);
        auto *view = new GuestsView(*fixture.services, &area);
        view->resize(smallestViewArea);
        area.show();
        QCoreApplication::processEvents();
        saveShot(view, "guests");
        QVERIFY2(view->minimumSizeHint().width() <= smallestViewArea.width(),
                 qPrintable(QString::number(view->minimumSizeHint().width())));
        QTableView *table = view->findChild<QTableView *>();
        QVERIFY(table);
        QFont bold = table->font();
        bold.setBold(true);
        // The name is drawn bold after its avatar (34 px and a gap of 12) and a padding of 10, on two
        // lines at most above the identity document.
        const QString name = table->model()->index(0, GuestTableModel::NameColumn).data().toString();
        // The 66 px taken off are the 34 of the avatar, the gap of 12 and a padding of 10 on both
        // sides.
        QVERIFY2(
            readsInFull(name, QFontMetrics(bold), table->columnWidth(GuestTableModel::NameColumn) - 66, true),
            qPrintable(name));
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    }

    void storedGuestKeepsAnEmptyDocumentType() {
        AppFixture fixture;
        fixture.set(CollectionId::Guests, {guest("g1", "RAKOTO Jean", "034 11 222 33", "MALAGASY")});
        auto view = std::make_unique<GuestsView>(*fixture.services);
        view->openGuest("g1");
        GuestDialog *dialog = view->guestDialog();
        QVERIFY(dialog);
        dialog->saveButton()->click();
        // The form shows a type even for a guest who has none; saving it untouched must not write
        // that type into the record. toString() also gives an empty text for an absent key, so
        // both forms of "no type" pass.
        QCOMPARE(fixture.list(CollectionId::Guests).at(0).toObject().value("idType").toString(), "");

        // Choosing a type, even the one shown, stores it.
        view->openGuest("g1");
        choose(view->guestDialog()->idTypeChoice(), "CIN");
        view->guestDialog()->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::Guests).at(0).toObject().value("idType").toString(), "CIN");
    }

    void blankClientFormPrints() {
        AppFixture fixture;
        fixture.collections->setSettings({{"name", "Hôtel Test"}});
        // Goes through the factory function, which hands out a plain QWidget; the cast checks that
        // it is the guests' view. Without a parent, the pointer here is its owner.
        std::unique_ptr<QWidget> view(createGuestsView(*fixture.services, nullptr));
        auto *guests = qobject_cast<GuestsView *>(view.get());
        QVERIFY(guests);
        guests->openBlankClientForm();
        ClientFormDialog *dialog = guests->clientFormDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "FORMULAIRE CLIENT");
        dialog->printButton()->click();
        QCOMPARE(fixture.pdfs.size(), 1);
        QCOMPARE(fixture.pdfs.first().name, "FORMULAIRE_CLIENT_2024-05-02.pdf");
        QCOMPARE(fixture.pdfs.first().pageFormat, "a4");
        QCOMPARE(fixture.pdfs.first().lines.size(), 61);
        // The establishment's name comes from the settings made above and is printed in upper
        // case.
        QCOMPARE(fixture.pdfs.first().lines.first(), "HÔTEL TEST");
        QVERIFY(guests->openForm()->isOpen());

        // Only blanks and a line break: lines without text do not count as fields, so printing is
        // refused and the number of PDFs stays at one.
        dialog->fieldsEdit()->setPlainText("  \n ");
        dialog->printButton()->click();
        QCOMPARE(fixture.dialogs.alerts,
                 QStringList{"Ajoutez au moins un champ à afficher dans le formulaire."});
        QCOMPARE(fixture.pdfs.size(), 1);
    }

    void incompleteRecordsShowWithoutFault() {
        AppFixture fixture;
        // The first room has nothing but an id; the second has no id, a number stored as a number
        // and a price that cannot be read as one.
        fixture.set(CollectionId::Rooms,
                    {QJsonObject{{"id", "r"}}, QJsonObject{{"number", 7}, {"price", "abc"}}});
        fixture.set(CollectionId::Guests, {QJsonObject{{"name", QJsonValue::Null}}});
        fixture.set(CollectionId::Bookings, {QJsonObject{}, QJsonObject{{"startDate", 5}}});
        std::unique_ptr<QWidget> view(createAccommodationView(*fixture.services, nullptr));
        auto *accommodation = qobject_cast<AccommodationView *>(view.get());
        QCOMPARE(accommodation->roomGrid()->cards().at(1)->lineTexts().first(), "CH 7");
        // A price that is not a number shows as 0 instead of stopping the card from being drawn.
        QCOMPARE(accommodation->roomGrid()->cards().at(1)->lineTexts().last(), "0 Ar / nuit");
        accommodation->openNewBooking();
        accommodation->bookingDialog()->arrivalField()->setDateText("2024-05-03");
        accommodation->bookingDialog()->departureField()->setDateText("2024-05-04");
        // The prompt and both rooms: incomplete rooms are still listed. The bookings without
        // usable dates must not get in the way when the availability is worked out.
        QCOMPARE(accommodation->bookingDialog()->roomChoice()->count(), 3);
        accommodation->openRoom("r");
        // The room has no stored status, so the form falls back on the one a new room gets.
        QCOMPARE(accommodation->roomDialog()->form().status, "Disponible");
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc file has to be included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFrontDeskViews)
#include "tst_frontdeskviews.moc"
