#include "engine/audio/Mp3Info.h"

#include <cstdint>

#include "engine/core/FileUtils.h"

namespace engine {
namespace {

struct FrameHeader {
    bool mpeg1 = false;
    int layer = 0;
    int sampleRate = 0;
    int channels = 0;
    size_t length = 0;   // bytes, header included
    int samples = 0;     // per channel
    uint32_t family = 0; // the bits that stay the same through one stream
};

// Bit rates in kbit/s by [MPEG-1?][layer - 1][index]; index 0 (free format) and 15 are refused.
constexpr int kBitRates[2][3][16] = {
    {// MPEG-2 and 2.5
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {// MPEG-1
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
};

// Sample rates by version bits (0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1) and index.
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::optional<FrameHeader> parseHeader(const unsigned char* data, size_t size, size_t pos) {
    if (pos > size || size - pos < 4) return std::nullopt;
    const uint32_t h = readBigEndian32(data + pos);
    if ((h & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
    const int versionBits = int((h >> 19) & 3u);
    const int layerBits = int((h >> 17) & 3u);
    const int bitRateIndex = int((h >> 12) & 15u);
    const int sampleRateIndex = int((h >> 10) & 3u);
    const int padding = int((h >> 9) & 1u);
    const int channelMode = int((h >> 6) & 3u);
    const int emphasis = int(h & 3u);
    // Reserved values: random bytes that happen to start with a sync word mostly fail here.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        sampleRateIndex == 3 || emphasis == 2)
        return std::nullopt;

    FrameHeader f;
    f.mpeg1 = versionBits == 3;
    f.layer = 4 - layerBits;
    f.sampleRate = kSampleRates[versionBits][sampleRateIndex];
    f.channels = channelMode == 3 ? 1 : 2;
    const long bitRate = long(kBitRates[f.mpeg1 ? 1 : 0][f.layer - 1][bitRateIndex]) * 1000;
    if (f.layer == 1) {
        f.samples = 384;
        f.length = size_t((12 * bitRate / f.sampleRate + padding) * 4);
    } else if (f.layer == 2 || f.mpeg1) {
        f.samples = 1152;
        f.length = size_t(144 * bitRate / f.sampleRate + padding);
    } else {
        f.samples = 576;
        f.length = size_t(72 * bitRate / f.sampleRate + padding);
    }
    f.family = h & 0xFFFE0C00u; // sync, version, layer and sample rate
    if (f.length <= 4) return std::nullopt;
    return f;
}

bool isId3v1At(const unsigned char* data, size_t size, size_t pos) {
    return pos <= size && size - pos == 128 && data[pos] == 'T' && data[pos + 1] == 'A' &&
           data[pos + 2] == 'G';
}

// A frame counts as found when the next one follows where its length says (or the data ends
// there): a lone sync word in a tag or in garbage is not taken for audio.
bool isConfirmedFrame(const unsigned char* data, size_t size, size_t pos, const FrameHeader& f,
                      uint32_t family) {
    if (f.family != family && family != 0) return false;
    if (f.length > size - pos) return false;
    const size_t next = pos + f.length;
    if (next == size || isId3v1At(data, size, next)) return true;
    auto following = parseHeader(data, size, next);
    return following && following->family == f.family;
}

// Finds the next confirmed frame starting in [pos, limit) (of the given family, or any when 0).
std::optional<size_t> syncFrom(const unsigned char* data, size_t size, size_t pos, uint32_t family,
                               size_t limit = SIZE_MAX) {
    for (; pos < size && pos < limit && size - pos >= 4; ++pos) {
        if (data[pos] != 0xFF) continue;
        auto f = parseHeader(data, size, pos);
        if (f && isConfirmedFrame(data, size, pos, *f, family)) return pos;
    }
    return std::nullopt;
}

// Skips ID3v2 tags at the start; returns where the audio may begin (size when a tag claims more).
size_t skipId3v2(const unsigned char* data, size_t size) {
    size_t pos = 0;
    while (size - pos >= 10 && data[pos] == 'I' && data[pos + 1] == 'D' && data[pos + 2] == '3') {
        const unsigned char* s = data + pos + 6;
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80) break; // not a sync-safe size: not a tag
        size_t tagSize = (size_t(s[0]) << 21) | (size_t(s[1]) << 14) | (size_t(s[2]) << 7) | size_t(s[3]);
        tagSize += 10;
        if (data[pos + 5] & 0x10) tagSize += 10; // footer
        if (tagSize > size - pos) return size;
        pos += tagSize;
    }
    return pos;
}

struct EncoderTag {
    bool isInfoFrame = false;
    bool hasFrameCount = false;
    uint32_t frameCount = 0;
    bool hasDelays = false;
    int delay = 0;
    int padding = 0;
};

// The encoder's Xing/Info frame: a silent first frame holding the frame count and, from LAME
// and its relatives, the encoder delay and padding that gapless players trim.
EncoderTag readEncoderTag(const unsigned char* data, size_t pos, const FrameHeader& f) {
    EncoderTag tag;
    const size_t sideInfo = f.mpeg1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    const size_t end = pos + f.length; // already checked to lie inside the data
    size_t p = pos + 4 + sideInfo;
    if (f.layer != 3 || end < p || end - p < 8) return tag;
    const bool xing = data[p] == 'X' && data[p + 1] == 'i' && data[p + 2] == 'n' && data[p + 3] == 'g';
    const bool info = data[p] == 'I' && data[p + 1] == 'n' && data[p + 2] == 'f' && data[p + 3] == 'o';
    if (!xing && !info) return tag;
    tag.isInfoFrame = true;
    const uint32_t flags = readBigEndian32(data + p + 4);
    p += 8;
    auto take = [&](size_t n) {
        if (end - p < n) return false;
        p += n;
        return true;
    };
    if (flags & 1u) {
        if (end - p < 4) return tag;
        tag.hasFrameCount = true;
        tag.frameCount = readBigEndian32(data + p);
        p += 4;
    }
    if ((flags & 2u) && !take(4)) return tag;
    if ((flags & 4u) && !take(100)) return tag;
    if ((flags & 8u) && !take(4)) return tag;
    if (end - p < 24) return tag;
    const bool lame = data[p] == 'L' && ((data[p + 1] == 'A' && data[p + 2] == 'M' && data[p + 3] == 'E') ||
                                         (data[p + 1] == 'a' && data[p + 2] == 'v'));
    if (!lame) return tag;
    tag.hasDelays = true;
    tag.delay = (int(data[p + 21]) << 4) | (int(data[p + 22]) >> 4);
    tag.padding = ((int(data[p + 22]) & 0x0F) << 8) | int(data[p + 23]);
    return tag;
}

} // namespace

std::optional<Mp3Info> readMp3Info(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    auto first = syncFrom(data, size, skipId3v2(data, size), 0);
    if (!first) return std::nullopt;
    const FrameHeader head = *parseHeader(data, size, *first);
    const EncoderTag tag = readEncoderTag(data, *first, head);

    int64_t frames = 0;
    size_t pos = *first;
    while (pos < size) {
        auto f = parseHeader(data, size, pos);
        if (f && f->family == head.family) {
            if (f->length > size - pos) break; // cut off: a player would drop it too
            // A header whose successor is not where it should be may be a stray sync word in
            // damaged data; if the stream picks up again inside its span, follow the stream.
            if (!isConfirmedFrame(data, size, pos, *f, head.family)) {
                if (auto inside = syncFrom(data, size, pos + 1, head.family, pos + f->length)) {
                    pos = *inside;
                    continue;
                }
            }
            ++frames;
            pos += f->length;
            continue;
        }
        // Lost sync (damage or a trailing tag): look for the stream again further on.
        auto again = syncFrom(data, size, pos + 1, head.family);
        if (!again) break;
        pos = *again;
    }
    if (tag.isInfoFrame) --frames;
    if (frames <= 0) return std::nullopt;

    Mp3Info info;
    info.sampleRate = head.sampleRate;
    info.channels = head.channels;
    info.frameCount = frames;
    info.sampleCount = frames * head.samples;
    if (tag.hasDelays) {
        // The padding belongs to the last frame: trim it only when the stream is whole.
        const bool whole = tag.hasFrameCount && int64_t(tag.frameCount) == frames;
        const int64_t trim = tag.delay + (whole ? tag.padding : 0);
        if (trim < info.sampleCount) {
            info.sampleCount -= trim;
            info.gapless = whole;
        }
    }
    info.seconds = double(info.sampleCount) / double(info.sampleRate);
    return info;
}

std::optional<Mp3Info> readMp3InfoFromFile(const std::string& path) {
    std::optional<std::string> bytes = readFile(path, kLargestAssetFile);
    if (!bytes) return std::nullopt;
    return readMp3Info(*bytes);
}

} // namespace engine
