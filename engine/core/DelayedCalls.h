#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Runtime;
struct MethodInfo;

// Operations called by name after a delay, once or repeating, on the scaled clock.
class DelayedCalls {
  public:
    explicit DelayedCalls(Runtime& runtime) : runtime_(runtime) {}

    void Schedule(Component& target, std::string_view method, float delaySeconds,
                  float periodSeconds, bool repeating);
    void Cancel(const Component& target, std::string_view method);
    void CancelAll(const Component& target);
    bool IsPending(const Component& target, std::string_view method) const;
    size_t Count() const;

    // Runs what is due, earliest first. Calls scheduled while this runs wait for the next pass.
    void Process();

  private:
    struct Entry {
        Component* target;
        const MethodInfo* method;
        std::string name;
        double due;
        float period;
        bool repeating;
        bool cancelled;
        uint64_t ticket;
    };
    void Compact();

    Runtime& runtime_;
    std::vector<Entry> entries_;
    std::vector<size_t> due_;
    uint64_t ticket_ = 0;
    bool processing_ = false;
    bool dirty_ = false;
};

}  // namespace engine
