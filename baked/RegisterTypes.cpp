/*
 * Adds the display overlay component and the baked track classes for the phone and the camera to
 * the caller's registry, each under a string name.
 */
#include "baked/RegisterTypes.h"

#include "baked/GameDisplayScript.h"
#include "baked/Main_Camera_GameDisplayScript_t.h"
#include "baked/Main_Camera_GameDisplayScript_texT.h"
#include "baked/Main_Camera_Transform_localPosition.h"
#include "baked/Main_Camera_Transform_localRotation.h"
#include "baked/phone_Renderer_enabled.h"
#include "baked/phone_Transform_localPosition.h"
#include "baked/phone_Transform_localRotation.h"
#include "engine/core/TypeBuilder.h"

namespace baked {

void RegisterTypes(engine::TypeRegistry& registry) {
    // The strings repeat the class names letter for letter but are separate literals, so renaming
    // a class leaves its registered name as it was. Tracks such as phone_Renderer_enabled return
    // the same string from TrackName(), a third place to keep in step.
    registry.Register<GameDisplayScript>("GameDisplayScript");
    registry.Register<phone_Renderer_enabled>("phone_Renderer_enabled");
    registry.Register<phone_Transform_localPosition>("phone_Transform_localPosition");
    registry.Register<phone_Transform_localRotation>("phone_Transform_localRotation");
    registry.Register<Main_Camera_Transform_localPosition>("Main_Camera_Transform_localPosition");
    registry.Register<Main_Camera_Transform_localRotation>("Main_Camera_Transform_localRotation");
    registry.Register<Main_Camera_GameDisplayScript_t>("Main_Camera_GameDisplayScript_t");
    registry.Register<Main_Camera_GameDisplayScript_texT>("Main_Camera_GameDisplayScript_texT");
}

}  // namespace baked
