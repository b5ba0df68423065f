#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
class TypeBuilder;
class Texture;
class RawImage;
class CanvasGroup;
}  // namespace engine

namespace vr {

// The divider and button over the stereo image for the maker's flat menu panel, and the
// panel's frame-by-frame opening and closing animation.
class ZlkUIAppearScript : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<ZlkUIAppearScript>& t);

    std::vector<std::shared_ptr<const engine::Texture>> animationPanel;
    engine::Ref<engine::RawImage> mainUIgo;
    engine::Ref<engine::CanvasGroup> alphaPanel;
    std::shared_ptr<const engine::Texture> lineTex;
    std::shared_ptr<const engine::Texture> setupTex;
    engine::Ref<engine::SceneObject> tempEventSystem;

    // For a close button: opens the panel when hidden, closes it when shown.
    void CLoseUIPanel();
    engine::Sequence OpenClose();

    // One animation frame k of n: picture, panel colour, contents' alpha and scale.
    void FrameStep(int k, int n);

    void OnGui() override;
};

}  // namespace vr
