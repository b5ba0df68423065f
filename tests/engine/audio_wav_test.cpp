/*
 * Tests the WAV reader and writer, the output that records a mix to a file, and the clip
 * generator. Small helpers build RIFF files byte by byte, from numbers to chunks to a whole file,
 * so that a test can bend one field at a time and name the exact error it expects. The reader must
 * either return a consistent clip or an error with a message and an empty clip. Tests that write
 * files use a path made from the test's name and remove the file at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/WavFileAudioOutput.h"
#include "engine/audio/WavReader.h"
#include "engine/audio/WavWriter.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// RIFF numbers are little-endian, so the low byte goes first: 22050, or 0x5622, becomes 0x22 0x56.
// Bits above the sixteenth are dropped, which lets Put32 pass its whole value for the low half.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}
// Takes exactly four characters and no terminator, so a shorter tag needs padding, as the space in
// "fmt " shows.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// The top byte is widened to unsigned before its shift, because shifting it as an int could reach
// the sign bit. The caller must make sure that four bytes are there.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The defaults describe 16-bit mono PCM, and a test overrides only the fields it cares about. The
// block size is not derived from channels and bits, so they must be changed together, or left in
// conflict on purpose.
struct FmtFields {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t blockAlign = 2;
    std::uint16_t bits = 16;
};

Bytes FmtChunk(const FmtFields& f) {
    Bytes b;
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Bytes per second follow from the other fields, 22050 x 2 = 44100 by default.
    Put32(b, f.rate * f.blockAlign);
    Put16(b, f.blockAlign);
    Put16(b, f.bits);
    return b;
}

// Chunks start on even offsets. An odd payload gets a zero byte that the size field does not
// count: 3 bytes are stored with size 3 but take 12 bytes with the header.
Bytes Chunk(const char* tag, const Bytes& payload) {
    Bytes b;
    PutTag(b, tag);
    Put32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() % 2) {
        b.push_back(0);
    }
    return b;
}

Bytes Pcm(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (std::int16_t s : samples) {
        // The cast keeps the two's complement bits, so -1 is stored as 0xFF 0xFF.
        Put16(b, static_cast<std::uint16_t>(s));
    }
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Bytes& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    Bytes b;
    PutTag(b, "RIFF");
    // The size covers "WAVE" and the chunks but not the 8 bytes before them, so it is the file
    // length minus 8.
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The test's name keeps tests from sharing a file. This works only inside a running test, since
// there is no current test info outside one.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
        .string();
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(WavReader, ReadsMonoAndStereoWithUnknownChunks) {
    const std::vector<std::int16_t> pcm = {0, 16384, -32768, 32767, -1, 1};
    struct Case {
        std::uint16_t channels;
        std::size_t frames;
    };
    for (Case c : {Case{1, 6}, Case{2, 3}}) {
        SCOPED_TRACE(c.channels);
        // Unknown chunks stand before, between and after the known ones. The first has an odd
        // size, so a reader that forgot the padding byte would look for the next header one byte
        // too early.
        const Bytes file = Riff(
            {Chunk("LIST", Bytes{'a', 'b', 'c'}),  // odd size: padded
             FmtChunk({.channels = c.channels,
                       .rate = 22050,
                       .blockAlign = static_cast<std::uint16_t>(2 * c.channels)}),
             Chunk("fact", Bytes(4, 0)), Chunk("data", Pcm(pcm)), Chunk("junk", Bytes(10, 0xFF))});
        const WavReadResult r = WavReader::Parse(file, "hit");
        ASSERT_TRUE(r.Ok()) << r.message;
        EXPECT_EQ(r.clip.Name(), "hit");
        EXPECT_EQ(r.clip.SampleRateHz(), 22050);
        EXPECT_EQ(r.clip.Channels(), c.channels);
        EXPECT_EQ(r.clip.Frames(), c.frames);
        ASSERT_EQ(r.clip.Samples().size(), pcm.size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // Dividing by 32768 maps the lowest sample to exactly -1 and the highest to just below
            // 1. It is a power of two, so the comparison can be exact.
            EXPECT_EQ(r.clip.Samples()[i], pcm[i] / 32768.0f);
        }
        EXPECT_DOUBLE_EQ(r.clip.LengthSeconds(), c.frames / 22050.0);
    }
}

TEST(WavReader, FileRoundTripThroughWriter) {
    const AudioClip original("tone", 44100, 2, {0.5f, -0.5f, 0.25f, -1.0f, 0.0f, 0.999f});
    const std::string path = TempPath("roundtrip");
    ASSERT_TRUE(WavWriter::WriteFile(original, path));
    // The writer must not leave its temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    const WavReadResult r = WavReader::ReadFile(path);
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(r.clip.Name(), std::filesystem::path(path).stem().string());
    EXPECT_EQ(r.clip.SampleRateHz(), 44100);
    EXPECT_EQ(r.clip.Channels(), 2);
    ASSERT_EQ(r.clip.Samples().size(), original.Samples().size());
    for (std::size_t i = 0; i < original.Samples().size(); ++i) {
        EXPECT_NEAR(r.clip.Samples()[i], original.Samples()[i], 1.0 / 32768);
    }
    // 16-bit data survives a second trip unchanged.
    ASSERT_TRUE(WavWriter::WriteFile(r.clip, path));
    const WavReadResult again = WavReader::ReadFile(path);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.clip.Samples(), r.clip.Samples());
    std::filesystem::remove(path);
}

TEST(WavReader, BadInputsGiveErrorValues) {
    const Bytes data = Chunk("data", Pcm({1, 2, 3, 4}));
    const Bytes fmt = FmtChunk({});
    // This is 12 bytes of RIFF header, 24 of format and 16 of data, 52 in all; the offsets used
    // below rely on that layout.
    const Bytes good = Riff({fmt, data});
    ASSERT_TRUE(WavReader::Parse(good, "g").Ok());

    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + n); };
    Bytes riffTooBig = good;
    // The true size is 52 - 8 = 44, so 0xFF in the low byte claims more than the file holds.
    riffTooBig[4] = 0xFF;
    Bytes notWave = good;
    notWave[8] = 'X';
    Bytes dataTooBig = good;
    // The last 8 bytes are the samples and the 4 before them are their size, which puts the low
    // byte at offset 40.
    dataTooBig[good.size() - 8 - 4] = 0xFF;  // data chunk size field, low byte
    Bytes hugeChunk = Riff({Chunk("LIST", {}), fmt, data});
    // Offset 16 is the size field of the first chunk. A value this large would wrap if the reader
    // added it to an offset in 32 bits and then compared the sum with the end.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF;
    Bytes shortFmt = Riff({Chunk("fmt ", Bytes(10, 0)), data});

    struct Case {
        const char* name;
        Bytes bytes;
        WavError error;
    };
    // Where a row has two faults, the expected value also fixes which is reported: data before the
    // format chunk counts as a missing format. The last row has 3 samples, 6 bytes, which do not
    // divide into stereo frames of 4.
    const std::vector<Case> cases = {
        {"empty", {}, WavError::NotRiff},
        {"header cut", cut(7), WavError::NotRiff},
        {"not riff", Bytes(good.size(), 'x'), WavError::NotRiff},
        {"not wave", notWave, WavError::NotWave},
        {"riff size past end", riffTooBig, WavError::Truncated},
        {"cut mid data", cut(good.size() - 3), WavError::Truncated},
        {"cut mid chunk header", cut(12 + fmt.size() + 5), WavError::Truncated},
        {"data size past end", dataTooBig, WavError::Truncated},
        {"chunk size near 4 GiB", hugeChunk, WavError::Truncated},
        {"only header", Riff({}), WavError::MissingFormat},
        {"data before fmt", Riff({data, fmt}), WavError::MissingFormat},
        {"no data", Riff({fmt}), WavError::MissingData},
        {"two fmt", Riff({fmt, fmt, data}), WavError::DuplicateFormat},
        {"short fmt", shortFmt, WavError::BadFormat},
        {"float format", Riff({FmtChunk({.tag = 3, .blockAlign = 4, .bits = 32}), data}),
         WavError::Unsupported},
        {"8-bit", Riff({FmtChunk({.blockAlign = 1, .bits = 8}), data}), WavError::Unsupported},
        {"24-bit", Riff({FmtChunk({.blockAlign = 3, .bits = 24}), data}), WavError::Unsupported},
        {"no channels", Riff({FmtChunk({.channels = 0, .blockAlign = 0}), data}),
         WavError::Unsupported},
        {"six channels", Riff({FmtChunk({.channels = 6, .blockAlign = 12}), data}),
         WavError::Unsupported},
        {"zero rate", Riff({FmtChunk({.rate = 0}), data}), WavError::BadFormat},
        {"absurd rate", Riff({FmtChunk({.rate = 0x7FFFFFFF}), data}), WavError::BadFormat},
        {"block align wrong", Riff({FmtChunk({.blockAlign = 4}), data}), WavError::BadFormat},
        {"half a stereo frame",
         Riff({FmtChunk({.channels = 2, .blockAlign = 4}), Chunk("data", Pcm({1, 2, 3}))}),
         WavError::PartialFrame},
    };
    for (const Case& c : cases) {
        const WavReadResult r = WavReader::Parse(c.bytes, "bad");
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.name;
        EXPECT_EQ(r.clip.Frames(), 0u) << c.name;
    }
    // Every prefix of a valid file is rejected cleanly (never read past the end).
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(WavReader::Parse(cut(n), "p").Ok()) << n;
    }
    // Any single corrupted byte gives either a consistent clip or an error, never a wild read.
    for (std::size_t at = 0; at < good.size(); ++at) {
        // A replacement may equal the old byte or hit a harmless field, so success is allowed. A
        // clip must then hold no more samples, at two bytes each, than the input could supply.
        for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            Bytes bad = good;
            bad[at] = value;
            const WavReadResult r = WavReader::Parse(bad, "c");
            if (r.Ok()) {
                EXPECT_LE(r.clip.Samples().size() * 2, bad.size()) << at;
            } else {
                EXPECT_EQ(r.clip.Frames(), 0u) << at;
            }
        }
    }
}

TEST(WavReader, MissingFileIsAnError) {
    const WavReadResult r = WavReader::ReadFile("/nonexistent/dir/none.wav");
    EXPECT_EQ(r.error, WavError::FileUnreadable);
    EXPECT_NE(r.message.find("/nonexistent/dir/none.wav"), std::string::npos);
}

// The size in the RIFF header decides where reading stops, so five extra bytes after it change
// nothing, whereas a size past the end of the file is an error.
TEST(WavReader, BytesAfterRiffBodyAreIgnored) {
    Bytes file = Riff({FmtChunk({}), Chunk("data", Pcm({100, 200}))});
    file.insert(file.end(), {'t', 'r', 'a', 'i', 'l'});
    const WavReadResult r = WavReader::Parse(file, "t");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(r.clip.Frames(), 2u);
}

TEST(WavFileAudioOutput, HeaderSizesMatchRecording) {
    const std::string path = TempPath("mix");
    AudioMixer mixer;
    mixer.SetLimiterEnabled(false);  // the conversion's own clamp is under test
    auto output = std::make_unique<WavFileAudioOutput>();
    ASSERT_TRUE(output->Open(path));
    EXPECT_FALSE(std::filesystem::exists(path));  // appears only when complete
    mixer.SetOutput(std::move(output));
    mixer.PlayOneShot(std::make_shared<const AudioClip>(
        "c", 48000, 1, std::vector<float>{0.5f, -0.5f, 2.0f, -2.0f}));
    // Ten steps of 480 make 4800 frames. The clip fills only the first four, and the silence after
    // it must be recorded too.
    for (int i = 0; i < 10; ++i) {
        mixer.Advance(1.0 / 100.0);  // 480 frames each
    }
    ASSERT_TRUE(mixer.CloseOutput());
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));

    const Bytes file = ReadAll(path);
    // Frames times two channels times two bytes gives 19200.
    const std::uint32_t dataBytes = 4800 * 2 * 2;
    // The header takes 12 bytes for RIFF, 24 for the format chunk and 8 for the data header, 44
    // together. The fields read below are the RIFF size at 4, the sample rate at 24 and the data
    // size at 40.
    ASSERT_EQ(file.size(), 44u + dataBytes);
    EXPECT_EQ(Get32(file, 4), 36u + dataBytes);
    EXPECT_EQ(Get32(file, 24), 48000u);
    EXPECT_EQ(Get32(file, 40), dataBytes);

    const WavReadResult r = WavReader::ReadFile(path);
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(r.clip.Channels(), 2);
    EXPECT_EQ(r.clip.SampleRateHz(), 48000);
    EXPECT_EQ(r.clip.Frames(), 4800u);
    // Clamped only on conversion to 16-bit.
    const float expected[] = {0.5f, -0.5f, 32767 / 32768.0f, -1.0f, 0.0f};
    // The 16-bit range is not symmetric, so 2.0 ends just below 1 while -2.0 reaches -1 exactly.
    // The fifth value is the first frame after the clip.
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(r.clip.Sample(f, 0), expected[f]) << f;
        EXPECT_EQ(r.clip.Sample(f, 1), expected[f]) << f;
    }
    std::filesystem::remove(path);
}

TEST(WavFileAudioOutput, UnwritablePathIsAnError) {
    WavFileAudioOutput output;
    const Status status = output.Open("/nonexistent/dir/out.wav");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.Error().empty());
    EXPECT_FALSE(output.IsOpen());
    // Closing after a failed open reports failure as well, so a recording that did not start
    // cannot pass for a finished one.
    EXPECT_FALSE(output.Close());
}

TEST(ClipGenerator, ShapesAndLengths) {
    const AudioClip tone = ClipGenerator::Sine(
        "beep", 1000.0, 0.25,
        {.amplitude = 0.5f, .attackSeconds = 0.01, .releaseSeconds = 0.05, .sampleRateHz = 32000});
    EXPECT_EQ(tone.Name(), "beep");
    // A quarter second at 32000 Hz is 8000 frames. One period of the tone takes 32 samples, so
    // some fall right on the crests and the measured peak can reach the amplitude.
    EXPECT_EQ(tone.Frames(), 8000u);
    EXPECT_DOUBLE_EQ(tone.LengthSeconds(), 0.25);
    EXPECT_EQ(tone.Sample(0, 0), 0.0f);  // attack starts from silence
    float peak = 0.0f;
    for (float s : tone.Samples()) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_LT(std::abs(tone.Samples().back()), 0.001f);  // release ends in silence

    const AudioClip a = ClipGenerator::Noise("n", 0.1, 3);
    const AudioClip b = ClipGenerator::Noise("n", 0.1, 3);
    // The last argument alone decides the noise: the same number repeats it sample for sample,
    // another gives different samples.
    EXPECT_EQ(a.Samples(), b.Samples());
    EXPECT_NE(a.Samples(), ClipGenerator::Noise("n", 0.1, 4).Samples());

    // No rate is given here, and 24000 frames for half a second show a default of 48 kHz.
    EXPECT_EQ(ClipGenerator::Chirp("c", 200.0, 2000.0, 0.5).Frames(), 24000u);
    const AudioClip quiet = ClipGenerator::Silence("s", 1.5);
    EXPECT_EQ(quiet.Frames(), 72000u);
    for (float s : quiet.Samples()) {
        ASSERT_EQ(s, 0.0f);
    }
    // A negative or NaN length gives an empty clip, while one that is too long is cut to the
    // maximum. The rate of 100 Hz keeps that longest clip small in memory.
    EXPECT_EQ(ClipGenerator::Sine("x", 440.0, -1.0).Frames(), 0u);
    EXPECT_EQ(ClipGenerator::Sine("x", 440.0, NAN).Frames(), 0u);
    EXPECT_EQ(ClipGenerator::Sine("x", 10.0, 1e9, {.sampleRateHz = 100}).LengthSeconds(),
              ClipGenerator::kMaxSeconds);
}

}  // namespace
}  // namespace engine
