#pragma once

#include <string>

namespace events {

// What became of this run's usage events, for the run's summary. Lives in the runtime's class
// state, so it can still be read after the tracker has gone at quit.
struct UploadTally {
    int delivered = 0;  // uploads answered 2xx: the file went
    int refused = 0;  // refused for good (a 4xx other than 401, 403, 408, 413, 429): the file went
    int keptRefused = 0;  // answered with a refusal that may pass later: the file stays
    int batchesLost = 0;  // batches that could not be written at quit
    int eventsLost = 0;
    std::string cachePath;

    // Batch files waiting in the cache for a later upload.
    int KeptFiles() const;
};

}  // namespace events
