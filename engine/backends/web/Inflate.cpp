/*
 * Decompresses a zlib stream held whole in memory into a byte vector, stopping at the caller's
 * limit. Inflater reads the two header bytes, then takes blocks until one is marked last: stored
 * blocks are copied across, while the other two kinds build a pair of Huffman codes and share one
 * symbol loop. All of them draw on one BitReader, so each step must leave it at the next unread
 * bit. The output doubles as the window that repeats copy from, so it must hold the stream's
 * output from its first byte. Errors travel as false plus error_; reaching the limit travels apart
 * from them, in overflowed_.
 */
#include "engine/backends/web/Inflate.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr int kMaxCodeLength = 15;
constexpr int kFastBits = 9; // codes this short decode with one table look-up
// The fixed codes give lengths to 288 and 32 symbols, while a stream's own codes may declare at
// most 286 and 30. Arrays are sized for the larger counts.
constexpr int kLiteralLengthCodes = 288;
constexpr int kDistanceCodes = 32;
constexpr int kEndOfBlock = 256;

// Indexed by the symbol minus 257, with the extra bits added to the base. Symbol 266 is index 9:
// base 13 and one extra bit, so a length of 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Works like the lengths, indexed by the distance symbol itself. Symbol 10 has base 33 and four
// extra bits, so it covers 33 to 48, and symbol 11 goes on from 49.
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order code-length code lengths arrive in.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Bits come least significant first; a 64-bit buffer is refilled a byte at a time.
class BitReader {
public:
    explicit BitReader(std::string_view data)
        : data_(reinterpret_cast<const uint8_t*>(data.data())), size_(data.size()) {}

    // Tops the buffer up to at least n bits if the input has them.
    bool fill(int n) {
        // Bits above count_ stay zero, which lets a new byte be OR-ed in. When the input runs out,
        // the bytes already loaded stay in the buffer, and decode() relies on that for the last
        // codes of a stream.
        while (count_ < n) {
            if (position_ >= size_) return false;
            bits_ |= static_cast<uint64_t>(data_[position_++]) << count_;
            count_ += 8;
        }
        return true;
    }
    bool read(int n, uint32_t& value) {
        if (n == 0) {
            // Symbols without extra bits ask for zero of them. That must succeed even at the end
            // of the input, and must clear value, since codes() reuses one variable for the
            // length's and the distance's extra bits.
            value = 0;
            return true;
        }
        if (!fill(n)) return false;
        value = static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
        drop(n);
        return true;
    }
    uint64_t peek() const { return bits_; }
    int available() const { return count_; }
    void drop(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    // Stored blocks and the trailer start on a byte boundary: hand whole buffered bytes back.
    void alignToByte() {
        // Bytes are loaded whole, so count_ % 8 is the unread rest of the byte in use. With 13
        // bits buffered, 5 are dropped and the one whole byte left is returned by stepping
        // position_ back by 1.
        drop(count_ % 8);
        position_ -= static_cast<size_t>(count_ / 8);
        bits_ = 0;
        count_ = 0;
    }
    // Names the next unread byte only while the bit buffer is empty, so call alignToByte() before
    // using position(), at() or skip().
    size_t position() const { return position_; }
    size_t size() const { return size_; }
    const uint8_t* at(size_t i) const { return data_ + i; }
    void skip(size_t n) { position_ += n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// A canonical Huffman code: a look-up table for short codes, counted code lengths for the rest.
class Huffman {
public:
    // Which unused bit patterns a code may leave: the fixed codes leave some by design; a
    // stream's code-length code must use them all, and its literal and distance codes too unless
    // they hold one code of one bit. zlib refuses the same streams, so the page reads no pack the
    // desktop would refuse.
    enum class Gaps { Allowed, Refused, OnlyForOneCode };

    // False for a code that assigns more codes than its lengths allow, or leaves gaps it may not.
    // An accepted code's unused bit patterns fail when met.
    bool build(const uint8_t* lengths, int n, Gaps gaps) {
        counts_.fill(0);
        for (int s = 0; s < n; ++s)
            ++counts_[lengths[s]];
        // Length 0 means the symbol has no code. The numbering of codes below starts by adding
        // counts_[0], so absent symbols would shift all codes if they were counted.
        counts_[0] = 0;
        // left is the number of bit patterns still free at each length, doubling with each added
        // bit. Lengths 1, 2, 2 give 1 and then 0, a full code; lengths 1, 1, 1 give -1 and are
        // refused.
        int left = 1, longest = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            left = left * 2 - counts_[len];
            if (left < 0) return false;
            if (counts_[len] > 0) longest = len;
        }
        // No codes at all is left for decoding to report, as zlib does.
        if (left > 0 && longest > 0 &&
            (gaps == Gaps::Refused || (gaps == Gaps::OnlyForOneCode && longest != 1)))
            return false;
        // A counting sort by length: offsets says where each length's symbols start in symbols_.
        // Symbols are taken in rising order, which keeps equal lengths in canonical order. Lengths
        // 2, 1, 2 for symbols 0, 1, 2 give symbols_ 1, 0, 2.
        std::array<uint16_t, kMaxCodeLength + 2> offsets{};
        for (int len = 1; len <= kMaxCodeLength; ++len)
            offsets[len + 1] = static_cast<uint16_t>(offsets[len] + counts_[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) symbols_[offsets[lengths[s]]++] = static_cast<uint16_t>(s);

        // The same object is rebuilt for later blocks, so the last block's entries must go. A zero
        // entry has length 0, which decode() takes as no short code here.
        fast_.fill(0);
        std::array<uint32_t, kMaxCodeLength + 1> next{};
        // The first code of a length follows the last one of the length before, with a bit
        // appended. For lengths 2, 1, 2 next[1] is 0 and next[2] is (0 + 1) << 1 = 2, so the
        // symbols get 10, 0 and 11.
        uint32_t code = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            code = (code + counts_[len - 1]) << 1;
            next[len] = code;
        }
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0 || len > kFastBits) continue;
            // Codes are packed most significant bit first: reverse for our LSB-first reads.
            uint32_t c = next[len]++, reversed = 0;
            for (int b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1u) << (len - 1 - b);
            // The index bits above the code belong to whatever follows it, so each combination of
            // them gets the same entry. A 7-bit code fills 4 of the 512 slots.
            for (uint32_t fill = reversed; fill < (1u << kFastBits); fill += 1u << len)
                fast_[fill] = static_cast<uint16_t>((len << 9) | s);
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern the code does not use or an input that ends.
    int decode(BitReader& in) const {
        // A failed fill is no error here: the last codes of a stream may have fewer than 15 bits
        // after them. The comparisons with have decide whether the bits at hand are enough.
        in.fill(kMaxCodeLength);
        const int have = in.available();
        const uint16_t entry = fast_[in.peek() & ((1u << kFastBits) - 1)];
        const int len = entry >> 9;
        // Missing bits read as zeros near the end of the input, so an entry can match bits that
        // never arrived. Comparing its length with have rejects such a match.
        if (len != 0 && len <= have) {
            in.drop(len);
            return entry & 0x1ff;
        }
        // A long code: walk the lengths one bit at a time.
        uint64_t bits = in.peek();
        // first is the lowest code of the current length and index the place of its symbol in
        // symbols_. With lengths 2, 1, 2 and the bits 1, 1: at one bit, 1 - 0 is not below the
        // count 1, so index becomes 1 and first 2; at two bits code is 3, and symbols_[1 + 3 - 2]
        // is symbol 2. The walk starts from one bit even after the table missed, because both
        // values build up from there.
        int code = 0, first = 0, index = 0;
        for (int l = 1; l <= kMaxCodeLength && l <= have; ++l) {
            code |= static_cast<int>(bits & 1u);
            bits >>= 1;
            const int count = counts_[l];
            if (code - first < count) {
                in.drop(l);
                return symbols_[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        // Nothing has been dropped at this point, so the caller can still tell an empty buffer
        // from unusable bits.
        return -1;
    }

private:
    std::array<uint16_t, kMaxCodeLength + 1> counts_{};
    // Not cleared by build(): entries past the current code's symbols may be left from an earlier
    // block, and counts_ keeps decode() from reaching them.
    std::array<uint16_t, kLiteralLengthCodes> symbols_{};
    // An entry is the code's length shifted up by 9, with the symbol in the low nine bits; the
    // largest symbol, 287, fits below 512.
    std::array<uint16_t, 1u << kFastBits> fast_{};
};

// Serves one run(): the reader's place, error_ and overflowed_ are not reset. The input and the
// output vector belong to the caller and must outlive it.
class Inflater {
public:
    Inflater(std::string_view input, size_t limit, std::vector<uint8_t>& out)
        : in_(input), limit_(limit), out_(out) {}

    InflateOutcome run() {
        InflateOutcome outcome;
        out_.clear();
        uint32_t cmf = 0, flg = 0;
        if (!in_.read(8, cmf) || !in_.read(8, flg)) return fail("the stream is truncated");
        // The low four bits name deflate, the high four the window size, at most 32 KiB. The two
        // bytes read as one big-endian number must divide by 31: 0x78 0x9c is 30876, or 31 times
        // 996.
        if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0)
            return fail("not a zlib stream");
        if (flg & 0x20) return fail("the stream needs a preset dictionary");
        uint32_t last = 0;
        do {
            uint32_t type = 0;
            if (!in_.read(1, last) || !in_.read(2, type)) return fail("the stream is truncated");
            bool ok = false;
            switch (type) {
            case 0:
                ok = stored();
                break;
            case 1:
                ok = fixed();
                break;
            case 2:
                ok = dynamic();
                break;
            default:
                error_ = "bad block type";
                break;
            }
            // Tested before ok, because a full output makes the block functions return false as
            // well. The caller gets this as a success, and the rest of the stream, its checksum
            // included, is not read.
            if (overflowed_) {
                outcome.ok = true;
                outcome.overflowed = true;
                return outcome;
            }
            if (!ok) return fail(error_);
        } while (!last);

        in_.alignToByte();
        // position_ never passes the size, so the subtraction cannot wrap. The sum that follows is
        // big-endian, unlike the stored blocks' lengths, and bytes after it are ignored.
        if (in_.size() - in_.position() < 4) return fail("the stream is truncated");
        uint32_t expected = 0;
        for (int i = 0; i < 4; ++i)
            expected = (expected << 8) | *in_.at(in_.position() + static_cast<size_t>(i));
        if (expected != adler32()) return fail("the data check does not match");
        outcome.ok = true;
        return outcome;
    }

private:
    // The output keeps what was decoded before the failure, so callers must go by ok and not by
    // the size of out.
    InflateOutcome fail(const std::string& why) {
        InflateOutcome outcome;
        outcome.error = why;
        return outcome;
    }

    bool emit(uint8_t byte) {
        // A stream of exactly limit_ bytes ends normally; it takes one byte more to set
        // overflowed_.
        if (out_.size() >= limit_) {
            overflowed_ = true;
            return false;
        }
        out_.push_back(byte);
        return true;
    }

    bool stored() {
        // The rest of the byte holding the block's header bits is padding. Aligning also gives
        // back whole bytes that decode() buffered ahead in an earlier block.
        in_.alignToByte();
        if (in_.size() - in_.position() < 4) return setError("the stream is truncated");
        const uint8_t* header = in_.at(in_.position());
        const uint32_t length = header[0] | (header[1] << 8);
        const uint32_t complement = header[2] | (header[3] << 8);
        // The length is sent twice, the second time with its bits inverted: 5 arrives as 05 00 fa
        // ff.
        if ((length ^ 0xffffu) != complement) return setError("a stored block's length is damaged");
        in_.skip(4);
        if (in_.size() - in_.position() < length) return setError("the stream is truncated");
        // At once: the page stores its pictures' pixels in such blocks, megabytes of them.
        const uint8_t* bytes = in_.at(in_.position());
        // With 10 bytes of room and a block of 25, ten are copied and overflowed_ is set. A block
        // that just fills the room is not an overflow.
        const size_t room = limit_ - std::min(limit_, out_.size());
        out_.insert(out_.end(), bytes, bytes + std::min<size_t>(length, room));
        if (length > room) {
            overflowed_ = true;
            return false;
        }
        in_.skip(length);
        return true;
    }

    bool fixed() {
        uint8_t lengths[kLiteralLengthCodes + kDistanceCodes];
        int s = 0;
        for (; s < 144; ++s)
            lengths[s] = 8;
        for (; s < 256; ++s)
            lengths[s] = 9;
        for (; s < 280; ++s)
            lengths[s] = 7;
        for (; s < kLiteralLengthCodes; ++s)
            lengths[s] = 8;
        for (int d = 0; d < kDistanceCodes; ++d)
            lengths[kLiteralLengthCodes + d] = 5;
        // The lengths above are constants that build() accepts, so its result needs no check.
        // Symbols 286 and 287 and distances 30 and 31 get codes here but mean nothing; codes()
        // refuses them when they turn up.
        literals_.build(lengths, kLiteralLengthCodes, Huffman::Gaps::Allowed);
        distances_.build(lengths + kLiteralLengthCodes, kDistanceCodes, Huffman::Gaps::Allowed);
        return codes();
    }

    bool dynamic() {
        uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!in_.read(5, hlit) || !in_.read(5, hdist) || !in_.read(4, hclen))
            return setError("the stream is truncated");
        const int literalCount = static_cast<int>(hlit) + 257, distanceCount = static_cast<int>(hdist) + 1;
        if (literalCount > 286 || distanceCount > 30) return setError("too many length or distance codes");
        uint8_t codeLengths[19] = {};
        // hclen + 4 is at most 19, the size of the array. Lengths the stream does not send stay 0,
        // which leaves those symbols out.
        for (uint32_t i = 0; i < hclen + 4; ++i) {
            uint32_t len = 0;
            if (!in_.read(3, len)) return setError("the stream is truncated");
            codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(len);
        }
        Huffman lengthCode;
        if (!lengthCode.build(codeLengths, 19, Huffman::Gaps::Refused)) return setError("bad code-length code");

        uint8_t lengths[kLiteralLengthCodes + kDistanceCodes] = {};
        // Both codes' lengths come as one run, and a repeat may cross from the literals into the
        // distances, so they are split only after the loop.
        const int total = literalCount + distanceCount;
        for (int i = 0; i < total;) {
            const int symbol = lengthCode.decode(in_);
            if (symbol < 0) return setError("bad code length");
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t repeated = 0;
            uint32_t times = 0;
            bool ok = true;
            // 16 repeats the length before it 3 to 6 times; 17 and 18 write 3 to 10 and 11 to 138
            // zeros. After a length of 8, symbol 16 with extra bits 2 writes five more 8s.
            if (symbol == 16) {
                if (i == 0) return setError("a length repeat with nothing to repeat");
                repeated = lengths[i - 1];
                ok = in_.read(2, times);
                times += 3;
            } else if (symbol == 17) {
                ok = in_.read(3, times);
                times += 3;
            } else {
                ok = in_.read(7, times);
                times += 11;
            }
            if (!ok) return setError("the stream is truncated");
            // Must come before the writes: total is at most 286 + 30 = 316, within the 320 entries
            // of lengths.
            if (i + static_cast<int>(times) > total) return setError("code lengths run past their count");
            while (times-- > 0)
                lengths[i++] = repeated;
        }
        // Without this symbol codes() could leave the block only by an error or a full output.
        if (lengths[kEndOfBlock] == 0) return setError("the block has no end code");
        if (!literals_.build(lengths, literalCount, Huffman::Gaps::OnlyForOneCode)) return setError("bad literal/length code");
        // A block of literals alone may have no distance codes. build() accepts that, and a length
        // symbol in such a block then fails when its distance is decoded.
        if (!distances_.build(lengths + literalCount, distanceCount, Huffman::Gaps::OnlyForOneCode)) return setError("bad distance code");
        return codes();
    }

    bool codes() {
        for (;;) {
            const int symbol = literals_.decode(in_);
            if (symbol < 0)
                return setError(in_.available() == 0 ? "the stream is truncated" : "bad literal/length code");
            if (symbol < 256) {
                if (!emit(static_cast<uint8_t>(symbol))) return false;
                continue;
            }
            if (symbol == kEndOfBlock) return true;
            const int lengthIndex = symbol - 257;
            if (lengthIndex >= 29) return setError("bad length code");
            uint32_t extra = 0;
            if (!in_.read(kLengthExtra[lengthIndex], extra)) return setError("the stream is truncated");
            const size_t length = kLengthBase[lengthIndex] + extra;
            const int distanceSymbol = distances_.decode(in_);
            if (distanceSymbol < 0 || distanceSymbol >= 30) return setError("bad distance code");
            if (!in_.read(kDistanceExtra[distanceSymbol], extra)) return setError("the stream is truncated");
            const size_t distance = kDistanceBase[distanceSymbol] + extra;
            // A distance equal to the output's size is allowed and starts at its first byte.
            if (distance > out_.size()) return setError("a distance reaches before the start");
            // Byte by byte: a copy may overlap what it writes (distance < length repeats a run).
            size_t from = out_.size() - distance;
            // from is an index and not a pointer because emit() may make the vector move its
            // storage. With one byte written, length 3 and distance 1 repeat that byte three
            // times.
            for (size_t k = 0; k < length; ++k)
                if (!emit(out_[from + k])) return false;
        }
    }

    bool setError(const char* why) {
        error_ = why;
        return false;
    }

    uint32_t adler32() const {
        // Adler-32 keeps a sum of the bytes, starting at 1, and a sum of those sums. The single
        // byte 97 gives 98 for both, so 0x00620062; no output at all gives 1.
        constexpr uint32_t kModulus = 65521;
        uint32_t a = 1, b = 0;
        size_t i = 0;
        while (i < out_.size()) {
            // 5552 bytes is the longest run that cannot overflow 32 bits between reductions.
            const size_t end = std::min(out_.size(), i + 5552);
            for (; i < end; ++i) {
                a += out_[i];
                b += a;
            }
            a %= kModulus;
            b %= kModulus;
        }
        return (b << 16) | a;
    }

    BitReader in_;
    size_t limit_;
    std::vector<uint8_t>& out_;
    Huffman literals_, distances_;
    std::string error_ = "bad data";
    bool overflowed_ = false;
};

} // namespace

InflateOutcome inflateZlib(std::string_view input, size_t limit, std::vector<uint8_t>& out) {
    // The PNG reader knows the exact size it expects; anything bigger is a caller's guess.
    constexpr size_t kLargestReservation = size_t{512} << 20;
    // Only the allocation made ahead is capped. The limit itself still holds, and the vector grows
    // past the reservation if a stream needs it.
    out.reserve(std::min(limit, kLargestReservation));
    return Inflater(input, limit, out).run();
}

} // namespace engine
