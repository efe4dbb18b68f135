#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

// The windows shown (or brought back from minimised) since the last tick, so that a tick waits
// until they are on screen with their own colour before it blocks the thread: a window shown just
// before a tick would otherwise stay unpainted (black under X11) until the tick returns, and what
// the tick draws meanwhile would never reach it. Watches every window of the program from its
// first use on.
class ShownWindows : public QObject
{
public:
    static ShownWindows &instance();

    // Handles the events that come in until every window shown since the last call that is still
    // to be on screen (visible, not minimised) has been exposed since it was shown and has painted
    // itself, and the paint has left for the display server; at most a second, and only within
    // the due tick's allowance (partners::waitFor), since a window manager may keep a window off
    // the screen (another workspace): then no window is waited for until an expose comes again.
    // Input that comes in meanwhile is handled too, and any window it shows is waited for as well.
    //
    // On Wayland a window that asked for the focus (focusAsked) is waited for, within the same
    // allowance, until the program takes it as the focused window too: the compositor gives it the
    // keyboard once its first picture is there, and Qt makes it the focus window only a round
    // trip later. Keys read before then go past the input method (the focus is still a button of
    // the window before), so a 半角/全角 typed as the window came up during a tick was lost.
    // The first time a window has the focus, an input method that answers over the bus may set
    // up its side for it from a timer (fcitx5 creates a window's context 100 ms after its first
    // focus, and takes no key for it before): then timers run too, for a moment.
    void waitUntilOnScreen();

    // True while that wait lets timers run: a tick that falls due meanwhile is the one already
    // waiting here, and does not run again.
    bool runningTimers() const { return m_runningTimers; }

    // The window was shown and asked to be the active one (a form's Show).
    void focusAsked(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownWindows();

    struct Shown
    {
        QPointer<QWidget> window;
        bool exposed = false; // since it was shown
        bool freshExpose = false; // shown anew: Qt's exposed state may be an old one
        bool focusAsked = false;
    };
    bool waiting() const;
    bool waitingForFocus() const;
    void settleInputMethod();

    std::vector<Shown> m_shown;
    std::vector<QPointer<QWindow>> m_focusedBefore; // windows the input method has met
    bool m_runningTimers = false;
};
