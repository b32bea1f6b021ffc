#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace qav {

// The ready and the busy picture of a status bar: one visible at a time.
class StatusIndicators : public QObject {
    Q_OBJECT
public:
    explicit StatusIndicators(QObject *parent = nullptr);
    // Two picture panels, to be placed where the window's design puts them.
    QLabel *readyPanel() const { return m_ready; }
    QLabel *busyPanel() const { return m_busy; }
    // Adds both panels to the left end of `bar`.
    void addTo(QStatusBar *bar);

    void ShowBusy();
    void ShowReady();
    bool isBusy() const { return m_isBusy; }

private:
    QLabel *m_ready;
    QLabel *m_busy;
    bool m_isBusy = false;
};

} // namespace qav
