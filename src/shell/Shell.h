#pragma once

#include "domain/Change.h"
#include "store/Accounts.h"
#include "store/DeskSetup.h"
#include "widgets/AppServices.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace orvalia::domain {
class IdSource;
} // namespace orvalia::domain

namespace orvalia::store {
class Collections;
class RecordStore;
} // namespace orvalia::store

namespace orvalia::widgets {
class DialogService;
class FileDialogs;
} // namespace orvalia::widgets

namespace orvalia::shell {

class SignInScreen;

using ViewFactory = std::function<QWidget *(widgets::AppServices &services, QWidget *parent)>;

// What the shell needs from the host: the store, the injected services and the views that
// other folders provide, by view id.
struct ShellEnvironment {
    store::RecordStore &store;
    const domain::Clock &clock;
    domain::IdSource &ids;
    widgets::DialogService &dialogs;
    widgets::FileDialogs &files;
    store::FirstRunConfig firstRun;
    QWidget *overlayHost = nullptr;
    widgets::SavePdf savePdf;
    widgets::PrintInvoice printInvoice;
    QHash<QString, ViewFactory> views;
    // The long lists each view reads, by view id: while they are being read in the background the
    // view shows that it is loading.
    QHash<QString, QList<domain::CollectionId>> viewLists = {};
    // Reads the long lists on a worker thread once the collections are open, so that the window
    // is usable at once; otherwise each list is read when first needed.
    bool loadInBackground = false;
    // This desk's setup (alone, or on the establishment's server) and where it is kept; starts the
    // program again once the desk changes store.
    store::DeskSetup desk = {};
    QString deskPath = {};
    QString passwordPath = {};
    std::function<void()> restartProgram = {};
};

// Told to the user when a change could not be written to the disk.
QString storageFailureMessage();
// Told when the records could not be read at start, with "Réessayer" (`where`: the store's place).
QString unreadableStoreMessage(const QString &where);
// Told once when stored texts could not be read and were put aside.
QString damagedDataMessage(const QStringList &keys);
// Asked before quitting while changes are not yet on the disk.
QString unwrittenChangesQuestion(const QStringList &keys);

// Fills the main window: it owns the business collections for the whole run and shows either
// the sign-in screen or the working screen with the sidebar, the header and the current view.
class Shell : public QWidget {
    Q_OBJECT

public:
    explicit Shell(ShellEnvironment environment, QWidget *parent = nullptr);
    ~Shell() override;

    // Starts the application again inside the same window: every collection is reopened from
    // the store and the session is read anew.
    void reload();

    store::Collections &collections() { return *m_collections; }
    store::AccountStore &accounts() { return m_accounts; }
    widgets::AppServices &services() { return *m_services; }

    const std::optional<store::UserAccount> &currentUser() const { return m_currentUser; }
    QString currentView() const { return m_currentView; }
    QWidget *currentViewWidget() const { return m_viewWidget; }
    void showView(const QString &id);

    bool isSidebarOpen() const { return m_sidebarOpen; }
    void setSidebarOpen(bool open);

    // A user signed in, or has just created the real account (which then gets its employee record).
    void onAuthenticated(const store::UserAccount &account, bool newAccount);
    // Asks for confirmation, then ends the session.
    void signOut();
    // Whether the window may close: changes not yet on the disk are written once more, and when
    // they still cannot be, the user is asked whether to quit and lose them.
    bool mayClose();

Q_SIGNALS:
    void viewShown(const QString &id);

private:
    // Opens the collections; false (with the store's words) when they could not be read.
    bool openCollections(QString *failure);
    void showUnreadable(const QString &detail);
    // The header's mode follows the server's connection (a shared desk).
    void refreshLinkState();
    void showSignIn();
    void showWorkingScreen();
    QWidget *buildWorkingScreen();
    QWidget *createView(const QString &id);
    // Whether a list the view reads is still being read in the background.
    bool isWaitingForLists(const QString &id) const;
    QWidget *createLoadingView();
    void refreshSidebar();
    void refreshHeader();
    void printInvoice(const QString &kind, const QJsonObject &record, const QString &pageFormat);
    // Room statuses follow the bookings of the day: at start once rooms and bookings are read, and
    // at each local midnight (a timer set from the injected clock).
    void followTodaysBookings();
    void scheduleNextDay();

    ShellEnvironment m_env;
    store::AccountStore m_accounts;
    std::unique_ptr<store::Collections> m_collections;
    std::unique_ptr<widgets::AppServices> m_services;
    std::optional<store::UserAccount> m_currentUser;
    QString m_currentView = QStringLiteral("dashboard");
    bool m_sidebarOpen = true;

    QStackedWidget *m_screens;
    SignInScreen *m_signIn = nullptr;
    QWidget *m_unreadable = nullptr;
    QPointer<QLabel> m_headerMode;
    // A failed read was told; told again once the lists come through.
    bool m_toldReadFailure = false;
    QWidget *m_working = nullptr;
    QFrame *m_sidebar = nullptr;
    QWidget *m_brand = nullptr;
    QHash<QString, QToolButton *> m_navButtons;
    QLabel *m_userInitial = nullptr;
    QWidget *m_userText = nullptr;
    QLabel *m_userName = nullptr;
    QLabel *m_userRole = nullptr;
    QToolButton *m_signOut = nullptr;
    QLabel *m_headerTitle = nullptr;
    QLabel *m_headerDate = nullptr;
    QScrollArea *m_viewArea = nullptr;
    QWidget *m_viewColumn = nullptr;
    QWidget *m_viewWidget = nullptr;
    bool m_viewIsLoading = false;
    QTimer *m_clockTimer;
    QTimer *m_dayTimer;
    QString m_roomStatusDay; // the day room statuses were last brought in line with
};

} // namespace orvalia::shell
