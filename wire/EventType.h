#pragma once

#include <cstdint>
#include <string>

namespace wire {

// Usage event types, sent as 32-bit integers. Values not listed are unassigned.
enum class EventType : std::int32_t {
    ViewFocus = 1,
    ObjectAction = 2,
    ObjectProcess = 3,
    HitMap = 4,
    SessionStart = 5,
    SessionEnd = 6,
    GameStart = 7,
    GameFinish = 8,
    Kills = 9,
    Info = 10,
    Login = 11,
    FBLogin = 12,
    BannerServerResponse = 13,
    Requested = 14,
    Received = 15,
    Decodeerror = 16,
    Downloaderror = 17,
    Shown = 18,
    Clicked = 19,
    Timeout = 20,
    Closed = 21,
    Downloaded = 22,
    Common = 23,
    Gamepad = 26,
    Registration = 27,
    SphereOpen = 37,
    SphereClose = 38,
    AttractionStart = 39,
    AttractionEnd = 40,
    FlightStart = 41,
    FlightEnd = 42,
    TimeOnScreen = 43,
    LevelStart = 44,
    LevelFinish = 45,
    Checkpoint = 46,
    MultiplayerStart = 47,
    SkinsChange = 48,
};

// The enumeration name, or the number in decimal for an unassigned value.
std::string EventTypeName(std::int32_t value);

}  // namespace wire
