#include "PaySlipActions.h"

#include "PaySlipModel.h"

namespace orvalia {

PaySlipActionsDelegate::PaySlipActionsDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_unpaid(new RowActionsDelegate({{QStringLiteral("PDF"), false, Icon::Printer, false},
                                       {QStringLiteral("Payer"), false, Icon::Check, false},
                                       {QStringLiteral("Supprimer le bulletin"), true, Icon::Trash, true}},
                                      this))
    , m_paid(new RowActionsDelegate({{QStringLiteral("PDF"), false, Icon::Printer, false},
                                     {QStringLiteral("Supprimer le bulletin"), true, Icon::Trash, true}},
                                    this)) {
    connect(m_unpaid, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, static_cast<Action>(action));
    });
    connect(m_paid, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, action == 0 ? Print : Delete);
    });
}

RowActionsDelegate *PaySlipActionsDelegate::delegateFor(const QModelIndex &index) const {
    return index.data(PaySlipTableModel::PaidRole).toBool() ? m_paid : m_unpaid;
}

void PaySlipActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
    delegateFor(index)->paint(painter, option, index);
}

bool PaySlipActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index) {
    return delegateFor(index)->editorEvent(event, model, option, index);
}

bool PaySlipActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                       const QStyleOptionViewItem &option, const QModelIndex &index) {
    return delegateFor(index)->helpEvent(event, view, option, index);
}

QRect PaySlipActionsDelegate::buttonRect(const QModelIndex &index, const QRect &cell, Action action) const {
    const bool paid = index.data(PaySlipTableModel::PaidRole).toBool();
    if (paid && action == Pay)
        return {};
    const int position = paid && action == Delete ? 1 : static_cast<int>(action);
    return delegateFor(index)->buttonRect(cell, position);
}

} // namespace orvalia
