#include "platform/drawing/PartnerWaits.h"

#include <algorithm>
#include <array>
#include <vector>

namespace partners {

namespace {

std::vector<const TickSource *> &tickSources()
{
    static std::vector<const TickSource *> sources;
    return sources;
}

std::array<bool, 3> notAnswering {};

bool &notAnsweringFlag(Partner partner)
{
    return notAnswering.at(static_cast<std::size_t>(partner));
}

// The earliest due tick's due time plus the allowance, or `start + bound` if sooner.
Clock::time_point deadline(Clock::time_point start, std::chrono::milliseconds bound)
{
    Clock::time_point latest = start + bound;
    for (const TickSource *source : tickSources()) {
        if (const std::optional<Clock::time_point> due = source->tickDueAt())
            latest = std::min(latest, *due + tickAllowance);
    }
    return latest;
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
             const std::function<void()> &pass)
{
    if (done())
        return true;
    if (!answering(partner))
        return false;
    // The deadline is looked at afresh after each pass: a tick may fall due meanwhile.
    const Clock::time_point start = Clock::now();
    while (Clock::now() < deadline(start, bound)) {
        pass();
        if (done())
            return true;
        if (!answering(partner))
            return false; // marked so by a wait the pass ran
    }
    // A partner that had a fair wait and did not answer is not waited for again; one cut short by
    // a tick that fell due is.
    if (Clock::now() - start >= std::min(bound, tickAllowance))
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
