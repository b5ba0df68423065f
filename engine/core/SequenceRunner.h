#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {

class Component;
class Runtime;

enum class WaitKind { Running, EndOfFrame, NextFrame, Seconds, RealSeconds, Until, Work };

// One started sequence with its current wait.
class SequenceTask {
  public:
    uint64_t id = 0;
    Component* owner = nullptr;
    Sequence root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::Running;
    uint64_t ticket = 0;
    int64_t frame = 0;
    double deadline = 0.0;
    std::function<bool()> predicate;
    bool done = false;
    bool stopped = false;
    bool running = false;
    class SequenceRunner* runner = nullptr;

    void Wait(std::coroutine_handle<> h, WaitKind kind, double seconds = 0.0,
              std::function<bool()> predicate = {});
};

class SequenceRunner {
  public:
    explicit SequenceRunner(Runtime& runtime) : runtime_(runtime) {}
    ~SequenceRunner();

    // Runs the sequence at once up to its first wait. Returns its id (0 if nothing ran).
    uint64_t Start(Component& owner, Sequence sequence);
    void Stop(uint64_t id);
    void StopAll(const Component& owner);
    void StopEverything();
    bool IsRunning(uint64_t id) const;
    size_t Count() const;

    void ProcessFrame();       // next frame, seconds, conditions, work
    void ProcessEndOfFrame();  // end-of-frame waits

    Runtime& GetRuntime() { return runtime_; }
    uint64_t NextTicket() { return ++ticket_; }

  private:
    void Resume(SequenceTask& task);
    void Halt(SequenceTask& task);
    void Compact();

    Runtime& runtime_;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    uint64_t nextId_ = 1;
    uint64_t ticket_ = 0;
    int processing_ = 0;
};

}  // namespace engine
