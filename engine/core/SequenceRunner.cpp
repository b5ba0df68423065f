/*
 * Runs coroutine sequences on behalf of components, resuming each one when its recorded wait is
 * over. Start makes a task and runs it up to its first wait; Wait stores the handle and the
 * condition, and the two Process passes test them and call Resume. Stopping only marks a task that
 * is in the middle of its own code, and Resume finishes the teardown once control returns.
 * Finished tasks stay in tasks_ until they are erased while no Resume is on the stack.
 */
#include "engine/core/SequenceRunner.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

void SequenceTask::Wait(std::coroutine_handle<> h, WaitKind kind, double seconds,
                        std::function<bool()> pred) {
    leaf = h;
    wait = kind;
    // Tickets rise with every wait, so a pass can tell waits made before it began from those made
    // during it.
    ticket = runner->NextTicket();
    const Time& time = runner->GetRuntime().GetTime();
    frame = time.frameCount;
    if (kind == WaitKind::Seconds) deadline = time.time + seconds;
    if (kind == WaitKind::RealSeconds) deadline = time.realtimeSinceStartup + seconds;
    predicate = std::move(pred);
}

SequenceRunner::~SequenceRunner() { StopEverything(); }

uint64_t SequenceRunner::Start(Component& owner, Sequence sequence) {
    if (!sequence.Valid() || sequence.Done()) return 0;
    if (!owner.Owner().ActiveInHierarchy() || owner.DestroyPending()) {
        runtime_.GetLog().Warning("a sequence cannot start on '" + owner.Owner().Name() +
                                  "': the object is inactive");
        return 0;
    }
    auto task = std::make_unique<SequenceTask>();
    task->id = nextId_++;
    task->owner = &owner;
    task->runner = this;
    task->root = std::move(sequence);
    task->root.GetHandle().promise().task = task.get();
    task->leaf = task->root.GetHandle();
    SequenceTask& ref = *task;
    // Listed before the first Resume, so that a Stop or StopAll made by the sequence itself finds
    // it. The heap-held task keeps its address if a nested Start grows tasks_.
    tasks_.push_back(std::move(task));
    uint64_t id = ref.id;
    Resume(ref);
    return id;
}

void SequenceRunner::Resume(SequenceTask& task) {
    task.wait = WaitKind::Running;
    task.predicate = nullptr;
    task.running = true;
    // A counter rather than a flag, because a resumed sequence can start another and so nest
    // Resume.
    ++processing_;
    task.leaf.resume();
    --processing_;
    task.running = false;
    if (task.stopped || task.done) Halt(task);
}

void SequenceRunner::Halt(SequenceTask& task) {
    if (task.running) return;  // torn down once it yields
    task.done = true;
    task.predicate = nullptr;
    task.root.Reset();
}

void SequenceRunner::Stop(uint64_t id) {
    for (auto& t : tasks_)
        if (t->id == id && !t->done) {
            t->stopped = true;
            Halt(*t);
        }
}

void SequenceRunner::StopAll(const Component& owner) {
    for (auto& t : tasks_)
        if (t->owner == &owner && !t->done) {
            t->stopped = true;
            Halt(*t);
        }
}

void SequenceRunner::StopEverything() {
    for (auto& t : tasks_) {
        t->stopped = true;
        t->running = false;
        Halt(*t);
    }
    if (processing_ == 0) tasks_.clear();
}

// A task that stopped itself still counts as running until it yields, since Halt sets done only
// then.
bool SequenceRunner::IsRunning(uint64_t id) const {
    for (const auto& t : tasks_)
        if (t->id == id) return !t->done;
    return false;
}

size_t SequenceRunner::Count() const {
    size_t n = 0;
    for (const auto& t : tasks_)
        if (!t->done) ++n;
    return n;
}

void SequenceRunner::ProcessFrame() {
    const Time& time = runtime_.GetTime();
    uint64_t startTicket = ticket_;
    // Read once, so tasks started by a resumed sequence are first looked at in the next pass.
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceTask& t = *tasks_[i];
        // If ticket_ was 7 when the pass began, a wait made during it gets 8 or more and is left
        // for a later pass.
        if (t.done || t.running || t.ticket > startTicket) continue;
        bool ready = false;
        switch (t.wait) {
            case WaitKind::NextFrame:
                ready = t.frame < time.frameCount;
                break;
            case WaitKind::Seconds:
                // A wait made in frame 10 is not ready before frame 11, even for zero seconds.
                ready = t.frame < time.frameCount && time.time >= t.deadline;
                break;
            case WaitKind::RealSeconds:
                ready = t.frame < time.frameCount && time.realtimeSinceStartup >= t.deadline;
                break;
            case WaitKind::Until:
                ready = t.frame < time.frameCount && (!t.predicate || t.predicate());
                break;
            case WaitKind::Work:
                ready = !t.predicate || t.predicate();
                break;
            default:
                break;
        }
        if (ready) Resume(t);
    }
    Compact();
}

void SequenceRunner::ProcessEndOfFrame() {
    uint64_t startTicket = ticket_;
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceTask& t = *tasks_[i];
        if (t.done || t.running || t.wait != WaitKind::EndOfFrame || t.ticket > startTicket)
            continue;
        Resume(t);
    }
    Compact();
}

void SequenceRunner::Compact() {
    if (processing_ != 0) return;
    std::erase_if(tasks_, [](const std::unique_ptr<SequenceTask>& t) { return t->done; });
}

}  // namespace engine
