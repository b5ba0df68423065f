/*
 * Copies a value from the service client into a text component whenever the component is enabled
 * or Refresh is called.
 */
#include "ui/ZKUIApiGrab.h"

#include "service/ZelkorAPI.h"

namespace ui {

void ZKUIApiGrab::Describe(engine::TypeBuilder<ZKUIApiGrab>& t) {
    t.Field("grabType", &ZKUIApiGrab::grabType);
    t.Field("txt", &ZKUIApiGrab::txt);
}

void ZKUIApiGrab::OnEnabled() { Refresh(); }

void ZKUIApiGrab::Refresh() {
    // A reference that is already set wins; otherwise the text on the same object is taken and
    // kept.
    if (!txt) txt = GetComponent<engine::Text>();
    engine::Text* text = txt.Get();
    if (!text) return;
    switch (grabType) {
        case EGrabType::UserName: {
            service::ZelkorAPI* api = service::ZelkorAPI::Instance();
            // Without a client the label is emptied, so no earlier name stays on show.
            text->text = api ? api->UserName() : std::string();
            break;
        }
    }
}

}  // namespace ui
