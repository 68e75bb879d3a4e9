/*
 * Shows the progress of work that blocks the interface thread. The working code calls advance
 * again and again; the first call past the delay builds the layer, and later ones update the bar
 * and run pending events so that it is painted. Nothing happens between calls, so the window
 * redraws only as often as the work reports.
 */
#include "ProgressLayer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace orvalia::widgets {

namespace {

// How often the window is redrawn while the work goes on.
constexpr int redrawEveryMs = 50;
constexpr int barSteps = 1000;

} // namespace

ProgressLayer::ProgressLayer(QWidget *host, QString label)
    : m_host(host)
    , m_label(std::move(label)) {
    m_started.start();
}

ProgressLayer::~ProgressLayer() {
    // The layer is a child of the host: if the host was destroyed first, the guarded pointer is
    // already null and this deletes nothing.
    delete m_layer;
}

void ProgressLayer::advance(qint64 done, qint64 total) {
    if (!m_host || m_started.elapsed() < showAfterMs)
        return;
    // The call that builds the layer goes on to draw at once, because m_drawn has not been started
    // yet.
    if (!m_layer)
        show();
    else if (m_drawn.elapsed() < redrawEveryMs)
        return;
    if (total > 0) {
        m_bar->setRange(0, barSteps);
        // The fixed number of steps fits 64-bit totals into the bar's int range: 30 of 120 gives
        // 30 * 1000 / 120 = 250. The clamp keeps the result between 0 and 1000.
        m_bar->setValue(static_cast<int>(std::clamp(done, qint64(0), total) * barSteps / total));
    } else {
        m_bar->setRange(0, 0);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_drawn.restart();
}

void ProgressLayer::show() {
    auto *layer = new QWidget(m_host);
    layer->setObjectName(QStringLiteral("progressLayer"));
    layer->setAttribute(Qt::WA_StyledBackground);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("progressBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedWidth(420);
    auto *label = new QLabel(m_label);
    label->setObjectName(QStringLiteral("progressLabel"));
    label->setWordWrap(true);
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(m_label);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(24, 20, 24, 22);
    boxLayout->setSpacing(14);
    boxLayout->addWidget(label);
    boxLayout->addWidget(m_bar);
    auto *layout = new QVBoxLayout(layer);
    layout->addStretch();
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addStretch();
    layer->setGeometry(m_host->rect());
    layer->show();
    layer->raise();
    m_layer = layer;
}

} // namespace orvalia::widgets
