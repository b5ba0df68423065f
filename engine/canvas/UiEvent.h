#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CallArg.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;

// One call set up in scene data: an operation of a target object, by name, with an optional
// argument of its own. A binding without its own argument receives the event's value.
struct UiBinding {
    Ref<SceneObject> target;
    std::string component;  // type name; empty = the first component that has the operation
    std::string method;
    CallArg arg;
    bool reported = false;  // a broken binding is reported once, then skipped
};

// A UI event (click, value changed, end of edit): scene bindings, then code listeners.
class UiEvent {
  public:
    std::vector<UiBinding> bindings;

    int AddListener(std::function<void(const CallArg&)> listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    // `value` is what bindings without their own argument receive (nothing for a click); when
    // `shareValue` is false they receive nothing (a password stays out of scene bindings).
    // `owner` names the sender in log lines.
    void Invoke(const Component& owner, const CallArg& value = {}, bool shareValue = true);
    // Logs one line for each binding whose target or operation cannot be found.
    void Check(const Component& owner);

  private:
    struct Listener {
        int id;
        std::function<void(const CallArg&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

// Scene data: [{"target": {"object": 3}, "method": "Play", "component"?: "Type", "arg"?: v}],
// where an argument is a number, string, true/false or {"object": id}.
template <>
struct FieldTraits<UiEvent> : OpaqueFieldTraits {
    static Status FromJson(UiEvent& f, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
