/*
 * Synthesizes the demo's short tunes as mono 16-bit sound. demo_tune picks a buffer length and the
 * note lists, add_line places the notes in time, and add_note adds each one to the buffer of
 * doubles. Because notes are summed, melody, bass and ringing tails can overlap freely. to_pcm
 * must come last, since it scales by the loudest sample of the finished mix.
 */
#include "author/demo/demo_content.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marvex::author {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 37800;

struct Note {
    int semitone; // from A4 (440 Hz); 99 is a rest
    double beats;
};
// add_line tests for this value before it transposes, so a rest stays a rest in a shifted line.
constexpr int kRest = 99;

// Twelve semitones double the frequency: 12 gives 880 Hz and -12 gives 220 Hz.
double frequency(int semitone)
{
    return 440.0 * std::exp2(semitone / 12.0);
}

// A plucked note: a few harmonics, each decaying faster than the one below.
void add_note(std::vector<double>& out, std::size_t start, double seconds, double hz, double gain)
{
    // The note sounds for one and a half times its written length, so its tail rings into the next
    // one. A note of 0.25 s fills 14175 samples, or fewer if the buffer ends first.
    const auto length = static_cast<std::size_t>(seconds * kRate * 1.5);
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Ramps the volume up over the first 4 ms, about 151 samples, to soften the onset.
        const double attack = std::min(1.0, t / 0.004);
        double v = 0.0;
        for (int h = 1; h <= 4; ++h) {
            // Harmonic h starts at 1/h of the strength and decays at 3.0 + 2.5 * h per second. The
            // fourth one must stay below half of kRate, so a note above 4725 Hz would alias.
            v += std::sin(2 * kPi * hz * h * t) * std::exp(-t * (3.0 + 2.5 * h)) / h;
        }
        out[start + i] += gain * attack * v;
    }
}

void add_line(std::vector<double>& out, const std::vector<Note>& notes, double beat_seconds, double gain, int transpose)
{
    // The position is kept in seconds and turned into samples per note, so rounding does not add
    // up along the line.
    double at = 0.0;
    for (const Note& n : notes) {
        if (n.semitone != kRest) {
            add_note(out, static_cast<std::size_t>(at * kRate), n.beats * beat_seconds,
                     frequency(n.semitone + transpose), gain);
        }
        // Rests advance the time too; that is all they do.
        at += n.beats * beat_seconds;
    }
}

PcmAudio to_pcm(const std::vector<double>& mix)
{
    // The tiny starting value keeps a silent mix from dividing by zero.
    double peak = 1e-9;
    for (double v : mix) {
        peak = std::max(peak, std::fabs(v));
    }
    PcmAudio pcm{kRate, 1, std::vector<std::int16_t>(mix.size())};
    const double fade = 0.05 * kRate;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Fades the last 0.05 s, 1890 samples, down to almost nothing so that the tune does not
        // stop with a click.
        const double tail = std::min(1.0, static_cast<double>(mix.size() - i) / fade);
        // After division by the peak, values lie within plus or minus 24000, which fits 16 bits.
        // The gains given to add_line therefore set only the balance between lines, not the final
        // loudness.
        pcm.samples[i] = static_cast<std::int16_t>(std::lround(mix[i] / peak * 24000.0 * tail));
    }
    return pcm;
}

} // namespace

PcmAudio demo_tune(DemoTune tune)
{
    // Melodies in A minor pentatonic (semitones from A4): A C D E G.
    switch (tune) {
    case DemoTune::Intro: {
        // The buffer must match the note lists: 16 beats of 0.25 s fill 4 seconds. Notes past the
        // end would be cut off.
        std::vector<double> mix(4 * kRate);
        add_line(
            mix,
            {{0, 1}, {3, 1}, {5, 1}, {7, 1}, {10, 1}, {7, 1}, {5, 2}, {3, 1}, {5, 1}, {7, 1}, {12, 1}, {10, 2}, {7, 2}},
            0.25, 0.6, 0);
        // Two octaves down, so semitone 0 sounds at 110 Hz as the bass.
        add_line(mix, {{0, 4}, {-4, 4}, {-7, 4}, {-5, 4}}, 0.25, 0.5, -24);
        return to_pcm(mix);
    }
    case DemoTune::Menu: {
        // The notes take 4 beats of 0.2 s; the remaining 0.2 s holds the tail of the last one.
        std::vector<double> mix(kRate);
        add_line(mix, {{7, 1}, {12, 1}, {19, 2}}, 0.2, 0.6, 0);
        return to_pcm(mix);
    }
    case DemoTune::Circles: {
        std::vector<double> mix(3 * kRate);
        add_line(mix,
                 {{0, 1}, {3, 1}, {7, 1}, {12, 1}, {15, 1}, {12, 1}, {7, 1}, {3, 1}, {0, 1}, {3, 1}, {7, 1}, {10, 1}},
                 0.25, 0.6, 0);
        add_line(mix, {{0, 6}, {-2, 6}}, 0.25, 0.5, -24);
        return to_pcm(mix);
    }
    case DemoTune::Bars: {
        std::vector<double> mix(3 * kRate);
        add_line(mix,
                 {{12, 0.5},
                  {kRest, 0.5},
                  {10, 0.5},
                  {12, 0.5},
                  {kRest, 1},
                  {7, 1},
                  {5, 1},
                  {7, 1},
                  {3, 2},
                  {0, 2},
                  {kRest, 2}},
                 0.25, 0.6, 0);
        add_line(mix, {{0, 2}, {0, 2}, {-2, 2}, {-2, 2}, {-4, 2}, {-5, 2}}, 0.25, 0.5, -24);
        return to_pcm(mix);
    }
    }
    // Reached only for a value outside the cases above, which yields a default PcmAudio.
    return {};
}

} // namespace marvex::author
