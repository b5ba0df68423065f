/*
 * Gives components their by-name operations and passes timing work on to the runtime. Call and
 * StartSequence find the method in the component's type info and run it at once; when it returns a
 * valid sequence, the runtime's sequence runner takes that over on behalf of this component. The
 * Invoke family goes to the shared delayed calls in the same way. Nearly all of this reaches the
 * runtime through owner_, so the component must already be on a scene object.
 */
#include "engine/core/Component.h"

#include "engine/core/DelayedCalls.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/TypeInfo.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

Runtime& Component::GetRuntime() const { return owner_->GetRuntime(); }

std::string_view Component::TypeName() const {
    // Two returns, not a conditional: mixing the std::string with the literal would make a
    // temporary and leave the view dangling.
    if (type_) return type_->name;
    return "Component";
}

// Always records the flag, but sends the hook only for a real change on a created component whose
// object is active in the hierarchy, outside a batch.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner there is no runtime to tell, so only the flag changes.
    if (!owner_) return;
    Runtime& rt = owner_->GetRuntime();
    if (rt.InBatch() || !owner_->ActiveInHierarchy() || !created_) return;
    if (enabled)
        rt.SendActivation(*this);
    else
        rt.SendDeactivation(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::Invoke(std::string_view method, float delaySeconds) {
    GetRuntime().Delayed().Schedule(*this, method, delaySeconds, 0.0f, false);
}

void Component::InvokeRepeating(std::string_view method, float firstDelaySeconds,
                                float periodSeconds) {
    GetRuntime().Delayed().Schedule(*this, method, firstDelaySeconds, periodSeconds, true);
}

void Component::CancelInvoke(std::string_view method) {
    GetRuntime().Delayed().Cancel(*this, method);
}

void Component::CancelInvoke() { GetRuntime().Delayed().CancelAll(*this); }

bool Component::IsInvoking(std::string_view method) const {
    return GetRuntime().Delayed().IsPending(*this, method);
}

uint64_t Component::StartSequence(Sequence sequence) {
    return GetRuntime().Sequences().Start(*this, std::move(sequence));
}

// Returns 0 when nothing was started: unknown operation, unsuitable argument, or a method that
// returned no sequence. In the last case the method has still run.
uint64_t Component::StartSequence(std::string_view method, const CallArg& arg) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        GetRuntime().GetLog().Warning("StartSequence: " + std::string(TypeName()) + " on '" +
                                      owner_->Name() + "' has no operation '" +
                                      std::string(method) + "'");
        return 0;
    }
    // Starts true; the call clears it when the argument cannot be converted to the method's
    // parameter.
    bool ok = true;
    Sequence s = m->call(*this, arg, ok);
    if (!ok) {
        GetRuntime().GetLog().Warning("StartSequence: cannot pass " + arg.Describe() + " to " +
                                      std::string(TypeName()) + "." + std::string(method));
        return 0;
    }
    if (!s.Valid()) return 0;
    return StartSequence(std::move(s));
}

void Component::StopSequence(uint64_t id) { GetRuntime().Sequences().Stop(id); }

void Component::StopAllSequences() { GetRuntime().Sequences().StopAll(*this); }

// Returns true once the method has run, whether or not it gave a sequence. The id of a sequence
// started here is not passed back, so use StartSequence when it must be stopped on its own.
bool Component::Call(std::string_view method, const CallArg& arg) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        GetRuntime().GetLog().Warning(std::string(TypeName()) + " on '" + owner_->Name() +
                                      "' has no operation '" + std::string(method) + "'");
        return false;
    }
    bool ok = true;
    Sequence s = m->call(*this, arg, ok);
    if (!ok) {
        GetRuntime().GetLog().Warning("cannot pass " + arg.Describe() + " to " +
                                      std::string(TypeName()) + "." + std::string(method));
        return false;
    }
    if (s.Valid()) StartSequence(std::move(s));
    return true;
}

void Component::SendMessage(std::string_view method, const CallArg& arg) {
    owner_->SendMessage(method, arg);
}

}  // namespace engine
