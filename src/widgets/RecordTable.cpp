#include "RecordTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orvalia {

RecordTable::RecordTable(const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_count(new QLabel)
    , m_view(new QTableView)
    , m_placeholder(new QLabel(emptyText, m_view->viewport())) {
    m_count->setObjectName(QStringLiteral("resultCount"));
    m_count->hide();
    m_placeholder->setObjectName(QStringLiteral("tablePlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_view->setItemDelegate(new RichTextDelegate(m_view));
    m_view->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_count);
    layout->addWidget(m_view, 1);
}

void RecordTable::setModel(QAbstractItemModel *model, int rowHeight, int stretchColumn,
                           const QList<int> &columnWidths) {
    m_view->setModel(model);
    setUpRecordTable(m_view, rowHeight, stretchColumn);
    m_stretchColumn = stretchColumn;
    m_widths = columnWidths;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column != stretchColumn && m_widths.at(column) <= 0)
            m_widths[column] = m_view->horizontalHeader()->sectionSize(column);
    }
    fitColumns();
    connect(model, &QAbstractItemModel::modelReset, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordTable::updatePlaceholder);
    updatePlaceholder();
}

RowActionsDelegate *RecordTable::setRowActions(int column, QList<RowActionsDelegate::Action> actions) {
    m_actions = new RowActionsDelegate(std::move(actions), this);
    m_view->setItemDelegateForColumn(column, m_actions);
    m_actionsColumn = column;
    fitColumns();
    connect(m_actions, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT actionTriggered(index.data(RecordIdRole).toString(), action);
    });
    return m_actions;
}

void RecordTable::setCountText(const QString &text) {
    m_count->setText(text);
    m_count->setVisible(!text.isEmpty());
}

bool RecordTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        updatePlaceholder();
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void RecordTable::updatePlaceholder() {
    const bool empty = !m_view->model() || m_view->model()->rowCount() == 0;
    m_placeholder->setVisible(empty);
    m_placeholder->setGeometry(0, 0, std::max(400, m_view->viewport()->width()), 80);
}

void RecordTable::setMinimumStretchWidth(int width) {
    m_minimumStretchWidth = width;
    fitColumns();
}

void RecordTable::keepColumnWidth(int column) {
    m_keptColumns.append(column);
    fitColumns();
}

void RecordTable::fitColumns() {
    if (!m_view->model())
        return;
    QHeaderView *header = m_view->horizontalHeader();
    int wanted = 0;
    int yielding = 0;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column == m_stretchColumn)
            continue;
        wanted += m_widths.at(column);
        if (column != m_actionsColumn && !m_keptColumns.contains(column))
            yielding += m_widths.at(column);
    }
    const int available = m_view->viewport()->width();
    const int shortfall = wanted + m_minimumStretchWidth - available;
    const double kept = shortfall > 0 && yielding > 0 ? std::max(0.0, 1.0 - double(shortfall) / yielding) : 1.0;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column == m_stretchColumn)
            continue;
        int width = m_widths.at(column);
        if (column != m_actionsColumn && !m_keptColumns.contains(column) && kept < 1.0) {
            const QString title = m_view->model()->headerData(column, Qt::Horizontal).toString();
            const int heading = header->fontMetrics().horizontalAdvance(title) + 28;
            width = std::max(std::min(width, heading), static_cast<int>(width * kept));
        }
        if (header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
}

} // namespace orvalia
