/*
 * Plugs clip animation into a run: it registers the two component types by name, makes
 * AnimationClip::Load the loader for clip assets, and installs the system that steps the players.
 */
#include "engine/anim/AnimModule.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AnimModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<ClipPlayer>("ClipPlayer");
    registry.Register<Animator>("Animator");
}

void AnimModule::RegisterLoaders(AssetStore& assets) const {
    assets.RegisterLoader<AnimationClip>(&AnimationClip::Load);
}

void AnimModule::Install(Runtime& runtime) const { runtime.Install<AnimationSystem>(); }

}  // namespace engine
