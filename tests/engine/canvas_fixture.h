/*
 * Gives the canvas tests a running engine fed by scripted input, together with builders for
 * canvases, rectangles and images and two components that record what reaches them. A test usually
 * makes an event system and a canvas, adds objects under it, then moves or clicks the mouse. The
 * input helpers set the scripted state and step the run, so their effects can be checked as soon
 * as they return. Objects are made in the run, and the helpers hand out plain references or
 * pointers to them.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "tests/engine/EngineFixture.h"

// Receives UI bindings and remembers what came.
class Recorder : public engine::Component {
  public:
    // Bindings find methods by these strings, so a method that bindings should reach must be
    // listed here. The parameter types differ so that tests can cover events without a value as
    // well as bool, number and text.
    static void Describe(engine::TypeBuilder<Recorder>& t) {
        t.Method("Hit", &Recorder::Hit);
        t.Method("SetFlag", &Recorder::SetFlag);
        t.Method("SetNumber", &Recorder::SetNumber);
        t.Method("SetWord", &Recorder::SetWord);
    }
    void Hit() { ++hits; }
    void SetFlag(bool v) { flags.push_back(v); }
    void SetNumber(float v) { numbers.push_back(v); }
    void SetWord(std::string v) { words.push_back(std::move(v)); }

    int hits = 0;
    std::vector<bool> flags;
    std::vector<float> numbers;
    std::vector<std::string> words;
};

// Writes "enter A", "exit A", "down A", ... to a shared list.
class PointerLog : public engine::Component,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler {
  public:
    void OnPointerEnter(engine::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Add("exit"); }
    void OnPointerDown(engine::PointerEventData&) override { Add("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Add("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Add("click"); }

    // Not owned. While it is null the component handles events but writes nothing, so set it
    // before the first step that matters.
    std::vector<std::string>* lines = nullptr;

  private:
    void Add(const char* what) {
        if (lines) lines->push_back(std::string(what) + " " + Owner().Name());
    }
};

// A run with an event system driven by scripted mouse and touch input; screen 1280 x 720.
class CanvasFixture : public EngineFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because the lines below already use rt().
        EngineFixture::SetUp();
        // Scene files name this component as "Recorder", so the type must be known before one is
        // loaded.
        rt().Types().Register<Recorder>("Recorder");
        input_ = std::make_shared<engine::ScriptedInput>();
        // The source is shared: the engine reads from it while the test keeps its own handle to
        // script it.
        rt().Get<engine::Input>().SetSource(input_);
    }

    engine::EventSystem& MakeEventSystem() {
        engine::SceneObject& o = rt().CreateObject("EventSystem");
        auto& es = o.AddComponent<engine::EventSystem>();
        // Part of every event system made here, and ahead of modules a test adds later to the same
        // object. Tests on module choice depend on that order.
        o.AddComponent<engine::StandaloneInputModule>();
        return es;
    }

    engine::Canvas& OverlayCanvas(const std::string& name = "Canvas") {
        engine::SceneObject& o = rt().CreateObject(name);
        auto& c = o.AddComponent<engine::Canvas>();
        // Without a raycaster the canvas's graphics could not be hit by the pointer.
        o.AddComponent<engine::GraphicRaycaster>();
        return c;
    }

    engine::Camera& MakeCamera(engine::Vec3 at = engine::Vec3(0.0f)) {
        engine::SceneObject& o = rt().CreateObject("MainCamera");
        o.GetTransform().SetPosition(at);
        return o.AddComponent<engine::Camera>();
    }

    // A world canvas of 2 x 2 units at `at` facing the camera at the origin.
    engine::Canvas& WorldCanvas(const std::string& name, engine::Camera& camera, engine::Vec3 at) {
        engine::SceneObject& o = rt().CreateObject(name);
        // The rectangle transform is put in place before size and position are set, as the size
        // belongs to that type.
        auto& rt_ = o.UseTransform<engine::RectTransform>();
        rt_.SetSizeDelta({2.0f, 2.0f});
        rt_.SetPosition(at);
        auto& c = o.AddComponent<engine::Canvas>();
        c.renderMode = engine::CanvasRenderMode::kWorldSpace;
        // A world canvas is given its camera by hand; the reference must stay valid for as long as
        // the canvas uses it.
        c.worldCamera = &camera;
        o.AddComponent<engine::GraphicRaycaster>();
        return c;
    }

    // A rectangle object under `parent`, centred on the parent's centre plus `offset`.
    engine::SceneObject& Rect(engine::Component& parent, const std::string& name,
                              engine::Vec2 offset, engine::Vec2 size) {
        // Takes a component as parent because components and transforms both lead to a transform.
        // On a canvas filling the screen, an offset of (-150, 0) puts the centre at (490, 360).
        // The object has no graphic, so it is not hit itself.
        engine::SceneObject& o = rt().CreateObject(name, &parent.GetTransform());
        auto& r = o.UseTransform<engine::RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(offset);
        return o;
    }

    // Like Rect, but the image makes it something a raycast can hit.
    engine::SceneObject& Panel(engine::Component& parent, const std::string& name,
                               engine::Vec2 offset, engine::Vec2 size) {
        engine::SceneObject& o = Rect(parent, name, offset, size);
        o.AddComponent<engine::UiImage>();
        return o;
    }

    // Makes the objects of a scene file written with WriteAsset; null on bad data.
    engine::SceneObject* Load(const std::string& path) {
        auto doc = engine::SceneLoader::ReadDocument(rt().Assets(), path);
        if (!doc) {
            // This marks the test as failed but does not stop it, so callers still have to check
            // for null before using the result.
            ADD_FAILURE() << doc.Error();
            return nullptr;
        }
        // The first star opens the result and the second follows the pointer inside it; both are
        // valid only after the check above.
        return engine::SceneLoader::Instantiate(rt(), **doc, path);
    }

    static engine::Vec2 Centre() { return {640.0f, 360.0f}; }

    // Mouse moves to `p` and stays there for a frame.
    void MoveTo(engine::Vec2 p) {
        // Setting the position alone reaches no handler; the step lets the input module see it.
        input_->SetMousePosition(p);
        rt().Step();
    }
    // Press, then release a frame later, where the mouse is.
    void Click(engine::Vec2 p) {
        // A click takes three frames. The pointer arrives first, so enter events come before the
        // press, and the press and release fall in separate frames so that each is seen.
        MoveTo(p);
        input_->SetMouseButton(0, true);
        rt().Step();
        input_->SetMouseButton(0, false);
        rt().Step();
    }

    std::shared_ptr<engine::ScriptedInput> input_;
    std::vector<std::string> lines;  // written by PointerLog; outlives the run
};
