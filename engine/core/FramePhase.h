#pragma once

namespace engine {

// Points of the frame where engine services plug in their work.
enum class FramePhase {
    Input,         // 2: input sampled for the frame
    Contacts,      // 3: contact notifications
    BeforeTimers,  // 6: start of the timer step (the HTTP pump)
    Clips,         // 7: clip players advance
    Render,        // 9: cameras draw
    GuiBegin,      // 10: before the GUI pass hooks
    GuiEnd,        // 10: after them
    FrameEnd,      // 12: after deferred work and a scene load
    Count
};

}  // namespace engine
