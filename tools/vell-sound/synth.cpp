// Voices and effect sources.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Text is accepted only when strtod consumes all of it and the result is finite, so "12abc", "inf"
// and "nan" are refused.
bool parse_number(const std::string &text, double &out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    out = strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// A number or, where a frequency is meant, a note name.
bool parse_frequency(const std::string &text, double &out)
{
    // note_frequency gives a positive value for every valid note name, so zero here means the text
    // is not a note and it is read as a number; 0 itself is accepted.
    double f = note_frequency(text);
    if (f > 0) {
        out = f;
        return true;
    }
    return parse_number(text, out) && out >= 0;
}

// Two one-pole low-pass stages: a gentle 12 dB per octave slope.
struct LowPass {
    // With a = 1 both stages copy their input, so an unset filter passes the signal unchanged.
    double a = 1, y1 = 0, y2 = 0;
    void set(double cutoff)
    {
        // For a 1000 Hz cutoff, exp(-2π·1000/22050) ≈ 0.752, so a ≈ 0.248; a cutoff of zero or
        // below makes the filter a pass-through.
        a = cutoff > 0 ? 1 - std::exp(-TWO_PI * cutoff / SYNTH_RATE) : 1;
    }
    double step(double x)
    {
        // Each stage moves its output a fraction a toward its input; the second stage is fed by
        // the first.
        y1 += a * (x - y1);
        y2 += a * (y1 - y2);
        return y2;
    }
};

// Fractional part in [0, 1), also for negative input: frac(-0.25) is 0.75. Oscillator phases are
// kept wrapped with it.
double frac(double x) { return x - std::floor(x); }

}  // namespace

double note_frequency(const std::string &name)
{
    // Indexed by letter minus 'A'.
    static const int offsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    // A letter and an octave digit are the least a name needs; lower-case letters are refused.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semitone = offsets[name[0] - 'A'];
    size_t at = 1;
    // A flat or sharp may leave the range 0..11, which the MIDI sum below absorbs: "Cb4" gives
    // semitone -1 and MIDI 59, the same as B3.
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one octave digit must end the name, so "A" and "A10" are refused.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        return 0;
    int octave = name[at] - '0';
    // MIDI numbering with C-1 as 0: A4 gives 5·12 + 9 = 69, which is 440 Hz; C5 gives 72, about
    // 523.25 Hz.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::string strip_comment(const std::string &line)
{
    // "x # note" is cut to "x ", while "G#3" stays whole because its '#' follows a letter.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

bool source_open(SourceLines &src, const std::string &path, std::string &error)
{
    src.path = path;
    src.line_no = 0;
    src.in.open(path);
    if (!src.in) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

bool source_next(SourceLines &src, std::string &verb)
{
    // Blank and comment-only lines are skipped but still counted, so line_no stays the real line
    // number in the file.
    for (std::string line; std::getline(src.in, line);) {
        ++src.line_no;
        // clear() resets the end-of-file and fail flags left by reading the previous line; without
        // it every later extraction from words would fail.
        src.words.clear();
        src.words.str(strip_comment(line));
        if (src.words >> verb) return true;
    }
    return false;
}

bool source_fail(const SourceLines &src, std::string &error, const std::string &what)
{
    // For example "effects.txt:12: bad value ...".
    error = src.path + ":" + std::to_string(src.line_no) + ": " + what;
    return false;
}

size_t voice_length(const Voice &v)
{
    // 0.1 s of dur plus 0.01 s of release is 2425.5 samples, rounded to 2426.
    return size_t(std::lround((v.dur + v.release) * SYNTH_RATE));
}

void voice_render(const Voice &v, std::vector<float> &out, size_t at)
{
    size_t n = voice_length(v);
    // The buffer grows with silence, so voices that overlap are summed.
    if (out.size() < at + n)
        out.resize(at + n, 0.0f);
    // A fresh generator from the voice's seed on every render makes the same voice render
    // identically.
    SynthRandom rng(v.seed);
    LowPass filter;
    filter.set(v.lowpass);
    double phase = 0, phase2 = 0, mod_phase = 0;
    double grain_level = 1;
    // At least one sample, so the modulo on grain_len never divides by zero; grain 0.01 gives 220
    // samples.
    size_t grain_len = size_t(std::max(1.0, v.grain * SYNTH_RATE));

    // Karplus-Strong string: a delay line filled with noise, fed back through
    // a two-point average (half a sample of delay) and an all-pass that adds
    // the fraction of a sample needed to tune the loop to the frequency.
    std::vector<double> string;
    size_t string_pos = 0;
    double string_last = 0, ap_c = 0, ap_x1 = 0, ap_y1 = 0;
    if (v.wave == Wave::PLUCK) {
        // The 20 Hz floor bounds the delay line at 1102 samples.
        double period = SYNTH_RATE / std::max(v.freq, 20.0);
        // The loop delay is len, plus 0.5 from the average, plus the all-pass fraction. At 440 Hz
        // the period is 50.11: len 49, fraction 0.61, ap_c ≈ 0.24.
        size_t len = size_t(std::max(2.0, std::floor(period - 0.6)));
        double fraction = period - 0.5 - double(len);
        ap_c = (1 - fraction) / (1 + fraction);
        string.resize(len);
        double prev = 0;
        double mean = 0;
        for (double &s : string) {  // slightly smoothed noise: a softer attack
            prev = 0.5 * prev + 0.5 * rng.signed_unit();
            s = prev;
            mean += s;
        }
        mean /= double(len);
        // After subtracting the mean, the excitation sums to zero.
        for (double &s : string)  // no offset: the loop would keep it ringing
            s -= mean;
    }

    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / SYNTH_RATE;
        // p runs from 0 to 1 over dur and stays at 1 through the release; with dur 0 it is 1
        // throughout.
        double p = v.dur > 0 ? std::min(t / v.dur, 1.0) : 1.0;
        // The glide is exponential: halfway from 220 to 440 Hz the pitch is 220·√2 ≈ 311 Hz.
        double f = v.to > 0 && v.freq > 0 ? v.freq * std::pow(v.to / v.freq, p) : v.freq;
        if (v.vibrato != 0)
            f *= std::pow(2.0, v.vibrato * std::sin(TWO_PI * v.vibrato_rate * t) / 12.0);

        // A linear rise, then an exponential fall measured from the end of the attack; after dur
        // the release ramps whatever level was reached down to zero.
        double env = v.attack > 0 && t < v.attack ? t / v.attack : 1.0;
        if (v.decay > 0 && t > v.attack)
            env *= std::exp(-(t - v.attack) / v.decay);
        if (t > v.dur)
            env *= v.release > 0 ? std::max(0.0, 1.0 - (t - v.dur) / v.release) : 0.0;

        double x = 0;
        switch (v.wave) {
        case Wave::SINE:
            x = std::sin(TWO_PI * phase);
            break;
        case Wave::TRIANGLE:
            x = 4 * std::fabs(phase - 0.5) - 1;
            break;
        case Wave::SQUARE:
            x = phase < 0.5 ? 0.8 : -0.8;
            break;
        case Wave::SAW:
            x = 2 * phase - 1;
            break;
        case Wave::NOISE:
            // A new grain level every grain_len samples, cubed so that most grains are quiet: g =
            // 0.5 gives 0.125. With grain 0 the level stays 1.
            if (v.grain > 0 && i % grain_len == 0) {
                double g = rng.unit();
                grain_level = g * g * g;
            }
            x = rng.signed_unit() * grain_level;
            break;
        case Wave::PLUCK: {
            // The oldest sample of the line is the output; the damped average with the previous
            // output and the all-pass result are written back into the same slot, so the loop
            // length stays len.
            double out_s = string[string_pos];
            double avg = v.damp * 0.5 * (out_s + string_last);
            string_last = out_s;
            double ap = ap_c * avg + ap_x1 - ap_c * ap_y1;
            ap_x1 = avg;
            ap_y1 = ap;
            string[string_pos] = ap;
            string_pos = (string_pos + 1) % string.size();
            x = out_s;
            break;
        }
        case Wave::BELL:
            // The modulation depth follows the envelope, so the bell loses brightness as it fades.
            x = std::sin(TWO_PI * phase + v.index * env * std::sin(TWO_PI * mod_phase));
            mod_phase = frac(mod_phase + f * v.ratio / SYNTH_RATE);
            break;
        }
        if (v.detune != 0 && v.wave != Wave::PLUCK && v.wave != Wave::NOISE) {
            // For BELL this falls through to a plain sine at phase2, without modulation.
            double x2 = v.wave == Wave::SAW        ? 2 * phase2 - 1
                        : v.wave == Wave::TRIANGLE ? 4 * std::fabs(phase2 - 0.5) - 1
                        : v.wave == Wave::SQUARE   ? (phase2 < 0.5 ? 0.8 : -0.8)
                                                   : std::sin(TWO_PI * phase2);
            // Averaging the two oscillators keeps the sum within the range of one.
            x = 0.5 * (x + x2);
            phase2 = frac(phase2 + f * std::pow(2.0, v.detune / 12.0) / SYNTH_RATE);
        }
        // Phase advances after use, so the first sample is taken at phase 0.
        phase = frac(phase + f / SYNTH_RATE);

        if (v.lowpass > 0) {
            // The cutoff glides exponentially over dur, like the pitch, and the coefficient is
            // recomputed every sample.
            if (v.lowpass_to > 0)
                filter.set(v.lowpass * std::pow(v.lowpass_to / v.lowpass, p));
            x = filter.step(x);
        }
        // Added without clipping; sound_render rescales the sum afterwards.
        out[at + i] += float(v.gain * env * x);
    }
}

bool voice_set(Voice &v, const std::string &key, const std::string &value, std::string &error)
{
    if (key == "wave") {
        static const struct { const char *name; Wave wave; } waves[] = {
            {"sine", Wave::SINE}, {"triangle", Wave::TRIANGLE}, {"square", Wave::SQUARE},
            {"saw", Wave::SAW},   {"noise", Wave::NOISE},       {"pluck", Wave::PLUCK},
            {"bell", Wave::BELL},
        };
        for (const auto &w : waves) {
            if (value == w.name) {
                v.wave = w.wave;
                return true;
            }
        }
        error = "unknown wave \"" + value + "\"";
        return false;
    }
    if (key == "freq" || key == "to") {
        double f;
        if (!parse_frequency(value, f)) {
            error = "bad frequency \"" + value + "\"";
            return false;
        }
        (key == "freq" ? v.freq : v.to) = f;
        return true;
    }
    // Pointer-to-member table with inclusive ranges, so a single loop checks and sets every plain
    // numeric key.
    struct Field { const char *name; double Voice::*field; double min, max; };
    static const Field fields[] = {
        {"start", &Voice::start, 0, 600},        {"dur", &Voice::dur, 0, 600},
        {"attack", &Voice::attack, 0, 60},       {"decay", &Voice::decay, 0, 60},
        {"release", &Voice::release, 0, 60},     {"gain", &Voice::gain, 0, 10},
        {"lowpass", &Voice::lowpass, 0, 11000},  {"lowpass_to", &Voice::lowpass_to, 0, 11000},
        {"vibrato", &Voice::vibrato, -12, 12},   {"vibrato_rate", &Voice::vibrato_rate, 0, 100},
        {"detune", &Voice::detune, -12, 12},     {"damp", &Voice::damp, 0, 1},
        {"ratio", &Voice::ratio, 0, 20},         {"index", &Voice::index, 0, 50},
        {"grain", &Voice::grain, 0, 1},
    };
    for (const Field &f : fields) {
        if (key != f.name)
            continue;
        double x;
        if (!parse_number(value, x) || x < f.min || x > f.max) {
            error = "bad value \"" + value + "\" for " + key;
            return false;
        }
        v.*f.field = x;
        return true;
    }
    if (key == "seed") {
        double x;
        // The cast drops any fraction, so 7.9 becomes 7; 0 is accepted and SynthRandom then uses
        // its own nonzero state.
        if (!parse_number(value, x) || x < 0 || x > 4294967295.0) {
            error = "bad seed \"" + value + "\"";
            return false;
        }
        v.seed = uint32_t(x);
        return true;
    }
    error = "unknown key \"" + key + "\"";
    return false;
}

bool effects_read(const std::string &path, std::vector<SoundDef> &out, std::string &error)
{
    SourceLines src;
    if (!source_open(src, path, error))
        return false;
    auto fail = [&](const std::string &what) { return source_fail(src, error, what); };
    std::istringstream &words = src.words;
    for (std::string verb; source_next(src, verb);) {
        if (verb == "sound") {
            SoundDef def;
            // rfind with position 0 is a prefix test: the name must begin with "snd/".
            if (!(words >> def.file) || def.file.rfind("snd/", 0) != 0)
                return fail("a sound needs a file name under snd/");
            for (std::string kv; words >> kv;) {
                double x;
                // peak= is the only option, and its value must lie in (0, 1]; if it is repeated,
                // the last one wins.
                if (kv.rfind("peak=", 0) != 0 || !parse_number(kv.substr(5), x) || x <= 0 || x > 1)
                    return fail("bad sound option \"" + kv + "\"");
                def.peak = x;
            }
            out.push_back(def);
        } else if (verb == "voice") {
            if (out.empty())
                return fail("a voice before any sound");
            Voice v;
            // out.size() already counts the current sound, so its second voice, in the third
            // sound, gets 3·1000 + 1 + 1 = 3002. A seed= key on the line overrides this.
            v.seed = uint32_t(out.size() * 1000 + out.back().voices.size() + 1);
            for (std::string kv; words >> kv;) {
                size_t eq = kv.find('=');
                std::string why;
                if (eq == std::string::npos)
                    return fail("expected key=value, got \"" + kv + "\"");
                // voice_set's message goes through fail, which adds the path:line prefix.
                if (!voice_set(v, kv.substr(0, eq), kv.substr(eq + 1), why))
                    return fail(why);
            }
            out.back().voices.push_back(v);
        } else {
            return fail("unknown line \"" + verb + "\"");
        }
    }
    // Checked after the whole file, so the last sound is covered too; out is only appended to, so
    // entries already in it are checked as well.
    for (const SoundDef &d : out)
        if (d.voices.empty()) {
            error = path + ": sound " + d.file + " has no voices";
            return false;
        }
    return true;
}

std::vector<float> sound_render(const SoundDef &def)
{
    std::vector<float> out;
    // Each start is rounded to a sample, and the buffer ends where the latest voice ends.
    for (const Voice &v : def.voices)
        voice_render(v, out, size_t(std::lround(v.start * SYNTH_RATE)));
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    // The loudest sample is scaled to def.peak; an all-silent sound stays at zero.
    float scale = peak > 0 ? float(def.peak) / peak : 0.0f;
    // Integer division gives 44 samples.
    size_t fade = SYNTH_RATE / 500;  // 2 ms
    for (size_t i = 0; i < out.size(); ++i) {
        float s = out[i] * scale;
        // Sample 0 becomes zero and sample 43 keeps 43/44 of its level.
        if (i < fade)
            s *= float(i) / float(fade);
        // The last sample is multiplied by zero; in a sound shorter than two fades, both ramps
        // apply to the middle samples.
        if (out.size() - i <= fade)
            s *= float(out.size() - 1 - i) / float(fade);
        out[i] = s;
    }
    return out;
}

int16_t sample_to_16(float s)
{
    // The range is symmetric, so -32768 never occurs: 1.0 gives 32767 and -1.5 clamps to -32767.
    long v = std::lround(double(s) * 32767.0);
    return int16_t(std::clamp(v, -32767L, 32767L));
}
