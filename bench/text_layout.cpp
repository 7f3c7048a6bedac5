// Text layout and sound starts: the costs paid per frame by a rolling score
// counter (a new number laid out every frame), by a help page of wrapped text
// laid out once when shown, and by a burst of sound movie starts.
#include <benchmark/benchmark.h>

#include <string>

#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_snd.h"
#include "zeb_text.h"

namespace {

Movie *glyph_set(float advance, float line)
{
    Movie *gs = movie_new(MOVIE_GLYPH_SET);
    gs->glyph_set.glyph_width = advance;
    gs->glyph_set.line_height = line;
    for (int c = 0x21; c < 0x7F; c++) {
        Movie *g = movie_new(MOVIE_DISPLAY);
        g->char_code = uint32_t(c);
        movie_glyph_slots(gs)[uint32_t(c)] = g;
    }
    return gs;
}

Movie *display_text(float w, float h, bool wrap)
{
    Movie *m = movie_new(MOVIE_DISPLAY_TEXT);
    m->display_text.glyph_set = glyph_set(9, 22);
    m->display_text.rect = Vec2{w, h};
    m->display_text.wrap = wrap;
    return m;
}

void BM_ScoreCounterFrame(benchmark::State &state)
{
    Movie *m = display_text(200, 30, false);
    int32_t score = 1000000;
    for (auto _ : state) {
        text_set_grouped_number(m, score++);
        benchmark::DoNotOptimize(m->display_text.chars.count);
    }
    movie_free(m);
}
BENCHMARK(BM_ScoreCounterFrame);

void BM_HelpPageLayout(benchmark::State &state)
{
    std::string page;
    while (page.size() < 1200)
        page += "Click a path of neighbouring blocks to spell a word, then submit it. ";
    Movie *m = display_text(420, 400, true);
    text_set(m, page.c_str());
    for (auto _ : state) {
        text_relayout(m);
        benchmark::DoNotOptimize(m->display_text.chars.count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    movie_free(m);
}
BENCHMARK(BM_HelpPageLayout);

int no_volume(Mix_Chunk *, int v) { return v; }
int no_play(int, Mix_Chunk *, int, int) { return 0; }

void BM_SoundMovieStart(benchmark::State &state)
{
    // 40 registered sounds, the one played registered last (the longest
    // search by name); the mixer calls themselves are left out.
    snd_mixer.volume_chunk = no_volume;
    snd_mixer.play_channel_timed = no_play;
    const int open = audio_open;
    audio_open = 1;
    for (int i = 0; i < 40; i++) {
        const std::string name = "snd/effect" + std::to_string(i) + ".wav";
        if (!sound_find(name.c_str())) ADD_SOUND(name.c_str(), "x");
    }
    SoundEntry *e = sound_find("snd/effect39.wav");
    e->chunk = reinterpret_cast<Mix_Chunk *>(e);  // never played for real
    Movie *m = movie_new(MOVIE_SOUND);
    m->sound.snd_id = snd_id{e->name, e->index, 0};
    zeb_frame_state f{};
    for (auto _ : state) {
        f.time += 16;
        sound_movie_start(m, &f);
    }
    e->chunk = nullptr;
    movie_free(m);
    audio_open = open;
    snd_mixer_reset();
}
BENCHMARK(BM_SoundMovieStart);

}  // namespace
