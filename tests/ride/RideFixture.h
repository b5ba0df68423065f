#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "events/RegisterTypes.h"
#include "localization/RegisterTypes.h"
#include "ride/RegisterTypes.h"
#include "service/RegisterTypes.h"
#include "tests/engine/EngineFixture.h"
#include "tests/platform/RunModules.h"
#include "ui/RegisterTypes.h"
#include "vr/RegisterTypes.h"

// A fresh run with the ride's types, small scenes from JSON text and clips made in code.
class RideFixture : public EngineFixture {
  protected:
    engine::ModuleList Modules() const override { return RunModules(); }
    void SetUp() override {
        EngineFixture::SetUp();
        // The rig brings up the setup menu, which builds on every other layer.
        vr::RegisterTypes(rt().Types());
        service::RegisterTypes(rt().Types());
        events::RegisterTypes(rt().Types());
        localization::RegisterTypes(rt().Types());
        ui::RegisterTypes(rt().Types());
        ride::RegisterTypes(rt().Types());
    }

    // Makes the objects of a scene text (all hooks as for a scene load); the first root.
    engine::SceneObject* Load(const std::string& text) {
        auto doc = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << "fixture text is not JSON";
        engine::SceneObject* root = engine::SceneLoader::Instantiate(rt(), doc, "fixture.json");
        if (!root)
            for (const auto& line : log_->Lines())
                ADD_FAILURE() << "fixture did not load: " << line.text;
        return root;
    }
    // By name, active or not; a missing object ends the test.
    engine::SceneObject& Find(const std::string& name) {
        engine::SceneObject* o = nullptr;
        for (engine::SceneObject* root : rt().Roots())
            if ((o = FindBelow(root->GetTransform(), name))) break;
        if (!o) {
            ADD_FAILURE() << "no object " << name;
            throw std::runtime_error("missing fixture object " + name);
        }
        return *o;
    }
    static engine::SceneObject* FindBelow(engine::Transform& t, const std::string& name) {
        if (t.Owner().Name() == name && !t.Owner().DestroyPending()) return &t.Owner();
        for (engine::Transform* c : t.Children())
            if (engine::SceneObject* o = FindBelow(*c, name)) return o;
        return nullptr;
    }
    template <class T>
    T& Get(const std::string& objectName) {
        T* c = Find(objectName).GetComponent<T>();
        if (!c) {
            ADD_FAILURE() << "no such component on " << objectName;
            throw std::runtime_error("missing fixture component on " + objectName);
        }
        return *c;
    }

    // A clip that runs for `length` seconds and calls `method` at `eventTime` (when given).
    static std::shared_ptr<engine::AnimationClip> MakeClip(const std::string& name, float length,
                                                           const std::string& method = {},
                                                           float eventTime = 0.0f) {
        auto clip = std::make_shared<engine::AnimationClip>(name, length, engine::ClipWrap::kOnce);
        if (!method.empty()) clip->AddEvent(engine::ClipEvent{eventTime, method, {}});
        return clip;
    }
    // A clip player on the object with silent clips of the given names.
    engine::ClipPlayer& GivePlayer(engine::SceneObject& o, std::initializer_list<const char*> names,
                                   float length = 1.0f) {
        engine::ClipPlayer* p = o.GetComponent<engine::ClipPlayer>();
        if (!p) p = &o.AddComponent<engine::ClipPlayer>();
        for (const char* n : names) p->AddClip(MakeClip(n, length), n);
        return *p;
    }
};
