#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A periodic timer delivered through the event loop. Setting Enabled or Interval to the value it
// has changes nothing and never restarts a running timer; on a change the first firing comes one
// interval later. A tick that falls due while the thread is busy runs once, when it is free.
// An error escaping OnTimer is shown in the error box.
class TTimer : public QObject
{
    Q_OBJECT

public:
    TTimer(QObject *owner, const char *objectName);

    bool Enabled() const { return m_enabled; }
    // Raises EOutOfResources "タイマーを取得できません" when the system gives no timer.
    void SetEnabled(bool enabled);

    unsigned Interval() const { return m_interval; }
    void SetInterval(unsigned milliseconds);

    void SetOnTimer(std::function<void()> handler);

    bool isRunning() const { return m_timer.isActive(); }

private:
    void update();

    QTimer m_timer;
    bool m_enabled = true;
    unsigned m_interval = 1000;
    std::function<void()> m_onTimer;
};
