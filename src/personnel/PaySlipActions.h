#pragma once

#include "widgets/TableDelegates.h"

namespace orvalia::personnel {

// The actions of a pay slip row: "PDF", "Payer" while the slip is unpaid, and delete. The row's
// paid state (PaySlipTableModel::PaidRole) picks which buttons are drawn.
class PaySlipActionsDelegate : public widgets::ChosenRowActionsDelegate {
    Q_OBJECT

public:
    enum Action { Print, Pay, Delete };

    explicit PaySlipActionsDelegate(QObject *parent = nullptr);

    widgets::RowActionsDelegate *actionsFor(const QModelIndex &index) const override;
    // Where an action's button stands in a row's cell; an empty rectangle when the row has none.
    QRect buttonRect(const QModelIndex &index, const QRect &cell, Action action) const;

Q_SIGNALS:
    void triggered(const QModelIndex &index, orvalia::personnel::PaySlipActionsDelegate::Action action);

private:
    widgets::RowActionsDelegate *m_unpaid;
    widgets::RowActionsDelegate *m_paid;
};

} // namespace orvalia::personnel
