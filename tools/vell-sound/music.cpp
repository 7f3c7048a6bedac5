// The music score and its seamless loop.
//
// Score lines ('#' starts a comment):
//   tempo BPM                    beats per minute
//   meter BEATS                  beats per bar
//   instrument NAME key=value... a voice used for every note of NAME
//                                (hold=F: notes sound F times their length)
//   chord NAME NOTE...           chord tones, low to high
//   bars CHORD...                one chord per bar, appended in order
//   arpeggio INSTR STEPS I...    every bar: STEPS even steps, each a chord
//                                tone index or "-" for a rest
//   sustain INSTR I...           every bar: these chord tones held for the bar
//   melody INSTR NOTE:BEATS...   notes one after another ("r" rests, "|" a
//                                bar line, checked to fall on a bar start)
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A named voice template: each note of this instrument copies the voice and sets its own
// frequency, length and seed.
struct Instrument {
    Voice voice;
    double hold = 1;
};

struct Note {
    std::string instrument;
    // Measured in beats rather than samples; beat times are turned into sample positions only once
    // the tempo is known.
    double beat;   // start, in beats from the loop start
    double beats;  // length
    double freq;
};

bool to_number(const std::string &s, double &out)
{
    char *end = nullptr;
    out = strtod(s.c_str(), &end);
    // Refuses empty text, trailing characters after the number, infinities and NaN.
    return !s.empty() && end && *end == 0 && std::isfinite(out);
}

// A Schroeder hall: four damped combs in parallel, two all-passes in series.
// Run over the loop twice and keep the second pass, so that the tail of the
// loop's end is already in its start.
std::vector<float> hall(const std::vector<float> &dry, double mix)
{
    // A feedback comb whose fed-back signal passes through a one-pole low-pass (store). With damp
    // 0.3, each repeat keeps 70% of the new sample plus 30% of the previous state, which dulls the
    // tail.
    struct Comb {
        std::vector<double> line;
        size_t at = 0;
        double feedback, damp, store = 0;
        double step(double x)
        {
            double y = line[at];
            store = y * (1 - damp) + store * damp;
            line[at] = x + store * feedback;
            at = (at + 1) % line.size();
            return y;
        }
    };
    struct AllPass {
        std::vector<double> line;
        size_t at = 0;
        double step(double x)
        {
            // Feedback of 0.5, with the delayed sample minus the input as output, in the form of
            // the loop's all-pass stages.
            double b = line[at];
            line[at] = x + b * 0.5;
            at = (at + 1) % line.size();
            return b - x;
        }
    };
    const size_t comb_len[4] = {1116 / 2, 1188 / 2, 1277 / 2, 1356 / 2};
    const size_t ap_len[2] = {556 / 2, 441 / 2};
    std::vector<Comb> combs;
    for (size_t len : comb_len)
        combs.push_back(Comb{std::vector<double>(len * 2), 0, 0.84, 0.3});
    std::vector<AllPass> aps;
    for (size_t len : ap_len)
        aps.push_back(AllPass{std::vector<double>(len), 0});

    std::vector<float> wet(dry.size());
    // Comb and all-pass state carry over from the first pass into the second. The second pass
    // therefore starts with the decaying tail of the loop's end, and only its output is kept.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            // Input is scaled by 0.25 because the four comb outputs are summed.
            double x = dry[i] * 0.25, y = 0;
            for (Comb &c : combs)
                y += c.step(x);
            for (AllPass &a : aps)
                y = a.step(y);
            if (pass == 1)
                wet[i] = float(dry[i] * (1 - mix) + y * mix);
        }
    }
    return wet;
}

}  // namespace

bool music_render(const std::string &path, std::vector<float> &out, std::string &error)
{
    SourceLines src;
    if (!source_open(src, path, error))
        return false;
    double tempo = 0, meter = 0;
    std::map<std::string, Instrument> instruments;
    std::map<std::string, std::vector<double>> chords;
    std::vector<std::string> bars;
    struct Pattern { std::string instrument; bool sustain; int steps; std::vector<int> tones; };
    std::vector<Pattern> patterns;
    std::map<std::string, double> melody_pos;
    std::vector<Note> notes;

    auto fail = [&](const std::string &what) { return source_fail(src, error, what); };
    std::istringstream &words = src.words;
    // source_next yields each line's first word; the rest of the line is read from src.words into
    // args.
    for (std::string verb; source_next(src, verb);) {
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        if (verb == "tempo" || verb == "meter") {
            double x;
            // Tempo and meter share the range 1..400. A later line of the same kind replaces the
            // earlier value.
            if (args.size() != 1 || !to_number(args[0], x) || x < 1 || x > 400)
                return fail("bad " + verb);
            (verb == "tempo" ? tempo : meter) = x;
        } else if (verb == "instrument") {
            if (args.empty())
                return fail("an instrument needs a name");
            Instrument ins;
            for (size_t i = 1; i < args.size(); ++i) {
                size_t eq = args[i].find('=');
                if (eq == std::string::npos)
                    return fail("expected key=value, got \"" + args[i] + "\"");
                std::string key = args[i].substr(0, eq), value = args[i].substr(eq + 1), why;
                if (key == "hold") {
                    if (!to_number(value, ins.hold) || ins.hold <= 0 || ins.hold > 16)
                        return fail("bad hold \"" + value + "\"");
                } else if (!voice_set(ins.voice, key, value, why)) {
                    return fail(why);
                }
            }
            // Defining a name again replaces the whole instrument, so keys are not merged.
            instruments[args[0]] = ins;
        } else if (verb == "chord") {
            if (args.size() < 2)
                return fail("a chord needs a name and notes");
            std::vector<double> tones;
            for (size_t i = 1; i < args.size(); ++i) {
                double f = note_frequency(args[i]);
                if (f <= 0)
                    return fail("bad note \"" + args[i] + "\"");
                tones.push_back(f);
            }
            chords[args[0]] = tones;
        } else if (verb == "bars") {
            // A chord must be defined on an earlier line than the bars that use it.
            for (const std::string &c : args) {
                if (!chords.count(c))
                    return fail("unknown chord \"" + c + "\"");
                bars.push_back(c);
            }
        } else if (verb == "arpeggio" || verb == "sustain") {
            bool sustain = verb == "sustain";
            if (args.size() < 2 || !instruments.count(args[0]))
                return fail(verb + " needs a known instrument");
            // A sustain pattern keeps steps at 1 and takes every argument after the instrument as
            // a chord tone.
            Pattern p{args[0], sustain, 1, {}};
            size_t first = 1;
            if (!sustain) {
                double steps;
                if (!to_number(args[1], steps) || steps < 1 || steps > 64)
                    return fail("bad step count");
                p.steps = int(steps);
                first = 2;
                // Example: "arpeggio harp 4 0 1 - 2" has 4 entries for 4 steps; a fifth entry
                // would fail.
                if (args.size() - first != size_t(p.steps))
                    return fail("the pattern must have one entry per step");
            }
            for (size_t i = first; i < args.size(); ++i) {
                double x;
                if (args[i] == "-")
                    p.tones.push_back(-1);
                else if (to_number(args[i], x) && x >= 0 && x < 16)
                    p.tones.push_back(int(x));
                else
                    return fail("bad chord tone \"" + args[i] + "\"");
            }
            patterns.push_back(p);
        } else if (verb == "melody") {
            if (args.empty() || !instruments.count(args[0]))
                return fail("melody needs a known instrument");
            if (meter <= 0)
                return fail("meter must come before a melody");
            // Each instrument keeps its own running position, so several melody lines for the same
            // instrument continue one another.
            double &pos = melody_pos[args[0]];
            for (size_t i = 1; i < args.size(); ++i) {
                const std::string &tok = args[i];
                if (tok == "|") {
                    // With meter 4, a bar line at beat 8 is bar 2 and passes. At beat 6 it is 1.5
                    // and fails.
                    double bar = pos / meter;
                    if (std::fabs(bar - std::round(bar)) > 1e-9)
                        return fail("bar line at beat " + std::to_string(pos) + ", inside a bar");
                    continue;
                }
                size_t colon = tok.find(':');
                double beats;
                if (colon == std::string::npos || !to_number(tok.substr(colon + 1), beats) ||
                    beats <= 0)
                    return fail("expected NOTE:BEATS, got \"" + tok + "\"");
                std::string name = tok.substr(0, colon);
                if (name != "r") {
                    double f = note_frequency(name);
                    if (f <= 0)
                        return fail("bad note \"" + name + "\"");
                    notes.push_back(Note{args[0], pos, beats, f});
                }
                pos += beats;
            }
        } else {
            return fail("unknown line \"" + verb + "\"");
        }
    }
    src.line_no = 0;
    if (tempo <= 0 || meter <= 0 || bars.empty())
        return fail("the score needs tempo, meter and bars");
    double total_beats = meter * double(bars.size());
    // A melody may end exactly on the loop's last beat, but not past it.
    for (const auto &m : melody_pos)
        if (m.second > total_beats + 1e-9)
            return fail("melody " + m.first + " runs past the " + std::to_string(bars.size()) +
                        " bars");

    for (size_t b = 0; b < bars.size(); ++b) {
        const std::vector<double> &tones = chords[bars[b]];
        for (const Pattern &p : patterns) {
            for (size_t s = 0; s < p.tones.size(); ++s) {
                int t = p.tones[s];
                if (t < 0)
                    continue;
                // Tone indices are checked per bar, since different chords can have different
                // numbers of tones.
                if (size_t(t) >= tones.size())
                    return fail("chord " + bars[b] + " has no tone " + std::to_string(t));
                // With meter 4 and 8 steps, each step is 0.5 beats; step 3 in bar 2 starts at beat
                // 2 × 4 + 1.5 = 9.5. A sustain note lasts the whole bar.
                double step = p.sustain ? meter : meter / p.steps;
                double beat = double(b) * meter + (p.sustain ? 0 : step * double(s));
                notes.push_back(Note{p.instrument, beat, step, tones[size_t(t)]});
            }
        }
    }

    // One loop of whole samples; each beat an exact number of samples.
    size_t beat_samples = size_t(std::lround(SYNTH_RATE * 60.0 / tempo));
    // At tempo 120, a beat is lround(22050 × 0.5) = 11025 samples, so 4 bars of 4 beats make
    // 176400 samples.
    size_t loop = beat_samples * size_t(total_beats);
    std::vector<float> mix(loop, 0.0f);
    // A fixed seed, together with seeds taken from each note's index, gives the same output on
    // every run.
    SynthRandom humanise(0x56454c4c);
    std::vector<float> scratch;
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note &n = notes[i];
        const Instrument &ins = instruments[n.instrument];
        Voice v = ins.voice;
        v.freq = n.freq;
        v.dur = n.beats * ins.hold * 60.0 / tempo;
        v.seed = uint32_t(i * 7919 + 17);
        v.gain *= 0.9 + 0.2 * humanise.unit();  // a player's touch varies
        // Empties the scratch buffer while keeping its capacity for the next note.
        scratch.assign(0, 0.0f);
        voice_render(v, scratch, 0);
        size_t start = size_t(std::lround(n.beat * double(beat_samples)));
        for (size_t k = 0; k < scratch.size(); ++k)
            mix[(start + k) % loop] += scratch[k];  // tails wrap round to the start
    }
    out = hall(mix, 0.28);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    // Normalises the loudest sample to 0.6. A silent mix stays all zeros instead of being divided
    // by zero.
    float scale = peak > 0 ? 0.6f / peak : 0.0f;
    for (float &s : out)
        s *= scale;
    return true;
}
