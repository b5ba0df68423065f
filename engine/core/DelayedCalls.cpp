/*
 * Keeps a list of by-name calls with the time each is due, and runs the due ones in Process.
 * Schedule resolves the method at once and stamps the entry with a rising ticket that settles the
 * order of equal times. Cancelling only marks entries; Compact removes them later, because Process
 * holds indices into the list while it calls out. The called operations may schedule or cancel
 * freely during a pass.
 */
#include "engine/core/DelayedCalls.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace {
// Shorter periods would starve the frame.
constexpr float kMinPeriodSeconds = 1e-5f;
}  // namespace

void DelayedCalls::Schedule(Component& target, std::string_view method, float delaySeconds,
                            float periodSeconds, bool repeating) {
    const MethodInfo* m = target.Type() ? target.Type()->FindMethod(method) : nullptr;
    if (!m) {
        runtime_.GetLog().Warning("Invoke: " + std::string(target.TypeName()) + " on '" +
                                  target.Owner().Name() + "' has no operation '" +
                                  std::string(method) + "'");
        return;
    }
    if (delaySeconds < 0.0f) delaySeconds = 0.0f;
    if (repeating && periodSeconds < kMinPeriodSeconds) periodSeconds = kMinPeriodSeconds;
    // The due time is absolute on the runtime's clock: at time 10 a delay of 2.5 gives 12.5. The
    // name is kept beside the resolved method because Cancel and IsPending match on it.
    entries_.push_back(Entry{&target, m, std::string(method),
                             runtime_.GetTime().time + delaySeconds, periodSeconds, repeating,
                             false, ++ticket_});
}

void DelayedCalls::Cancel(const Component& target, std::string_view method) {
    for (auto& e : entries_)
        if (e.target == &target && e.name == method && !e.cancelled) {
            e.cancelled = true;
            dirty_ = true;
        }
    // Removing entries during a pass would shift the indices in due_, so Process compacts at its
    // end instead.
    if (!processing_) Compact();
}

void DelayedCalls::CancelAll(const Component& target) {
    for (auto& e : entries_)
        if (e.target == &target && !e.cancelled) {
            e.cancelled = true;
            dirty_ = true;
        }
    if (!processing_) Compact();
}

bool DelayedCalls::IsPending(const Component& target, std::string_view method) const {
    // Cancelled entries can still be in the list during a pass, so they have to be skipped.
    for (const auto& e : entries_)
        if (e.target == &target && e.name == method && !e.cancelled) return true;
    return false;
}

size_t DelayedCalls::Count() const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (!e.cancelled) ++n;
    return n;
}

void DelayedCalls::Process() {
    // An operation that reaches Process again must not rebuild due_ while the outer loop walks it.
    if (processing_) return;
    processing_ = true;
    const double now = runtime_.GetTime().time;
    const uint64_t startTicket = ticket_;
    due_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.cancelled && e.ticket <= startTicket && e.due <= now) due_.push_back(i);
    }
    // Equal due times run in ticket order, which also makes the order the same on each run.
    std::sort(due_.begin(), due_.end(), [this](size_t a, size_t b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        return x.due != y.due ? x.due < y.due : x.ticket < y.ticket;
    });
    for (size_t index : due_) {
        // Entries may be appended while calls run; indices stay valid, references do not.
        if (entries_[index].cancelled) continue;
        Component* target = entries_[index].target;
        const MethodInfo* method = entries_[index].method;
        // The entry is updated before the call, so the operation sees its new state: a one-shot is
        // no longer pending and may schedule itself again, and a repeating call can cancel itself.
        if (entries_[index].repeating) {
            // Counts from the old due time, not from now, so lateness does not add up. Due at 1.0
            // with period 0.5 and now 2.2, it runs once in this pass and is due at 1.5 for the
            // next.
            entries_[index].due += entries_[index].period;
            entries_[index].ticket = ++ticket_;
        } else {
            entries_[index].cancelled = true;
            dirty_ = true;
        }
        bool ok = true;
        Sequence s = method->call(*target, CallArg(), ok);
        // The operation has run either way; its sequence is dropped when the owner is inactive,
        // which the call itself may have caused.
        if (s.Valid() && target->Owner().ActiveInHierarchy()) target->StartSequence(std::move(s));
    }
    processing_ = false;
    Compact();
}

void DelayedCalls::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
