#include "engine/anim/AnimModule.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/AssetStore.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Register<ClipPlayer>("ClipPlayer");
    registry.Register<Animator>("Animator");
}

void RegisterAnimLoaders(AssetStore& assets) {
    assets.RegisterLoader<AnimationClip>(&AnimationClip::Load);
}

}  // namespace engine
