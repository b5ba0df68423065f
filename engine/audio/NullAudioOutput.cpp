/*
 * Drops the samples and keeps a running total of frames.
 */
#include "engine/audio/NullAudioOutput.h"

namespace engine {

void NullAudioOutput::Write(const float*, std::size_t frames) { framesWritten_ += frames; }

}  // namespace engine
