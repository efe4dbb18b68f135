#pragma once

#include <chrono>
#include <functional>
#include <optional>

// The one rule for every wait of the program on another program it works with: the input method
// (its answer to a key), the window manager (WM_STATE before a hide or a show) and the display
// server or compositor (the expose of a window just shown). The waits themselves live beside what
// they wait for; each asks this rule how long it may last and tells it how it ended.
//
// - The clock comes first. The waits that run while a tick of a timer is due, or that would run
//   into its due time, share one allowance tied to that tick: whatever waits and however much
//   input come before it, a tick starts at most tickAllowance after it fell due because of them.
//   Outside that, a wait lasts at most its own bound.
// - A partner whose wait ran out is not answering, and is not waited for again until it shows a
//   sign of life (it answers, writes, exposes): a hung input method, a window on another
//   workspace, a window manager that never writes WM_STATE cost one wait, not one per event.
//
// This lives in the drawing layer, the lowest one that knows the partners (the input method and
// the window manager are the drawing layer's; the forms wait for exposes and run the ticks), and
// it holds nothing of X11 or Wayland: every wait of either goes through it.
namespace partners {

using Clock = std::chrono::steady_clock;

enum class Partner {
    InputMethod,
    WindowManager,
    Compositor, // the expose of a window shown, X server and window manager or Wayland compositor
};

// How late a tick may start because of waits on partners.
constexpr std::chrono::milliseconds tickAllowance {80};

// A timer whose ticks the waits must not hold up. Registered from construction to destruction.
class TickSource
{
public:
    TickSource();
    virtual ~TickSource();
    TickSource(const TickSource &) = delete;
    TickSource &operator=(const TickSource &) = delete;

    // When the next tick fell or falls due; none while no tick is to run (the timer stopped, or
    // its tick is running now).
    virtual std::optional<Clock::time_point> tickDueAt() const = 0;
    // Runs the tick that is due now, at once, without handling any input first; false if none.
    virtual bool runDueTick() = 0;
};

// What a wait does when a tick's allowance is over before the partner's time: it ends (a wait
// inside the handling of some input, which must not be interrupted by a tick), or it runs the tick
// first and then goes on waiting, the tick's time not counted as the partner's (a wait before the
// next input: that input, and all after it, are handled after the tick, in their order), or it
// holds the tick within its own short bound (HoldWithinBound) where cutting it would lose what the
// user did: the first keys typed into a window just opened need the compositor's focus and the
// input method's set-up for it (once per window shown), and a window shown and hidden in quick
// turns stays hidden if a hide overtakes the window manager's taking on of the mapping before it. A
// partner that lets such a wait run out is not waited for again, so these never add up either.
enum class DueTicks { EndTheWait, RunFirst, HoldWithinBound };

// Waits for the partner: calls `pass` (which lets the partner's answer in) again and again until
// `done` holds, or until `bound` has passed or the earliest due tick's allowance is over, whichever
// comes first (looked at afresh after each pass: a tick may fall due meanwhile). Does not wait at
// all for a partner that is not answering. True when `done` held. A wait that ran its whole bound
// marks the partner not answering; one that a tick cut short does not.
bool waitFor(Partner partner, std::chrono::milliseconds bound, const std::function<bool()> &done,
             const std::function<void()> &pass, DueTicks dueTicks = DueTicks::EndTheWait);

bool answering(Partner partner);
// The partner answered: it is waited for again.
void signOfLife(Partner partner);

} // namespace partners
