/*
 * Drives a progress bar from the service client's initialization events. OnFirstRun empties the
 * bar and subscribes, and each event reaches OnProgress through a Ref that may have expired. The
 * subscription ends at progress 1 or on destruction, and a nonzero subscription_ means it is
 * active.
 */
#include "ui/ZelkorStartSceneUI.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "service/ZelkorAPI.h"

namespace ui {

void ZelkorStartSceneUI::Describe(engine::TypeBuilder<ZelkorStartSceneUI>& t) {
    t.Field("ProgressbarForeground", &ZelkorStartSceneUI::ProgressbarForeground);
}

void ZelkorStartSceneUI::OnFirstRun() {
    if (subscription_ != 0) return;
    // Nothing reported yet: the bar starts empty rather than as drawn in the scene.
    if (engine::UiImage* bar = ProgressbarForeground.Get()) bar->SetFillAmount(0.0f);
    engine::Ref<ZelkorStartSceneUI> self(this);
    subscription_ = service::ZelkorAPI::InitializationProgressEvent().Subscribe(
        [self](service::ZelkorAPI&, const service::InitializationProgressEventArgs& e) {
            if (ZelkorStartSceneUI* ui = self.Get()) ui->OnProgress(e.Progress);
        });
}

void ZelkorStartSceneUI::OnProgress(float progress) {
    // The tolerance absorbs float rounding near 1. The bar is still drawn after unsubscribing, so
    // the last value shows.
    if (std::fabs(progress - 1.0f) <= 1e-6f) Unsubscribe();
    if (engine::UiImage* bar = ProgressbarForeground.Get()) bar->SetFillAmount(progress);
}

void ZelkorStartSceneUI::Unsubscribe() {
    if (subscription_ == 0) return;
    // During shutdown the runtime may be gone; then only the id is cleared.
    if (engine::Runtime::CurrentOrNull())
        service::ZelkorAPI::InitializationProgressEvent().Unsubscribe(subscription_);
    subscription_ = 0;
}

void ZelkorStartSceneUI::OnDestroyed() { Unsubscribe(); }

}  // namespace ui
