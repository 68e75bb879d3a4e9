#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

namespace orvalia::widgets {

// Long work done on the interface thread (writing or restoring a backup of years of records)
// tells its progress here. Once the work has lasted half a second, a layer over the window shows
// the French label and a progress bar, and the window keeps redrawing; the user's clicks and keys
// wait until the work is over. The layer goes when this object does.
class ProgressLayer {
public:
    ProgressLayer(QWidget *host, QString label);
    ~ProgressLayer();
    ProgressLayer(const ProgressLayer &) = delete;
    ProgressLayer &operator=(const ProgressLayer &) = delete;

    // `done` of `total`; a total of 0 shows a bar that only says the work goes on.
    void advance(qint64 done, qint64 total);

    QWidget *layer() const { return m_layer; }
    QProgressBar *bar() const { return m_bar; }

    static constexpr int showAfterMs = 500;

private:
    void show();

    QPointer<QWidget> m_host;
    QString m_label;
    QElapsedTimer m_started;
    QElapsedTimer m_drawn;
    QPointer<QWidget> m_layer;
    QProgressBar *m_bar = nullptr;
};

} // namespace orvalia::widgets
