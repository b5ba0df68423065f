/*
 * Runs one instance of the application: the constructor builds the services, Step advances a
 * frame, and the destructor takes it all down. A component comes in through OnComponentAttached,
 * gets its created and enabled hooks from SendActivation, waits in the first-run queue, and is
 * then visited by the per-frame loops. Removal is split in two: Destroy marks and queues, and
 * ProcessDestroyQueue frees near the end of the frame. Destroying a component sets its slot in
 * components_ to null, so a loop by index is not upset by a hook that queues removals;
 * CompactComponents closes the gaps.
 */
#include "engine/core/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/Application.h"
#include "engine/core/AssetStore.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/FileLogSink.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/StderrLogSink.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/TypeRegistry.h"

#ifndef WASP_DEFAULT_ASSETS
#define WASP_DEFAULT_ASSETS "assets"
#endif

namespace engine {

namespace {

// Each Runtime stores the previous value and puts it back when destroyed, so runtimes that overlap
// on a thread must be destroyed newest first.
thread_local Runtime* currentRuntime = nullptr;

// The configured directory wins, then the environment variable, then the compiled-in default. A
// variable that is set but empty counts as not set.
std::string DefaultAssetsDir(const std::string& configured) {
    if (!configured.empty()) return configured;
    if (const char* env = std::getenv("WASP_ASSETS"); env && *env) return env;
    return WASP_DEFAULT_ASSETS;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options, ModuleList modules)
    : options_(std::move(options)), modules_(std::move(modules)) {
    previous_ = currentRuntime;
    // Set before any service is built, so code called from the steps below can already reach this
    // runtime through Current().
    currentRuntime = this;
    if (options_.logToStderr) log_.AddSink(std::make_shared<StderrLogSink>());
    if (!options_.logFile.empty()) log_.AddSink(std::make_shared<FileLogSink>(options_.logFile));
    time_.fixedRawStep = options_.fixedRawStep;

    types_ = std::make_unique<TypeRegistry>();
    types_->Register<Transform>("Transform");
    // Types are registered ahead of the asset store and the modules' Install, so they are known
    // before a document can be loaded.
    for (const auto& m : modules_) m->RegisterTypes(*types_);
    sequences_ = std::make_unique<SequenceRunner>(*this);
    delayed_ = std::make_unique<DelayedCalls>(*this);
    assets_ = std::make_unique<AssetStore>(*this, DefaultAssetsDir(options_.assetsDir));
    assets_->RegisterLoader<Template>(&SceneLoader::LoadTemplate);
    for (const auto& m : modules_) m->RegisterLoaders(*assets_);
    resources_ = std::make_unique<Resources>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    app_ = std::make_unique<Application>(*this);
    screen_ = std::make_unique<Screen>();
    screen_->width = options_.screenWidth;
    screen_->height = options_.screenHeight;
    screen_->dpi = options_.screenDpi;
    random_ = std::make_unique<Random>();
    // Modules are installed last, when the core services exist and can be used from Install. They
    // go in list order, so a module can rely on the services of those before it.
    for (const auto& m : modules_) {
        moduleNames_.emplace_back(m->Name());
        m->Install(*this);
    }
}

Runtime::~Runtime() {
    tearingDown_ = true;
    // Objects go first, with their hooks, while every service still exists.
    for (int guard = 0; guard < 16 && !roots_.empty(); ++guard) {
        // DestroyNow edits roots_, so the loop walks a copy. Further rounds pick up roots that
        // hooks created meanwhile, and the limit of 16 keeps objects that keep making new ones
        // from blocking shutdown.
        std::vector<SceneObject*> roots = roots_;
        for (SceneObject* root : roots)
            if (!root->dead_) DestroyNow(*root, true);
    }
    sequences_->StopEverything();
    objects_.clear();
    components_.clear();
    // Newest first, so a state's destructor can still use states made before it, and the services,
    // which go afterwards.
    for (auto it = classStateOrder_.rbegin(); it != classStateOrder_.rend(); ++it)
        classStates_.erase(*it);
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    settings_.reset();
    currentRuntime = previous_;
}

void Runtime::MissingService(const char* typeName) const {
    int status = 0;
    // Returns a malloc'd buffer, or null on failure, in which case the raw type name is printed;
    // free accepts both.
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::fprintf(stderr, "engine: no service %s in this run: its module was not installed\n",
                 status == 0 && readable ? readable : typeName);
    std::free(readable);
    std::abort();
}

// Dereferences without a check, so a runtime must be alive on this thread. Code that may run
// without one uses CurrentOrNull.
Runtime& Runtime::Current() { return *currentRuntime; }

Runtime* Runtime::CurrentOrNull() { return currentRuntime; }

// Built on the first call, from app_'s data path. A module can therefore call it from Install but
// not while types or loaders are being registered, when app_ is still null.
SettingsStore& Runtime::Settings() {
    if (!settings_) settings_ = std::make_unique<SettingsStore>(log_, app_->PersistentDataPath());
    return *settings_;
}

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
    // objects_ holds pointers, so the reference returned stays valid when the vector grows.
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& object = *objects_.back();
    // A new object starts out as a root, even when a parent is given; SetParent then moves it.
    AddRoot(object);
    if (parent) object.GetTransform().SetParent(parent, false);
    return object;
}

// A negative index or one past the last root appends. With three roots, index 1 inserts before the
// second, while -1 and 3 both add at the end.
void Runtime::AddRoot(SceneObject& object, int index) {
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        roots_.push_back(&object);
    else
        roots_.insert(roots_.begin() + index, &object);
}

void Runtime::DetachRoot(SceneObject& object) {
    auto it = std::find(roots_.begin(), roots_.end(), &object);
    if (it != roots_.end()) roots_.erase(it);
}

SceneObject* Runtime::FindObject(std::string_view name) const {
    // An object marked by Destroy is no longer found, although it exists until the queue is
    // processed.
    for (const auto& o : objects_)
        if (!o->dead_ && !o->DestroyPending() && o->ActiveInHierarchy() && o->Name() == name)
            return o.get();
    return nullptr;
}

void Runtime::OnComponentAttached(Component& component) {
    // Remembers the slot, so removal can clear it without a search.
    component.runtimeIndex_ = components_.size();
    components_.push_back(&component);
    // During a batch, or under an inactive owner, the component is only listed here; its hooks
    // have to be sent by a later SendActivation.
    if (!InBatch() && component.Owner().ActiveInHierarchy()) SendActivation(component);
}

// The flags make repeated calls harmless: OnCreated is sent once, and OnEnabled only when the last
// one has been followed by OnDisabled. A disabled component still gets OnCreated.
void Runtime::SendActivation(Component& c) {
    if (c.DestroyPending()) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreated();
    }
    // Everything is tested again here because OnCreated may have disabled or destroyed the
    // component or deactivated its owner.
    if (c.enabled_ && !c.enabledHooked_ && !c.DestroyPending() && c.Owner().ActiveInHierarchy()) {
        // Raised before the hook, so a nested call from inside OnEnabled does not send it twice.
        c.enabledHooked_ = true;
        c.OnEnabled();
        QueueFirstRun(c);
    }
}

void Runtime::SendDeactivation(Component& c) {
    // OnDisabled goes only to a component that had OnEnabled, which keeps the two paired.
    if (c.enabledHooked_) {
        c.enabledHooked_ = false;
        c.OnDisabled();
    }
    // Sequences die with their object's activity, not with the component's enabled flag.
    if (!c.Owner().ActiveInHierarchy()) sequences_->StopAll(c);
}

void Runtime::QueueFirstRun(Component& c) {
    // The first run happens once in a component's life. The queued flag keeps one that is switched
    // off and on before that run from being listed twice.
    if (c.firstRunDone_ || c.firstRunQueued_) return;
    c.firstRunQueued_ = true;
    firstRunQueue_.push_back(&c);
}

// Ids count up from 1. Hooks of the same phase run in the order they were added, and one added to
// the phase now running is still reached in that pass.
int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.removed = true;
    // While hooks run, erasing would shift the deque under RunHooks, so the mark is left for the
    // outermost RunHooks to clean up.
    if (runningHooks_ == 0) std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
}

void Runtime::RunHooks(FramePhase phase) {
    ++runningHooks_;
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && !hooks_[i].removed && hooks_[i].fn) hooks_[i].fn();
    // A hook may itself cause another RunHooks; the counter lets just the outermost call erase.
    if (--runningHooks_ == 0) std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
}

void Runtime::Step(double rawDeltaSeconds) {
    if (rawDeltaSeconds < 0.0) rawDeltaSeconds = 0.0;
    inFrame_ = true;
    // 1. Clock.
    time_.unscaledDeltaTime = static_cast<float>(rawDeltaSeconds);
    // With a raw step of 0.02 s and a time scale of 0.5, deltaTime is 0.01 while unscaledDeltaTime
    // stays 0.02. time follows the scaled value and realtimeSinceStartup the raw one.
    time_.deltaTime = static_cast<float>(rawDeltaSeconds * time_.TimeScale());
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup += rawDeltaSeconds;
    ++time_.frameCount;
    // 2-3. Input, contacts.
    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Contacts);
    // 4. First runs of components enabled since the last frame.
    if (!firstRunQueue_.empty()) {
        // Components enabled by a first run land in the emptied queue and wait for the next frame,
        // so this loop cannot feed itself.
        firstRunScratch_.swap(firstRunQueue_);
        for (size_t i = 0; i < firstRunScratch_.size(); ++i) {
            Component* c = firstRunScratch_[i];
            if (!c) continue;
            c->firstRunQueued_ = false;
            // A component disabled since it was queued is dropped here. Its queued flag is already
            // cleared, so enabling it again queues it anew.
            if (c->DestroyPending() || !c->enabledHooked_ || c->firstRunDone_) continue;
            c->firstRunDone_ = true;
            c->OnFirstRun();
        }
        firstRunScratch_.clear();
    }
    // 5. Each frame.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Read by index because OnUpdate may add components and reallocate the vector. A newly
        // added one has had no first run, so it is passed over until a later frame.
        Component* c = components_[i];
        if (c && c->firstRunDone_ && c->enabledHooked_ && !c->DestroyPending()) c->OnUpdate();
    }
    // 6. Timers: the HTTP pump, delayed calls, sequences.
    RunHooks(FramePhase::BeforeTimers);
    delayed_->Process();
    sequences_->ProcessFrame();
    // 7. Clips.
    RunHooks(FramePhase::Clips);
    // 8. After all per-frame steps.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->firstRunDone_ && c->enabledHooked_ && !c->DestroyPending()) c->OnLateUpdate();
    }
    // 9. Render.
    RunHooks(FramePhase::Render);
    // 10. GUI pass.
    RunHooks(FramePhase::GuiBegin);
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->noGui_ && c->firstRunDone_ && c->enabledHooked_ && !c->DestroyPending()) {
            if (guiPrelude_) guiPrelude_();
            c->OnGui();
        }
    }
    RunHooks(FramePhase::GuiEnd);
    // 11. End of frame.
    sequences_->ProcessEndOfFrame();
    // 12. Deferred work, then a requested scene load.
    ProcessDestroyQueue();
    // Objects already due to go are freed before the load, and the second pass frees what the
    // load's own hooks queued.
    scenes_->ProcessPendingLoad();
    ProcessDestroyQueue();
    // The loops over components_ in this frame are done, so the slots can move.
    CompactComponents();
    RunHooks(FramePhase::FrameEnd);
    inFrame_ = false;
}

// Marks the whole subtree at once, so its components get no more update or GUI calls this frame.
// Only the top object is queued, since DestroyNow takes its children along; a second call on a
// marked object does nothing.
void Runtime::Destroy(SceneObject& object) {
    if (object.DestroyPending()) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
        for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->Owner());
    }
    // The queue shares the anchor, not the object, so an entry can outlive its target.
    destroyQueue_.push_back(object.Anchor());
}

void Runtime::Destroy(Component& component) {
    if (component.DestroyPending()) return;
    // Refused because root lists, parent links and subtree walks all go through an object's
    // transform.
    if (&component == &component.Owner().GetTransform()) {
        log_.Warning("a transform cannot be removed from '" + component.Owner().Name() + "'");
        return;
    }
    component.destroyPending_ = true;
    destroyQueue_.push_back(component.Anchor());
}

void Runtime::ProcessDestroyQueue() {
    for (int guard = 0; guard < 64 && !destroyQueue_.empty(); ++guard) {
        // Swapped out so hooks can queue more removals while this list is walked. Those are
        // handled in the next round; after 64 rounds the rest stays queued for the next call.
        std::vector<std::shared_ptr<ObjectAnchor>> queue;
        queue.swap(destroyQueue_);
        for (auto& anchor : queue) {
            Object* target = anchor->target;
            if (!target) continue;
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
                if (!o->dead_) DestroyNow(*o, true);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                DestroyComponentNow(*c, true);
            }
        }
    }
}

namespace {

// Lists a parent before its children, which is also the order in which DestroyNow sends hooks.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children()) CollectSubtree(child->Owner(), out);
}

}  // namespace

// Frees an object and its subtree at once: mark, send hooks, drop references, unlink, delete.
// Without sendHooks the components go silently, as for a failed load.
void Runtime::DestroyNow(SceneObject& object, bool sendHooks) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
    }
    if (sendHooks) {
        for (SceneObject* o : subtree)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.enabledHooked_) {
                    c.enabledHooked_ = false;
                    c.OnDisabled();
                }
            }
        // A separate pass, so that the subtree's OnDisabled hooks have all been sent before the
        // first OnDestroyed.
        for (SceneObject* o : subtree)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.created_) c.OnDestroyed();
            }
    }
    // Hooks may have added children; take them along.
    subtree.clear();
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            // Whatever could still call or point at the component is cleared before it is freed.
            // The scratch list matters when this happens during the first-run loop in Step.
            sequences_->StopAll(*c);
            delayed_->CancelAll(*c);
            if (c->runtimeIndex_ < components_.size() && components_[c->runtimeIndex_] == c.get())
                components_[c->runtimeIndex_] = nullptr;
            std::replace(firstRunQueue_.begin(), firstRunQueue_.end(), c.get(),
                         static_cast<Component*>(nullptr));
            std::replace(firstRunScratch_.begin(), firstRunScratch_.end(), c.get(),
                         static_cast<Component*>(nullptr));
        }
        o->dead_ = true;
    }
    componentsDirty_ = true;
    // Only the top object is unlinked; the links inside the subtree disappear with it.
    Transform& t = object.GetTransform();
    if (Transform* parent = t.Parent()) {
        auto& list = parent->children_;
        list.erase(std::find(list.begin(), list.end(), &t));
        t.parent_ = nullptr;
    } else {
        DetachRoot(object);
    }
    // A set lets one pass over objects_ find the dead ones. Erasing the owning pointers is what
    // deletes the objects.
    std::unordered_set<SceneObject*> dead(subtree.begin(), subtree.end());
    std::erase_if(objects_,
                  [&](const std::unique_ptr<SceneObject>& o) { return dead.count(o.get()) > 0; });
}

void Runtime::DestroyComponentNow(Component& c, bool sendHooks) {
    if (sendHooks) {
        if (c.enabledHooked_) {
            c.enabledHooked_ = false;
            c.OnDisabled();
        }
        if (c.created_) c.OnDestroyed();
    }
    sequences_->StopAll(c);
    delayed_->CancelAll(c);
    if (c.runtimeIndex_ < components_.size() && components_[c.runtimeIndex_] == &c)
        components_[c.runtimeIndex_] = nullptr;
    std::replace(firstRunQueue_.begin(), firstRunQueue_.end(), &c,
                 static_cast<Component*>(nullptr));
    std::replace(firstRunScratch_.begin(), firstRunScratch_.end(), &c,
                 static_cast<Component*>(nullptr));
    componentsDirty_ = true;
    auto& list = c.Owner().components_;
    // This deletes the component, so c must not be used afterwards.
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Runtime::CompactComponents() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    std::erase(components_, nullptr);
    // Slots after a gap have moved: from A, null, B, component B goes from index 2 to 1. With an
    // old index, a later removal would fail to clear its slot.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->runtimeIndex_ = i;
    std::erase(firstRunQueue_, nullptr);
}

void Runtime::ReplaceComponentEntry(Component& old, Component& replacement) {
    if (old.runtimeIndex_ < components_.size() && components_[old.runtimeIndex_] == &old)
        components_[old.runtimeIndex_] = &replacement;
    // The replacement takes over where the old one stood in the hook order, including a first
    // run it was queued for (the old one is freed right after this).
    replacement.created_ = old.created_;
    // The copied flags keep SendActivation from sending OnCreated or OnEnabled a second time for
    // the same place.
    replacement.enabledHooked_ = old.enabledHooked_;
    replacement.firstRunDone_ = old.firstRunDone_;
    replacement.firstRunQueued_ = old.firstRunQueued_;
    for (Component*& c : firstRunQueue_)
        if (c == &old) c = &replacement;
    for (Component*& c : firstRunScratch_)
        if (c == &old) c = &replacement;
}

void Runtime::ActivateLoaded(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) {
        // A hook of an earlier object may have marked this one for destruction or deactivated it.
        if (o->dead_ || o->DestroyPending() || !o->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) SendActivation(*o->components_[i]);
    }
}

void Runtime::DiscardLoaded(const std::vector<SceneObject*>& objects) {
    // Only roots need removing; each takes its subtree. Find them all before destroying any,
    // since destroying a root frees the children still listed after it.
    std::vector<SceneObject*> roots;
    for (SceneObject* o : objects) {
        if (o->dead_) continue;
        Transform* parent = o->GetTransform().Parent();
        // Being a root here means having no parent in the list. The top objects of a template
        // placed below an existing object do have a parent, but one outside the list.
        if (!parent || std::find(objects.begin(), objects.end(), &parent->Owner()) == objects.end())
            roots.push_back(o);
    }
    for (SceneObject* root : roots) DestroyNow(*root, false);
    CompactComponents();
}

void Runtime::DestroySceneObjects(const std::vector<SceneObject*>& keep) {
    std::unordered_set<SceneObject*> kept(keep.begin(), keep.end());
    std::vector<SceneObject*> roots = roots_;
    // The decision is made per root and holds for its whole subtree, so a child object listed in
    // keep has no effect by itself.
    for (SceneObject* root : roots)
        if (!root->dead_ && !root->survivesLoads_ && !kept.count(root)) DestroyNow(*root, true);
    CompactComponents();
}

}  // namespace engine
