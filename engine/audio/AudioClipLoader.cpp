/*
 * Turns an asset name into a shared AudioClip. A name with the generated prefix is parsed and
 * synthesised without touching the asset store; any other is resolved to a full path and read as
 * Ogg Vorbis or WAV, chosen by its extension. Failures in parsing, resolving or reading come back
 * as a Status with a reason.
 */
#include "engine/audio/AudioClipLoader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/audio/ClipGenerator.h"
#include "engine/audio/OggVorbisReader.h"
#include "engine/audio/WavReader.h"
#include "engine/core/AssetStore.h"
#include "engine/core/NumberText.h"

namespace engine {

namespace {

// On failure `out` keeps its old value, so callers test the result before using it.
bool ParseNumber(const std::string& text, double& out) {
    const Result<double> n = NumberText::Parse<double>(text);
    if (n) out = *n;
    return n.IsOk();
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty part.
// Generate needs this to count its fields exactly.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// By name, so that a WAV file renamed .ogg is reported as a bad Ogg file, not misread.
bool IsOggPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "ogg" || ext == "oga";
}

}  // namespace

Result<std::shared_ptr<AudioClip>> AudioClipLoader::Generate(const std::string& spec) {
    // 4 is the length of "gen:". The prefix is optional here, so "sine:440:2" asks for the same
    // sound as "gen:sine:440:2".
    const std::string body = spec.rfind(kGeneratedPrefix, 0) == 0 ? spec.substr(4) : spec;
    const std::vector<std::string> parts = Split(body, ':');
    if (parts.size() != 3) return Status::Failure("expected gen:kind:frequency:seconds");
    const std::string& kind = parts[0];
    double seconds = 0.0;
    if (!ParseNumber(parts[2], seconds) || seconds <= 0.0 || seconds > ClipGenerator::kMaxSeconds)
        return Status::Failure("length must be a number of seconds in (0, " +
                               std::to_string(static_cast<int>(ClipGenerator::kMaxSeconds)) + "]");
    AudioClip clip;
    if (kind == "chirp") {
        // "200-800" splits into 200 and 800. The dash is always a separator, so a negative number
        // or an exponent such as 1e-3 gives too many parts and is refused.
        const std::vector<std::string> range = Split(parts[1], '-');
        double from = 0.0, to = 0.0;
        if (range.size() != 2 || !ParseNumber(range[0], from) || !ParseNumber(range[1], to) ||
            from <= 0.0 || to <= 0.0)
            return Status::Failure("chirp frequency must be startHz-endHz");
        clip = ClipGenerator::Chirp(spec, from, to, seconds);
    } else {
        // Noise and silence do not use the frequency, but the field must still hold a valid
        // number, such as 0.
        double frequency = 0.0;
        if (!ParseNumber(parts[1], frequency) || frequency < 0.0)
            return Status::Failure("frequency must be a non-negative number");
        if (kind == "sine") {
            if (frequency <= 0.0) return Status::Failure("a sine needs a frequency above 0");
            clip = ClipGenerator::Sine(spec, frequency, seconds);
        } else if (kind == "noise") {
            clip = ClipGenerator::Noise(spec, seconds);
        } else if (kind == "silence") {
            clip = ClipGenerator::Silence(spec, seconds);
        } else
            return Status::Failure("unknown generated sound '" + kind +
                                   "' (sine, noise, chirp, silence)");
    }
    if (!clip.Valid() || clip.Frames() == 0) return Status::Failure("generated an empty sound");
    return std::make_shared<AudioClip>(std::move(clip));
}

Result<std::shared_ptr<AudioClip>> AudioClipLoader::Load(AssetStore& assets,
                                                         const std::string& path) {
    if (path.rfind(kGeneratedPrefix, 0) == 0) return Generate(path);
    Result<std::string> resolved = assets.Resolve(path);
    if (!resolved) return resolved.AsStatus();
    const std::string full = resolved.TakeValue();
    if (IsOggPath(path)) {
        OggReadResult ogg = OggVorbisReader::ReadFile(full);
        if (!ogg.Ok()) return Status::Failure(ogg.error);
        return std::make_shared<AudioClip>(std::move(ogg.clip));
    }
    // Any other extension, or none, ends up here.
    WavReadResult result = WavReader::ReadFile(full);
    // The reader's own message is preferred; the name of the error code stands in when it is
    // empty.
    if (!result.Ok())
        return Status::Failure(result.message.empty() ? WavErrorName(result.error)
                                                      : result.message);
    return std::make_shared<AudioClip>(std::move(result.clip));
}

}  // namespace engine
