#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Texture.h"

namespace ui {

// Draws the advert that the advertising service is playing over the whole screen: its picture
// fitted on black, with a note while the service runs in test mode.
class AdvertScreen : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<AdvertScreen>& t);

    // The picture; empty: the one the service names.
    std::shared_ptr<const engine::Texture> picture;

    void OnUpdate() override;  // a tap skips the advert
    void OnGui() override;

  private:
    std::shared_ptr<const engine::Texture> servicePicture_;
    bool triedServicePicture_ = false;
};

}  // namespace ui
