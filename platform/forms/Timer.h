#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A periodic timer delivered through the event loop. Setting Enabled or Interval to the value it
// has changes nothing and never restarts a running timer; on a change the first firing comes one
// interval later. A tick that falls due while the thread is busy runs once, when it is free.
// An error escaping OnTimer is shown in the error box.
//
// Input comes first: before a tick runs its handler, everything that reached the program so far
// but timers is handled (clicks and keys, the window system's other events, posted events), so a
// click made while another tick blocked the thread is handled before this tick, and a tick that the
// click stopped does not run. Then the repainting it caused: a window shown since the last tick
// (by that input or before it) is on screen with its colour before the tick blocks, so that what
// the tick draws reaches it. A dialog
// that such input opens runs the ticks in its own loop as usual. A tick never runs while the same
// timer's handler is still running (an error box it opened is still up).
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

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void update();
    void tickDue();
    void runTick();

    QTimer m_timer;
    int m_dueTickTimer = 0; // a zero-delay timer that runs the tick that fell due
    unsigned m_generation = 0; // changes with every change of the timer and every tick it runs
    bool m_inHandler = false;
    bool m_enabled = true;
    unsigned m_interval = 1000;
    std::function<void()> m_onTimer;
};
