// The game's sounds: note run, effects and music, synthesised from seeded patterns and encoded
// as MP3 with LAME (44.1 kHz mono). Same seed, same bytes: nothing here reads the clock.
#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/SoundGen.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = kSoundSampleRate;
constexpr int kBitRateKbps = 96;

using Samples = std::vector<float>;

// Rounds to the nearest sample, so 0.05 s at 44.1 kHz is 2205 samples. Zero and negative times
// give 0; without that test a negative value would turn into a huge size_t. generateSounds checks
// each rendered buffer against this same function, so renderers have to size their buffers with
// it.
size_t samplesFor(double seconds) {
    return seconds <= 0.0 ? 0 : size_t(std::llround(seconds * kRate));
}
double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// splitmix64: tiny, and the same sequence with every compiler and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // The state only ever steps by a fixed constant, wrapping at 64 bits; the shifts and
    // multiplies work on a copy. Changing any constant changes each sound that uses noise or
    // random choices.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
    // is at least 0 and below 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    float noise() { return float(uniform() * 2.0 - 1.0); }
    // Both ends are included: range(0, 3) yields 0, 1, 2 or 3. hi must not be below lo, because hi
    // == lo - 1 would make the divisor zero.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    // Uses up one draw whatever the outcome, so adding or removing a call shifts each later value
    // from the same generator.
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t state_;
};

// One cycle of a harmonic mix, read with linear interpolation: cheap enough for music.
class Wavetable {
public:
    // The nth amplitude in the list belongs to the nth harmonic, so a harmonic that is left out
    // needs a 0.0 to hold its place. The sum is scaled to a peak of 1, which lets callers treat
    // their amplitude argument as the real peak whatever the mix.
    Wavetable(std::initializer_list<double> harmonics) : table_(kSize + 1, 0.0f) {
        double peak = 0.0;
        std::vector<double> values(kSize, 0.0);
        for (size_t i = 0; i < kSize; ++i) {
            int k = 1;
            for (double amplitude : harmonics) {
                values[i] += amplitude * std::sin(2.0 * kPi * k * double(i) / kSize);
                ++k;
            }
            peak = std::max(peak, std::fabs(values[i]));
        }
        for (size_t i = 0; i < kSize; ++i)
            table_[i] = float(values[i] / (peak > 0.0 ? peak : 1.0));
        // A copy of the first sample after the last, so interpolation from index 2047 can read i +
        // 1 and blend back into the start of the cycle.
        table_[kSize] = table_[0];
    }
    /// phase in cycles
    float at(double phase) const {
        // Keeps the fractional part of the phase, so callers can let it grow for the whole note
        // without wrapping it themselves.
        double p = (phase - std::floor(phase)) * kSize;
        size_t i = size_t(p);
        if (i >= kSize) i = 0;
        float f = float(p - double(i));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

private:
    static constexpr size_t kSize = 2048;
    std::vector<float> table_;
};

// Built on first use and then only read. C++ guarantees that a function-local static is
// initialised once even when two threads arrive together, which matters because two workers render
// at the same time.
const Wavetable& sineWave() {
    static const Wavetable w{1.0};
    return w;
}
const Wavetable& softSawWave() {
    static const Wavetable w{1.0, 0.45, 0.28, 0.18, 0.11, 0.07, 0.04};
    return w;
}
// Odd harmonics only; the zeros hold the places of the even ones.
const Wavetable& softSquareWave() {
    static const Wavetable w{1.0, 0.0, 0.30, 0.0, 0.14, 0.0, 0.07};
    return w;
}
const Wavetable& pluckWave() {
    static const Wavetable w{1.0, 0.6, 0.32, 0.2, 0.1, 0.05};
    return w;
}
const Wavetable& bassWave() {
    static const Wavetable w{1.0, 0.5, 0.18, 0.06};
    return w;
}
const Wavetable& brassWave() {
    static const Wavetable w{1.0, 0.7, 0.5, 0.36, 0.25, 0.16, 0.1, 0.06};
    return w;
}

// A buffer that notes are added into; a looping track wraps tails round to its start so the
// loop point is seamless.
class Mix {
public:
    // The length is fixed here and add never grows it, so what take returns always has
    // samplesFor(seconds) samples.
    Mix(double seconds, bool wrap) : data_(samplesFor(seconds), 0.0f), wrap_(wrap) {}
    // Negative positions are dropped. Positions past the end are dropped too, unless the mix
    // wraps: in a 10 s loop of 441000 samples, index 441100 is added to sample 100. The modulo
    // also covers tails longer than the whole buffer.
    void add(int64_t index, float value) {
        if (index < 0 || data_.empty()) return;
        size_t i = size_t(index);
        if (i < data_.size())
            data_[i] += value;
        else if (wrap_)
            data_[i % data_.size()] += value;
    }
    int64_t indexOf(double seconds) const { return std::llround(seconds * kRate); }
    // Moves the samples out, so call it once, after the last note has been added.
    Samples take() { return std::move(data_); }
    size_t size() const { return data_.size(); }

private:
    Samples data_;
    bool wrap_;
};

// The level rises from 0 to 1, then falls exponentially towards sustain until the hold ends, then
// goes linearly to 0. The release comes on top of the hold, so a note lasts hold + release.
struct Envelope {
    double attack = 0.005; // s, linear rise
    double decay = 0.3;    // s, time constant towards sustain
    double sustain = 0.0;  // level held after the decay
    double release = 0.05; // s, linear fall after the hold
};

// Level at t seconds into a note held for hold seconds. With the default envelope and a hold of
// 0.305 s, the level has fallen to exp(-1), about 0.37, when the release starts, and halfway
// through the 0.05 s release it is about 0.18.
double envelopeLevel(const Envelope& e, double t, double hold) {
    auto before = [&](double x) {
        if (x < e.attack) return x / e.attack;
        return e.sustain + (1.0 - e.sustain) * std::exp(-(x - e.attack) / e.decay);
    };
    if (t < hold) return before(t);
    // Avoids dividing by a zero release; such a note stops dead at the end of its hold.
    if (e.release <= 0.0) return 0.0;
    // The release starts from the level actually reached, so a note let go during its attack or
    // decay does not jump.
    return before(hold) * std::max(0.0, 1.0 - (t - hold) / e.release);
}

void playTone(Mix& mix, double start, double hold, double hz, const Wavetable& wave, const Envelope& env,
              float amplitude, double vibratoDepth = 0.0) {
    // Covers the release as well as the hold. If the sum is zero or less, nothing is played.
    const size_t n = samplesFor(hold + env.release);
    const int64_t first = mix.indexOf(start);
    // Phase is added up sample by sample instead of computed as hz * t, so the vibrato bends the
    // pitch without breaking the waveform.
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The depth is a fraction of the pitch: 0.004 swings it 0.4% either way, five times a
        // second.
        const double wobble = vibratoDepth > 0.0 ? 1.0 + vibratoDepth * std::sin(2.0 * kPi * 5.0 * t) : 1.0;
        mix.add(first + int64_t(i), amplitude * float(envelopeLevel(env, t, hold)) * wave.at(phase));
        phase += hz * wobble / kRate;
    }
}

struct Partial {
    double ratio;
    double amplitude;
    double decay; // s
};

// A struck bar: inharmonic partials that die away at their own rates.
void playStruck(Mix& mix, double start, double seconds, double hz, float amplitude,
                std::initializer_list<Partial> partials) {
    const size_t n = samplesFor(seconds);
    const int64_t first = mix.indexOf(start);
    const double attack = 0.002;
    // At most 30 ms, and no more than a quarter of a short sound: a 0.08 s tick fades over its
    // last 0.02 s.
    const double fadeOut = std::min(0.03, seconds * 0.25);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Leaves out partials near or above half the sample rate, which would fold back as false
        // lower tones. For a marimba note at C7 (2093 Hz), the 9.2 partial would be 19256 Hz and
        // is skipped, while the 3.93 one at about 8225 Hz stays.
        if (f > 16000.0) continue;
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            double level = p.amplitude * std::exp(-t / p.decay);
            // A 2 ms raised-cosine rise from 0, so the strike does not begin with a click.
            if (t < attack) level *= 0.5 - 0.5 * std::cos(kPi * t / attack);
            // Brings the partial to zero by the end of its time even if it is still ringing, so
            // cutting it off there is not heard as a click.
            if (t > seconds - fadeOut) level *= std::max(0.0, (seconds - t) / fadeOut);
            mix.add(first + int64_t(i), amplitude * float(level) * sineWave().at(phase));
            phase += f / kRate;
        }
    }
}

// ring stretches only the two lowest partials; the upper two keep fixed short decays, so the tap
// of the mallet stays the same however long the note rings.
void playMarimba(Mix& mix, double start, double seconds, double hz, float amplitude, double ring = 0.35) {
    playStruck(mix, start, seconds, hz, amplitude,
               {{1.0, 1.0, ring}, {2.0, 0.12, ring * 0.5}, {3.93, 0.28, 0.06}, {9.2, 0.07, 0.02}});
}

// Unlike the marimba, all five decays scale with ring, and higher partials die sooner, so the tone
// grows duller as it fades.
void playBell(Mix& mix, double start, double seconds, double hz, float amplitude, double ring = 0.3) {
    playStruck(mix, start, seconds, hz, amplitude,
               {{1.0, 1.0, ring},
                {2.0, 0.45, ring * 0.7},
                {3.01, 0.22, ring * 0.5},
                {4.2, 0.16, ring * 0.3},
                {5.43, 0.1, ring * 0.2}});
}

// Chamberlin state-variable filter; stable for the cut-offs used here (well under rate/6).
class BandPass {
public:
    // Less damping gives a narrower, more resonant band. The object carries state from sample to
    // sample, so use a new one for each sound and feed it samples in order.
    explicit BandPass(double damping) : damping_(damping) {}
    float process(float x, double cutoff) {
        // Limits the cut-off to a seventh of the sample rate, 6300 Hz at 44.1 kHz, to keep the
        // filter stable.
        const double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 7.0) / kRate);
        // The order matters: low takes the band value of the previous sample, high takes the new
        // low, and band takes the new high.
        low_ += f * band_;
        const double high = x - low_ - damping_ * band_;
        band_ += f * high;
        return float(band_);
    }

private:
    double damping_;
    double low_ = 0.0;
    double band_ = 0.0;
};

class OnePole {
public:
    float lowPass(float x, double cutoff) {
        // The coefficient is worked out per call, so the cut-off may sweep from one sample to the
        // next.
        const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
        state_ += a * (x - state_);
        return float(state_);
    }
    // What the low-pass leaves over. It advances the same state as lowPass, so use an instance for
    // one or the other, not both on the same signal.
    float highPass(float x, double cutoff) { return x - lowPass(x, cutoff); }

private:
    double state_ = 0.0;
};

// Scales the largest absolute sample to peak, up as well as down, so within a renderer only the
// relative levels of the layers count.
void normalise(Samples& s, float peak) {
    float top = 0.0f;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    // A silent or empty buffer is left as it is, which avoids dividing by zero.
    if (top <= 0.0f) return;
    const float gain = peak / top;
    for (float& v : s)
        v *= gain;
}

// Linear ramps that make the very first and last samples exactly zero. Lengths are limited to the
// buffer, and a length of 0 skips that edge, so there is no division by zero.
void fadeEdges(Samples& s, double fadeIn, double fadeOut) {
    const size_t in = std::min(s.size(), samplesFor(fadeIn));
    const size_t out = std::min(s.size(), samplesFor(fadeOut));
    for (size_t i = 0; i < in; ++i)
        s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= float(i) / float(out);
}

// --- Note run ------------------------------------------------------------------------------

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Turns a scale degree of any sign into a MIDI note; 0 is the tonic and 7 the tonic an octave up.
// In C major from 72, degree 8 is octave 1, step 1, giving 86.
int scaleNote(int tonic, const int* scale, int degree) {
    // Plain division rounds towards zero, so negative degrees need their own form to round down:
    // -1 gives octave -1 and step 6, the seventh just below the tonic. That keeps step within
    // 0..6, the bounds of the scale table.
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    const int step = degree - octave * 7;
    return tonic + 12 * octave + scale[step];
}

Samples renderNote(int number, double seconds) {
    // 1 is C5; each file is one step up a C major scale, 15 is C7.
    Mix mix(seconds, false);
    const double hz = midiToHz(scaleNote(72, kMajor, number - 1));
    playMarimba(mix, 0.0, seconds, hz, 0.8f, 0.32);
    // A faint bell an octave up brightens the strike; normalising afterwards gives each note of
    // the run the same peak.
    playBell(mix, 0.0, seconds, hz * 2.0, 0.08f, 0.2);
    Samples s = mix.take();
    normalise(s, 0.8f);
    return s;
}

// --- Effects -------------------------------------------------------------------------------

Samples renderTileSlide(double seconds) {
    Samples s(samplesFor(seconds));
    // Each effect that uses noise has its own fixed seed, so altering one sound leaves the noise
    // of the others unchanged.
    Rng rng(101);
    BandPass filter(0.6);
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = double(i) / double(s.size());
        // A squared-sine swell, weighted to the front, that is zero at the start and nearly so at
        // the end, so this sound needs no fadeEdges.
        const double env = std::pow(std::sin(kPi * x), 2.0) * (1.0 - 0.4 * x);
        // The band sweeps from 700 Hz up to 2900 Hz over the length of the sound.
        s[i] = float(env) * filter.process(rng.noise(), 700.0 + 2200.0 * x);
    }
    normalise(s, 0.7f);
    return s;
}

Samples renderTilePlace(double seconds) {
    Samples s(samplesFor(seconds));
    Rng rng(102);
    OnePole click;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The pitch drops from 400 Hz towards 140 Hz with a 15 ms time constant, which makes the
        // thud.
        const double hz = 140.0 + 260.0 * std::exp(-t / 0.015);
        const double body = std::exp(-t / 0.045) * std::min(1.0, t / 0.001);
        // Runs at 2.7 times the phase of the body, so it follows the same pitch drop while staying
        // out of tune with it.
        const double wood = 0.35 * std::exp(-t / 0.018) * std::sin(2.0 * kPi * 2.7 * phase);
        const double tick = 0.3 * std::exp(-t / 0.003) * click.highPass(rng.noise(), 2000.0);
        s[i] = float(body * std::sin(2.0 * kPi * phase) + wood + tick);
        phase += hz / kRate;
    }
    // No fade-in, so the attack keeps its edge. Fading comes before normalising, so the peak is
    // measured on the finished shape.
    fadeEdges(s, 0.0, 0.02);
    normalise(s, 0.85f);
    return s;
}

Samples renderUnlocked(double seconds) {
    Mix mix(seconds, false);
    // The latch, then a rising E-B-E chime.
    double phase = 0.0;
    for (size_t i = 0; i < samplesFor(0.06); ++i) {
        const double t = double(i) / kRate;
        mix.add(int64_t(i), float(0.6 * std::exp(-t / 0.02) * std::sin(2.0 * kPi * phase)));
        phase += (120.0 + 120.0 * std::exp(-t / 0.01)) / kRate;
    }
    // Each bell gets the time left after its start, so its own closing fade ends with the buffer
    // instead of being cut off.
    playBell(mix, 0.02, seconds - 0.02, midiToHz(88), 0.45f, 0.2);
    playBell(mix, 0.10, seconds - 0.10, midiToHz(95), 0.4f, 0.2);
    playBell(mix, 0.18, seconds - 0.18, midiToHz(100), 0.35f, 0.22);
    Samples s = mix.take();
    normalise(s, 0.8f);
    return s;
}

Samples renderLockOut(double seconds) {
    Mix mix(seconds, false);
    const Envelope env{0.006, 0.25, 0.5, 0.05};
    playTone(mix, 0.0, 0.2, midiToHz(55), softSquareWave(), env, 0.5f);
    // Hold and 0.05 s release together end 10 ms before the buffer does. The hold is positive only
    // when seconds is above 0.31.
    playTone(mix, 0.25, seconds - 0.25 - 0.06, midiToHz(50), softSquareWave(), env, 0.5f);
    Samples s = mix.take();
    // Filtering changes the peak, so it has to come before normalise.
    OnePole soften;
    for (float& v : s)
        v = soften.lowPass(v, 1400.0);
    fadeEdges(s, 0.0, 0.03);
    normalise(s, 0.6f); // a held square is loud for its peak
    return s;
}

Samples renderStar(double seconds) {
    Mix mix(seconds, false);
    const int run[] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.05 * i;
        playBell(mix, at, seconds - at, midiToHz(run[i]), 0.4f, 0.28);
    }
    Rng rng(103);
    // Fourteen short sparkles start between 0.15 s and 0.60 s, at 3000 to 6000 Hz. Each takes two
    // draws, the time first and then the pitch; swapping them would change the sound.
    for (int i = 0; i < 14; ++i) {
        const double at = 0.15 + 0.45 * rng.uniform();
        // In a short sound the time left may be less than 0.12 s, or even negative, in which case
        // playStruck adds nothing.
        playStruck(mix, at, std::min(0.12, seconds - at), 3000.0 + 3000.0 * rng.uniform(), 0.08f,
                   {{1.0, 1.0, 0.03}});
    }
    Samples s = mix.take();
    normalise(s, 0.8f);
    return s;
}

Samples renderButton(double seconds) {
    Samples s(samplesFor(seconds));
    Rng rng(104);
    OnePole click;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double hz = 700.0 + 500.0 * std::exp(-t / 0.01);
        // A 0.5 ms rise and an 18 ms decay make a pop rather than a tone, while the pitch falls
        // from 1200 Hz towards 700 Hz.
        const double pop = std::exp(-t / 0.018) * std::min(1.0, t / 0.0005);
        s[i] = float(pop * std::sin(2.0 * kPi * phase) +
                     0.2 * std::exp(-t / 0.002) * click.highPass(rng.noise(), 3000.0));
        phase += hz / kRate;
    }
    fadeEdges(s, 0.0, 0.01);
    normalise(s, 0.8f);
    return s;
}

Samples renderClear(double seconds) {
    Mix mix(seconds, false);
    Rng rng(105);
    BandPass filter(0.7);
    const size_t whoosh = samplesFor(0.35);
    for (size_t i = 0; i < whoosh; ++i) {
        // Goes from 0 to 1 over the whoosh. The cut-off uses its square, so the sweep from 400 to
        // 4000 Hz starts slowly and speeds up.
        const double x = double(i) / double(whoosh);
        mix.add(int64_t(i),
                float(0.5 * std::sin(kPi * x)) * filter.process(rng.noise(), 400.0 + 3600.0 * x * x));
    }
    // The three notes of a C major chord, struck together while the whoosh is still swelling.
    for (int midi : {84, 88, 91})
        playMarimba(mix, 0.05, seconds - 0.05, midiToHz(midi), 0.35f, 0.25);
    Samples s = mix.take();
    normalise(s, 0.8f);
    return s;
}

Samples renderDetonate(double seconds) {
    Samples s(samplesFor(seconds));
    Rng rng(106);
    OnePole rumble;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.003);
        const double hz = 35.0 + 55.0 * std::exp(-t / 0.12);
        const double boom = attack * std::exp(-t / 0.35) * std::sin(2.0 * kPi * phase);
        // The noise starts bright at 5000 Hz and closes towards 200 Hz as the boom drops in pitch,
        // so a crack turns into a rumble.
        const double cutoff = 200.0 + 4800.0 * std::exp(-t / 0.12);
        const double noise = attack * std::exp(-t / 0.3) * rumble.lowPass(rng.noise(), cutoff) * 2.5;
        // Chance is per sample, so 0.002 means about 88 crackles a second at the start, thinning
        // out with time. A hit takes an extra draw from the generator that also feeds the rumble,
        // so it alters the noise after it.
        const double crackle = rng.chance(0.002 * std::exp(-t / 0.4)) ? 0.5 * rng.noise() : 0.0;
        // Squashes the sum of the layers smoothly into -1..1; overlapping peaks thicken the sound
        // instead of setting the gain for all of it.
        s[i] = float(std::tanh(1.8 * (boom + noise + crackle)));
        phase += hz / kRate;
    }
    fadeEdges(s, 0.0, 0.1);
    normalise(s, 0.8f); // headroom: the encoder overshoots on the blast
    return s;
}

Samples renderTileRebound(double seconds) {
    Samples s(samplesFor(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // A 14 Hz wobble of up to 130 Hz that settles down, on top of a slow rise of 80 Hz per
        // second.
        const double hz = 260.0 + 130.0 * std::sin(2.0 * kPi * 14.0 * t) * std::exp(-t / 0.15) + 80.0 * t;
        const double env = std::exp(-t / 0.12) * std::min(1.0, t / 0.003);
        s[i] = float(env * (std::sin(2.0 * kPi * phase) + 0.3 * std::sin(4.0 * kPi * phase)));
        phase += hz / kRate;
    }
    fadeEdges(s, 0.0, 0.03);
    normalise(s, 0.8f);
    return s;
}

Samples renderPanicCountdown(double seconds) {
    // Three, two, one: a beep on each whole second, the last one higher and held.
    Mix mix(seconds, false);
    // A sustain of 1.0 leaves the decay nothing to do, so the beep stays at full level until
    // released.
    const Envelope beep{0.005, 1.0, 1.0, 0.03};
    playTone(mix, 0.0, 0.18, 880.0, softSquareWave(), beep, 0.5f);
    playTone(mix, 1.0, 0.18, 880.0, softSquareWave(), beep, 0.5f);
    // The hold and release end at 2.95 s, so in a 3 s file the last beep finishes by itself.
    playTone(mix, 2.0, 0.8, 1320.0, softSquareWave(), Envelope{0.005, 0.5, 0.3, 0.15}, 0.55f);
    // Quiet ticks on the half seconds between the beeps.
    for (double at : {0.5, 1.5})
        playStruck(mix, at, 0.08, 2000.0, 0.25f, {{1.0, 1.0, 0.01}});
    Samples s = mix.take();
    normalise(s, 0.8f);
    return s;
}

Samples renderLevelWin(double seconds) {
    Mix mix(seconds, false);
    const Envelope brass{0.02, 0.4, 0.7, 0.08};
    const int lead[] = {72, 76, 79};
    // Notes start 0.12 s apart but last 0.18 s with their release, so they overlap slightly.
    for (int i = 0; i < 3; ++i)
        playTone(mix, 0.12 * i, 0.1, midiToHz(lead[i]), brassWave(), brass, 0.3f);
    // The chord enters where a fourth lead note would, at 0.36 s, and with its hold and release
    // runs until 1.71 s.
    const Envelope held{0.03, 0.6, 0.6, 0.4};
    for (int midi : {72, 76, 79, 84})
        playTone(mix, 0.36, 0.95, midiToHz(midi), brassWave(), held, 0.2f, 0.004);
    for (int i = 0; i < 4; ++i) {
        const double at = 0.36 + 0.06 * i;
        playMarimba(mix, at, seconds - at, midiToHz(84 + kMajor[(2 * i) % 7] + (i == 3 ? 12 : 0)), 0.2f, 0.3);
    }
    Samples s = mix.take();
    OnePole soften;
    for (float& v : s)
        v = soften.lowPass(v, 5000.0);
    fadeEdges(s, 0.0, 0.05);
    normalise(s, 0.85f);
    return s;
}

// --- Music ---------------------------------------------------------------------------------

enum class Lead { Marimba, SoftSquare, Pluck, Bell };
// Chooses the bass and drum patterns. Drive also gets a quieter pad and an arpeggio, and shares
// its bass pattern with Fuse.
enum class Groove { Soft, Pop, Drive, Fuse };

// One row describes a whole track. There is no tempo field: the tempo follows from bars and the
// length that the catalogue gives.
struct MusicStyle {
    const char* name;
    // Seeds the harmony and tune; seed + 1 and seed + 2 drive the noise of the snare and hat.
    uint64_t seed;
    int bars; // the length is split into whole bars of 4 beats
    // Selects both the scale and the table the chord progression is drawn from.
    bool minor;
    int tonic; // MIDI note of the tonic in the bass octave
    Lead lead;
    Groove groove;
    // A looping track wraps its tails to the start and has no closing bar or fades; the others end
    // on the tonic and fade out.
    bool loop;
};

constexpr MusicStyle kMusic[] = {
    {"intro.mp3", 11, 8, false, 41, Lead::Marimba, Groove::Soft, true},
    {"panic.mp3", 23, 12, true, 45, Lead::SoftSquare, Groove::Drive, true},
    {"detonator.mp3", 37, 12, true, 38, Lead::Pluck, Groove::Fuse, true},
    {"general1.mp3", 41, 12, false, 36, Lead::Marimba, Groove::Pop, false},
    {"general2.mp3", 53, 16, false, 43, Lead::Bell, Groove::Pop, false},
    {"general3.mp3", 67, 16, true, 40, Lead::Pluck, Groove::Pop, false},
    {"general4.mp3", 79, 16, false, 39, Lead::Marimba, Groove::Soft, false},
};

// Chord roots as scale degrees, four bars a cycle.
constexpr int kMajorProgressions[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 5, 4}};
// renderMusic draws a row with range(0, 3) for both tables, so a row added here is not picked
// until that range changes.
constexpr int kMinorProgressions[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 5, 3, 4}};

struct MelodyNote {
    int step;   // eighth-note step within the bar, 0..7
    int length; // in eighth notes
    int degree; // scale degree above the melody tonic; < -50 is a rest
};

// Far outside the 2..14 that composePhrase can produce, so no real note is mistaken for a rest.
constexpr int kRest = -100;

// Eighth-note rhythms of one bar (lengths adding up to 8).
const std::vector<std::vector<int>> kRhythms = {{2, 2, 2, 2}, {1, 1, 2, 2, 2},    {3, 1, 2, 2}, {2, 1, 1, 4},
                                                {4, 2, 2},    {1, 1, 1, 1, 2, 2}, {2, 2, 4},    {3, 3, 2}};

// True for the root, third and fifth in any octave. The second + 7 keeps the remainder positive:
// degree 4 over root 5 gives 6, not a chord tone, while degree 9 gives 4, the fifth.
bool isChordTone(int degree, int chordRoot) {
    const int d = ((degree - chordRoot) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// Four bars of tune over the progression: a random walk on the scale that lands on chord tones
// on the strong beats.
std::vector<std::vector<MelodyNote>> composePhrase(Rng& rng, const int* progression, int& degree) {
    std::vector<std::vector<MelodyNote>> bars(4);
    // Single steps are listed twice to make them likelier than leaps, and the moves add up to
    // zero, so the tune has no built-in drift. The range(0, 8) below has to match the nine
    // entries.
    const int moves[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
    for (int bar = 0; bar < 4; ++bar) {
        const auto& rhythm = kRhythms[size_t(rng.range(0, int(kRhythms.size()) - 1))];
        int step = 0;
        for (int length : rhythm) {
            // degree belongs to the caller, so the walk carries on from bar to bar and from one
            // phrase into the next.
            degree = std::clamp(degree + moves[rng.range(0, 8)], 4, 13);
            // The first and third beats. A rhythm such as 3, 3, 2 has no note starting at step 4,
            // so only its first note is nudged.
            if (step == 0 || step == 4) {
                // Nudge to the nearest chord tone, preferring downwards for a singable line.
                for (int off : {0, -1, 1, -2, 2}) {
                    // A scale degree is never more than one step from a chord tone. Degree 6 over
                    // root 0 fails at 6 and 5 and settles on 7, the tonic.
                    if (isChordTone(degree + off, progression[bar])) {
                        degree = std::clamp(degree + off, 2, 14);
                        break;
                    }
                }
            }
            // The first note of a bar always sounds, and no draw is made for it. A rest hides the
            // note, but the walk has still moved.
            const bool rest = step != 0 && rng.chance(0.12);
            bars[size_t(bar)].push_back({step, length, rest ? kRest : degree});
            step += length;
        }
    }
    return bars;
}

// One-shot drum sounds, mixed in at their steps.
Samples drumKick() {
    Samples s(samplesFor(0.3));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] = float(std::exp(-t / 0.11) * std::min(1.0, t / 0.002) * std::sin(2.0 * kPi * phase));
        // The pitch falls from 115 Hz towards 45 Hz within the first hundredths of a second,
        // giving the kick its punch.
        phase += (45.0 + 70.0 * std::exp(-t / 0.03)) / kRate;
    }
    return s;
}
Samples drumSnare(uint64_t seed) {
    Samples s(samplesFor(0.2));
    Rng rng(seed);
    BandPass filter(0.9);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The pitch is constant here, so the phase can come straight from t without being added
        // up.
        const double tone = 0.4 * std::exp(-t / 0.03) * std::sin(2.0 * kPi * 190.0 * t);
        s[i] = float(std::exp(-t / 0.055) * (filter.process(rng.noise(), 1800.0) * 1.5 + tone));
    }
    return s;
}
Samples drumHat(uint64_t seed) {
    Samples s(samplesFor(0.05));
    Rng rng(seed);
    OnePole filter;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] = float(std::exp(-t / 0.011)) * filter.highPass(rng.noise(), 7000.0);
    }
    return s;
}
// Played at two pitches by renderMusic to make the tick and the tock. After its 30 ms it has died
// to exp(-6), about 0.25%, so it needs no fade.
Samples drumTick(double hz) {
    Samples s(samplesFor(0.03));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] = float(std::exp(-t / 0.005) * std::sin(2.0 * kPi * hz * t));
    }
    return s;
}

// The drum buffer is only read, so one rendering serves a whole track. Hits near the end of a
// looping track wrap through Mix::add.
void addOneShot(Mix& mix, const Samples& sound, double at, float gain) {
    const int64_t first = mix.indexOf(at);
    for (size_t i = 0; i < sound.size(); ++i)
        mix.add(first + int64_t(i), gain * sound[i]);
}

// Marimba and bell ring 0.4 and 0.5 s past the written length, so notes run into each other; the
// soft square stops short of it to separate them. The amplitude factors balance the instruments.
void playLead(Mix& mix, Lead lead, double start, double length, double hz, float amplitude) {
    switch (lead) {
    case Lead::Marimba:
        playMarimba(mix, start, length + 0.4, hz, amplitude, 0.3);
        break;
    case Lead::Bell:
        playBell(mix, start, length + 0.5, hz, amplitude * 0.8f, 0.35);
        break;
    case Lead::SoftSquare:
        playTone(mix, start, length * 0.85, hz, softSquareWave(), Envelope{0.01, 0.2, 0.6, 0.05},
                 amplitude * 0.6f);
        break;
    case Lead::Pluck:
        playTone(mix, start, length, hz, pluckWave(), Envelope{0.003, 0.12, 0.15, 0.08}, amplitude * 0.8f);
        break;
    }
}

Samples renderMusic(const MusicStyle& style, double seconds) {
    // This generator is drawn from in a fixed order: progression, phrase A, phrase B. The drums
    // have generators of their own, so changing them leaves the tune alone.
    Rng rng(style.seed);
    Mix mix(seconds, style.loop);
    const int* scale = style.minor ? kMinor : kMajor;
    const int* progression =
        style.minor ? kMinorProgressions[rng.range(0, 3)] : kMajorProgressions[rng.range(0, 3)];
    // The bars fill the length exactly, which a seamless loop needs. For example, 24 s over 12
    // bars gives 2 s bars and 0.25 s eighths.
    const double bar = seconds / style.bars;
    const double eighth = bar / 8.0;
    const int melodyTonic = style.tonic + 24;
    const int padTonic = style.tonic + 12;

    // The tune starts around the tonic one octave above melodyTonic, inside the walk's range of
    // 4..13.
    int degree = 7;
    const auto phraseA = composePhrase(rng, progression, degree);
    const auto phraseB = composePhrase(rng, progression, degree);

    const Samples kick = drumKick();
    const Samples snare = drumSnare(style.seed + 1);
    const Samples hat = drumHat(style.seed + 2);
    const Samples tick = drumTick(2400.0);
    const Samples tock = drumTick(1800.0);

    for (int b = 0; b < style.bars; ++b) {
        const double t0 = b * bar;
        const int chord = progression[b % 4];
        // Only tracks that do not loop have a closing bar; it is forced onto the tonic chord,
        // whatever the progression says.
        const bool finalBar = !style.loop && b == style.bars - 1;
        const int chordRoot = finalBar ? 0 : chord;

        // Pad: the triad, two slightly detuned voices each.
        const Envelope pad{0.15, 0.8, 0.75, 0.45};
        // Scale degrees 0, 2 and 4 above the chord root make the triad, major or minor as the
        // scale decides.
        for (int voice = 0; voice < 3; ++voice) {
            const double hz = midiToHz(scaleNote(padTonic, scale, chordRoot + 2 * voice));
            const float amp = style.groove == Groove::Drive ? 0.045f : 0.06f;
            // The two voices sit 0.23% above and below the pitch, about 4 cents each, so at 440 Hz
            // they beat roughly twice a second.
            playTone(mix, t0, bar, hz * 1.0023, softSawWave(), pad, amp);
            playTone(mix, t0, bar, hz * 0.9977, softSawWave(), pad, amp);
        }

        // Bass.
        const double root = midiToHz(scaleNote(style.tonic, scale, chordRoot));
        // Four scale steps above the chord root.
        const double fifth = midiToHz(scaleNote(style.tonic, scale, chordRoot + 4));
        const Envelope bass{0.005, 0.25, 0.45, 0.06};
        if (finalBar) {
            playTone(mix, t0, bar * 0.9, root, bassWave(), Envelope{0.005, 0.6, 0.3, 0.3}, 0.32f);
        } else if (style.groove == Groove::Soft) {
            playTone(mix, t0, eighth * 3.8, root, bassWave(), bass, 0.3f);
            playTone(mix, t0 + 4 * eighth, eighth * 3.8, fifth, bassWave(), bass, 0.26f);
        } else if (style.groove == Groove::Pop) {
            // One note per beat: root twice, then the fifth, then the root an octave up.
            const double walk[4] = {root, root, fifth, root * 2.0};
            for (int q = 0; q < 4; ++q)
                playTone(mix, t0 + 2 * q * eighth, eighth * 1.8, walk[q], bassWave(), bass, 0.28f);
        } else {
            // Drive and Fuse: repeated eighths that jump up an octave on the fourth and eighth.
            for (int e = 0; e < 8; ++e)
                playTone(mix, t0 + e * eighth, eighth * 0.8, (e % 4 == 3) ? root * 2.0 : root, bassWave(),
                         bass, 0.26f);
        }

        // Tune: A B A B ..., the last note of a closing track on the tonic.
        const auto& phrase = ((b / 4) % 2 == 0) ? phraseA : phraseB;
        if (finalBar) {
            playLead(mix, style.lead, t0, bar * 0.8, midiToHz(scaleNote(melodyTonic, scale, 7)), 0.3f);
        } else {
            for (const MelodyNote& note : phrase[size_t(b % 4)]) {
                if (note.degree == kRest) continue;
                // Steps and lengths are counted in eighths, so both are multiplied by the same
                // unit.
                playLead(mix, style.lead, t0 + note.step * eighth, note.length * eighth,
                         midiToHz(scaleNote(melodyTonic, scale, note.degree)), 0.3f);
            }
        }

        // A sixteenth-note arpeggio drives the panic track.
        if (style.groove == Groove::Drive && !finalBar) {
            // Sixteen notes of half an eighth each; the four-note figure of root, third, fifth and
            // octave repeats once per beat.
            for (int s = 0; s < 16; ++s) {
                const int arp[4] = {0, 2, 4, 7};
                const double hz = midiToHz(scaleNote(padTonic + 12, scale, chordRoot + arp[s % 4]));
                playTone(mix, t0 + s * eighth / 2.0, eighth * 0.4, hz, pluckWave(),
                         Envelope{0.002, 0.05, 0.0, 0.03}, 0.07f);
            }
        }

        // Drums.
        if (finalBar) {
            // One kick opens the closing bar, and the continue skips the drum pattern so the last
            // chord rings alone.
            addOneShot(mix, kick, t0, 0.45f);
            continue;
        }
        for (int e = 0; e < 8; ++e) {
            const double at = t0 + e * eighth;
            switch (style.groove) {
            case Groove::Soft:
                if (e == 0) addOneShot(mix, kick, at, 0.3f);
                if (e == 2 || e == 6) addOneShot(mix, hat, at, 0.06f);
                break;
            case Groove::Pop:
                // Every second bar gets an extra kick just after the third beat.
                if (e == 0 || e == 4 || (e == 5 && b % 2 == 1)) addOneShot(mix, kick, at, 0.42f);
                if (e == 2 || e == 6) addOneShot(mix, snare, at, 0.18f);
                addOneShot(mix, hat, at, e % 2 == 0 ? 0.08f : 0.05f);
                break;
            case Groove::Drive:
                if (e % 2 == 0) addOneShot(mix, kick, at, 0.42f);
                if (e == 2 || e == 6) addOneShot(mix, snare, at, 0.2f);
                addOneShot(mix, hat, at, 0.08f);
                // Softer hits halfway between the eighths make the hats run in sixteenths.
                addOneShot(mix, hat, at + eighth / 2.0, 0.04f);
                break;
            case Groove::Fuse:
                // A clock that will not stop ticking.
                addOneShot(mix, e % 2 == 0 ? tick : tock, at, 0.16f);
                if (e == 0 || e == 3 || e == 4) addOneShot(mix, kick, at, 0.45f);
                if (e == 6) addOneShot(mix, snare, at, 0.16f);
                break;
            }
        }
    }

    Samples s = mix.take();
    normalise(s, 0.85f);
    // A loop must stay unfaded, or it would dip to silence at each repeat.
    if (!style.loop) fadeEdges(s, 0.005, 1.2);
    return s;
}

// --- Encoding ------------------------------------------------------------------------------

bool encodeMp3(const Samples& samples, std::string& out, std::string& error) {
    lame_t lame = lame_init();
    if (!lame) {
        error = "lame_init failed";
        return false;
    }
    // Equal input and output rates, so LAME does not resample.
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kBitRateKbps);
    lame_set_quality(lame, 5);
    // The Info frame carries the encoder delay and padding, so players (and our headless
    // backend) know the exact length.
    lame_set_bWriteVbrTag(lame, 1);
    // Stops LAME from adding ID3 tags by itself, so the stream starts with the blank Info frame
    // that is overwritten at offset 0 further down.
    lame_set_write_id3tag_automatic(lame, 0);
    // Has to follow the settings above, which it checks and applies. From here on, each way out
    // closes the encoder.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "lame_init_params failed";
        return false;
    }
    // Clamping comes before scaling, as a value beyond 1 would not fit in a short; full scale maps
    // to 32767 either way.
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));

    // LAME's stated worst case is 1.25 bytes per sample plus 7200; the extra 16384 leaves room for
    // the flush.
    std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200 + 16384);
    size_t used = 0;
    const size_t chunk = 8192;
    bool ok = true;
    for (size_t at = 0; at < pcm.size() && ok; at += chunk) {
        const int count = int(std::min(chunk, pcm.size() - at));
        // The same buffer is passed for left and right because the encoder is set to one channel.
        const int n = lame_encode_buffer(lame, pcm.data() + at, pcm.data() + at, count, mp3.data() + used,
                                         int(mp3.size() - used));
        // Negative means an error. Zero is normal, since LAME holds samples back until it has
        // enough for a frame.
        if (n < 0) {
            error = "lame_encode_buffer failed (" + std::to_string(n) + ")";
            ok = false;
        } else {
            used += size_t(n);
        }
    }
    if (ok) {
        // Drains the frames LAME still holds; without it the end of the sound would be missing. It
        // also has to run before the tag is fetched, as the tag records the totals.
        const int n = lame_encode_flush(lame, mp3.data() + used, int(mp3.size() - used));
        if (n < 0) {
            error = "lame_encode_flush failed";
            ok = false;
        } else {
            used += size_t(n);
        }
    }
    if (ok) {
        // LAME left a blank first frame for the tag; fill it in now the totals are known.
        unsigned char tag[4096];
        const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        // LAME returns the size it needs when the buffer is too small, so a result above sizeof
        // tag means nothing usable was copied. The second test keeps the copy within the bytes
        // produced.
        if (tagSize > sizeof tag || tagSize > used) {
            error = "LAME tag frame does not fit";
            ok = false;
        } else if (tagSize > 0) {
            std::memcpy(mp3.data(), tag, tagSize);
        }
    }
    lame_close(lame);
    // The caller's string is touched only on success.
    if (ok) out.assign(reinterpret_cast<const char*>(mp3.data()), used);
    return ok;
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool writeFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    // Same folder as the target, so the rename stays on one file system and can replace an
    // existing file in one step.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so the check below also catches errors, such as a
        // full disk, that appear only then.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The renderer for one catalogue entry, or null when it has none.
std::function<Samples(double)> rendererFor(const std::string& name) {
    // The note run, 1.mp3 to 15.mp3; the number is captured so that renderNote can work out the
    // pitch.
    for (int n = 1; n <= 15; ++n)
        if (name == std::to_string(n) + ".mp3") return [n](double s) { return renderNote(n, s); };
    // Capturing the row by reference works because kMusic lives as long as the program, so the
    // returned function never outlives it.
    for (const MusicStyle& style : kMusic)
        if (name == style.name) return [&style](double s) { return renderMusic(style, s); };
    struct Named {
        const char* name;
        Samples (*render)(double);
    };
    static const Named effects[] = {
        {"tileSlide.mp3", renderTileSlide},
        {"tilePlace.mp3", renderTilePlace},
        {"unlocked.mp3", renderUnlocked},
        {"lockOut.mp3", renderLockOut},
        {"star.mp3", renderStar},
        {"button.mp3", renderButton},
        {"clear.mp3", renderClear},
        {"detonate.mp3", renderDetonate},
        {"tileRebound.mp3", renderTileRebound},
        {"panicCountdown3Seconds.mp3", renderPanicCountdown},
        {"levelWin.mp3", renderLevelWin},
    };
    for (const Named& effect : effects)
        if (name == effect.name) return effect.render;
    // An empty function, which generateSounds tests for and reports as "no renderer".
    return {};
}

// Renders, encodes and writes each catalogue entry. One failing entry does not stop the rest, but
// the result is then false.
bool generateSounds(const std::string& outDir) {
    const std::filesystem::path folder = std::filesystem::path(outDir) / kSoundFolder;
    std::error_code ec;
    // An existing folder is not an error, so repeated runs work.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "sounds: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return false;
    }
    constexpr size_t count = sizeof kSoundFiles / sizeof kSoundFiles[0];
    // Shared by both workers. Each increment is atomic and returns the old value, so no entry is
    // taken twice or missed.
    std::atomic<size_t> nextIndex{0};
    std::atomic<bool> failed{false};
    std::mutex printMutex;
    auto worker = [&] {
        // Longest first (the music is at the end of the table) so the two workers finish together.
        for (size_t i = nextIndex++; i < count; i = nextIndex++) {
            const SoundEntry& entry = kSoundFiles[count - 1 - i];
            std::string error;
            auto render = rendererFor(entry.name);
            std::string bytes;
            bool ok = false;
            if (!render) {
                error = "no renderer";
            } else {
                Samples samples = render(entry.seconds);
                // Catches a renderer whose buffer does not match the length promised in the
                // catalogue, before anything is encoded.
                if (samples.size() != samplesFor(entry.seconds))
                    error = "rendered " + std::to_string(samples.size()) + " samples";
                else
                    ok = encodeMp3(samples, bytes, error) && writeFile(folder / entry.name, bytes, error);
            }
            if (!ok) {
                failed = true;
                // Only printing needs the lock; failed is atomic, and the other variables used per
                // entry belong to one worker.
                std::lock_guard<std::mutex> lock(printMutex);
                std::fprintf(stderr, "sounds: %s: %s\n", entry.name, error.c_str());
            }
        }
    };
    // Music dominates the time; two workers halve it on a two-core builder.
    std::thread helper(worker);
    // The calling thread runs the same loop as the helper, which makes two workers.
    worker();
    // The helper uses locals of this function by reference, so it has to finish before they go
    // away and before failed is read.
    helper.join();
    return !failed;
}

// Constructed during static initialisation, before main runs, to tie the name "sounds" to
// generateSounds.
static Registrar reg("sounds", &generateSounds);

} // namespace
} // namespace assetgen
