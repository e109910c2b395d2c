// The MP3 length reader: exact on our generated files, safe on damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Mp3Info.h"
#include "support/CaseText.h"
#include "tools/assetgen/SoundGen.h"

namespace {

using engine::Mp3Info;
using engine::readMp3Info;

// Feeds the length reader streams built byte by byte, then the sound files of the asset generator.
// Small builders assemble frames, an Info frame and ID3v2 tags into strings, so a test knows how
// many frames it put in and what length must come out. The refusal and damage tests go through
// parseExact instead of calling the reader directly. The GeneratedSounds tests read from kSfxDir,
// so the sounds must have been generated before they run.
const std::string kSfxDir = std::string(NUMBREL_TEST_BINARY_DIR) + "/assets/" + assetgen::kSoundFolder + "/";
// One MPEG-1 layer III frame at 44.1 kHz lasts about 0.026 s. The length checks use it as their
// tolerance.
constexpr double kFrameSeconds = 1152.0 / 44100.0;

// Returns an empty string when the file can't be opened, the same as for an empty file, so a
// caller has to check for empty before using the bytes.
std::string readFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// Parses from an allocation of exactly the data's size, so ASan sees any read past the end.
std::optional<Mp3Info> parseExact(const std::string& bytes, size_t length) {
    // Length 0 still allocates one byte, so the view points at real storage, and the copy is
    // skipped. The length must not exceed bytes.size(), or memcpy would read past the source.
    std::unique_ptr<char[]> exact(new char[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(exact.get(), bytes.data(), length);
    return readMp3Info(std::string_view(exact.get(), length));
}

// --- Hand-made streams ------------------------------------------------------------------------

// One frame: the 4-byte header, then zero bytes up to the frame's length.
std::string frame(uint32_t header, size_t length) {
    // The length must be at least 4, because the header overwrites the first four bytes, highest
    // byte first: 0xFFFB90C0 becomes FF FB 90 C0.
    std::string f(length, '\0');
    f[0] = char(header >> 24);
    f[1] = char(header >> 16);
    f[2] = char(header >> 8);
    f[3] = char(header);
    return f;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no padding: 417 bytes, 1152 samples.
constexpr uint32_t kMpeg1L3 = 0xFFFB90C0u;
// 144 * 128000 / 44100 = 417.96, rounded down because the header asks for no padding byte. It must
// match kMpeg1L3, or the next header would not sit where the reader expects it.
constexpr size_t kMpeg1L3Length = 417;

// Overwrites four bytes in place and never grows the string, so s must already reach past at + 3.
void putBigEndian32(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

// An encoder Info frame (mono MPEG-1: tag after 4 + 17 bytes) with a frame count and the
// LAME delay/padding fields.
std::string infoFrame(uint32_t frames, int delay, int padding) {
    std::string f = frame(kMpeg1L3, kMpeg1L3Length);
    size_t p = 4 + 17;
    std::memcpy(&f[p], "Info", 4);
    putBigEndian32(f, p + 4, 1u); // frame count only
    putBigEndian32(f, p + 8, frames);
    // Steps from the tag at byte 21 over its name, flags and frame count, four bytes each, to byte
    // 33. Nothing lies between, since the flags announce the frame count alone.
    p += 12;
    std::memcpy(&f[p], "LAME3.100", 9);
    // Delay and padding are 12 bits each, packed into three bytes, so both must stay within 0 to
    // 4095. Delay 576 (0x240) and padding 900 (0x384) give 24 03 84.
    f[p + 21] = char(delay >> 4);
    f[p + 22] = char(((delay & 0x0F) << 4) | (padding >> 8));
    f[p + 23] = char(padding & 0xFF);
    return f;
}

std::string id3v2(size_t bodySize) {
    std::string tag = "ID3";
    tag += '\x04';
    // The zero bytes are added as single characters, because a C string literal would end at the
    // first of them.
    tag += '\x00';
    tag += '\x00';
    // The size is stored seven bits to a byte with the top bit clear, and leaves out the 10-byte
    // header. A body of 300 gives 00 00 02 2C, as 2 * 128 + 44 = 300.
    tag += char((bodySize >> 21) & 0x7F);
    tag += char((bodySize >> 14) & 0x7F);
    tag += char((bodySize >> 7) & 0x7F);
    tag += char(bodySize & 0x7F);
    tag += std::string(bodySize, 'x');
    return tag;
}

// The length has to be the one the header implies, since the frames are laid end to end. For
// MPEG-2 layer III at 64 kbit/s and 22.05 kHz it is 72 * 64000 / 22050 = 208.98, so 208.
struct HeaderCase {
    const char* label;
    uint32_t header;
    size_t length;
    int sampleRate;
    int samplesPerFrame;
    int channels;
};

// GoogleTest finds this by argument lookup and prints the label for a failing parameter instead of
// its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.label;
}

class FrameTableTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FrameTableTest, CountsFramesOfEachVersionAndLayer) {
    const HeaderCase& c = GetParam();
    const auto info = readMp3Info(repeat(frame(c.header, c.length), 10));
    ASSERT_TRUE(info) << c.label;
    EXPECT_EQ(info->frameCount, 10) << c.label;
    EXPECT_EQ(info->sampleRate, c.sampleRate) << c.label;
    EXPECT_EQ(info->channels, c.channels) << c.label;
    EXPECT_EQ(info->sampleCount, 10 * c.samplesPerFrame) << c.label;
    // These streams carry no encoder tag, so no trimming applies and the length is simply frames
    // times samples: 10 * 1152 / 44100 = 0.261 s for the first case.
    EXPECT_FALSE(info->gapless);
    EXPECT_DOUBLE_EQ(info->seconds, 10.0 * c.samplesPerFrame / c.sampleRate) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, FrameTableTest,
    ::testing::Values(HeaderCase{"MPEG-1 L3 128k 44.1k mono", 0xFFFB90C0u, 417, 44100, 1152, 1},
                      HeaderCase{"MPEG-1 L3 128k 44.1k padded", 0xFFFB92C0u, 418, 44100, 1152, 1},
                      HeaderCase{"MPEG-1 L3 320k 48k stereo", 0xFFFBE400u, 960, 48000, 1152, 2},
                      HeaderCase{"MPEG-1 L3 32k 32k joint stereo", 0xFFFB1840u, 144, 32000, 1152, 2},
                      HeaderCase{"MPEG-1 L2 192k 44.1k", 0xFFFDA000u, 626, 44100, 1152, 2},
                      HeaderCase{"MPEG-1 L1 384k 48k", 0xFFFFC400u, 384, 48000, 384, 2},
                      HeaderCase{"MPEG-2 L3 64k 22.05k mono", 0xFFF380C0u, 208, 22050, 576, 1},
                      HeaderCase{"MPEG-2.5 L3 8k 8k mono", 0xFFE318C0u, 72, 8000, 576, 1}),
    [](const auto& info) { return casetext::testName(info.param.label); });

TEST(Mp3Info, SkipsTagsAndJunkAroundTheFrames) {
    const std::string frames = repeat(frame(kMpeg1L3, kMpeg1L3Length), 6);
    // An ID3v1 tag is 128 bytes, 3 for the name and 125 for the rest. Filling it with 0xFF makes
    // it look like sync words, which must not be counted as frames.
    const std::string id3v1 = "TAG" + std::string(125, '\xFF');
    struct Case {
        const char* label;
        std::string bytes;
        int64_t frames;
    };
    // In the stray header case, the header claims 144 * 320000 / 44100 = 1044 bytes, while the
    // real frames start 14, 431, 848 and 1265 bytes after it. Following it would land inside the
    // third of them and lose frames, so the count would fall short of 12.
    const Case cases[] = {
        {"ID3v2 before", id3v2(300) + frames, 6},
        {"two ID3v2 tags before", id3v2(20) + id3v2(40) + frames, 6},
        {"ID3v1 after", frames + id3v1, 6},
        {"garbage before", std::string(777, '\x12') + frames, 6},
        {"last frame cut off", frames + frame(kMpeg1L3, kMpeg1L3Length).substr(0, 200), 6},
        {"damage in the middle", frames + std::string(50, '\x55') + frames, 12},
        // A stray 320 kbit/s header spans the next two real frames: it must not be followed.
        {"a stray sync word in the damage", frames + "\xFF\xFB\xE0\xC0" + std::string(10, '\x55') + frames,
         12},
        {"a trailing tag that is not ID3v1", frames + "APETAGEX" + std::string(60, '\x01'), 6},
    };
    for (const Case& c : cases) {
        const auto info = readMp3Info(c.bytes);
        ASSERT_TRUE(info) << c.label;
        EXPECT_EQ(info->frameCount, c.frames) << c.label;
    }
}

TEST(Mp3Info, EncoderTagGivesTheExactLength) {
    const std::string audio = repeat(frame(kMpeg1L3, kMpeg1L3Length), 20);
    const auto whole = readMp3Info(infoFrame(20, 576, 900) + audio);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->frameCount, 20); // the Info frame is not audio
    // 23040 samples less 1476 leaves 21564. Both trims apply because all 20 frames the tag
    // announces are present.
    EXPECT_EQ(whole->sampleCount, 20 * 1152 - 576 - 900);
    EXPECT_TRUE(whole->gapless);

    // Cut short, the padding at the end is gone with the last frames: only the delay is trimmed.
    const auto cut = readMp3Info(infoFrame(20, 576, 900) + audio.substr(0, 12 * kMpeg1L3Length));
    ASSERT_TRUE(cut);
    // The tag still says 20, so this shows that the count comes from the frames found in the data.
    EXPECT_EQ(cut->frameCount, 12);
    EXPECT_EQ(cut->sampleCount, 12 * 1152 - 576);
    EXPECT_FALSE(cut->gapless);

    // Absurd trims are ignored rather than giving a negative length.
    const auto absurd = readMp3Info(infoFrame(1, 4095, 4095) + frame(kMpeg1L3, kMpeg1L3Length));
    ASSERT_TRUE(absurd);
    // The trims add up to 8190 samples but the single frame holds 1152, so the full frame is kept.
    EXPECT_EQ(absurd->sampleCount, 1152);
}

TEST(Mp3Info, RefusesDataWithoutACompleteFrame) {
    const std::string one = frame(kMpeg1L3, kMpeg1L3Length);
    // The bad headers come in pairs at full frame length, so a refusal must come from the header
    // field named beside them and not from missing data. The oversized tag is built with an
    // explicit length of 10 because it contains zero bytes.
    const std::string bad[] = {
        "",
        "ID3",
        id3v2(10),
        std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + one, // tag claims far more than there is
        "\xFF\xFB",
        one.substr(0, 4),                  // a header alone
        one.substr(0, kMpeg1L3Length - 1), // one frame, one byte short
        std::string(4096, '\xFF'),         // sync words everywhere, all reserved values
        std::string(4096, '\0'),
        frame(0xFFFBF0C0u, 417) + frame(0xFFFBF0C0u, 417), // bit-rate index 15
        frame(0xFFFB9CC0u, 417) + frame(0xFFFB9CC0u, 417), // sample-rate index 3
        frame(0xFFF990C0u, 417) + frame(0xFFF990C0u, 417), // layer 0
        frame(0xFFEB90C0u, 417) + frame(0xFFEB90C0u, 417), // version 1
        frame(0xFFFB00C0u, 417) + frame(0xFFFB00C0u, 417), // free format
        infoFrame(0, 576, 0),                              // an Info frame and no audio
    };
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i)
        EXPECT_FALSE(parseExact(bad[i], bad[i].size())) << "case " << i;
}

// --- The generated files ----------------------------------------------------------------------

TEST(GeneratedSounds, EveryFileHasItsIntendedLength) {
    // Walks the generator's own table, so a sound added there is checked without a change here.
    for (const auto& entry : assetgen::kSoundFiles) {
        const auto info = engine::readMp3InfoFromFile(kSfxDir + entry.name);
        ASSERT_TRUE(info) << entry.name;
        EXPECT_EQ(info->sampleRate, 44100) << entry.name;
        EXPECT_EQ(info->channels, 1) << entry.name;
        // A stream holds whole frames of 1152 samples, and an intended length need not be a
        // multiple of that, hence one frame of slack.
        EXPECT_NEAR(info->seconds, entry.seconds, kFrameSeconds) << entry.name;
    }
    // Checked against a literal 3.0 as well, so a changed table entry can't quietly alter the
    // countdown.
    const auto countdown = engine::readMp3InfoFromFile(kSfxDir + "panicCountdown3Seconds.mp3");
    ASSERT_TRUE(countdown);
    EXPECT_NEAR(countdown->seconds, 3.0, kFrameSeconds);
}

TEST(GeneratedSounds, EveryNameTheGamePlaysExists) {
    // Listed by hand and not taken from the generator's table, so a sound renamed or dropped there
    // fails here.
    std::vector<std::string> names;
    for (int n = 1; n <= 15; ++n)
        names.push_back(std::to_string(n) + ".mp3");
    for (const char* name : {"tileSlide.mp3", "tilePlace.mp3", "unlocked.mp3", "lockOut.mp3", "star.mp3",
                             "button.mp3", "clear.mp3", "detonate.mp3", "tileRebound.mp3",
                             "panicCountdown3Seconds.mp3", "levelWin.mp3", "intro.mp3", "general1.mp3",
                             "general2.mp3", "general3.mp3", "general4.mp3", "panic.mp3", "detonator.mp3"})
        names.push_back(name);
    for (const auto& name : names)
        EXPECT_TRUE(engine::readMp3InfoFromFile(kSfxDir + name)) << name;
}

TEST(GeneratedSounds, MusicTracksDifferInLengthWithinTwentyToFortySeconds) {
    std::set<double> lengths;
    for (const char* name : {"intro.mp3", "panic.mp3", "detonator.mp3", "general1.mp3", "general2.mp3",
                             "general3.mp3", "general4.mp3"}) {
        const auto info = engine::readMp3InfoFromFile(kSfxDir + name);
        ASSERT_TRUE(info) << name;
        EXPECT_GE(info->seconds, 20.0 - kFrameSeconds) << name;
        EXPECT_LE(info->seconds, 40.0 + kFrameSeconds) << name;
        // The set merges equal lengths, so seven entries at the end mean that no two tracks share
        // one.
        lengths.insert(info->seconds);
    }
    EXPECT_EQ(lengths.size(), 7u);
}

TEST(GeneratedSounds, EveryPrefixAndDamagedCopyIsReadSafely) {
    const std::string bytes = readFile(kSfxDir + "button.mp3");
    ASSERT_FALSE(bytes.empty());
    const auto full = readMp3Info(bytes);
    ASSERT_TRUE(full);
    // Runs from the empty prefix to the whole file. A short prefix may give no result, but none
    // may report more frames than the full file has.
    for (size_t length = 0; length <= bytes.size(); ++length) {
        const auto info = parseExact(bytes, length);
        if (info) {
            EXPECT_LE(info->frameCount, full->frameCount) << "prefix " << length;
        }
    }
    EXPECT_EQ(parseExact(bytes, bytes.size())->sampleCount, full->sampleCount);

    // Scribble over headers and tag fields: whatever comes back stays within the data.
    uint32_t seed = 12345;
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated. Every
    // round starts from a fresh copy and overwrites at most eight bytes.
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The position skips the lowest bits of the seed, which repeat quickly in this kind of
            // generator. The modulo relies on the earlier check that the file isn't empty.
            damaged[(seed >> 8) % damaged.size()] = char(seed >> 24);
        }
        const auto info = parseExact(damaged, damaged.size());
        if (info) {
            EXPECT_GT(info->frameCount, 0);
            // The 24 comes from 8 kbit/s layer III at 24 kHz: 72 * 8000 / 24000.
            EXPECT_LE(size_t(info->frameCount) * 24, damaged.size()); // a frame is at least 24 bytes
            EXPECT_GE(info->sampleCount, 0);
        }
    }
}

} // namespace
