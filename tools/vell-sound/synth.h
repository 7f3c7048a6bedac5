// The synthesiser of vell-sound: voices (one note of one waveform with its
// envelope, pitch glide, filter and vibrato) rendered into float buffers at
// 22050 Hz, and the readers of the sound sources in data/sound/.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

constexpr int SYNTH_RATE = 22050;

enum class Wave { SINE, TRIANGLE, SQUARE, SAW, NOISE, PLUCK, BELL };

struct Voice {
    Wave wave = Wave::SINE;
    double start = 0;       // seconds from the start of the sound
    double dur = 0.1;       // seconds until the release begins
    double freq = 440;      // Hz at the start
    double to = 0;          // Hz at the end of dur (0: no glide)
    double attack = 0.003;  // seconds of linear rise
    double decay = 0;       // time constant of the exponential fall after the attack (0: none)
    double release = 0.01;  // seconds of linear fall after dur
    double gain = 1;
    double lowpass = 0;     // cutoff in Hz (0: no filter)
    double lowpass_to = 0;  // cutoff at the end of dur (0: fixed)
    double vibrato = 0;     // depth in semitones
    double vibrato_rate = 5;
    double detune = 0;      // a second oscillator this many semitones up (0: none)
    double damp = 0.996;    // pluck: loss per pass of the string
    double ratio = 3.5;     // bell: modulator to carrier frequency ratio
    double index = 3;       // bell: modulation index at full level
    double grain = 0;       // noise: crackle grain length in seconds (0: smooth)
    uint32_t seed = 1;      // noise and pluck excitation
};

// Small deterministic generator (xorshift32): the same seed, the same sound.
struct SynthRandom {
    uint32_t state;
    explicit SynthRandom(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double unit() { return double(next() >> 8) / double(1u << 24); }  // [0, 1)
    double signed_unit() { return unit() * 2 - 1; }
};

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; 0 when the
// text is not a note.
double note_frequency(const std::string &name);

// The line without its comment: from a '#' at the start of the line or after
// a blank (so that a sharp such as "G#3" is not a comment).
std::string strip_comment(const std::string &line);

// A source file read line by line: source_next skips lines without words,
// gives the first word of the next line as verb and leaves the rest of the
// line in words. source_fail writes "path:line: what" into error and returns
// false (line 0 names the file as a whole).
struct SourceLines {
    std::ifstream in;
    std::string path;
    unsigned line_no = 0;
    std::istringstream words;
};
bool source_open(SourceLines &src, const std::string &path, std::string &error);
bool source_next(SourceLines &src, std::string &verb);
bool source_fail(const SourceLines &src, std::string &error, const std::string &what);

// Total length of a voice in samples (dur plus release).
size_t voice_length(const Voice &v);

// Adds the voice into out, starting at sample `at` (out grows as needed).
void voice_render(const Voice &v, std::vector<float> &out, size_t at);

// Sets one key=value field of a voice; false (and a message in error) for an
// unknown key or a bad value.
bool voice_set(Voice &v, const std::string &key, const std::string &value, std::string &error);

struct SoundDef {
    std::string file;          // archive name, "snd/....wav"
    double peak = 0.7;         // peak level after normalising (of full scale)
    std::vector<Voice> voices;
};

// Reads effects.txt: "sound FILE [peak=P]" starts a sound, each following
// "voice key=value..." line adds a voice; '#' starts a comment. False with a
// "file:line: message" error on a bad line.
bool effects_read(const std::string &path, std::vector<SoundDef> &out, std::string &error);

// Renders a sound: voices summed, scaled to its peak, with 2 ms fades at both
// ends so that it starts and stops without a click.
std::vector<float> sound_render(const SoundDef &def);

// Reads the music score (theme.txt) and renders one loop of it: notes that
// ring past the end of the loop are wrapped round to its start, so the loop
// repeats without a seam. False with an error on a bad score.
bool music_render(const std::string &path, std::vector<float> &out, std::string &error);

// Writers: 16-bit mono PCM WAV, Ogg Vorbis. Both are byte-identical for the
// same samples. False with an error when the file cannot be written.
bool wav_write(const std::string &path, const std::vector<float> &samples, std::string &error);
bool ogg_write(const std::string &path, const std::vector<float> &samples, std::string &error);

// Converts a float sample to 16 bits, rounding and clamping.
int16_t sample_to_16(float s);
