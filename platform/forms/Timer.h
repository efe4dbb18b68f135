#pragma once

#include "platform/drawing/PartnerWaits.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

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
//
// The clock comes first: the waits on other programs before a tick (the input method, the window
// manager, the expose of a shown window) end in time for it (partners::TickSource). A tick that
// still started late starts the period afresh, so that the next one comes a whole interval after
// it and what it drew stays for its interval.
class TTimer : public QObject, public partners::TickSource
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

    std::optional<partners::Clock::time_point> tickDueAt() const override;
    bool runDueTick() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void update();
    void fired();
    void tickDue();
    void runTick();
    void runHandler();

    QTimer m_timer;
    int m_dueTickTimer = 0; // a zero-delay timer that runs the tick that fell due
    unsigned m_generation = 0; // changes with every change of the timer and every tick it runs
    bool m_inHandler = false;
    bool m_enabled = true;
    unsigned m_interval = 1000;
    std::function<void()> m_onTimer;
    partners::Clock::time_point m_nextFiring; // of the periodic timer, as Qt schedules it
    partners::Clock::time_point m_lastTickEnded;
    std::optional<partners::Clock::time_point> m_dueSince; // a tick fell due and has not run
};
