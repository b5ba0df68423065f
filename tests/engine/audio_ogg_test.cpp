/*
 * Checks the Ogg Vorbis reader against streams that libvorbis encodes in memory. Encode turns
 * planar float channels into a complete byte stream; the tests parse those bytes directly, damage
 * them first, or write them to an asset file and load them through the runtime. The codec is
 * lossy, so levels and pitch are compared with tolerances, while frame counts of undamaged streams
 * are compared exactly.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbisReader.h"
#include "engine/core/AssetStore.h"
#include "tests/engine/EngineFixture.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes planar float channels as an Ogg Vorbis stream at quality 0.4.
Bytes Encode(const std::vector<std::vector<float>>& channels, int rate) {
    // The block is built on the dsp state and the dsp state on the info, so they are set up in
    // this order and cleared in reverse at the end.
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    Bytes out;
    ogg_page page;
    // Moves finished pages to the output. A pageout waits until enough data has gathered, while a
    // flush forces out what is left. The page points into memory of the stream, so its bytes are
    // copied before the next call.
    auto pages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet id, comm, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comm, &code);
    // Decoders expect the three header packets in exactly this order. The flush after them makes
    // the audio start on a page of its own.
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comm);
    ogg_stream_packetin(&stream, &code);
    pages(true);
    const std::size_t frames = channels[0].size();
    // The exit is at the bottom, because one extra round with n = 0 has to reach the encoder. For
    // 11025 frames that is ten rounds of 1024, one of 785, then the end mark.
    for (std::size_t at = 0;; at += 1024) {
        const std::size_t n = at < frames ? std::min<std::size_t>(1024, frames - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t c = 0; c < channels.size(); ++c)
                for (std::size_t f = 0; f < n; ++f) buffer[c][f] = channels[c][at + f];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0 marks the end
        // The encoder buffers ahead, so one write may give no block or several; both inner loops
        // drain whatever is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                pages(false);
            }
        }
        if (n == 0) break;
    }
    pages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> Sine(double hz, double amplitude, std::size_t frames, int rate) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    return s;
}

// An empty clip gives 0, since the divisor is at least 1.
double Rms(const AudioClip& clip, int channel) {
    double sum = 0;
    for (std::size_t f = 0; f < clip.Frames(); ++f)
        sum += clip.Sample(f, channel) * clip.Sample(f, channel);
    return std::sqrt(sum / std::max<std::size_t>(clip.Frames(), 1));
}

TEST(OggVorbisReader, DecodesMonoAndStereoToTheirLengthRateAndLevel) {
    const int rate = 22050;
    const Bytes mono = Encode({Sine(440, 0.5, 11025, rate)}, rate);
    OggReadResult m = OggVorbisReader::Parse(mono, "mono");
    ASSERT_TRUE(m.Ok()) << m.error;
    EXPECT_EQ(m.clip.Channels(), 1);
    EXPECT_EQ(m.clip.SampleRateHz(), rate);
    EXPECT_EQ(m.clip.Frames(), 11025u) << "exact length, no encoder padding";
    // The RMS of a sine is its peak over the square root of two, here about 0.354.
    EXPECT_NEAR(Rms(m.clip, 0), 0.5 / std::sqrt(2.0), 0.02);
    // Still a 440 Hz tone: count the rising zero crossings.
    int rises = 0;
    for (std::size_t f = 1; f < m.clip.Frames(); ++f)
        rises += m.clip.Sample(f - 1, 0) < 0 && m.clip.Sample(f, 0) >= 0;
    // Half a second at 440 Hz holds 220 periods with one rise each; the margin covers the two
    // ends.
    EXPECT_NEAR(rises, 220, 2);

    const Bytes stereo =
        Encode({Sine(300, 0.6, 48000, 48000), std::vector<float>(48000, 0.0f)}, 48000);
    OggReadResult s = OggVorbisReader::Parse(stereo, "stereo");
    ASSERT_TRUE(s.Ok()) << s.error;
    EXPECT_EQ(s.clip.Channels(), 2);
    EXPECT_EQ(s.clip.Frames(), 48000u);
    EXPECT_GT(Rms(s.clip, 0), 0.4);
    EXPECT_LT(Rms(s.clip, 1), 0.01) << "channels stay apart";
}

TEST(OggVorbisReader, DamagedOrForeignBytesAreErrorsNotCrashes) {
    const Bytes good = Encode({Sine(440, 0.5, 22050, 22050)}, 22050);
    Bytes flipped = good;
    // XOR with a non-zero mask changes each byte it touches.
    for (std::size_t i = 200; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"a WAV file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"the capture tag alone", {'O', 'g', 'g', 'S'}},
        {"headers cut", Bytes(good.begin(), good.begin() + 60)},
        {"bytes flipped all through", flipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OggReadResult r = OggVorbisReader::Parse(c.bytes, "x");
        // Flipped audio pages may still decode in part; whatever comes out is a valid clip.
        if (r.Ok()) {
            EXPECT_TRUE(r.clip.Valid());
            for (float v : r.clip.Samples()) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
    // The loop accepts success or failure, so the two inputs that must fail are named here by
    // their index in the table. The first Ogg page takes 58 bytes, so the cut at 60 loses the
    // comment and setup headers.
    EXPECT_FALSE(OggVorbisReader::Parse(cases[0].bytes, "x").Ok());
    EXPECT_FALSE(OggVorbisReader::Parse(cases[3].bytes, "x").Ok());
    // Cut in the middle of the audio: what came before the cut still plays.
    std::vector<float> noise(88200);  // noise, so that the audio spans many pages
    std::uint32_t seed = 1;
    // The shift leaves 24 bits, and dividing by 2^24 and subtracting one half gives values from
    // -0.5 up to, but not including, 0.5. The fixed seed makes each run encode the same noise.
    for (float& v : noise) v = ((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
    const Bytes longer = Encode({noise}, 22050);
    OggReadResult cut =
        OggVorbisReader::Parse(Bytes(longer.begin(), longer.begin() + longer.size() * 3 / 4), "x");
    ASSERT_TRUE(cut.Ok()) << cut.error << " (" << longer.size() << " bytes)";
    // Bytes do not map evenly onto frames, so the bounds are wide: more than a quarter of the
    // sound, but not all of it.
    EXPECT_GT(cut.clip.Frames(), 22050u);
    EXPECT_LT(cut.clip.Frames(), 88200u);
}

class OggAssetTest : public EngineFixture {};

TEST_F(OggAssetTest, SceneAssetsLoadOggByNameAndReportBadFilesWithTheirPath) {
    std::filesystem::create_directories(AssetsDir() + "/sounds");
    const Bytes ogg = Encode({Sine(220, 0.3, 4410, 22050)}, 22050);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is loaded below.
    std::ofstream(AssetsDir() + "/sounds/tone.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::ofstream(AssetsDir() + "/sounds/bad.ogg") << "not audio";
    auto clip = rt().Assets().Load<AudioClip>("sounds/tone.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 4410u);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_FALSE(rt().Assets().Load<AudioClip>("sounds/bad.ogg"));
    EXPECT_GE(log_->Count("sounds/bad.ogg"), 1u);
}

}  // namespace
}  // namespace engine
