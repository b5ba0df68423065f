/*
 * Lights one randomly chosen spot per period and, while the class-wide changeColor flag is on,
 * paints the materials in the party colour of the same index. The starting colours are saved at
 * first run and put back once the flag goes off or the component is disabled.
 */
#include "ride/SpotLightControll.h"

#include "engine/core/Random.h"

namespace ride {

void SpotLightControll::Describe(engine::TypeBuilder<SpotLightControll>& t) {
    t.Field("spots", &SpotLightControll::spots);
    t.Field("partyColors", &SpotLightControll::partyColors);
    t.Field("startColor", &SpotLightControll::startColor);
    t.Field("materials", &SpotLightControll::materials);
    t.Field("period", &SpotLightControll::period);
    t.Field("wasChange", &SpotLightControll::wasChange);
    t.Method("ChangeSpot", &SpotLightControll::ChangeSpot);
}

void SpotLightControll::OnFirstRun() {
    // White fills the places of empty material slots, so both lists keep the same indices.
    startColor.assign(materials.size(), engine::Color(1.0f));
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i]) startColor[i] = materials[i]->GetColor();
    // Comes after the colours are saved, so no tick can paint first. The text must match the name
    // given in Describe.
    InvokeRepeating("ChangeSpot", 0.0f, period);
}

void SpotLightControll::ChangeSpot() {
    if (spots.empty()) return;
    // The result is used directly as an index, so this relies on Range excluding its upper bound.
    const int k = GetRuntime().GetRandom().Range(0, static_cast<int>(spots.size()));
    for (auto& s : spots)
        if (s) s->SetActive(false);
    if (spots[k]) spots[k]->SetActive(true);
    if (Shared(GetRuntime()).changeColor) {
        wasChange = true;
        // With four spots and three colours, k = 3 ends here: the spot is lit, the materials keep
        // their present colours, and the error is logged once only.
        if (static_cast<size_t>(k) >= partyColors.size()) {
            if (!warnedColors_)
                GetRuntime().GetLog().Error("SpotLightControll on '" + Owner().Name() +
                                            "': fewer partyColors than spots; spot " +
                                            std::to_string(k) + " has no colour");
            warnedColors_ = true;
            return;
        }
        for (auto& m : materials)
            if (m) m->SetColor(partyColors[k]);
    } else if (wasChange) {
        RestoreColors();
        wasChange = false;
    }
}

void SpotLightControll::OnUpdate() {
    // Checked per frame so the colours return without waiting for the next tick.
    if (!Shared(GetRuntime()).changeColor && wasChange) {
        RestoreColors();
        wasChange = false;
    }
}

void SpotLightControll::OnDisabled() { RestoreColors(); }

void SpotLightControll::RestoreColors() {
    // The second bound covers a disable before first run, when startColor may be shorter than
    // materials.
    for (size_t i = 0; i < materials.size() && i < startColor.size(); ++i)
        if (materials[i]) materials[i]->SetColor(startColor[i]);
}

}  // namespace ride
