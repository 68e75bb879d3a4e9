#pragma once

#include "domain/restaurant/Orders.h"
#include "widgets/Editor.h"

#include <QList>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace orvalia::widgets {
class Button;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

// "Prendre une Commande": the target (a table or an occupied room), the guest and the billing
// choice, today's menu and the stock products offered to the restaurant, and the cart. The form
// is as high as the window allows: the lists and the cart's lines scroll, the cart's total and
// the confirm button stay in sight.
class OrderEditor : public widgets::Editor {
    Q_OBJECT

public:
    OrderEditor(widgets::AppServices &services, QWidget *parent = nullptr);

    domain::OrderForm form() const;
    void showMissingFields() override;

    QRadioButton *tableTarget() const { return m_tableTarget; }
    QRadioButton *roomTarget() const { return m_roomTarget; }
    QComboBox *tableChoice() const { return m_tableChoice; }
    QComboBox *guestChoice() const { return m_guestChoice; }
    QComboBox *roomChoice() const { return m_roomChoice; }
    QCheckBox *payNow() const { return m_payNow; }
    QCheckBox *addToBill() const { return m_addToBill; }
    QLabel *notice() const { return m_notice; }
    widgets::Button *confirmButton() const { return m_confirm; }
    // The entries of the two lists, in order: today's menu, then the stock products.
    QList<QPushButton *> menuEntries() const { return m_menuEntries; }
    QList<QPushButton *> stockEntries() const { return m_stockEntries; }
    // The quantity field of a cart line, and its −, + and remove buttons.
    QLineEdit *quantityField(int line) const;
    QPushButton *stepButton(int line, int step) const;
    QPushButton *removeButton(int line) const;
    const QList<domain::CartLine> &cart() const { return m_cart; }
    QScrollArea *offersScroll() const { return m_offersScroll; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTabOrder();
    void setTarget(domain::OrderForm::Target target);
    void guestPicked();
    void roomPicked();
    void setBilling(const QString &mode);
    void updateTargetFields();
    void rebuildOffers();
    void rebuildCart();
    void refuse(const std::optional<QString> &message);
    QString today() const;

    widgets::AppServices &m_services;
    QPointer<QWidget> m_overlayHost; // the window whose height bounds the form
    domain::OrderForm::Target m_target = domain::OrderForm::Target::Table;
    QString m_billing = domain::billingMode::immediate;
    QList<domain::CartLine> m_cart;

    QRadioButton *m_tableTarget;
    QRadioButton *m_roomTarget;
    QWidget *m_tableFields;
    QComboBox *m_tableChoice;
    QComboBox *m_guestChoice;
    QWidget *m_billingBoxes;
    QCheckBox *m_payNow;
    QCheckBox *m_addToBill;
    QWidget *m_roomFields;
    QComboBox *m_roomChoice;
    QLabel *m_notice;
    QVBoxLayout *m_menuList;
    QVBoxLayout *m_stockList;
    QList<QPushButton *> m_menuEntries;
    QList<QPushButton *> m_stockEntries;
    QList<QWidget *> m_offerExtras;
    QVBoxLayout *m_cartList;
    QList<QWidget *> m_cartRows;
    QLabel *m_total;
    widgets::Button *m_confirm;
    QWidget *m_leftTop = nullptr;
    QScrollArea *m_offersScroll;
    QWidget *m_offersPage;
    QFrame *m_cartPanel;
    QScrollArea *m_cartScroll;
    QWidget *m_cartPage;
};

// "Encaisser la commande de table": the amount before tax, the tax with its rate and the total to
// collect, and the customer fields printed on the invoice.
class CashInEditor : public widgets::Editor {
    Q_OBJECT

public:
    CashInEditor(widgets::AppServices &services, const QJsonObject &order, QWidget *parent = nullptr);

    domain::CashInForm form() const;
    void showMissingFields() override;
    QString orderId() const { return m_orderId; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *idCardField() const { return m_idCard; }
    QLineEdit *addressField() const { return m_address; }
    widgets::Button *withoutInvoiceButton() const { return m_withoutInvoice; }
    widgets::Button *withInvoiceButton() const { return m_withInvoice; }
    // The three amounts shown: before tax, the tax, the total to collect.
    QList<QLabel *> figures() const { return m_figures; }

Q_SIGNALS:
    void settle(bool withInvoice);

private:
    QString m_orderId;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_idCard;
    QLineEdit *m_address;
    widgets::Button *m_withoutInvoice;
    widgets::Button *m_withInvoice;
    QList<QLabel *> m_figures;
};

} // namespace orvalia::restaurant
