#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/FramePhase.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/RuntimeOptions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class TypeRegistry;
class SequenceRunner;
class DelayedCalls;
class SceneManager;
class AssetStore;
class Resources;
class SettingsStore;
class Application;
class Screen;
class Random;

// One run of the application: objects, clocks, schedulers, and the services of the modules it
// was built with (engine/Engine.h lists the engine's). Tests make a fresh one each; class-wide
// state of the system's classes lives in its class-state store, so a new Runtime starts it
// afresh.
class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {}, ModuleList modules = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this thread (the newest live one).
    static Runtime& Current();
    static Runtime* CurrentOrNull();

    const RuntimeOptions& Options() const { return options_; }
    Log& GetLog() { return log_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    TypeRegistry& Types() { return *types_; }
    SequenceRunner& Sequences() { return *sequences_; }
    DelayedCalls& Delayed() { return *delayed_; }
    SceneManager& Scenes() { return *scenes_; }
    AssetStore& Assets() { return *assets_; }
    Resources& GetResources() { return *resources_; }
    SettingsStore& Settings();
    Application& App() { return *app_; }
    Screen& GetScreen() { return *screen_; }
    Random& GetRandom() { return *random_; }

    // A service of one of the run's modules: Get when it must exist (a missing one is a
    // wiring fault and stops the program), Find when the run may lack its module.
    template <class T>
    T& Get() {
        T* found = Find<T>();
        if (!found) MissingService(typeid(T).name());
        return *found;
    }
    template <class T>
    T* Find() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // For modules: makes T now (with this Runtime when T takes one), kept for the run and
    // destroyed in reverse order of installation.
    template <class T>
    T& Install() {
        if (T* existing = Find<T>()) return *existing;
        T* made = Make<T>();
        services_.emplace(std::type_index(typeid(T)),
                          std::shared_ptr<void>(made, [](void* p) { delete static_cast<T*>(p); }));
        serviceOrder_.push_back(std::type_index(typeid(T)));
        return *made;
    }
    // The names of the run's modules, in the order they were installed.
    const std::vector<std::string>& ModuleNames() const { return moduleNames_; }

    // Class-wide state of a system class, made on first use and fresh for every run; it goes
    // before the services, newest first.
    template <class T>
    T& ClassState() {
        auto it = classStates_.find(std::type_index(typeid(T)));
        if (it != classStates_.end()) return *static_cast<T*>(it->second.get());
        T* made = Make<T>();
        classStates_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(made, [](void* p) {
                                 delete static_cast<T*>(p);
                             }));
        classStateOrder_.push_back(std::type_index(typeid(T)));
        return *made;
    }
    template <class T>
    T* FindClassState() {
        auto it = classStates_.find(std::type_index(typeid(T)));
        return it == classStates_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Objects.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame; the object and its children go, with their hooks.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }
    // First active object with the name, in creation order.
    SceneObject* FindObject(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && !c->DestroyPending() && (includeInactive || c->Owner().ActiveInHierarchy()))
                if (T* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a list the caller keeps (emptied first), for work done every frame.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : components_)
            if (c && !c->DestroyPending() && (includeInactive || c->Owner().ActiveInHierarchy()))
                if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    }

    // Frames.
    void Step(double rawDeltaSeconds);
    void Step() { Step(time_.fixedRawStep); }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    bool InFrame() const { return inFrame_; }

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    // Runs before each component's GUI pass hook (the immediate GUI resets its state there).
    void SetGuiPrelude(std::function<void()> prelude) { guiPrelude_ = std::move(prelude); }
    void RemoveFrameHook(int id);

    // While held, components added get no hooks; the scene loader fires them in file order.
    void BeginBatch() { ++batch_; }
    void EndBatch() { --batch_; }
    bool InBatch() const { return batch_ > 0; }
    // Sends created/enabled hooks for components added during a batch, object by object.
    void ActivateLoaded(const std::vector<SceneObject*>& objects);
    // Removes objects made during a failed batch without any hook.
    void DiscardLoaded(const std::vector<SceneObject*>& objects);
    // Destroys every object that does not survive loads, now, but those kept (a scene load).
    void DestroySceneObjects(const std::vector<SceneObject*>& keep);

  private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void OnComponentAttached(Component& component);
    void SendActivation(Component& component);
    void SendDeactivation(Component& component);
    void QueueFirstRun(Component& component);
    void RunHooks(FramePhase phase);
    void ProcessDestroyQueue();
    void DestroyNow(SceneObject& object, bool sendHooks);
    void DestroyComponentNow(Component& component, bool sendHooks);
    void DetachRoot(SceneObject& object);
    void AddRoot(SceneObject& object, int index = -1);
    void CompactComponents();
    void ReplaceComponentEntry(Component& old, Component& replacement);
    [[noreturn]] void MissingService(const char* typeName) const;
    template <class T>
    T* Make() {
        if constexpr (std::is_constructible_v<T, Runtime&>)
            return new T(*this);
        else
            return new T();
    }

    RuntimeOptions options_;
    Log log_;
    Time time_;
    Runtime* previous_ = nullptr;
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<SequenceRunner> sequences_;
    std::unique_ptr<DelayedCalls> delayed_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Random> random_;

    ModuleList modules_;
    std::vector<std::string> moduleNames_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> classStates_;
    std::vector<std::type_index> classStateOrder_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // creation order; null where removed
    std::vector<Component*> firstRunQueue_;
    std::vector<Component*> firstRunScratch_;
    std::vector<std::shared_ptr<ObjectAnchor>> destroyQueue_;
    bool componentsDirty_ = false;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };
    // A deque: hooks added while one runs (class state made on first use) must not move the
    // running one. Removed hooks are only marked while hooks run and erased afterwards.
    std::deque<Hook> hooks_;
    int runningHooks_ = 0;
    std::function<void()> guiPrelude_;
    int nextHookId_ = 1;
    int batch_ = 0;
    bool inFrame_ = false;
    bool tearingDown_ = false;
};

}  // namespace engine
