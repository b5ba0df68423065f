/*
 * Mixes the playing voices into interleaved stereo float blocks, resampled and scaled through a
 * tree of groups. Play adds a voice; Render, called by a pulling output or in chunks by Advance,
 * resolves the group chain, adds each voice to the buffer, drops the finished ones and then runs
 * the limiter if it is on. The gains of a source are shared by its voices and glide over one
 * block. mutex_ guards groups, voices, sources and parameters, and the private helpers expect it
 * to be held; output_ and the Advance counters are used without it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

// The largest block Advance renders at once, and so the longest glide of source gains there.
constexpr std::size_t kChunkFrames = 1024;
constexpr double kMaxAdvanceSeconds = 10.0;

// Negative, NaN and infinite values become 0, so a bad setting silences or halts a voice instead
// of spreading through the mix.
float PlayableGain(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

}  // namespace

AudioMixer::AudioMixer() {
    // The root takes index 0 and is the only group without a parent, since AddGroup refuses a
    // negative one.
    groups_.push_back(Group{"Master", -1});
    // Play keeps the list within kMaxVoices, so it does not reallocate while the lock is held.
    voices_.reserve(kMaxVoices);
}

// Closes the output while the members its thread may be reading still exist.
AudioMixer::~AudioMixer() { (void)CloseOutput(); }

int AudioMixer::AddGroup(const std::string& name, int parent) {
    std::lock_guard lock(mutex_);
    // The parent must already be listed, so its index is lower than the new one; the single pass
    // in RenderLocked depends on that order.
    if (parent < 0 || parent >= static_cast<int>(groups_.size())) {
        return -1;
    }
    for (const Group& g : groups_) {
        if (g.name == name) {
            return -1;
        }
    }
    groups_.push_back(Group{name, parent});
    return static_cast<int>(groups_.size()) - 1;
}

int AudioMixer::FindGroup(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The value is stored as given, so GroupProperty reads back even a negative or NaN one;
// RenderLocked filters it when mixing.
bool AudioMixer::SetGroupProperty(int group, MixerGroupProperty property, float value) {
    std::lock_guard lock(mutex_);
    if (group < 0 || group >= static_cast<int>(groups_.size())) {
        return false;
    }
    (property == MixerGroupProperty::Volume ? groups_[group].volume : groups_[group].pitch) = value;
    return true;
}

float AudioMixer::GroupProperty(int group, MixerGroupProperty property) const {
    std::lock_guard lock(mutex_);
    if (group < 0 || group >= static_cast<int>(groups_.size())) {
        // 0 is a valid setting, so NaN marks a group that does not exist.
        return std::numeric_limits<float>::quiet_NaN();
    }
    return property == MixerGroupProperty::Volume ? groups_[group].volume : groups_[group].pitch;
}

bool AudioMixer::ExposeParameter(const std::string& name, int group, MixerGroupProperty property,
                                 float defaultValue) {
    {
        std::lock_guard lock(mutex_);
        if (group < 0 || group >= static_cast<int>(groups_.size()) || FindParameter(name)) {
            return false;
        }
        parameters_.push_back(Parameter{name, group, property});
    }
    // SetGroupProperty locks mutex_ itself, so the block above has to release it first.
    return SetGroupProperty(group, property, defaultValue);
}

void AudioMixer::ExposeMasterParameters() {
    ExposeParameter(kMasterPitch, kMasterGroup, MixerGroupProperty::Pitch, 1.0f);
    ExposeParameter(kMasterVolume, kMasterGroup, MixerGroupProperty::Volume, 1.0f);
}

// Call with mutex_ held. The pointer leads into parameters_ and is good only until that list
// grows.
const AudioMixer::Parameter* AudioMixer::FindParameter(const std::string& name) const {
    for (const Parameter& p : parameters_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    std::lock_guard lock(mutex_);
    const Parameter* p = FindParameter(name);
    if (!p) {
        return false;
    }
    // The index was checked by ExposeParameter, and groups are not removed, so it needs no second
    // check.
    Group& g = groups_[p->group];
    (p->property == MixerGroupProperty::Volume ? g.volume : g.pitch) = value;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    std::lock_guard lock(mutex_);
    const Parameter* p = FindParameter(name);
    if (!p) {
        return false;
    }
    const Group& g = groups_[p->group];
    value = p->property == MixerGroupProperty::Volume ? g.volume : g.pitch;
    return true;
}

SourceId AudioMixer::NewSourceId() {
    std::lock_guard lock(mutex_);
    return SourceId{nextSource_++};
}

VoiceId AudioMixer::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume, int group,
                                SourceId source) {
    return Play(std::move(clip), VoiceSettings{volume, group, source, false});
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
    // RenderVoice reads the frame at its position before testing the length, so an empty clip must
    // not become a voice.
    if (!clip || !clip->Valid() || clip->Frames() == 0) {
        return {};
    }
    std::lock_guard lock(mutex_);
    if (settings.group < 0 || settings.group >= static_cast<int>(groups_.size())) {
        return {};
    }
    if (voices_.size() >= kMaxVoices) {
        // Voices are listed in the order they started, so the first is the oldest; it is cut off
        // to make room.
        voices_.erase(voices_.begin());
    }
    Voice v;
    v.id = VoiceId{nextVoice_++};
    v.source = settings.source;
    v.clip = std::move(clip);
    v.volume = PlayableGain(settings.volume);
    v.group = settings.group;
    v.loop = settings.loop;
    v.pitch = PlayableGain(settings.pitch);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::SetVoiceVolume(VoiceId voice, float volume) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == voice && !v.done) {
            v.volume = volume;
            return true;
        }
    }
    return false;
}

bool AudioMixer::SetVoicePitch(VoiceId voice, float pitch) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == voice && !v.done) {
            v.pitch = PlayableGain(pitch);
            return true;
        }
    }
    return false;
}

void AudioMixer::SetSourceGains(SourceId source, StereoGains gains, bool immediate) {
    if (!source) {
        return;
    }
    gains.left = PlayableGain(gains.left);
    gains.right = PlayableGain(gains.right);
    std::lock_guard lock(mutex_);
    for (SourceState& s : sources_) {
        if (s.id == source) {
            // `from` keeps the gains reached by the last block, and the next one glides from them
            // to `to`.
            s.to = gains;
            if (immediate) s.from = gains;
            return;
        }
    }
    // A new source starts with both ends equal, so its first block does not glide.
    sources_.push_back(SourceState{source, gains, gains});
}

StereoGains AudioMixer::SourceGains(SourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceState* s = FindSource(source);
    // This is the target, even when the glide to it has not been rendered yet.
    return s ? s->to : StereoGains{};
}

void AudioMixer::ForgetSource(SourceId source) {
    std::lock_guard lock(mutex_);
    // Voices of this source play on; with no entry found they get the same gain on both sides.
    std::erase_if(sources_, [source](const SourceState& s) { return s.id == source; });
}

const AudioMixer::SourceState* AudioMixer::FindSource(SourceId id) const {
    if (!id) {
        return nullptr;
    }
    for (const SourceState& s : sources_) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

void AudioMixer::SetLimiterEnabled(bool on) {
    std::lock_guard lock(mutex_);
    // Reset only when going from off to on, so a repeated call does not disturb a running limiter.
    if (on && !limiterOn_) {
        limiter_.Reset();
    }
    limiterOn_ = on;
}

bool AudioMixer::LimiterEnabled() const {
    std::lock_guard lock(mutex_);
    return limiterOn_;
}

float AudioMixer::LimiterGain() const {
    std::lock_guard lock(mutex_);
    return limiterOn_ ? limiter_.Gain() : 1.0f;
}

std::size_t AudioMixer::LatencyFrames() const {
    std::lock_guard lock(mutex_);
    return limiterOn_ ? limiter_.LatencyFrames() : 0;
}

void AudioMixer::Stop(SourceId source) {
    // Voices played without a source share the empty id, and matching on it would stop all of
    // them.
    if (!source) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

std::size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

std::size_t AudioMixer::VoiceCount(SourceId source) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        voices_.begin(), voices_.end(), [source](const Voice& v) { return v.source == source; }));
}

void AudioMixer::Render(float* interleavedStereo, std::size_t frames) {
    std::lock_guard lock(mutex_);
    RenderLocked(interleavedStereo, frames);
}

void AudioMixer::RenderLocked(float* out, std::size_t frames) {
    // Voices add to the buffer, so it has to start at zero.
    std::fill(out, out + frames * kOutputChannels, 0.0f);
    // Parents come before their children, so one pass resolves the chains.
    for (Group& g : groups_) {
        const float gain = PlayableGain(g.volume);
        const double rate = PlayableGain(g.pitch);
        if (g.parent < 0) {
            g.effectiveGain = gain;
            g.effectiveRate = rate;
        } else {
            g.effectiveGain = gain * groups_[g.parent].effectiveGain;
            g.effectiveRate = rate * groups_[g.parent].effectiveRate;
        }
    }
    for (Voice& v : voices_) {
        const Group& g = groups_[v.group];
        // Clip frames per output frame. A clip at half the output rate, with group rate 1 and
        // pitch 2, gives 0.5 x 1 x 2 = 1.
        const double step =
            static_cast<double>(v.clip->SampleRateHz()) / kOutputRateHz * g.effectiveRate * v.pitch;
        const float gain = v.volume * g.effectiveGain;
        // Only the source gains glide; a change of voice volume or group gain applies from the
        // first frame of the block.
        StereoGains from{gain, gain}, to{gain, gain};
        if (const SourceState* s = FindSource(v.source)) {
            from = {gain * s->from.left, gain * s->from.right};
            to = {gain * s->to.left, gain * s->to.right};
        }
        RenderVoice(v, from, to, step, out, frames);
    }
    // Finished voices are taken out after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
    // Done after all voices, because those of one source share the same glide.
    for (SourceState& s : sources_) {
        s.from = s.to;
    }
    if (limiterOn_) {
        limiter_.Process(out, frames);
    }
}

void AudioMixer::RenderVoice(Voice& voice, StereoGains from, StereoGains to, double step,
                             float* out, std::size_t frames) {
    // A stopped clock holds the voice where it is, silent, until the rate comes back.
    if (step <= 0.0 || !std::isfinite(step)) {
        return;
    }
    const AudioClip& clip = *voice.clip;
    const std::size_t length = clip.Frames();
    const bool stereo = clip.Channels() == 2;
    const bool glide = !(from == to);
    const float slopeLeft = glide ? (to.left - from.left) / static_cast<float>(frames) : 0.0f;
    const float slopeRight = glide ? (to.right - from.right) / static_cast<float>(frames) : 0.0f;
    double pos = voice.position;
    for (std::size_t f = 0; f < frames; ++f) {
        // A voice that plays on has its position kept below the length, so i is a valid frame.
        const auto i = static_cast<std::size_t>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i));
        // The last frame of a loop blends into frame 0. For a one-shot, `length` means there is no
        // next frame, and it blends towards silence.
        const std::size_t next = i + 1 < length ? i + 1 : (voice.loop ? 0 : length);
        float left = clip.Sample(i, 0);
        float right = stereo ? clip.Sample(i, 1) : left;
        // Exactly on a frame the sample passes through untouched.
        if (frac != 0.0f) {
            const float nextLeft = next < length ? clip.Sample(next, 0) : 0.0f;
            const float nextRight =
                next < length ? (stereo ? clip.Sample(next, 1) : nextLeft) : 0.0f;
            // Linear blend: at position 2.25 the result is 3/4 of frame 2 and 1/4 of frame 3.
            left += (nextLeft - left) * frac;
            right += (nextRight - right) * frac;
        }
        if (glide) {
            // Counting from 1 makes the last frame land on `to`: from 0 to 1 over 4 frames gives
            // 0.25, 0.5, 0.75 and 1.
            const auto t = static_cast<float>(f + 1);
            out[2 * f] += left * (from.left + slopeLeft * t);
            out[2 * f + 1] += right * (from.right + slopeRight * t);
        } else {
            out[2 * f] += left * from.left;
            out[2 * f + 1] += right * from.right;
        }
        pos += step;
        if (pos >= static_cast<double>(length)) {
            if (!voice.loop) {
                voice.done = true;
                break;
            }
            // One step may span several loops, so a single subtraction is not enough: with length
            // 100, 95 + 210 = 305 wraps to 5. The fraction is kept, so the loop does not drift.
            pos = std::fmod(pos, static_cast<double>(length));
        }
    }
    voice.position = pos;
}

void AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
    // The old output may be a device whose thread is inside Render: let it go without
    // holding the lock.
    std::unique_ptr<AudioOutput> old = std::move(output_);
    output_ = std::move(output);
    if (old) {
        (void)old->Close();
    }
}

Status AudioMixer::CloseOutput() {
    // output_ is empty from here on, so a second call finds nothing to close and succeeds.
    std::unique_ptr<AudioOutput> old = std::move(output_);
    return old ? old->Close() : Status::Success();
}

void AudioMixer::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return;
    }
    // A runaway step must not stall the game in the mixer.
    secondsAdvanced_ += std::min(seconds, kMaxAdvanceSeconds);
    // A hair of slack so that steps like 1/90 s add up to whole seconds despite rounding.
    const auto target = static_cast<std::uint64_t>(secondsAdvanced_ * kOutputRateHz + 1e-4);
    // Counted from the total time, so fractions carry over: steps worth 533.33 frames give 533,
    // 533 and then 534.
    std::uint64_t frames = target > framesAdvanced_ ? target - framesAdvanced_ : 0;
    framesAdvanced_ += frames;
    // Such an output calls Render at its own pace. The counters above have moved on all the same,
    // so a later change of output leaves no backlog to render.
    if (output_ && output_->PullsFromMixer()) {
        return;
    }
    scratch_.resize(kChunkFrames * kOutputChannels);
    while (frames > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(frames, kChunkFrames));
        // Rendered even without an output, so voices still move on and finish.
        Render(scratch_.data(), n);
        if (output_) {
            output_->Write(scratch_.data(), n);
        }
        frames -= n;
    }
}

}  // namespace engine
