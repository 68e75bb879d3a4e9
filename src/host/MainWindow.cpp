#include "MainWindow.h"

#include "Button.h"
#include "Card.h"
#include "Collections.h"
#include "OverlayDialogs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvalia {

QString storageFailureMessage()
{
    return QStringLiteral("La dernière modification n’a pas pu être enregistrée sur le disque. "
                          "Elle reste visible tant que le logiciel est ouvert, mais sera perdue à sa fermeture. "
                          "Vérifiez l’espace libre disponible puis réessayez.");
}

MainWindow::MainWindow(const ApplicationContext &context, RecordStore &store, const Clock &clock, QWidget *parent)
    : QMainWindow(parent)
    , m_collections(std::make_unique<Collections>(store, clock))
    , m_dialogs(std::make_unique<OverlayDialogs>(this))
{
    setObjectName(context.mainWindow.label);
    setWindowTitle(context.mainWindow.title);
    resize(context.mainWindow.initialSize);
    setMinimumSize(context.mainWindow.minimumSize);

    connect(m_collections.get(), &Collections::writeFailed, this,
            [this](const QString &, const QString &) { m_dialogs->showAlert(storageFailureMessage()); });
    m_collections->openAll();

    setCentralWidget(buildWelcomePage());
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::buildWelcomePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(48, 48, 48, 48);

    auto *card = new Card(QStringLiteral("Bienvenue"));
    auto *title = new QLabel(QStringLiteral("ORVALIA"));
    title->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: 900; letter-spacing: 4px; color: #4c1d95;"));
    auto *subtitle = new QLabel(QStringLiteral("Gestion hôtellerie, restauration, stock et facturation"));
    subtitle->setStyleSheet(QStringLiteral("font-size: 15px; color: #475569;"));
    auto *test = new Button(QStringLiteral("Afficher un message"), Button::Kind::Outline);
    connect(test, &QPushButton::clicked, this, [this] {
        m_dialogs->showAlert(QStringLiteral("Bienvenue dans Orvalia.\nToutes les données restent sur cet ordinateur."));
    });
    card->body()->addWidget(title);
    card->body()->addWidget(subtitle);
    card->body()->addWidget(test, 0, Qt::AlignLeft);

    layout->addWidget(card, 0, Qt::AlignTop);
    layout->addStretch();
    return page;
}

} // namespace orvalia
