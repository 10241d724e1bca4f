/*
 * Renders the looping track into a zero-filled stereo ring of trackLength samples. The pad, bass,
 * bell and shimmer each turn table entries into a start sample and a waveform lambda and add them
 * through addNote, which wraps past the end to the start. The voices only add, so their order is
 * free. The room must run after all of them, and scaling to the final peak comes last so the
 * reverb counts toward it.
 */
#include "tools/music/synth.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double tau = 6.283185307179586;

double frequency(int midi)
{
    // Equal temperament: 69 gives 440 Hz, 57 gives 220 Hz, 45 gives 110 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a note into both channels around the ring; `voice` gives the note's sample at time t
// (seconds since its start), the envelope is the caller's part of it.
template <class Voice>
void addNote(Stereo& out, size_t start, double seconds, float gain, float pan, Voice voice)
{
    // A tail running past the end sounds at the start. Panning is equal-power: pan -1 puts the
    // whole gain left, while pan 0 gives each side about 0.707 of it.
    size_t length = size_t(seconds * sampleRate);
    float gl = gain * std::sqrt(0.5f * (1 - pan)), gr = gain * std::sqrt(0.5f * (1 + pan));
    for (size_t i = 0; i < length; ++i) {
        float s = float(voice(double(i) / sampleRate));
        size_t at = (start + i) % trackLength;
        out.left[at] += s * gl;
        out.right[at] += s * gr;
    }
}

// Attack, hold and release: a smooth rise, then a slow fall after `hold` seconds.
double swell(double t, double attack, double hold, double release)
{
    // hold is a time from the note's start, not a duration. An attack of 0 never takes this
    // branch, so t / attack never divides by zero.
    if (t < attack)
        return 0.5 - 0.5 * std::cos(tau * 0.5 * t / attack);
    if (t < hold)
        return 1.0;
    double r = (t - hold) / release;
    return r >= 1 ? 0.0 : 0.5 + 0.5 * std::cos(tau * 0.5 * r);
}

struct Chord {
    int bass;
    int notes[4];
};

// i VI III VII iv i VI V VI VII Vsus V, leading back to the first bar.
const Chord progression[bars] = {
    { 45, { 57, 60, 64, 71 } },
    { 41, { 53, 57, 60, 64 } },
    { 48, { 55, 60, 64, 67 } },
    { 43, { 55, 59, 62, 67 } },
    { 38, { 57, 60, 62, 65 } },
    { 45, { 57, 60, 64, 69 } },
    { 41, { 53, 57, 60, 65 } },
    { 40, { 56, 59, 64, 68 } },
    { 41, { 53, 57, 60, 64 } },
    { 43, { 55, 59, 62, 67 } },
    { 40, { 57, 59, 64, 69 } },
    { 40, { 56, 59, 62, 64 } },
};

// The bell's line: per bar, (eighth note within the bar, pitch); 0 pitch is a rest.
struct Step {
    int eighth, pitch;
};
const std::vector<Step> melody[bars] = {
    { { 0, 76 }, { 3, 72 }, { 5, 71 } },
    { { 0, 72 }, { 4, 69 }, { 6, 72 } },
    { { 0, 79 }, { 3, 76 }, { 6, 74 } },
    { { 0, 74 }, { 2, 71 }, { 4, 67 } },
    { { 0, 69 }, { 3, 72 }, { 5, 74 }, { 7, 77 } },
    { { 0, 76 }, { 4, 72 } },
    { { 0, 72 }, { 2, 77 }, { 5, 76 } },
    { { 0, 71 }, { 3, 68 }, { 6, 71 } },
    { { 0, 72 }, { 3, 76 }, { 5, 79 } },
    { { 0, 83 }, { 2, 79 }, { 4, 74 } },
    { { 0, 76 }, { 4, 71 } },
    { { 0, 74 }, { 2, 71 }, { 4, 68 }, { 6, 64 } },
};

void pad(Stereo& out)
{
    for (int bar = 0; bar < bars; ++bar) {
        size_t start = size_t(bar) * beatsPerBar * beatLength;
        double barSeconds = double(beatsPerBar * beatLength) / sampleRate;
        for (int k = 0; k < 4; ++k) {
            double f = frequency(progression[bar].notes[k]);
            double detune = 1.0 + 0.0021 * (k + 1);
            // The note lasts barSeconds + 2.6 s, and the swell reaches 0 at (barSeconds - 0.2) +
            // 2.8 s, the same moment. The pans spread the four notes from -0.5 to 0.5 in thirds.
            addNote(out, start, barSeconds + 2.6, 0.055f, -0.5f + k / 3.0f, [=](double t) {
                double env = swell(t, 1.4, barSeconds - 0.2, 2.8);
                // The second partial is sharpened by 0.21 % per note index, so each note beats
                // slowly. The wobble is a 0.23 Hz swell of ±8 %, offset by k so the notes don't
                // move together.
                double a = tau * f * t, b = tau * f * detune * t;
                double wobble = 1 + 0.08 * std::sin(tau * 0.23 * t + k);
                return env * wobble
                    * (std::sin(a) + 0.8 * std::sin(b) + 0.18 * std::sin(2 * a) + 0.06 * std::sin(3 * b));
            });
        }
    }
}

void bass(Stereo& out)
{
    for (int bar = 0; bar < bars; ++bar)
        for (int beat : { 0, 2 }) {
            size_t start = (size_t(bar) * beatsPerBar + beat) * beatLength;
            double f = frequency(progression[bar].bass);
            // Beats one and three, the first louder. The swell ends at 2.35 s, inside the 2.4 s
            // note.
            float gain = beat == 0 ? 0.16f : 0.1f;
            addNote(out, start, 2.4, gain, 0.0f, [=](double t) {
                double env = swell(t, 0.03, 0.05, 2.3) * std::exp(-t * 0.9);
                return env * (std::sin(tau * f * t) + 0.25 * std::sin(tau * 2 * f * t) * std::exp(-t * 3));
            });
        }
}

void bell(Stereo& out)
{
    int n = 0;
    for (int bar = 0; bar < bars; ++bar)
        for (const Step& s : melody[bar]) {
            // An eighth is half a beat, 18900 samples: bar 4, eighth 7 starts at 16 × 37800 + 7 ×
            // 18900 = 737100.
            size_t start = (size_t(bar) * beatsPerBar) * beatLength + size_t(s.eighth) * beatLength / 2;
            double f = frequency(s.pitch);
            // Pans alternate across the whole melody, not per bar, starting on the left.
            float pan = (n++ % 2) ? 0.35f : -0.35f;
            addNote(out, start, 3.5, 0.085f, pan, [=](double t) {
                // Two-operator FM: the brightness fades faster than the tone.
                double env = std::min(1.0, t / 0.004) * std::exp(-t * 1.3) * swell(t, 0.0, 3.0, 0.5);
                double index = 1.6 * std::exp(-t * 3.5);
                // The modulator runs at twice the pitch. The envelope reaches 0 at 3.0 + 0.5 = 3.5
                // s, the note's length.
                return env * std::sin(tau * f * t + index * std::sin(tau * 2.0 * f * t));
            });
        }
}

// A ghostly glimmer high above, once every two bars.
void shimmer(Stereo& out)
{
    // Odd bars only, on the second beat, two octaves above the chord's top pad note. Bars 1, 5 and
    // 9 pan right; 3, 7 and 11 pan left.
    for (int bar = 1; bar < bars; bar += 2) {
        size_t start = (size_t(bar) * beatsPerBar + 1) * beatLength;
        double f = frequency(progression[bar].notes[3] + 24);
        // Bar 11's note starts at sample 1,701,000 and its 5 s run 107,100 samples past the end,
        // into the ring's start.
        addNote(out, start, 5.0, 0.03f, bar % 4 == 1 ? 0.6f : -0.6f, [=](double t) {
            double env = swell(t, 1.5, 2.0, 3.0);
            return env * std::sin(tau * f * t + 0.3 * std::sin(tau * 5.5 * t));
        });
    }
}

// A ping-pong echo of three eighths and a small Schroeder room, run twice round the ring so
// that their state at the start is the state the end leaves.
void room(Stereo& out)
{
    const size_t n = trackLength;
    // Reads come from copies because the output is rewritten in place.
    std::vector<float> dry[2] = { out.left, out.right };
    std::vector<float>* wet[2] = { &out.left, &out.right };

    const size_t echo = size_t(beatLength) * 3 / 2;
    std::vector<float> line[2] = { std::vector<float>(echo), std::vector<float>(echo) };
    const size_t combs[4] = { 1557, 1617, 1491, 1422 };
    const size_t allpasses[2] = { 225, 556 };
    struct Comb {
        std::vector<float> buf;
        size_t at = 0;
        float low = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t at = 0;
    };
    Comb comb[2][4];
    Allpass all[2][2];
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 4; ++k)
            comb[ch][k].buf.assign(combs[k] + ch * 23, 0.0f);
        for (int k = 0; k < 2; ++k)
            all[ch][k].buf.assign(allpasses[k] + ch * 7, 0.0f);
    }
    size_t echoAt = 0;
    // Pass 0 only fills the delay lines and filter states. Only pass 1 writes, so sample 0 hears
    // the tails the track's end left.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            float in[2] = { dry[0][i], dry[1][i] };
            // the echo crosses from one side to the other each time round
            float e0 = line[1][echoAt], e1 = line[0][echoAt];
            // Each line stores its own input plus the other line's output at 0.38, so repeats
            // alternate sides and fade.
            line[0][echoAt] = in[0] + e0 * 0.38f;
            line[1][echoAt] = in[1] + e1 * 0.38f;
            echoAt = (echoAt + 1) % echo;
            float echoed[2] = { in[0] + 0.3f * e0, in[1] + 0.3f * e1 };
            for (int ch = 0; ch < 2; ++ch) {
                float x = echoed[ch] * 0.2f, sum = 0;
                for (Comb& c : comb[ch]) {
                    float y = c.buf[c.at];
                    // A one-pole low-pass in the feedback dulls each repeat; 0.82 keeps the loop
                    // decaying.
                    c.low = y * 0.6f + c.low * 0.4f;
                    c.buf[c.at] = x + c.low * 0.82f;
                    c.at = (c.at + 1) % c.buf.size();
                    sum += y;
                }
                for (Allpass& a : all[ch]) {
                    float b = a.buf[a.at];
                    a.buf[a.at] = sum + b * 0.5f;
                    a.at = (a.at + 1) % a.buf.size();
                    sum = b - sum;
                }
                if (pass == 1)
                    (*wet[ch])[i] = echoed[ch] + 0.35f * sum;
            }
        }
}

} // namespace

Stereo renderTrack()
{
    Stereo out { std::vector<float>(trackLength), std::vector<float>(trackLength) };
    pad(out);
    bass(out);
    bell(out);
    shimmer(out);
    room(out);
    // The peak is taken over both channels; 0.7 is about -3.1 dB. A silent buffer keeps a scale of
    // 1 rather than dividing by zero.
    float peak = 0;
    for (size_t i = 0; i < trackLength; ++i)
        peak = std::max({ peak, std::fabs(out.left[i]), std::fabs(out.right[i]) });
    float scale = peak > 0 ? 0.7f / peak : 1.0f;
    for (size_t i = 0; i < trackLength; ++i) {
        out.left[i] *= scale;
        out.right[i] *= scale;
    }
    return out;
}
