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

bool ParseNumber(const std::string& text, double& out) {
    const Result<double> n = NumberText::Parse<double>(text);
    if (n) out = *n;
    return n.IsOk();
}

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
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "ogg" || ext == "oga";
}

}  // namespace

std::shared_ptr<AudioClip> AudioClipLoader::Generate(const std::string& spec, std::string& error) {
    const std::string body = spec.rfind(kGeneratedPrefix, 0) == 0 ? spec.substr(4) : spec;
    const std::vector<std::string> parts = Split(body, ':');
    if (parts.size() != 3) {
        error = "expected gen:kind:frequency:seconds";
        return nullptr;
    }
    const std::string& kind = parts[0];
    double seconds = 0.0;
    if (!ParseNumber(parts[2], seconds) || seconds <= 0.0 || seconds > ClipGenerator::kMaxSeconds) {
        error = "length must be a number of seconds in (0, " +
                std::to_string(static_cast<int>(ClipGenerator::kMaxSeconds)) + "]";
        return nullptr;
    }
    AudioClip clip;
    if (kind == "chirp") {
        const std::vector<std::string> range = Split(parts[1], '-');
        double from = 0.0, to = 0.0;
        if (range.size() != 2 || !ParseNumber(range[0], from) || !ParseNumber(range[1], to) ||
            from <= 0.0 || to <= 0.0) {
            error = "chirp frequency must be startHz-endHz";
            return nullptr;
        }
        clip = ClipGenerator::Chirp(spec, from, to, seconds);
    } else {
        double frequency = 0.0;
        if (!ParseNumber(parts[1], frequency) || frequency < 0.0) {
            error = "frequency must be a non-negative number";
            return nullptr;
        }
        if (kind == "sine") {
            if (frequency <= 0.0) {
                error = "a sine needs a frequency above 0";
                return nullptr;
            }
            clip = ClipGenerator::Sine(spec, frequency, seconds);
        } else if (kind == "noise") {
            clip = ClipGenerator::Noise(spec, seconds);
        } else if (kind == "silence") {
            clip = ClipGenerator::Silence(spec, seconds);
        } else {
            error = "unknown generated sound '" + kind + "' (sine, noise, chirp, silence)";
            return nullptr;
        }
    }
    if (!clip.Valid() || clip.Frames() == 0) {
        error = "generated an empty sound";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(clip));
}

std::shared_ptr<AudioClip> AudioClipLoader::Load(AssetStore& assets, const std::string& path,
                                                 std::string& error) {
    if (path.rfind(kGeneratedPrefix, 0) == 0) return Generate(path, error);
    std::string full;
    if (!assets.Resolve(path, full, error)) return nullptr;
    if (IsOggPath(path)) {
        OggReadResult ogg = OggVorbisReader::ReadFile(full);
        if (!ogg.Ok()) {
            error = ogg.error;
            return nullptr;
        }
        return std::make_shared<AudioClip>(std::move(ogg.clip));
    }
    WavReadResult result = WavReader::ReadFile(full);
    if (!result.Ok()) {
        error = result.message.empty() ? WavErrorName(result.error) : result.message;
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(result.clip));
}

}  // namespace engine
