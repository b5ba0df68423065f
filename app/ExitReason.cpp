/*
 * Maps each kind of ending to its word and exit code through one table.
 */
#include "app/ExitReason.h"

namespace app {

namespace {

struct Entry {
    ExitReason::Kind kind;
    const char* word;
    int code;
};

constexpr Entry kTable[] = {
    {ExitReason::kCompleted, "completed", ExitReason::kCodeOk},
    {ExitReason::kQuit, "quit", ExitReason::kCodeOk},
    {ExitReason::kLimit, "limit", ExitReason::kCodeLimit},
    {ExitReason::kError, "error", ExitReason::kCodeError},
    {ExitReason::kUsage, "usage", ExitReason::kCodeUsage},
    {ExitReason::kEventsLost, "events lost", ExitReason::kCodeEventsLost},
};

const Entry& Find(ExitReason::Kind kind) {
    for (const Entry& e : kTable)
        if (e.kind == kind) return e;
    // A kind without a row reads as an error. This is an index, so kError must stay the fourth row
    // of kTable.
    return kTable[3];
}

}  // namespace

const char* ExitReason::Word(Kind kind) { return Find(kind).word; }
int ExitReason::Code(Kind kind) { return Find(kind).code; }

}  // namespace app
