// vell-sound SRCDIR OUTDIR
//
// Synthesises the game's sound effects and music from the readable sources
// in SRCDIR (effects.txt, theme.txt) into OUTDIR: every effect as a 16-bit
// mono WAV at 22050 Hz under snd/, the looping music as mus/theme.ogg. The
// output is the same, byte for byte, on every run. Prints one line per file
// with its length and peak level; for the music also the step across the
// loop seam next to the largest step inside the loop.
#include "synth.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

double peak_dbfs(const std::vector<float> &s)
{
    float peak = 0;
    for (float x : s)
        peak = std::max(peak, std::fabs(float(sample_to_16(x)) / 32767.0f));
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

// Decodes the written music back and measures the loop seam: the jump from
// the last sample to the first against the largest jump between neighbours.
bool seam_check(const std::string &path, double &seam, double &largest, double &seconds)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return false;
    std::vector<float> pcm;
    for (;;) {
        float **chan;
        int section;
        long n = ov_read_float(&vf, &chan, 1024, &section);
        if (n <= 0)
            break;
        pcm.insert(pcm.end(), chan[0], chan[0] + n);
    }
    ov_clear(&vf);
    if (pcm.size() < 2)
        return false;
    largest = 0;
    for (size_t i = 1; i < pcm.size(); ++i)
        largest = std::max(largest, double(std::fabs(pcm[i] - pcm[i - 1])));
    seam = std::fabs(pcm.front() - pcm.back());
    seconds = double(pcm.size()) / SYNTH_RATE;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: vell-sound SRCDIR OUTDIR\n");
        return 2;
    }
    std::string src = argv[1], out = argv[2];
    std::string error;
    std::vector<SoundDef> effects;
    if (!effects_read(src + "/effects.txt", effects, error)) {
        fprintf(stderr, "vell-sound: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out + "/snd", ec);
    std::filesystem::create_directories(out + "/mus", ec);
    for (const SoundDef &def : effects) {
        std::vector<float> s = sound_render(def);
        if (!wav_write(out + "/" + def.file, s, error)) {
            fprintf(stderr, "vell-sound: %s\n", error.c_str());
            return 1;
        }
        printf("%s: %.3f s, peak %.1f dBFS\n", def.file.c_str(), double(s.size()) / SYNTH_RATE,
               peak_dbfs(s));
    }

    std::vector<float> music;
    if (!music_render(src + "/theme.txt", music, error)) {
        fprintf(stderr, "vell-sound: %s\n", error.c_str());
        return 1;
    }
    std::string theme = out + "/mus/theme.ogg";
    if (!ogg_write(theme, music, error)) {
        fprintf(stderr, "vell-sound: %s\n", error.c_str());
        return 1;
    }
    double seam = 0, largest = 0, seconds = 0;
    if (!seam_check(theme, seam, largest, seconds)) {
        fprintf(stderr, "vell-sound: %s does not decode\n", theme.c_str());
        return 1;
    }
    printf("mus/theme.ogg: %.3f s, peak %.1f dBFS, seam step %.4f, largest step %.4f\n", seconds,
           peak_dbfs(music), seam, largest);
    return 0;
}
