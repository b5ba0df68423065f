#pragma once

#include <string>

namespace app {

// Why a run ended: the word the console and summary.json give, and the process's exit code.
class ExitReason {
  public:
    enum Kind {
        kCompleted,   // the rides asked for are done
        kQuit,        // Esc, a closed window or a viewer script's key
        kLimit,       // --max-seconds reached first
        kError,       // the run could not go on
        kUsage,       // bad options, files or configuration: nothing started
        kEventsLost,  // usage events could not be kept (written at quit)
    };

    static constexpr int kCodeOk = 0;
    static constexpr int kCodeError = 1;
    static constexpr int kCodeUsage = 2;
    static constexpr int kCodeLimit = 3;
    static constexpr int kCodeEventsLost = 4;

    static const char* Word(Kind kind);
    static int Code(Kind kind);
};

}  // namespace app
