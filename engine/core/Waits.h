#pragma once

#include <functional>

#include "engine/core/Sequence.h"

namespace engine {

// Resumes at the end of the current frame, after the GUI pass.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Resumes when the next frame processes its sequences.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Waits on the scaled clock.
struct Seconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Waits on the unscaled clock.
struct RealSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Resumes on the first later frame whose check finds the predicate true.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Outside work (an HTTP exchange): resumes in the first sequence pass that finds it done,
// which can be the same frame.
struct WaitWork {
    std::function<bool()> done;
    bool await_ready() const { return done && done(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace engine
