/*
 * Turns each co_await of a wait into a Wait call on the task held by the coroutine's promise,
 * passing the handle, the kind of wait and its duration or predicate.
 */
#include "engine/core/Waits.h"

#include "engine/core/SequenceRunner.h"

namespace engine {

namespace {

SequenceTask* TaskOf(Sequence::Handle h) { return h.promise().task; }

}  // namespace

void EndOfFrame::await_suspend(Sequence::Handle h) {
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::EndOfFrame);
}

void NextFrame::await_suspend(Sequence::Handle h) {
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::NextFrame);
}

void Seconds::await_suspend(Sequence::Handle h) {
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::Seconds, seconds);
}

void RealSeconds::await_suspend(Sequence::Handle h) {
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::RealSeconds, seconds);
}

void Until::await_suspend(Sequence::Handle h) {
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::Until, 0.0, predicate);
}

void WaitWork::await_suspend(Sequence::Handle h) {
    // Reached only when await_ready found the work unfinished or had no callback to ask.
    if (auto* t = TaskOf(h)) t->Wait(h, WaitKind::Work, 0.0, done);
}

}  // namespace engine
