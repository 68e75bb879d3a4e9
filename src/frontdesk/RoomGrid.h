#pragma once

#include "domain/RecordList.h"

#include "widgets/CardGrid.h"

#include "domain/frontdesk/Room.h"

#include <QFrame>
#include <QJsonArray>
#include <QList>

class QComboBox;
class QGridLayout;
class QLabel;

namespace orvalia::widgets {
class Button;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// One room on the grid: its number, type, description, location, beds, amenities and price,
// coloured by its status, with the status selector and the edit and delete buttons.
class RoomCard : public QFrame {
    Q_OBJECT

public:
    RoomCard(const domain::Room &room, const QString &currency, QWidget *parent = nullptr);

    const QString &roomId() const { return m_roomId; }
    QComboBox *statusChoice() const { return m_status; }
    widgets::Button *editButton() const { return m_edit; }
    widgets::Button *deleteButton() const { return m_delete; }
    // The texts of the card's lines, top to bottom (for tests and accessibility).
    QStringList lineTexts() const;
    QStringList badgeTexts() const;

Q_SIGNALS:
    void statusChosen(const QString &roomId, const QString &status);
    void editRequested(const QString &roomId);
    void deleteRequested(const QString &roomId);

private:
    QString m_roomId;
    QList<QLabel *> m_lines;
    QList<QLabel *> m_badges;
    QComboBox *m_status;
    widgets::Button *m_edit;
    widgets::Button *m_delete;
};

// The cards of every room in collection order, as many per line as the width allows.
class RoomGrid : public widgets::CardGrid {
    Q_OBJECT

public:
    explicit RoomGrid(QWidget *parent = nullptr);

    // The cards are made when the grid is first shown (or asked for its cards), so that a view
    // opened on another tab does not pay for them.
    void setRooms(const domain::RecordList &rooms, const QString &currency);
    const QList<RoomCard *> &cards();
    // The cards made so far, without making them.
    const QList<RoomCard *> &builtCards() const { return m_cards; }

Q_SIGNALS:
    void statusChosen(const QString &roomId, const QString &status);
    void editRequested(const QString &roomId);
    void deleteRequested(const QString &roomId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCards();

    QList<RoomCard *> m_cards;
    domain::RecordList m_rooms;
    QString m_currency;
    bool m_cardsStale = false;
};

// The state name used by the style sheet for a room status.
QString roomStateName(const QString &status);

} // namespace orvalia::frontdesk
