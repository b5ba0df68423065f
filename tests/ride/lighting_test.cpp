/*
 * Checks the party lighting: a director that eases the sun's intensity and cycles the ambient
 * colour, and a controller that switches spots and recolours materials. Director and MakeSpots
 * each load their own scene, and tests then step the runtime and read lights, materials and render
 * settings. The two components meet in a shared changeColor flag: the director's cues set and
 * clear it, and the spot controller reads it to choose between party and saved colours. Timings
 * assume 0.125 s frames unless a test changes the step.
 */
#include <vector>

#include "RideFixture.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "ride/ControllCamera.h"
#include "ride/SpotLightControll.h"

using engine::Color;

namespace {

class LightingTest : public RideFixture {
  protected:
    ride::ControllCamera& Director() {
        Load(R"({"objects": [
          {"id": 1, "name": "Rig", "components": [{"type": "ControllCamera", "fields": {
             "keyObjs": [{"object": 2}], "DirectionLight": {"object": 2},
             "partyColors": [[1, 0, 0, 1], [0, 1, 0, 1]]}}]},
          {"id": 2, "name": "Sun", "components": [{"type": "Light",
             "fields": {"intensity": 1.2}}]}]})");
        return Get<ride::ControllCamera>("Rig");
    }
    // Builds the scene text for any number of spots. Object ids start at 10 to stay clear of the
    // controller's id 1, and spot i gets red 0.1 * (i + 1), so a material's colour tells which
    // spot was chosen. Sets ctl, which the helpers below need.
    void MakeSpots(int spotCount, int materialCount = 2) {
        std::string spots, colors, mats;
        for (int i = 0; i < spotCount; ++i) {
            // The std::string wrapper is required: the conditional yields a char pointer, and two
            // char pointers cannot be joined with +.
            spots += (i ? "," : "") + std::string("{\"object\": ") + std::to_string(10 + i) + "}";
            colors +=
                (i ? "," : "") + std::string("[") + std::to_string(0.1 * (i + 1)) + ", 0, 0, 1]";
        }
        for (int i = 0; i < materialCount; ++i) {
            std::string path = "materials/m" + std::to_string(i) + ".json";
            WriteAsset(path, R"({"shader": "lit", "colors": {"_Color": [0.5, 0.5, 0.5, 1]}})");
            mats += (i ? "," : "") + std::string("{\"asset\": \"") + path + "\"}";
        }
        std::string objects;
        for (int i = 0; i < spotCount; ++i)
            objects += ",{\"id\": " + std::to_string(10 + i) + ", \"name\": \"Spot" +
                       std::to_string(i) + "\", \"components\": [{\"type\": \"Light\"}]}";
        Load(R"({"objects": [{"id": 1, "name": "Spots", "components": [{"type": "SpotLightControll",
             "fields": {"spots": [)" +
             spots + "], \"partyColors\": [" + colors + "], \"materials\": [" + mats +
             "], \"period\": 1}}]}" + objects + "]}");
        ctl = &Get<ride::SpotLightControll>("Spots");
    }
    // Returns the index of the single active spot, or -2 when none or several are active. A check
    // for >= 0 therefore also proves that exactly one is on.
    int ActiveSpot() {
        int active = -1, count = 0;
        for (size_t i = 0; i < ctl->spots.size(); ++i)
            if (ctl->spots[i]->ActiveSelf()) active = static_cast<int>(i), ++count;
        return count == 1 ? active : -2;
    }
    // Returns a reference, so tests can play the director's part by assigning to it.
    bool& ChangeColor() { return ride::SpotLightControll::Shared(rt()).changeColor; }
    ride::SpotLightControll* ctl = nullptr;
};

TEST_F(LightingTest, IntensityEasesOverHalfASecondAndEndsShortOfTheTarget) {
    auto& d = Director();
    auto& sun = Get<engine::Light>("Sun");
    rt().Step();
    d.StartSequence(d.PartyLightIntesity(0.2f));
    // Steps of 0.125 s: written at the end of each frame, elapsed 0, .125, .25, .375, .5.
    const float expected[] = {1.2f, 0.95f, 0.7f, 0.45f, 0.2f};
    // The way from 1.2 to 0.2 is 1.0 over 0.5 s, so each 0.125 s frame takes off 0.25. The first
    // write happens at elapsed 0 and leaves 1.2 unchanged.
    for (float e : expected) {
        rt().Step();
        EXPECT_NEAR(sun.Intensity(), e, 1e-5f);
    }
    rt().RunFrames(3);
    EXPECT_NEAR(sun.Intensity(), 0.2f, 1e-5f) << "nothing written after elapsed passes 0.5";

    // With steps that miss 0.5 s the last value written is the one at 0.45 s: short of the
    // target by a tenth of the way.
    rt().GetTime().fixedRawStep = 0.15f;
    d.StartSequence(d.PartyLightIntesity(1.2f));
    // Writes fall at 0, 0.15, 0.3 and 0.45 s; the next would be at 0.6 s. The last one is 0.45 /
    // 0.5 = 0.9 of the way, giving 1.1.
    rt().RunFrames(10);
    EXPECT_NEAR(sun.Intensity(), 0.2f + 1.0f * 0.9f, 1e-4f);
}

TEST_F(LightingTest, PartyOnDimsAndSetsTheFlagOffRestores) {
    auto& d = Director();
    auto& sun = Get<engine::Light>("Sun");
    rt().Step();
    d.Call("PartyLightOn");
    // The On cue saves the sun's current intensity here, and Off later eases back to it.
    EXPECT_FLOAT_EQ(d.startAmbientIntensity, 1.2f);
    EXPECT_TRUE(ChangeColor());
    // An ease needs five frames for its writes at 0 to 0.5 s; the sixth is spare.
    rt().RunFrames(6);
    EXPECT_NEAR(sun.Intensity(), 0.4f, 1e-5f);
    d.Call("PartyLightOff");
    EXPECT_FALSE(ChangeColor());
    rt().RunFrames(6);
    EXPECT_NEAR(sun.Intensity(), 1.2f, 1e-5f);
}

TEST_F(LightingTest, OnThenOffWithinHalfASecondTheLaterOneFinishesLast) {
    auto& d = Director();
    auto& sun = Get<engine::Light>("Sun");
    rt().Step();
    d.Call("PartyLightOn");
    // Two frames in, the dim towards 0.4 has written 1.2 and then 1.0. The expected 1.2 shows that
    // Off uses the saved intensity and not the half-dimmed one.
    rt().RunFrames(2);
    d.Call("PartyLightOff");  // target: the intensity saved by the On cue
    rt().RunFrames(8);
    EXPECT_NEAR(sun.Intensity(), 1.2f, 1e-5f);
}

TEST_F(LightingTest, AmbientColourCyclesThroughThePartyColours) {
    auto& d = Director();
    rt().Step();
    d.Call("PartyColorChange");
    auto& settings = rt().Get<engine::RenderSettings>();
    std::vector<Color> seen;
    for (int i = 0; i < 24; ++i) {
        rt().Step();
        seen.push_back(settings.ambientSkyColor);
    }
    // Each sampled frame, the first included, must hold a party colour with no blend between them.
    // The count below then requires green to appear at least once in 3 s.
    for (const Color& c : seen) EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 1, 0, 1));
    EXPECT_NE(std::count(seen.begin(), seen.end(), Color(1, 0, 0, 1)), 24);
}

TEST_F(LightingTest, SpotsSwitchOnTheirPeriodAndExactlyOneIsActive) {
    MakeSpots(3);
    rt().Step();  // the first switch runs at once
    EXPECT_GE(ActiveSpot(), 0);
    EXPECT_EQ(ctl->startColor.size(), 2u);
    EXPECT_EQ(ctl->startColor[0], Color(0.5f, 0.5f, 0.5f, 1));
    // Twenty frames are 2.5 s, enough to pass further switches at a period of 1 s.
    for (int i = 0; i < 20; ++i) {
        rt().Step();
        EXPECT_GE(ActiveSpot(), 0);
    }
}

TEST_F(LightingTest, PartyColourFollowsTheSpotAndIsRestoredWithinAFrame) {
    MakeSpots(3);
    rt().Step();
    ChangeColor() = true;
    rt().Step();
    EXPECT_EQ(ctl->materials[0]->GetColor(), Color(0.5f, 0.5f, 0.5f, 1))
        << "party on between switches: saved colours until the next switch";
    // The first switch ran in frame 1, and a 1 s period is eight frames, so the next comes in
    // frame 9: two steps so far plus these seven.
    rt().RunFrames(7);  // the switch at 1 s
    const int k = ActiveSpot();
    ASSERT_GE(k, 0);
    for (auto& m : ctl->materials) EXPECT_EQ(m->GetColor(), ctl->partyColors[k]);
    EXPECT_TRUE(ctl->wasChange);

    ChangeColor() = false;
    // One frame is enough: clearing the flag restores the colours without waiting for the next
    // switch.
    rt().Step();
    for (auto& m : ctl->materials) EXPECT_EQ(m->GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(ctl->wasChange);
}

TEST_F(LightingTest, DisablingRestoresTheColoursAndOneSpotIsReactivated) {
    MakeSpots(1, 1);
    ChangeColor() = true;
    // Nine frames reach the second switch. With a single spot it must pick the same one again and
    // leave it on.
    rt().RunFrames(9);
    EXPECT_EQ(ActiveSpot(), 0);
    EXPECT_EQ(ctl->materials[0]->GetColor(), ctl->partyColors[0]);
    // The colours are checked with no step in between, so disabling itself has to restore them.
    ctl->SetEnabled(false);
    EXPECT_EQ(ctl->materials[0]->GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(LightingTest, FewerColoursThanSpotsIsReportedOnce) {
    MakeSpots(2, 1);
    ctl->partyColors.resize(0);
    ChangeColor() = true;
    // Forty frames are 5 s and several switches, yet the message may appear only once.
    rt().RunFrames(40);
    EXPECT_EQ(log_->Count("fewer partyColors than spots"), 1u);
}

}  // namespace
