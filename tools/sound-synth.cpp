// Synthesises the game's sounds as 16-bit mono 44.1 kHz WAV files (assets/sounds/<Name>.wav):
// the shot loop, the button click, the colour-complete chime, the victory jingle and the paint
// burst. Every sample comes from this file and a fixed-seed generator, so rebuilding
// reproduces the files byte for byte.
//
//   vermelo-sound-synth [--out ASSETS_DIR] [--list]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/platform/AtomicFile.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Buffer = std::vector<double>;

size_t Frames(double seconds) { return size_t(std::lround(seconds * kRate)); }

// Fixed-seed xorshift: the same noise on every machine and every run.
class Noise {
public:
  explicit Noise(uint64_t seed) : state(seed ? seed : 1) {}
  double Next() {  // uniform in [-1, 1)
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return double(state >> 11) / double(uint64_t(1) << 52) - 1.0;
  }
  double Range(double lo, double hi) { return lo + (hi - lo) * (Next() + 1) / 2; }

private:
  uint64_t state;
};

// Trapezoidal state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
public:
  struct Out {
    double lp, bp, hp;
  };
  Out Step(double x, double cutoff, double q) {
    double g = std::tan(std::numbers::pi * std::min(cutoff, kRate * 0.45) / kRate);
    double k = 1 / q;
    double hp = (x - (k + g) * s1 - s2) / (1 + g * (g + k));
    double bp = g * hp + s1;
    double lp = g * bp + s2;
    s1 = g * hp + bp;
    s2 = g * bp + lp;
    return {lp, bp, hp};
  }

private:
  double s1 = 0, s2 = 0;
};

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Smooth 0..1 ramp over `length` seconds from t = 0.
double Rise(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  double s = std::sin(std::numbers::pi / 2 * t / length);
  return s * s;
}

// A struck note: a few partials (ratio, level, decay seconds) with a soft 3 ms attack, added
// into `buf` from `start`.
struct Partial {
  double ratio, level, decay;
};
void AddNote(Buffer& buf, double start, double hz, double level, const std::vector<Partial>& partials) {
  size_t from = Frames(start);
  for (size_t i = from; i < buf.size(); ++i) {
    double t = double(i - from) / kRate;
    double v = 0;
    for (const Partial& p : partials) v += p.level * std::exp(-t / p.decay) * std::sin(kTwoPi * hz * p.ratio * t);
    buf[i] += level * Rise(t, 0.003) * v;
  }
}

// Scales to the given peak so each cue sits at a designed loudness whatever its recipe sums to.
void Normalise(Buffer& buf, double peak) {
  double m = 0;
  for (double v : buf) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double& v : buf) v *= peak / m;
}

// Fades the last `seconds` so one-shot sounds end on silence, not on a click.
void FadeOut(Buffer& buf, double seconds) {
  size_t n = std::min(buf.size(), Frames(seconds));
  for (size_t j = 0; j < n; ++j) buf[buf.size() - 1 - j] *= Rise(double(j) / kRate, seconds);
}

// The throwing loop: one soft breathy "pfff" per thrown ball (the core throws every 0.1 s), eight
// slightly different puffs per loop so it does not sound mechanical. The noise is filtered
// around the loop twice and the second lap kept, so the filter state at the end flows into the
// start; each puff rises from and falls back to silence, so the ends meet.
Buffer Shoot() {
  constexpr int kPuffs = 8;
  const size_t period = Frames(0.1);
  const size_t length = period * kPuffs;
  Noise noise(0x5400u);
  Buffer white(length);
  for (double& v : white) v = noise.Next();
  double level[kPuffs], tone[kPuffs];
  for (int j = 0; j < kPuffs; ++j) level[j] = noise.Range(0.8, 1.0), tone[j] = noise.Range(0.9, 1.1);
  Buffer out(length);
  Svf filter;
  for (size_t lap = 0; lap < 2; ++lap) {
    for (size_t i = 0; i < length; ++i) {
      size_t puff = i / period;
      double t = double(i % period) / kRate;
      double cutoff = tone[puff] * (700 + 1500 * std::exp(-t / 0.03));  // brighter onset, soft tail
      Svf::Out f = filter.Step(white[i], cutoff, 0.7);
      if (lap == 0) continue;
      double env = Rise(t, 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.03);
      env *= 1 - Rise(t - 0.075, 0.025);  // back to silence before the next puff
      out[i] = level[puff] * env * (f.bp + 0.4 * f.lp);
    }
  }
  Normalise(out, 0.32);  // it runs for as long as a finger is down: kept quiet
  return out;
}

// A short wooden tick: a falling blip over a tiny breath of noise.
Buffer Click() {
  Buffer out(Frames(0.045));
  Noise noise(0xC11Cu);
  Svf filter;
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    double hz = 1500 + 700 * std::exp(-t / 0.006);
    phase += kTwoPi * hz / kRate;
    double tone = std::sin(phase) * std::exp(-t / 0.008);
    double breath = filter.Step(noise.Next(), 5000, 0.7).hp * std::exp(-t / 0.002);
    out[i] = Rise(t, 0.001) * (tone + 0.3 * breath);
  }
  FadeOut(out, 0.005);
  Normalise(out, 0.55);
  return out;
}

// Bell-like rising arpeggio C6 E6 G6 C7; the last note rings a little longer.
Buffer ColorComplete() {
  Buffer out(Frames(0.75));
  const int notes[] = {84, 88, 91, 96};
  for (int j = 0; j < 4; ++j) {
    double ring = j == 3 ? 0.4 : 0.25;
    AddNote(out, 0.07 * j, MidiHz(notes[j]), 1.0,
            {{1, 1.0, ring}, {2, 0.25, ring * 0.4}, {2.76, 0.1, 0.05}});
  }
  FadeOut(out, 0.03);
  Normalise(out, 0.6);
  return out;
}

// A major arpeggio up to a held chord, with high pentatonic sparkles over the chord's ring.
Buffer Victory() {
  Buffer out(Frames(1.5));
  const std::vector<Partial> pluck = {{1, 1.0, 0.3}, {2, 0.35, 0.12}, {3, 0.15, 0.06}};
  const int arpeggio[] = {72, 76, 79, 84};
  for (int j = 0; j < 4; ++j) AddNote(out, 0.11 * j, MidiHz(arpeggio[j]), 0.8, pluck);
  const std::vector<Partial> chord = {{1, 1.0, 0.6}, {2, 0.3, 0.25}, {3, 0.1, 0.1}};
  for (int note : {72, 84, 88, 91}) AddNote(out, 0.45, MidiHz(note), note == 72 ? 0.5 : 0.45, chord);
  Noise noise(0x71C7u);
  const int sparkle[] = {96, 98, 100, 103, 105, 108};  // C major pentatonic, two octaves up
  for (int j = 0; j < 14; ++j) {
    double at = noise.Range(0.48, 1.25);
    int note = sparkle[size_t(noise.Range(0, 5.999))];
    double level = noise.Range(0.1, 0.18);
    AddNote(out, at, MidiHz(note), level, {{1, 1.0, noise.Range(0.04, 0.08)}, {2.76, 0.2, 0.02}});
  }
  FadeOut(out, 0.15);
  Normalise(out, 0.7);
  return out;
}

// A wet splat: a resonant low-pass on noise closing fast from bright to dull, a soft thump
// under it and two little droplet chirps after it.
Buffer Burst() {
  Buffer out(Frames(0.3));
  Noise noise(0xB0057u);
  Svf filter;
  double thumpPhase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    double cutoff = 350 + 3900 * std::exp(-t / 0.05);
    double splat = filter.Step(noise.Next(), cutoff, 1.4).lp * Rise(t, 0.0015) * std::exp(-t / 0.045);
    thumpPhase += kTwoPi * (70 + 110 * std::exp(-t / 0.02)) / kRate;
    double thump = 0.5 * std::sin(thumpPhase) * Rise(t, 0.002) * std::exp(-t / 0.04);
    out[i] = splat + thump;
  }
  for (double at : {0.06, 0.11}) {
    size_t from = Frames(at);
    double phase = 0;
    for (size_t i = from; i < out.size(); ++i) {
      double t = double(i - from) / kRate;
      phase += kTwoPi * (600 + 900 * (1 - std::exp(-t / 0.012))) / kRate;  // rising "plip"
      out[i] += 0.12 * std::sin(phase) * Rise(t, 0.002) * std::exp(-t / 0.015);
    }
  }
  FadeOut(out, 0.02);
  Normalise(out, 0.5);  // every ball bursts: it must not tire the ear
  return out;
}

std::string Wav(const Buffer& samples) {
  std::string b;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char(uint8_t(v >> (8 * i))));
  };
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  b += "RIFF";
  put(36 + dataSize, 4);
  b += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  b += "data";
  put(dataSize, 4);
  for (double v : samples) put(uint16_t(int16_t(std::clamp(std::lround(v * 32767), -32767L, 32767L))), 2);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = VERMELO_ASSETS_DIR;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "usage: vermelo-sound-synth [--out ASSETS_DIR] [--list]\n");
      return 2;
    }
  }
  const std::pair<const char*, std::function<Buffer()>> sounds[] = {
      {"Shoot", Shoot}, {"Click", Click}, {"ColorComplete", ColorComplete}, {"Victory", Victory}, {"Burst", Burst}};
  std::filesystem::path dir = out / "sounds";
  std::error_code ec;
  if (!list && !std::filesystem::create_directories(dir, ec) && ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const auto& [name, make] : sounds) {
    Buffer samples = make();
    std::string bytes = Wav(samples);
    std::printf("%-14s %.3f s, %zu bytes\n", name, double(samples.size()) / kRate, bytes.size());
    if (list) continue;
    std::string path = (dir / (std::string(name) + ".wav")).string();
    std::string error;
    if (!Engine::WriteFileAtomically(path, bytes, &error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
