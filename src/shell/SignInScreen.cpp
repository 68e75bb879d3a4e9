/*
 * Builds the sign-in card and drives its three forms: the login, the profile asked for after a
 * first-run sign-in, and the password recovery. The forms are built once in the constructor, and
 * setMode shows one at a time. Submitting checks the fields, hands their texts to the account
 * store and shows its refusal, if there is one. Two members carry one step to the next:
 * submitLogin keeps the first-run account for submitProfile, and findRecoveryAccount keeps the
 * account for submitRecovery. A login or a new profile that succeeds ends in the authenticated
 * signal, while a recovery returns to the login form.
 */
#include "SignInScreen.h"

#include "widgets/Style.h"

#include "widgets/Button.h"
#include "widgets/DialogService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;

namespace orvalia::shell {

namespace {

// The edit is created without a parent; the page takes ownership when addField puts it into the
// page's layout.
QLineEdit *field(bool hidden = false) {
    auto *edit = new QLineEdit;
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumHeight(36);
    return edit;
}

QLabel *fieldLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// A push button that looks like a link: it can still be reached with the keyboard and has the
// clicked signal the pages connect to.
QPushButton *link(const QString &text) {
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("signInLink"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A label above its field, the way every form of the screen is laid out.
// The label is tied to its field: screen readers name the field by it.
void addField(QVBoxLayout *layout, const QString &label, QWidget *input) {
    QLabel *caption = fieldLabel(label);
    caption->setBuddy(input);
    layout->addWidget(caption);
    layout->addWidget(input);
}

bool looksLikeEmail(const QString &text) {
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return email.match(text.trimmed()).hasMatch();
}

// The painted backdrop behind the sign-in card.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is laid over the whole widget at each paint, not over the exposed part, so it
    // follows a resize and shows no seams after a partial repaint.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, palette::indigoNight);
        gradient.setColorAt(0.6, palette::violetDeep);
        gradient.setColorAt(1, palette::crimsonDeep);
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

SignInScreen::SignInScreen(AccountStore &accounts, DialogService &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_accounts(accounts)
    , m_dialogs(dialogs) {
    setObjectName(QStringLiteral("signInScreen"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("signInCard"));
    // The width is fixed so that the card does not change width from one form to another. The side
    // margins of 36 leave up to 408 of the 480 pixels for the forms.
    card->setFixedWidth(480);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(36, 32, 36, 32);
    cardLayout->setSpacing(6);
    auto *brand = new QLabel(QStringLiteral("ORVALIA"));
    brand->setObjectName(QStringLiteral("signInBrand"));
    brand->setAlignment(Qt::AlignCenter);
    auto *tagline = new QLabel(QStringLiteral("Accès utilisateur sécurisé hors ligne"));
    tagline->setObjectName(QStringLiteral("signInTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(brand);
    cardLayout->addWidget(tagline);
    cardLayout->addSpacing(18);
    // The order must follow the numbering of Mode, because setMode compares a page's index with
    // the mode's number. A page inserted in one place only would make another form appear.
    m_pages = {buildLoginPage(), buildProfilePage(), buildRecoveryPage()};
    for (QWidget *page : m_pages)
        cardLayout->addWidget(page);

    // The card scrolls when the window is too short for the longer forms.
    auto *scrollArea = new QScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Lets the backdrop grow to the size of the viewport. Otherwise it would keep its own
    // preferred size, and neither the gradient nor the centring stretches would fill the window.
    scrollArea->setWidgetResizable(true);
    auto *backdrop = new Backdrop;
    auto *backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(24, 32, 24, 32);
    // Stretches rather than an alignment keep the wrapped texts' heights right.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    backdropLayout->addStretch();
    backdropLayout->addLayout(row);
    backdropLayout->addStretch();
    scrollArea->setWidget(backdrop);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollArea);

    // Comes after the pages are built, since setMode goes through m_pages and focuses a field that
    // the builders create. It also hides the two other forms, which would otherwise all show at
    // once.
    setMode(Mode::Login);
}

SignInScreen::Mode SignInScreen::mode() const {
    return m_mode;
}

void SignInScreen::setMode(Mode mode) {
    // The pages stand one under the other and only the current one is shown, so the card takes
    // the height of that page alone.
    m_mode = mode;
    for (int index = 0; index < m_pages.size(); ++index)
        m_pages.at(index)->setVisible(index == static_cast<int>(mode));
    // Each form starts at its first field, so the user can type at once. This runs after the
    // switch of pages, so the field belongs to the page now shown.
    QWidget *first = mode == Mode::Login     ? m_username
                     : mode == Mode::Profile ? m_fullName
                                             : m_recoveryUsername;
    first->setFocus(Qt::OtherFocusReason);
}

QWidget *SignInScreen::buildLoginPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_username = field();
    m_password = field(true);
    addField(layout, QStringLiteral("Nom d'utilisateur"), m_username);
    addField(layout, QStringLiteral("Mot de passe"), m_password);
    layout->addSpacing(10);
    auto *submit = new Button(QStringLiteral("Se connecter"), Button::Kind::Primary, Button::Size::Large);
    layout->addWidget(submit);
    auto *forgotten = link(QStringLiteral("Mot de passe oublié ? Récupération hors ligne"));
    layout->addWidget(forgotten);

    connect(submit, &QPushButton::clicked, this, &SignInScreen::submitLogin);
    connect(m_username, &QLineEdit::returnPressed, this, &SignInScreen::submitLogin);
    connect(m_password, &QLineEdit::returnPressed, this, &SignInScreen::submitLogin);
    connect(forgotten, &QPushButton::clicked, this, [this] { setMode(Mode::Recovery); });

    // The store is asked once, while the page is being built. A screen that already exists keeps
    // its panel, or its absence, whatever happens to the store later.
    if (!m_accounts.isInitialized()) {
        auto *panel = new QFrame;
        panel->setObjectName(QStringLiteral("firstRunPanel"));
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(16, 14, 16, 14);
        auto *title = new QLabel(QStringLiteral("Première connexion — comptes temporaires"));
        title->setObjectName(QStringLiteral("firstRunTitle"));
        panelLayout->addWidget(title);
        for (const FirstRunAccount &account : firstRunAccounts(m_accounts.firstRunConfig())) {
            auto *name = new QLabel(QStringLiteral("• ") + account.username);
            // The label would otherwise guess the format, and a name containing markup could be
            // drawn as rich text instead of as it is written.
            name->setTextFormat(Qt::PlainText);
            panelLayout->addWidget(name);
        }
        const FirstRunConfig &config = m_accounts.firstRunConfig();
        // Both texts give the path: in the first case it is where to read the passwords, in the
        // second where the file is expected. The panel itself lists only user names. The text can
        // be selected with the mouse so that the path can be copied.
        auto *where = new QLabel(
            config.isUsable()
                ? QStringLiteral("Les mots de passe sont fournis avec l’installation, dans le fichier :\n%1")
                      .arg(config.path)
                : QStringLiteral(
                      "Les mots de passe de l’installation sont introuvables. Le fichier attendu est :\n%1")
                      .arg(config.path));
        where->setObjectName(config.isUsable() ? QStringLiteral("firstRunNote")
                                               : QStringLiteral("firstRunWarning"));
        where->setWordWrap(true);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panelLayout->addWidget(where);
        auto *note = new QLabel(QStringLiteral("Après la première connexion, la création du vrai profil est "
                                               "obligatoire et tous les identifiants par défaut sont "
                                               "définitivement désactivés."));
        note->setObjectName(QStringLiteral("firstRunNote"));
        note->setWordWrap(true);
        panelLayout->addWidget(note);
        layout->addSpacing(8);
        layout->addWidget(panel);
    }
    return page;
}

QWidget *SignInScreen::buildProfilePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto *banner = new QLabel(QStringLiteral("Mise à jour obligatoire du profil avant l’accès au logiciel."));
    banner->setObjectName(QStringLiteral("profileBanner"));
    banner->setWordWrap(true);
    layout->addWidget(banner);
    layout->addSpacing(6);

    m_fullName = field();
    m_newUsername = field();
    m_jobTitle = field();
    m_newPassword = field(true);
    m_confirmation = field(true);
    m_phone = field();
    m_email = field();
    // Filling an empty combo box selects its first entry, so a question is chosen from the start;
    // submitProfile therefore checks the answer but not the question.
    m_question = new QComboBox;
    m_question->addItems(securityQuestions());
    m_answer = field();
    addField(layout, QStringLiteral("Nom et prénom du vrai utilisateur"), m_fullName);
    addField(layout, QStringLiteral("Nouveau nom d'utilisateur"), m_newUsername);
    addField(layout, QStringLiteral("Fonction"), m_jobTitle);
    addField(layout, QStringLiteral("Nouveau mot de passe"), m_newPassword);
    addField(layout, QStringLiteral("Confirmer mot de passe"), m_confirmation);
    addField(layout, QStringLiteral("Téléphone"), m_phone);
    addField(layout, QStringLiteral("E-mail"), m_email);
    addField(layout, QStringLiteral("Question de récupération"), m_question);
    addField(layout, QStringLiteral("Réponse secrète"), m_answer);
    layout->addSpacing(10);
    auto *submit =
        new Button(QStringLiteral("Enregistrer mon vrai profil"), Button::Kind::Primary, Button::Size::Large);
    layout->addWidget(submit);
    connect(submit, &QPushButton::clicked, this, &SignInScreen::submitProfile);
    // Enter in any field submits the form, as in the sign-in form.
    for (QLineEdit *edit :
         {m_fullName, m_newUsername, m_jobTitle, m_newPassword, m_confirmation, m_phone, m_email, m_answer})
        connect(edit, &QLineEdit::returnPressed, this, &SignInScreen::submitProfile);
    return page;
}

QWidget *SignInScreen::buildRecoveryPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Récupération de compte hors ligne"));
    title->setObjectName(QStringLiteral("recoveryTitle"));
    layout->addWidget(title);
    layout->addSpacing(4);

    m_recoveryUsername = field();
    addField(layout, QStringLiteral("Nom d'utilisateur réel"), m_recoveryUsername);
    auto *proceed = new Button(QStringLiteral("Continuer"), Button::Kind::Secondary);
    layout->addWidget(proceed);
    connect(proceed, &QPushButton::clicked, this, &SignInScreen::findRecoveryAccount);
    connect(m_recoveryUsername, &QLineEdit::returnPressed, this, &SignInScreen::findRecoveryAccount);

    // The second step has its own container, so that the question, the answer and the new password
    // appear and disappear together once an account is found or dropped.
    m_recoveryStep = new QWidget;
    auto *step = new QVBoxLayout(m_recoveryStep);
    step->setContentsMargins(0, 8, 0, 0);
    step->setSpacing(6);
    m_recoveryQuestion = new QLabel;
    m_recoveryQuestion->setObjectName(QStringLiteral("recoveryQuestion"));
    m_recoveryQuestion->setWordWrap(true);
    m_recoveryQuestion->setTextFormat(Qt::PlainText); // the question as its author typed it
    m_recoveryAnswer = field();
    m_recoveryPassword = field(true);
    step->addWidget(m_recoveryQuestion);
    addField(step, QStringLiteral("Réponse secrète"), m_recoveryAnswer);
    addField(step, QStringLiteral("Nouveau mot de passe"), m_recoveryPassword);
    auto *reset = new Button(QStringLiteral("Réinitialiser le mot de passe"));
    step->addWidget(reset);
    connect(reset, &QPushButton::clicked, this, &SignInScreen::submitRecovery);
    connect(m_recoveryPassword, &QLineEdit::returnPressed, this, &SignInScreen::submitRecovery);
    // An explicit hide survives the showing of the parent page: when setMode shows the recovery
    // form, this part stays hidden until findRecoveryAccount shows it.
    m_recoveryStep->hide();
    layout->addWidget(m_recoveryStep);

    auto *back = link(QStringLiteral("Retour à la connexion"));
    layout->addWidget(back);
    connect(back, &QPushButton::clicked, this, &SignInScreen::leaveRecovery);
    return page;
}

// Stops at the first empty field, so the order of the caller's list decides which one is reported;
// it should match the order on the page. Only an empty text counts as missing: a single space is
// accepted here.
bool SignInScreen::requiredFilled(const QList<std::pair<QLineEdit *, QString>> &fields) {
    for (const auto &[edit, label] : fields) {
        if (edit->text().isEmpty()) {
            m_dialogs.showAlertAndWait(QStringLiteral("Veuillez renseigner le champ « %1 ».").arg(label));
            // The focus moves once the alert has returned, which leaves the cursor in the field to
            // be filled.
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void SignInScreen::submitLogin() {
    if (!requiredFilled({{m_username, QStringLiteral("Nom d'utilisateur")},
                         {m_password, QStringLiteral("Mot de passe")}}))
        return;
    // The texts are passed as typed; whatever trimming or comparison rules apply belong to the
    // store.
    const SignInOutcome outcome = m_accounts.signIn(m_username->text(), m_password->text());
    switch (outcome.kind) {
    case SignInOutcome::Kind::Refused:
        m_dialogs.showAlert(outcome.message);
        return;
    case SignInOutcome::Kind::FirstRun:
        // Kept because createRealAccount needs to know which first-run account the new profile
        // comes from. submitProfile relies on it, so the profile form must be reached through this
        // case.
        m_firstRun = outcome.firstRun;
        // Only a suggestion: the user can change it before submitting, and submitProfile reads the
        // field, not this account.
        m_jobTitle->setText(m_firstRun.jobTitle);
        // The form is hidden rather than destroyed, so the password would otherwise remain in its
        // field.
        m_password->clear();
        setMode(Mode::Profile);
        return;
    case SignInOutcome::Kind::SignedIn:
        // The flag tells listeners whether the account was just created: false here for an
        // existing one, true from submitProfile.
        Q_EMIT authenticated(outcome.account, false);
        return;
    }
}

void SignInScreen::submitProfile() {
    if (!requiredFilled({{m_fullName, QStringLiteral("Nom et prénom du vrai utilisateur")},
                         {m_newUsername, QStringLiteral("Nouveau nom d'utilisateur")},
                         {m_jobTitle, QStringLiteral("Fonction")},
                         {m_newPassword, QStringLiteral("Nouveau mot de passe")},
                         {m_confirmation, QStringLiteral("Confirmer mot de passe")},
                         {m_answer, QStringLiteral("Réponse secrète")}}))
        return;
    // The address is optional: an empty or blank field skips the check, while "jean@hotel" is
    // refused for want of a dot after the "@". The phone number is optional too and is not checked
    // here.
    if (!m_email->text().trimmed().isEmpty() && !looksLikeEmail(m_email->text())) {
        m_dialogs.showAlertAndWait(QStringLiteral("Saisissez une adresse e-mail valide."));
        m_email->setFocus(Qt::OtherFocusReason);
        return;
    }
    ProfileForm form;
    form.fullName = m_fullName->text();
    form.username = m_newUsername->text();
    form.jobTitle = m_jobTitle->text();
    form.password = m_newPassword->text();
    // The two passwords are not compared on this screen; both travel in the form, and any refusal
    // comes back as an outcome without an account.
    form.confirmation = m_confirmation->text();
    form.phone = m_phone->text();
    form.email = m_email->text();
    form.securityQuestion = m_question->currentText();
    form.securityAnswer = m_answer->text();
    const AccountOutcome outcome = m_accounts.createRealAccount(m_firstRun, form);
    // After a refusal the fields keep their contents, so the user corrects the form instead of
    // filling it in again.
    if (!outcome.account) {
        m_dialogs.showAlert(outcome.message);
        return;
    }
    Q_EMIT authenticated(*outcome.account, true);
}

void SignInScreen::findRecoveryAccount() {
    // The result replaces the previous one even when nothing is found, so m_recovered never holds
    // an account from an earlier search.
    m_recovered = m_accounts.findAccount(m_recoveryUsername->text());
    if (!m_recovered) {
        // Without an account the question and the password fields have nothing to apply to, so
        // they are put away before the alert.
        m_recoveryStep->hide();
        m_dialogs.showAlert(QStringLiteral("Aucun compte réel ne correspond à ce nom d’utilisateur."));
        return;
    }
    m_recoveryQuestion->setText(m_recovered->securityQuestion);
    // The reset applies to the account found: its name can no longer be changed on the way.
    m_recoveryUsername->setReadOnly(true);
    m_recoveryStep->show();
    m_recoveryAnswer->setFocus(Qt::OtherFocusReason);
}

void SignInScreen::submitRecovery() {
    // The account is dereferenced below, which is only allowed when findRecoveryAccount has set
    // it.
    if (!m_recovered)
        return;
    if (!requiredFilled({{m_recoveryAnswer, QStringLiteral("Réponse secrète")},
                         {m_recoveryPassword, QStringLiteral("Nouveau mot de passe")}}))
        return;
    // The returned text is a refusal; no value means that the password was changed.
    const std::optional<QString> refusal =
        m_accounts.resetPassword(*m_recovered, m_recoveryAnswer->text(), m_recoveryPassword->text());
    // The account and the fields are left alone on a refusal, so another answer can be tried
    // without searching for the name again.
    if (refusal) {
        m_dialogs.showAlert(*refusal);
        return;
    }
    m_dialogs.showAlertAndWait(
        QStringLiteral("Mot de passe modifié. Vous pouvez maintenant vous connecter."));
    // Whatever was typed in the login form before the recovery may be the old password, so it is
    // emptied. leaveRecovery clears only the recovery fields, and a user name typed at login stays
    // there.
    m_password->clear();
    leaveRecovery();
}

// Used by the link back to the login and after a successful reset. It undoes what
// findRecoveryAccount did: without dropping the account and unlocking the name, the next recovery
// would start with the previous user's name fixed in place. The answer and the password are
// cleared because the page lives on while hidden, and setMode clears nothing itself.
void SignInScreen::leaveRecovery() {
    m_recovered.reset();
    m_recoveryStep->hide();
    m_recoveryUsername->setReadOnly(false);
    m_recoveryUsername->clear();
    m_recoveryAnswer->clear();
    m_recoveryPassword->clear();
    setMode(Mode::Login);
}

} // namespace orvalia::shell
