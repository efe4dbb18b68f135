#include "platform/drawing/PartnerWaits.h"

#include <algorithm>
#include <array>
#include <vector>

namespace partners {

namespace {

std::vector<TickSource *> &tickSources()
{
    static std::vector<TickSource *> sources;
    return sources;
}

std::array<bool, 3> notAnswering {};

bool &notAnsweringFlag(Partner partner)
{
    return notAnswering.at(static_cast<std::size_t>(partner));
}

// The earliest due tick's due time plus the allowance.
std::optional<Clock::time_point> tickDeadline()
{
    std::optional<Clock::time_point> earliest;
    for (const TickSource *source : tickSources()) {
        if (const std::optional<Clock::time_point> due = source->tickDueAt())
            earliest = std::min(earliest.value_or(Clock::time_point::max()), *due + tickAllowance);
    }
    return earliest;
}

// Runs every tick whose allowance is over; true if one ran.
bool runOverdueTicks()
{
    const Clock::time_point now = Clock::now();
    bool ran = false;
    for (TickSource *source : std::vector<TickSource *>(tickSources())) {
        const auto &sources = tickSources();
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            continue; // gone with a tick that ran before it
        if (const std::optional<Clock::time_point> due = source->tickDueAt();
            due && *due + tickAllowance <= now)
            ran = source->runDueTick() || ran;
    }
    return ran;
}

} // namespace

TickSource::TickSource()
{
    tickSources().push_back(this);
}

TickSource::~TickSource()
{
    auto &sources = tickSources();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
}

bool waitFor(Partner partner, std::chrono::milliseconds bound, const std::function<bool()> &done,
             const std::function<void()> &pass, DueTicks dueTicks)
{
    if (done())
        return true;
    if (!answering(partner))
        return false;
    Clock::time_point start = Clock::now();
    while (true) {
        // Looked at afresh after each pass: a tick may fall due meanwhile.
        const Clock::time_point now = Clock::now();
        const std::optional<Clock::time_point> tick = tickDeadline();
        if (tick && *tick <= now && now < start + bound && dueTicks != DueTicks::HoldWithinBound) {
            // The partner has more time, the tick none. Where what waits may wait a little
            // longer, the tick runs first; the partner's time goes on after it.
            if (dueTicks == DueTicks::RunFirst && runOverdueTicks()) {
                start += Clock::now() - now;
                continue;
            }
            return false; // not held against the partner: it had no fair wait
        }
        if (now >= start + bound)
            break;
        pass();
        if (done())
            return true;
        if (!answering(partner))
            return false; // marked so by a wait the pass ran
    }
    notAnsweringFlag(partner) = true;
    return false;
}

bool answering(Partner partner)
{
    return !notAnsweringFlag(partner);
}

void signOfLife(Partner partner)
{
    notAnsweringFlag(partner) = false;
}

} // namespace partners
