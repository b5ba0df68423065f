/*
 * Passes control between nested coroutines while keeping the task's leaf on the innermost one.
 * Awaiting moves leaf down to the child; finishing moves it back to the waiting parent, or marks
 * the task done when none waits.
 */
#include "engine/core/Sequence.h"

#include <exception>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SequenceRunner.h"

namespace engine {

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    if (p.task) p.task->done = true;
    return std::noop_coroutine();
}

// The exception stops here: it is logged, and a waiting parent resumes as after a normal end.
void Sequence::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->GetLog().Error("a sequence failed: " + what);
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.task = parent.promise().task;
    child.continuation = parent;
    if (child.task) child.task->leaf = handle_;
    return handle_;
}

}  // namespace engine
