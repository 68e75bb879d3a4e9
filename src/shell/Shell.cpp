/*
 * Holds the frame of the application: it opens the records, chooses between the sign-in and the
 * working screen, and swaps the views beside the sidebar. Everything starts in reload(), which
 * tears the screens down, opens the collections and then reads the session; a restore, a reset or
 * a retry takes the same path again. Views keep references to the services and collections, so
 * they must go before them. Lists may still be loading when a view is asked for: showView() then
 * puts up a waiting page, and the `loaded` signal calls it again once the lists are there. Timers
 * follow the clock, the server's link and the change of day.
 */
#include "Shell.h"

#include "widgets/Icons.h"

#include "SettingsView.h"
#include "SharingCard.h"
#include "ShellRules.h"
#include "SignInScreen.h"
#include "domain/Clock.h"
#include "domain/DerivedValues.h"
#include "domain/Formatting.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Invoice.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/InputRules.h"
#include "widgets/LogoLine.h"
#include "widgets/PageTabButton.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::shell {

namespace {

constexpr int sidebarOpenWidth = 282;
// 88 is what the closed user box needs: side margins of 14 twice, the box's own margins of 10
// twice and the initial of 40. Changing one of these in buildWorkingScreen() changes this sum.
constexpr int sidebarClosedWidth = 88;
constexpr int viewMaximumWidth = 1280;

// Dresses a button of the sidebar: its icon and name, shown beside the icon while the sidebar is open.
QToolButton *sidebarButton(QToolButton *button, const QIcon &icon, const QString &text) {
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    // A little room between the icon and the name; "&" is shown as itself, not as a shortcut mark.
    button->setText(text.isEmpty() ? text
                                   : QStringLiteral("  ") +
                                         QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The tooltip and the accessible name take the plain text, without the leading spaces and the
    // doubled "&". With the sidebar closed, the tooltip is where a sighted user reads the name.
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(44);
    return button;
}

// Keeps the current view at least as tall as the visible area, so that views can fill it, and
// lets it grow taller than the area when its content needs more (the area then scrolls).
class ViewportHeightKeeper : public QObject {
public:
    // The area is the parent and so the owner: the keeper goes with it, and the caller need not
    // hold a pointer to it.
    ViewportHeightKeeper(QScrollArea *area, QWidget *page)
        : QObject(area)
        , m_area(area)
        , m_page(page) {
        area->viewport()->installEventFilter(this);
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A resize tells that the visible area changed; a layout request tells that the content of
        // the page now needs another height.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            // With a visible height of 700, content needing 900 gives a page of 900 that scrolls,
            // and content needing 500 gives a page of 700 that views can fill.
            const int needed = m_page->layout() ? m_page->layout()->minimumSize().height() : 0;
            const int height = std::max(m_area->viewport()->height(), needed);
            // Setting the height causes further layout events that come back here. Leaving an
            // equal height alone is what ends that round.
            if (m_page->minimumHeight() != height)
                m_page->setMinimumHeight(height);
        }
        // The events are watched, not consumed: the page and the viewport still handle them.
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea *m_area;
    QWidget *m_page;
};

} // namespace

QString storageFailureMessage() {
    return QStringLiteral("La dernière modification n’a pas pu être enregistrée sur le disque. "
                          "Elle reste visible et sera enregistrée dès que l’écriture redeviendra possible ; "
                          "si vous quittez avant, elle sera perdue. Vérifiez l’espace libre disponible.");
}

namespace {

// The collections named as the user knows them ("les clients, les réservations").
QString collectionNames(const QStringList &keys) {
    // Gives the names in the order of the keys received, joined by commas. A key that matches no
    // collection is shown as it is, so nothing drops out of the message.
    QStringList names;
    for (const QString &key : keys) {
        QString name = key;
        for (CollectionId id : allCollections) {
            if (collectionKey(id) != key)
                continue;
            // There is no default case, so a compiler that warns about unhandled enum values can
            // point at a collection added without its name here; until then its key is shown.
            switch (id) {
            case CollectionId::Rooms:
                name = QStringLiteral("les chambres");
                break;
            case CollectionId::Guests:
                name = QStringLiteral("les clients");
                break;
            case CollectionId::Bookings:
                name = QStringLiteral("les réservations");
                break;
            case CollectionId::Menu:
                name = QStringLiteral("le menu");
                break;
            case CollectionId::Orders:
                name = QStringLiteral("les commandes");
                break;
            case CollectionId::Tables:
                name = QStringLiteral("les tables");
                break;
            case CollectionId::Inventory:
                name = QStringLiteral("le stock");
                break;
            case CollectionId::StockMovements:
                name = QStringLiteral("les mouvements de stock");
                break;
            case CollectionId::Settings:
                name = QStringLiteral("la configuration");
                break;
            case CollectionId::Transactions:
                name = QStringLiteral("la comptabilité");
                break;
            case CollectionId::Employees:
                name = QStringLiteral("le personnel");
                break;
            case CollectionId::PayrollRecords:
                name = QStringLiteral("les fiches de paie");
                break;
            case CollectionId::IssuedDocuments:
                name = QStringLiteral("les documents émis");
                break;
            }
        }
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

QString damagedDataMessage(const QStringList &keys) {
    return QStringLiteral("Des données endommagées n’ont pas pu être lues (%1). Elles ont été mises de côté "
                          "dans la base de données, sans être effacées, et ces éléments repartent de leurs "
                          "valeurs par défaut.")
        .arg(collectionNames(keys));
}

QString unwrittenChangesQuestion(const QStringList &keys) {
    return QStringLiteral(
               "Certaines modifications n’ont pas pu être enregistrées sur le disque (%1). Si vous "
               "quittez maintenant, elles seront perdues. Voulez-vous quitter quand même ?")
        .arg(collectionNames(keys));
}

// Asks when changes are unwritten and no write is pending. After a failed opening there are no
// collections, so the window closes without a question.
bool Shell::mayClose() {
    if (!m_collections || !m_collections->hasUnwrittenChanges() || m_collections->writePending())
        return true;
    return m_env.dialogs.askConfirm(unwrittenChangesQuestion(m_collections->unwrittenCollections()),
                                    QStringLiteral("Quitter sans enregistrer"), QStringLiteral("Annuler"));
}

// The members built after m_env read from it and not from `environment`, which has been moved from
// by then. The constructor ends in reload(), so the first start and a later one open the records
// in the same way.
Shell::Shell(ShellEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
    , m_accounts(m_env.store, m_env.firstRun, m_env.clock, m_env.ids)
    , m_screens(new QStackedWidget(this))
    , m_clockTimer(new QTimer(this))
    , m_dayTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("shell"));
    InputRules::install();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screens);

    // The header can be up to 15 seconds behind the clock. The timer is only set up here:
    // showWorkingScreen() starts it, and the sign-in and unreadable screens stop it.
    m_clockTimer->setInterval(15'000);
    connect(m_clockTimer, &QTimer::timeout, this, &Shell::refreshHeader);
    // A shared desk says in its header, as it happens, when the server stops answering and when
    // it answers again.
    if (m_env.desk.shared) {
        auto *linkTimer = new QTimer(this);
        linkTimer->setInterval(1000);
        connect(linkTimer, &QTimer::timeout, this, &Shell::refreshLinkState);
        linkTimer->start();
    }
    // Fires once and is set again by its own handler, because the wait until the next midnight has
    // to be worked out afresh for each day.
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, [this] {
        followTodaysBookings();
        scheduleNextDay();
    });
    reload();
}

// The collections are members and would be destroyed before the base class deletes the child
// widgets, hence the explicit delete here.
Shell::~Shell() {
    // Views hold references to the collections: they go first.
    delete m_screens;
}

// Works on a local object and hands it to m_collections at the end. When the opening fails it is
// dropped, m_collections stays empty and the caller gets the reason in `failure`. The signals are
// connected before openAll(), so that what is reported while opening is heard too.
bool Shell::openCollections(QString *failure) {
    auto collections = std::make_unique<Collections>(m_env.store, m_env.clock);
    connect(collections.get(), &Collections::writeFailed, this, [this](const QString &, const QString &) {
        // On a shared store a failed write stays silent here; the refusals connected below have
        // their own message.
        if (!m_env.store.isShared())
            m_env.dialogs.showAlert(storageFailureMessage());
    });
    // A change refused (the server lost, a list that could not be read) is always told; a read
    // that failed is told once until the lists come through again.
    connect(collections.get(), &Collections::writeRefused, this,
            [this](const QString &message) { m_env.dialogs.showAlert(message); });
    connect(collections.get(), &Collections::readFailed, this, [this](const QString &message) {
        // exchange() sets the flag and returns its old value: the first failure finds false and
        // shows the message, the following ones find true and stay quiet until `changed` clears
        // the flag.
        if (!std::exchange(m_toldReadFailure, true))
            m_env.dialogs.showAlert(message);
    });
    connect(collections.get(), &Collections::changed, this, [this] { m_toldReadFailure = false; });
    connect(collections.get(), &Collections::damagedDataSetAside, this,
            [this](const QStringList &keys) { m_env.dialogs.showAlert(damagedDataMessage(keys)); });
    // Rooms and bookings may arrive in either order. followTodaysBookings() returns while one of
    // them is still loading, so the call made for the second one does the work.
    connect(collections.get(), &Collections::loaded, this, [this](CollectionId id) {
        if (id == CollectionId::Rooms || id == CollectionId::Bookings)
            followTodaysBookings();
        // The view waiting for its lists is built once they are all there.
        if (m_viewIsLoading && !isWaitingForLists(m_currentView))
            showView(m_currentView);
    });
    if (!collections->openAll(failure))
        return false;
    if (m_env.loadInBackground)
        collections->loadInBackground(m_env.viewLists.value(m_currentView), computeDerivedValues);
    if (!collections->setAsideKeys().isEmpty())
        m_env.dialogs.showAlert(damagedDataMessage(collections->setAsideKeys()));
    // The services keep a reference to the collections object itself. It stays valid when the
    // unique_ptr is moved just below, since the object does not change place.
    m_services = std::make_unique<AppServices>(
        AppServices{*collections, m_env.dialogs, m_env.clock, m_env.ids, m_env.files, m_env.savePdf,
                    [this](const QString &kind, const QJsonObject &record, const QString &pageFormat) {
                        printInvoice(kind, record, pageFormat);
                    },
                    m_env.overlayHost ? m_env.overlayHost : this});
    m_collections = std::move(collections);
    // Forgets the day already treated: after a restore or a reset on the same day the new records
    // still have to be brought in line with today's bookings.
    m_roomStatusDay.clear();
    followTodaysBookings();
    scheduleNextDay();
    return true;
}

QString unreadableStoreMessage(const QString &where) {
    return QStringLiteral("Les données de l’établissement n’ont pas pu être lues sur %1 : la connexion a été "
                          "interrompue pendant la lecture. Rien n’a été modifié. Vérifiez le réseau et le "
                          "serveur, puis réessayez.")
        .arg(where);
}

// The start stops here when the records could not be read: nothing is shown or written over them,
// and "Réessayer" reads them again.
void Shell::showUnreadable(const QString &detail) {
    // The header has no working screen to serve here; showWorkingScreen() starts the timer again
    // after a successful retry.
    m_clockTimer->stop();
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("unreadableScreen"));
    // A column of a readable width in the middle of the window, its texts wrapped to that width.
    const auto centred = [](QWidget *widget) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(widget);
        row->addStretch();
        return row;
    };
    auto *layout = new QVBoxLayout(screen);
    layout->setSpacing(16);
    layout->addStretch();
    auto *message = new QLabel(unreadableStoreMessage(m_env.store.path()));
    message->setObjectName(QStringLiteral("unreadableMessage"));
    message->setWordWrap(true);
    message->setFixedWidth(600);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addLayout(centred(message));
    auto *details = new QLabel(detail);
    details->setObjectName(QStringLiteral("unreadableDetails"));
    details->setWordWrap(true);
    details->setFixedWidth(600);
    // The reason comes from the store, so it is shown as plain text: a "<" in it must appear as
    // such and not be taken for markup.
    details->setTextFormat(Qt::PlainText);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setVisible(false);
    auto *showDetails = new QPushButton(QStringLiteral("Détails"));
    showDetails->setCheckable(true);
    // With no detail to show the button stays visible but cannot be pressed.
    showDetails->setEnabled(!detail.isEmpty());
    connect(showDetails, &QPushButton::toggled, details, &QWidget::setVisible);
    auto *retry = new QPushButton(QStringLiteral("Réessayer"));
    retry->setObjectName(QStringLiteral("retryReading"));
    retry->setDefault(true);
    // Waits for the event loop before reloading, so that the click is finished before this screen,
    // and the button with it, is taken down.
    connect(retry, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, &Shell::reload); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(showDetails);
    buttons->addWidget(retry);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addLayout(centred(details));
    layout->addStretch();
    m_unreadable = screen;
    m_screens->addWidget(screen);
    m_screens->setCurrentWidget(screen);
    retry->setFocus();
}

// Runs at most once per day and per opening of the records, however often it is called. While
// rooms or bookings are loading it returns without noting the day, so a later call can still do
// the work.
void Shell::followTodaysBookings() {
    if (!m_collections || m_collections->isLoading(CollectionId::Rooms) ||
        m_collections->isLoading(CollectionId::Bookings))
        return;
    const QString today = todayText(m_env.clock);
    if (today == m_roomStatusDay)
        return;
    m_roomStatusDay = today;
    // Decided on the bookings as every desk left them, under the establishment's lock.
    Collections &collections = *m_collections;
    // The domain function is written with its namespace because the plain name would find this
    // method instead.
    collections.decideAndApply(
        [&collections, today] { return domain::followTodaysBookings(collections, today); });
}

// At 22:30:00 there are 5,400,000 ms to midnight, so the timer waits 5,401,000. The lower bound
// prevents a zero or negative wait, and 25 hours covers the day when the clocks go back. If the
// timer fires while the date is still the same, followTodaysBookings() does nothing and the timer
// is simply set again.
void Shell::scheduleNextDay() {
    const QDateTime now = m_env.clock.now().toLocalTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A moment past midnight, so that the clock has reached the new day when the timer fires.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(midnight) + 1000, 1000, 25LL * 3600 * 1000);
    m_dayTimer->start(std::chrono::milliseconds(wait));
}

// Deletes the working and sign-in screens at once, so it must not be called directly from one of
// their widgets: callers inside a view go through a zero timer, as createView() does for the
// configuration.
void Shell::reload() {
    // Tear down every screen before the collections that their views read.
    if (m_working) {
        m_screens->removeWidget(m_working);
        delete m_working;
        m_working = nullptr;
        m_viewWidget = nullptr;
    }
    if (m_signIn) {
        m_screens->removeWidget(m_signIn);
        delete m_signIn;
        m_signIn = nullptr;
    }
    if (m_unreadable) {
        m_screens->removeWidget(m_unreadable);
        m_unreadable->deleteLater();
        m_unreadable = nullptr;
    }
    // The services go first, as they refer to the collections.
    m_services.reset();
    m_collections.reset();

    QString failure;
    if (!openCollections(&failure)) {
        showUnreadable(failure);
        return;
    }
    // The session is read after the records are open; a user still signed in goes straight to the
    // dashboard, otherwise the sign-in screen comes up.
    m_currentUser = m_accounts.readSession();
    m_currentView = QStringLiteral("dashboard");
    if (m_currentUser)
        showWorkingScreen();
    else
        showSignIn();
}

// Leaves the collections open, so the next user signs in without the records being read again.
void Shell::showSignIn() {
    m_clockTimer->stop();
    if (m_working) {
        m_screens->removeWidget(m_working);
        m_working->hide();
        m_working->setParent(nullptr);
        // Signing out starts from a button inside this screen. It is hidden and detached at once,
        // but deleted when the event loop is back, after that button's signal has ended.
        m_working->deleteLater();
        m_working = nullptr;
        m_viewWidget = nullptr;
    }
    if (!m_signIn) {
        m_signIn = new SignInScreen(m_accounts, m_env.dialogs);
        connect(m_signIn, &SignInScreen::authenticated, this, &Shell::onAuthenticated);
        m_screens->addWidget(m_signIn);
    }
    m_screens->setCurrentWidget(m_signIn);
}

void Shell::showWorkingScreen() {
    if (m_signIn) {
        // The sign-in screen may be the one calling us: it goes once the event loop is back.
        m_screens->removeWidget(m_signIn);
        m_signIn->hide();
        m_signIn->setParent(nullptr);
        m_signIn->deleteLater();
        m_signIn = nullptr;
    }
    // Built if there is none. Whichever case applies, the sidebar and the view are refreshed below
    // for the current user.
    if (!m_working) {
        m_working = buildWorkingScreen();
        m_screens->addWidget(m_working);
    }
    m_screens->setCurrentWidget(m_working);
    refreshSidebar();
    showView(m_currentView);
    m_clockTimer->start();
}

// The user is set first because showWorkingScreen() writes the name and role into the sidebar. A
// new account may also be linked to the staff list; when linkedEmployeeChange() has nothing to
// propose, the decision is ignored and the sign-in goes on.
void Shell::onAuthenticated(const UserAccount &account, bool newAccount) {
    m_currentUser = account;
    if (newAccount) {
        Collections &collections = *m_collections;
        collections.decideAndApply([&collections, &account, this] {
            const std::optional<Change> change =
                linkedEmployeeChange(collections.list(CollectionId::Employees), account, m_env.clock);
            return change ? Decision::accepted(*change) : Decision::ignored();
        });
    }
    m_currentView = QStringLiteral("dashboard");
    showWorkingScreen();
}

void Shell::signOut() {
    if (!m_env.dialogs.askConfirm(QStringLiteral("Voulez-vous vraiment vous déconnecter du logiciel ?"),
                                  QStringLiteral("Se déconnecter"), QStringLiteral("Annuler")))
        return;
    // Clearing m_currentUser alone would not be enough: reload() takes its user from the stored
    // session.
    m_accounts.endSession();
    m_currentView = QStringLiteral("dashboard");
    m_currentUser.reset();
    showSignIn();
}

// Creates the widgets and connects them but leaves the user's name, the title and the date empty;
// refreshSidebar() and refreshHeader() fill them in. Widgets are made without a parent and receive
// one from the layouts.
QWidget *Shell::buildWorkingScreen() {
    auto *screen = new QWidget;
    auto *row = new QHBoxLayout(screen);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Sidebar
    m_sidebar = new QFrame;
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    auto *side = new QVBoxLayout(m_sidebar);
    side->setContentsMargins(14, 16, 14, 16);
    side->setSpacing(4);

    auto *top = new QHBoxLayout;
    m_brand = new QWidget;
    auto *brandLayout = new QVBoxLayout(m_brand);
    brandLayout->setContentsMargins(6, 0, 0, 0);
    brandLayout->setSpacing(0);
    auto *brand = new QLabel(QStringLiteral("ORVALIA"));
    brand->setObjectName(QStringLiteral("sidebarBrand"));
    auto *tagline = new QLabel(QStringLiteral("Gestion Intégrée Premium"));
    tagline->setObjectName(QStringLiteral("sidebarTagline"));
    brandLayout->addWidget(brand);
    brandLayout->addWidget(tagline);
    // The empty text keeps this button to its icon. Its tooltip and accessible name are then set
    // by hand, and its size is fixed instead of filling the width.
    auto *toggle = sidebarButton(new QToolButton, appIcon(Icon::Menu, palette::sidebarInk), QString());
    toggle->setObjectName(QStringLiteral("sidebarToggle"));
    toggle->setToolTip(QStringLiteral("Réduire ou déplier le menu"));
    toggle->setAccessibleName(QStringLiteral("Réduire ou déplier le menu"));
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    toggle->setFixedSize(44, 44);
    connect(toggle, &QToolButton::clicked, this, [this] { setSidebarOpen(!m_sidebarOpen); });
    top->addWidget(m_brand, 1);
    top->addWidget(toggle, 0, Qt::AlignRight);
    side->addLayout(top);
    side->addSpacing(18);

    // The buttons of an earlier working screen went with it, so their pointers must not stay in
    // the map.
    m_navButtons.clear();
    // One entry is always the current one; an entry switches the view when it becomes checked,
    // whether by a click, the keyboard or an assistive technology's action. Screen readers meet
    // the entries as page tabs, the current one selected.
    auto *entries = new QButtonGroup(m_sidebar);
    entries->setExclusive(true);
    for (const ShellView &view : shellViews()) {
        // A view whose icon name is unknown gets the dashboard's icon rather than none.
        QToolButton *button = sidebarButton(
            new PageTabButton, appIcon(iconNamed(view.icon).value_or(Icon::Dashboard), palette::sidebarInk),
            view.name);
        button->setObjectName(QStringLiteral("nav-") + view.id);
        entries->addButton(button);
        // showView() checks the buttons itself, which fires this signal again. It sets
        // m_currentView beforehand, so the test on the id stops a second round; the entry being
        // unchecked is ignored.
        connect(button, &QToolButton::toggled, this, [this, id = view.id](bool checked) {
            if (checked && id != m_currentView)
                showView(id);
        });
        m_navButtons.insert(view.id, button);
        side->addWidget(button);
    }
    side->addStretch();

    auto *userBox = new QFrame;
    userBox->setObjectName(QStringLiteral("userBox"));
    auto *userLayout = new QHBoxLayout(userBox);
    userLayout->setContentsMargins(10, 10, 10, 10);
    m_userInitial = new QLabel;
    m_userInitial->setObjectName(QStringLiteral("userInitial"));
    m_userInitial->setFixedSize(40, 40);
    m_userInitial->setAlignment(Qt::AlignCenter);
    m_userText = new QWidget;
    auto *textLayout = new QVBoxLayout(m_userText);
    textLayout->setContentsMargins(4, 0, 0, 0);
    textLayout->setSpacing(2);
    m_userName = new QLabel;
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userName->setTextFormat(Qt::PlainText); // the name as the user typed it
    m_userRole = new QLabel;
    m_userRole->setObjectName(QStringLiteral("userRole"));
    m_userRole->setTextFormat(Qt::PlainText);
    textLayout->addWidget(m_userName);
    textLayout->addWidget(m_userRole);
    userLayout->addWidget(m_userInitial);
    userLayout->addWidget(m_userText, 1);
    side->addWidget(userBox);

    m_signOut = sidebarButton(new QToolButton, appIcon(Icon::Logout, palette::sidebarInk),
                              QStringLiteral("Déconnexion"));
    m_signOut->setObjectName(QStringLiteral("signOut"));
    connect(m_signOut, &QToolButton::clicked, this, &Shell::signOut);
    side->addWidget(m_signOut);
    row->addWidget(m_sidebar);

    // Header and current view
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(68);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(28, 0, 28, 0);
    m_headerTitle = new QLabel;
    m_headerTitle->setObjectName(QStringLiteral("headerTitle"));
    m_headerDate = new QLabel;
    m_headerDate->setObjectName(QStringLiteral("headerDate"));
    // Which store this desk works on: its own, or the establishment's server.
    auto *mode = new QLabel(m_env.desk.shortModeText(m_env.store.isReachable()));
    mode->setObjectName(QStringLiteral("headerMode"));
    mode->setToolTip(m_env.desk.modeText());
    mode->setTextFormat(Qt::PlainText);
    // Kept so that refreshLinkState() can change the text when the server is lost or found again.
    m_headerMode = mode;
    headerLayout->addWidget(m_headerTitle);
    headerLayout->addStretch();
    headerLayout->addWidget(mode);
    headerLayout->addSpacing(20);
    headerLayout->addWidget(m_headerDate);
    right->addWidget(header);

    m_viewArea = new QScrollArea;
    m_viewArea->setObjectName(QStringLiteral("viewArea"));
    m_viewArea->setFrameShape(QFrame::NoFrame);
    // The page follows the size of the area, down to its minimum height; that minimum is what the
    // ViewportHeightKeeper below adjusts.
    m_viewArea->setWidgetResizable(true);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("viewPage"));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(28, 24, 28, 28);
    m_viewColumn = new QWidget;
    m_viewColumn->setMaximumWidth(viewMaximumWidth);
    auto *columnLayout = new QVBoxLayout(m_viewColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_viewColumn, 1);
    m_viewArea->setWidget(page);
    new ViewportHeightKeeper(m_viewArea, page);
    right->addWidget(m_viewArea, 1);
    row->addLayout(right, 1);

    return screen;
}

void Shell::setSidebarOpen(bool open) {
    m_sidebarOpen = open;
    refreshSidebar();
}

void Shell::refreshSidebar() {
    // There is no sidebar before the first working screen is built.
    if (!m_sidebar)
        return;
    m_sidebar->setFixedWidth(m_sidebarOpen ? sidebarOpenWidth : sidebarClosedWidth);
    m_brand->setVisible(m_sidebarOpen);
    const Qt::ToolButtonStyle style = m_sidebarOpen ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolButton *button : std::as_const(m_navButtons))
        button->setToolButtonStyle(style);
    // Signing out is not a view, so its button is missing from m_navButtons and has to be restyled
    // separately.
    m_signOut->setToolButtonStyle(style);

    const QString name = m_currentUser ? m_currentUser->fullName : QString();
    m_userInitial->setText(userInitial(name));
    m_userName->setText(name);
    // With no user the role is empty and just the origin of the data remains, for example " •
    // Données locales".
    m_userRole->setText(
        (m_currentUser ? m_currentUser->role : QString()) +
        (m_env.desk.shared ? QStringLiteral(" • Base partagée") : QStringLiteral(" • Données locales")));
    m_userText->setVisible(m_sidebarOpen);
}

void Shell::refreshLinkState() {
    if (!m_headerMode)
        return;
    const bool reachable = m_env.store.isReachable();
    const QString text = m_env.desk.shortModeText(reachable);
    // Runs each second on a shared desk, so an unchanged text ends here and spares the restyling
    // below.
    if (m_headerMode->text() == text)
        return;
    m_headerMode->setText(text);
    m_headerMode->setProperty("offline", !reachable);
    // Qt does not apply a style sheet again when a dynamic property changes; unpolish and polish
    // make rules on "offline" take effect.
    m_headerMode->style()->unpolish(m_headerMode);
    m_headerMode->style()->polish(m_headerMode);
}

void Shell::refreshHeader() {
    if (!m_headerTitle)
        return;
    m_headerTitle->setText(shellView(m_currentView).name.toUpper());
    m_headerDate->setText(headerDateText(m_env.clock.now().toLocalTime()));
}

namespace {

// A page holding one card under its title, at the top of the view area.
QWidget *placeholderPage(const QString &titleText, Card **cardOut = nullptr) {
    auto *card = new Card;
    auto *title = new QLabel(titleText);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    card->body()->addWidget(title);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // The stretch takes the spare height, so the card stays at the top instead of being pulled to
    // the height of the page.
    layout->addStretch();
    if (cardOut)
        *cardOut = card;
    return page;
}

} // namespace

// The configuration is tested first, so a factory registered under "settings" would not be used.
// Other views come from their factory, and a view with none, or with an empty function, gets a
// page bearing its name.
QWidget *Shell::createView(const QString &id) {
    if (id == QLatin1String("settings")) {
        // reload() deletes the configuration view that makes this call, so it waits until the
        // event loop is back.
        auto *settings = new SettingsView(
            *m_services, [this] { QTimer::singleShot(0, this, &Shell::reload); }, m_viewColumn);
        // The values follow the order of the fields in SharingEnvironment. The last two are left
        // out: the card then opens the real server and uses the system's keyring.
        settings->addSection(
            new SharingCard({m_env.store, m_env.desk, m_env.deskPath, m_env.passwordPath, m_env.dialogs,
                             m_env.files, m_env.overlayHost, m_env.restartProgram}));
        return settings;
    }
    if (const auto factory = m_env.views.constFind(id); factory != m_env.views.cend() && *factory)
        return (*factory)(*m_services, m_viewColumn);

    return placeholderPage(shellView(id).name);
}

// One list still loading is enough to wait. A view with no entry in viewLists gives an empty list
// and is built straight away. The collections must be open when this is called.
bool Shell::isWaitingForLists(const QString &id) const {
    const QList<CollectionId> lists = m_env.viewLists.value(id);
    return std::any_of(lists.cbegin(), lists.cend(),
                       [this](CollectionId list) { return m_collections->isLoading(list); });
}

QWidget *Shell::createLoadingView() {
    Card *card = nullptr;
    QWidget *page = placeholderPage(QStringLiteral("Chargement des données…"), &card);
    auto *detail = new QLabel(QStringLiteral("L’historique est en cours de lecture. Veuillez patienter."));
    detail->setObjectName(QStringLiteral("emptyText"));
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("loadingBar"));
    // Equal bounds make Qt show a moving bar with no percentage, as the amount left to read is not
    // known here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setAccessibleName(QStringLiteral("Chargement des données"));
    card->body()->addWidget(detail);
    card->body()->addWidget(bar);
    return page;
}

// Replaces the current view by a new one, even when the id is the same; this is how the waiting
// page gives way to the real view. Before the working screen exists it does nothing.
void Shell::showView(const QString &id) {
    if (!m_working)
        return;
    // The view behind an open form or dialog stays: the form works on it until it closes.
    if (m_viewWidget && !m_viewIsLoading && InputRules::topLayer(this)) {
        // A click has already checked the other entry by now. Checking the current one again lets
        // the exclusive group uncheck it, and the signal finds the id unchanged, so no view is
        // switched. A waiting page has no form depending on it and is replaced regardless.
        if (QToolButton *current = m_navButtons.value(m_currentView))
            current->setChecked(true);
        return;
    }
    // Must be set before the buttons are checked, since their signal compares its id with this
    // one.
    m_currentView = shellView(id).id;
    for (auto it = m_navButtons.cbegin(); it != m_navButtons.cend(); ++it)
        it.value()->setChecked(it.key() == m_currentView);
    refreshHeader();

    // The old view may be the one asking for the change, so it leaves the screen at once but is
    // deleted later.
    if (m_viewWidget) {
        m_viewColumn->layout()->removeWidget(m_viewWidget);
        m_viewWidget->hide();
        m_viewWidget->deleteLater();
    }
    // Kept for the `loaded` handler, which calls showView() again for this view once none of its
    // lists is loading.
    m_viewIsLoading = isWaitingForLists(m_currentView);
    m_viewWidget = m_viewIsLoading ? createLoadingView() : createView(m_currentView);
    m_viewWidget->setObjectName(QStringLiteral("view-") + m_currentView);
    m_viewColumn->layout()->addWidget(m_viewWidget);

    // A short fade brings the new view in; the effect goes away afterwards so that it costs
    // nothing while the view is used.
    auto *effect = new QGraphicsOpacityEffect(m_viewWidget);
    effect->setOpacity(0.0);
    m_viewWidget->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", m_viewWidget);
    fade->setDuration(220);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect also deletes it. With the view as context and as parent of the
    // animation, a view replaced before the 220 ms are over takes both with it, and this does not
    // run on a deleted widget.
    connect(fade, &QPropertyAnimation::finished, m_viewWidget,
            [widget = m_viewWidget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Returns to the top, as the area would otherwise keep the scroll position of the previous
    // view.
    m_viewArea->ensureVisible(0, 0);
    // Also emitted for a waiting page, so a view that had to wait is announced twice: once while
    // loading and once when built.
    Q_EMIT viewShown(m_currentView);
}

// A print function given in the environment takes over completely and receives "a4" when no format
// is named. Otherwise the document is composed here, with the format passed on as received, and
// handed over to be saved as a PDF.
void Shell::printInvoice(const QString &kind, const QJsonObject &record, const QString &pageFormat) {
    if (m_env.printInvoice) {
        m_env.printInvoice(kind, record, pageFormat.isEmpty() ? QStringLiteral("a4") : pageFormat);
        return;
    }
    const QDateTime now = m_env.clock.now();
    const QJsonObject &settings = m_collections->settings();
    const InvoiceDocument document = InvoiceDocument::fromJson(record);
    // Printing changes nothing: an invoice is registered by the settlement or the cash-in that
    // issues it, and a bill printed before it is settled is a pro-forma.
    const ComposedInvoice invoice = composeInvoice(kind, document, settings, now, pageFormat, makeLogoLine);
    // Without a PDF function the composed document is dropped and nothing is produced.
    if (m_env.savePdf)
        m_env.savePdf(invoice.fileName, invoice.lines, invoice.pageFormat);
}

} // namespace orvalia::shell
