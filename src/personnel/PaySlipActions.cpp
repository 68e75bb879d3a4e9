/*
 * Gives each pay slip row one of two button sets and reports clicks as a single kind of signal.
 * The row's paid state picks the set; since the paid one lacks "Payer", button positions and
 * Action values differ there and are translated in both directions.
 */
#include "PaySlipActions.h"

#include "PaySlipModel.h"

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::personnel {

PaySlipActionsDelegate::PaySlipActionsDelegate(QObject *parent)
    : ChosenRowActionsDelegate(parent)
    , m_unpaid(new RowActionsDelegate({{QStringLiteral("PDF"), false, Icon::Printer, false},
                                       {QStringLiteral("Payer"), false, Icon::Check, false},
                                       {QStringLiteral("Supprimer le bulletin"), true, Icon::Trash, true}},
                                      this))
    , m_paid(new RowActionsDelegate({{QStringLiteral("PDF"), false, Icon::Printer, false},
                                     {QStringLiteral("Supprimer le bulletin"), true, Icon::Trash, true}},
                                    this)) {
    // The unpaid buttons stand in the order of the Action enum, so the position converts directly;
    // keep both orders alike.
    connect(m_unpaid, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, static_cast<Action>(action));
    });
    connect(m_paid, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, action == 0 ? Print : Delete);
    });
}

RowActionsDelegate *PaySlipActionsDelegate::actionsFor(const QModelIndex &index) const {
    return index.data(PaySlipTableModel::PaidRole).toBool() ? m_paid : m_unpaid;
}

QRect PaySlipActionsDelegate::buttonRect(const QModelIndex &index, const QRect &cell, Action action) const {
    const bool paid = index.data(PaySlipTableModel::PaidRole).toBool();
    if (paid && action == Pay)
        return {};
    // Delete is 2 in the enum but the second button of a paid row, so it becomes position 1; Print
    // is 0 in both sets.
    const int position = paid && action == Delete ? 1 : static_cast<int>(action);
    return actionsFor(index)->buttonRect(cell, position);
}

} // namespace orvalia::personnel
