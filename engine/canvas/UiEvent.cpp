/*
 * Loads, checks and runs calls that scene data binds to an event by name. FromJson fills the
 * bindings, Check logs the ones that cannot run, and Invoke resolves targets afresh on each firing
 * before it calls the code listeners. Both Check and Invoke rely on Problem to decide whether a
 * binding is runnable, so a new kind of operation has to be known there and in Invoke.
 */
#include "engine/canvas/UiEvent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace {

std::string Sender(const Component& owner) {
    return std::string(owner.TypeName()) + " on '" + owner.Owner().Name() + "'";
}

// The component that runs the binding; null when there is none.
Component* Receiver(const UiBinding& b, SceneObject& target) {
    // A named component must have the operation itself; there is no fallback to another component.
    if (!b.component.empty()) {
        Component* c = target.GetComponent(b.component);
        return c && c->Type() && c->Type()->FindMethod(b.method) ? c : nullptr;
    }
    // Components waiting to be destroyed are passed over, so a later one with the same operation
    // can take the call.
    for (const auto& c : target.Components())
        if (!c->DestroyPending() && c->Type() && c->Type()->FindMethod(b.method)) return c.get();
    return nullptr;
}

// Object-level operations scene data may bind to directly.
bool IsObjectOperation(const UiBinding& b) {
    return (b.component.empty() || b.component == "SceneObject") && b.method == "SetActive";
}

// Why the binding cannot run, or empty when it can.
std::string Problem(const UiBinding& b) {
    SceneObject* target = b.target.Get();
    if (!target) return "has no target object";
    if (b.method.empty()) return "names no operation";
    // The tests run from general to specific, and the ones below only choose the wording for a
    // binding already known to be broken.
    if (IsObjectOperation(b) || Receiver(b, *target)) return {};
    if (!b.component.empty() && !target->GetComponent(b.component))
        return "target '" + target->Name() + "' has no component " + b.component;
    return "target '" + target->Name() + "' has no operation '" + b.method + "'";
}

}  // namespace

int UiEvent::AddListener(std::function<void(const CallArg&)> listener) {
    // Ids keep counting up, even after RemoveAllListeners, so an old id does not match a newer
    // listener.
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void UiEvent::Check(const Component& owner) {
    for (size_t i = 0; i < bindings.size(); ++i) {
        UiBinding& b = bindings[i];
        // The flag limits each broken binding to one log line, however often the event fires.
        if (b.reported) continue;
        std::string why = Problem(b);
        if (why.empty()) continue;
        b.reported = true;
        owner.GetRuntime().GetLog().Warning(Sender(owner) + ": binding " + std::to_string(i) +
                                            " (" + b.method + ") " + why + "; it is skipped");
    }
}

void UiEvent::Invoke(const Component& owner, const CallArg& value, bool shareValue) {
    // Bindings may change the sender (or this list); work on a copy of the calls.
    std::vector<UiBinding> calls = bindings;
    for (size_t i = 0; i < calls.size(); ++i) {
        const UiBinding& b = calls[i];
        SceneObject* target = b.target.Get();
        // Checked per call rather than once up front, because an earlier binding may have removed
        // this target or its component.
        std::string why = Problem(b);
        if (!why.empty()) {
            // The reported flag has to be set on the live list, as the copy is discarded. The
            // bound is tested because a binding may have shortened that list.
            if (i < bindings.size() && !bindings[i].reported) Check(owner);
            continue;
        }
        // A binding's own argument wins over the event's value. A withheld value turns into an
        // empty argument, and the call is still made.
        CallArg arg = !b.arg.IsNone() ? b.arg : (shareValue ? value : CallArg{});
        // A component that has its own SetActive takes precedence over the object-level operation.
        if (IsObjectOperation(b) && !Receiver(b, *target)) {
            bool active = true;
            // An argument that does not convert to a bool leaves the object's active state alone.
            if (arg.ToBool(active)) target->SetActive(active);
            continue;
        }
        if (Component* c = Receiver(b, *target)) c->Call(b.method, arg);
    }
    // Copied so that listeners may add or remove others while running; one removed now is still
    // called this time. Listeners get the value even when shareValue is false.
    std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners) l.fn(value);
}

Status FieldTraits<UiEvent>::FromJson(UiEvent& f, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return Status::Failure("expected an array of bindings");
    // Bindings are gathered aside and moved in at the end, so a failed load leaves the previous
    // ones in place.
    std::vector<UiBinding> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& b = j[i];
        const std::string at = "binding " + std::to_string(i);
        auto fail = [&](const std::string& why) { return Status::Failure(at + ": " + why); };
        if (!b.is_object()) return fail("expected an object");
        UiBinding binding;
        // A missing target is accepted here and reported later by Check, while a missing method
        // fails the load.
        if (b.contains("target")) {
            Result<SceneObject*> o = ctx.ResolveObject(b["target"]);
            if (!o) return fail("target: " + o.Error());
            binding.target = Ref<SceneObject>(*o);
        }
        if (!b.contains("method") || !b["method"].is_string())
            return fail("needs a \"method\" string");
        binding.method = b["method"].get<std::string>();
        if (b.contains("component")) {
            if (!b["component"].is_string()) return fail("\"component\" must be a string");
            binding.component = b["component"].get<std::string>();
        }
        if (b.contains("arg")) {
            const nlohmann::json& a = b["arg"];
            if (a.is_boolean()) {
                binding.arg = CallArg(a.get<bool>());
            } else if (a.is_number_integer()) {
                binding.arg = CallArg(a.get<int>());
            } else if (a.is_number()) {
                binding.arg = CallArg(a.get<float>());
            } else if (a.is_string()) {
                binding.arg = CallArg(a.get<std::string>());
            } else if (a.is_object()) {
                Result<SceneObject*> o = ctx.ResolveObject(a);
                if (!o) return fail("arg: " + o.Error());
                binding.arg = CallArg(Ref<SceneObject>(*o));
            } else if (!a.is_null()) {
                return fail("\"arg\" must be a number, string, true/false or an object");
            }
        }
        out.push_back(std::move(binding));
    }
    f.bindings = std::move(out);
    return {};
}

}  // namespace engine
