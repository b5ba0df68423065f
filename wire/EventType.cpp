/*
 * Turns an event type number into its enumerator's name through a switch whose cases all come from
 * one macro. A number without a case leaves the switch and comes back as decimal text.
 */
#include "wire/EventType.h"

namespace wire {

std::string EventTypeName(std::int32_t value) {
    // The enum has a fixed 32-bit underlying type, so casting a number that no enumerator has is
    // well defined.
    switch (static_cast<EventType>(value)) {
// The identifier serves as both case label and text, so the two cannot drift apart. A new
// enumerator needs its own line below, or callers get its number.
#define WASP_EVENT_NAME(n) \
    case EventType::n:     \
        return #n;
        WASP_EVENT_NAME(ViewFocus)
        WASP_EVENT_NAME(ObjectAction)
        WASP_EVENT_NAME(ObjectProcess)
        WASP_EVENT_NAME(HitMap)
        WASP_EVENT_NAME(SessionStart)
        WASP_EVENT_NAME(SessionEnd)
        WASP_EVENT_NAME(GameStart)
        WASP_EVENT_NAME(GameFinish)
        WASP_EVENT_NAME(Kills)
        WASP_EVENT_NAME(Info)
        WASP_EVENT_NAME(Login)
        WASP_EVENT_NAME(FBLogin)
        WASP_EVENT_NAME(BannerServerResponse)
        WASP_EVENT_NAME(Requested)
        WASP_EVENT_NAME(Received)
        WASP_EVENT_NAME(Decodeerror)
        WASP_EVENT_NAME(Downloaderror)
        WASP_EVENT_NAME(Shown)
        WASP_EVENT_NAME(Clicked)
        WASP_EVENT_NAME(Timeout)
        WASP_EVENT_NAME(Closed)
        WASP_EVENT_NAME(Downloaded)
        WASP_EVENT_NAME(Common)
        WASP_EVENT_NAME(Gamepad)
        WASP_EVENT_NAME(Registration)
        WASP_EVENT_NAME(SphereOpen)
        WASP_EVENT_NAME(SphereClose)
        WASP_EVENT_NAME(AttractionStart)
        WASP_EVENT_NAME(AttractionEnd)
        WASP_EVENT_NAME(FlightStart)
        WASP_EVENT_NAME(FlightEnd)
        WASP_EVENT_NAME(TimeOnScreen)
        WASP_EVENT_NAME(LevelStart)
        WASP_EVENT_NAME(LevelFinish)
        WASP_EVENT_NAME(Checkpoint)
        WASP_EVENT_NAME(MultiplayerStart)
        WASP_EVENT_NAME(SkinsChange)
#undef WASP_EVENT_NAME
    }
    // Reached for gaps in the numbering: 24 gives "24".
    return std::to_string(value);
}

}  // namespace wire
