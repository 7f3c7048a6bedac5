// Sounds and music: the registries, loading from the archive and the disk,
// coalescing and the volume rule of sound movies, the music start calls,
// silence with audio off, the load walks and the fatal reports.
//
// The mixer is really opened (dummy audio driver) so that samples and music
// really load; the calls that play are recorded through snd_mixer.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_play.h"
#include "zeb_snd.h"
#include "test_wad.h"
#include "zeb_wad.h"

using draw_helpers::fatal_report;

namespace {

// ---------------------------------------------------------------------------
// Recorded mixer calls

std::vector<std::string> calls;
// Chosen by each test: true makes fake_play report channel 0, false makes it return -1 as if no
// channel were free.
bool channel_free = true;

// The format attribute lets the compiler check each record() call's arguments against its
// printf-style format.
void record(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void record(const char *fmt, ...)
{
    // Each recorded call is formatted into 96 bytes, and vsnprintf cuts longer text short. The
    // short call strings used here all fit.
    char buf[96];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    calls.push_back(buf);
}

// Records the volume the code under test asks for and hands it back unchanged, as the new volume.
int fake_volume(Mix_Chunk *, int v)
{
    record("volume %d", v);
    return v;
}
// Records channel, loops and ticks. In the expectations, "play -1 0 -1" means channel -1, 0 loops
// and ticks -1.
int fake_play(int channel, Mix_Chunk *, int loops, int ticks)
{
    record("play %d %d %d", channel, loops, ticks);
    return channel_free ? 0 : -1;
}
int fake_music(Mix_Music *, int loops)
{
    record("music %d", loops);
    return 0;
}
int fake_fade_in(Mix_Music *, int loops, int ms)
{
    record("fade-in %d %d", loops, ms);
    return 0;
}
int fake_fade_in_pos(Mix_Music *, int loops, int ms, double pos)
{
    record("fade-in-pos %d %d %g", loops, ms, pos);
    return 0;
}
// Returns 1 where the other fakes return 0, so fake_fade_out reports one channel fading.
int fake_fade_out(int ms)
{
    record("fade-out %d", ms);
    return 1;
}
int fake_halt(void)
{
    record("halt");
    return 0;
}
// Brace initialisation fills SndMixerCalls in declaration order, so this order must match the
// struct's members.
constexpr SndMixerCalls fake_mixer = {fake_volume,      fake_play,     fake_music, fake_fade_in,
                                      fake_fade_in_pos, fake_fade_out, fake_halt};

// Joins the recorded calls with "; " between them, for example "volume 96; play -1 0 -1". With
// nothing recorded the result is "", which the silence tests expect.
std::string joined()
{
    std::string out;
    for (const std::string &c : calls) out += (out.empty() ? "" : "; ") + c;
    return out;
}

// ---------------------------------------------------------------------------
// Data

void put_le(std::string &out, uint32_t v, int bytes)
{
    // Writes the lowest byte first (little-endian). For example, v = 0x1234 with bytes = 2 appends
    // 0x34 and then 0x12.
    for (int i = 0; i < bytes; i++) out += char((v >> (8 * i)) & 0xFF);
}

// A mono 16-bit PCM WAV of the given number of samples (a quiet ramp).
std::string wav(uint32_t samples = 2205)
{
    // The RIFF size counts everything after its own field: 36 header bytes plus 2 bytes per
    // sample. The default 2205 samples at 22050 Hz last 0.1 s, and wav(22050) lasts one second.
    std::string out = "RIFF";
    put_le(out, 36 + samples * 2, 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, 1, 2);          // PCM
    put_le(out, 1, 2);          // mono
    put_le(out, 22050, 4);
    put_le(out, 22050 * 2, 4);  // bytes per second
    put_le(out, 2, 2);          // block align
    put_le(out, 16, 2);
    out += "data";
    put_le(out, samples * 2, 4);
    // Masking with 0x3FF keeps each sample between 0 and 1023, which is small beside the 16-bit
    // range. For example, sample 200 is 1400 & 1023 = 376.
    for (uint32_t i = 0; i < samples; i++) put_le(out, (i * 7) & 0x3FF, 2);
    return out;
}

zeb_wad *make_wad(const WadFiles &files)
{
    return test_wad_open(files);
}

void drop_wad(zeb_wad *wad)
{
    test_wad_drop(wad);
}

// A file on disk holding data; removed at scope end.
struct DiskFile {
    std::string path;
    // mkstemp swaps the XXXXXX for a unique suffix and creates the file. The data is written whole
    // and the descriptor closed, so readers see the full contents.
    explicit DiskFile(const std::string &data)
    {
        char name[] = "/tmp/zeb_snd_XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
        close(fd);
        path = name;
    }
    // Unlinks the file when the object goes out of scope, even if an EXPECT failed.
    ~DiskFile() { unlink(path.c_str()); }
};

// Builds an unloaded sound movie. sound_movie_load (or a load walk) must run before
// sound_movie_start, or the start is fatal, as the Fatals test shows.
Movie *sound_movie(const char *file, float volume = 1, uint16_t loop = 1, uint32_t coalesce = 0)
{
    Movie *m = movie_new(MOVIE_SOUND);
    m->sound.file = str_dup(file);
    m->sound.volume = volume;
    m->sound.loop = loop;
    m->sound.coalesce = coalesce;
    return m;
}

Movie *music_movie(const char *file, int16_t cycles = 0, uint32_t fade_in = 0,
                   uint32_t offset = 0, uint32_t fade_out = 0)
{
    Movie *m = movie_new(MOVIE_MUSIC);
    // A null file gives a music movie with no piece. In the tests such a movie stands for a
    // fade-out of whatever is playing.
    m->music.file = file ? str_dup(file) : nullptr;
    m->music.cycles = cycles;
    m->music.fade_in = fade_in;
    m->music.start_offset = offset;
    m->music.fade_out = fade_out;
    return m;
}

// A zeroed frame state with only the clock set, so each start sees the given time in milliseconds.
zeb_frame_state at(uint32_t ms)
{
    zeb_frame_state f{};
    f.time = ms;
    return f;
}

// Every test gets a really opened mixer with calls routed through the recorder, and a fresh
// archive. The archive holds two sounds, one second of music and an entry that is not audio.
struct Snd : testing::Test {
    zeb_wad *wad = nullptr;
    void SetUp() override
    {
        // The dummy driver must be chosen before the audio subsystem starts, so no real sound
        // device is needed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        audio_open = 1;
        audio_disabled = 0;
        // Only the play calls go through snd_mixer. Loading still uses the real SDL_mixer, so
        // chunks and music really decode.
        snd_mixer = fake_mixer;
        calls.clear();
        channel_free = true;
        wad = make_wad({{"snd/a.wav", wav()}, {"snd/b.wav", wav(100)}, {"mus/a.wav", wav(22050)},
                        {"snd/bad.wav", "not a sound"}});
    }
    void TearDown() override
    {
        // The registries are emptied before the mixer closes, so their chunks and music are
        // released while it is still open.
        snd_registry_reset();
        snd_mixer_reset();
        movie_set_media(nullptr);
        drop_wad(wad);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_open = 0;
        audio_disabled = 0;
    }
    // A sound movie of snd/a.wav, preloaded.
    Movie *loaded_sound(float volume = 1, uint16_t loop = 1, uint32_t coalesce = 0)
    {
        // Each call adds a separate movie of the same file, so the sequence, coalescing and fatal
        // tests can reuse one sound.
        Movie *m = sound_movie("snd/a.wav", volume, loop, coalesce);
        EXPECT_EQ(sound_movie_load(m, wad), 1);
        return m;
    }
};

// ---------------------------------------------------------------------------

TEST_F(Snd, SoundMovieStarts)
{
    struct Case {
        const char *name;
        uint32_t coalesce;
        uint16_t loop;
        float volume;
        float all_sounds;  // sound_volume
        std::vector<uint32_t> times;
        bool two_movies;   // starts alternate between two movies of the same sound
        const char *expected;
    };
    // Expected volumes are 128 times the movie volume times sound_volume, truncated. For example,
    // 1 × 0.75 × 128 = 96, 0.5 gives 48, and 0.3 gives 28.8, recorded as 28. With a 100 ms
    // interval, a start at 1050 or 1099 after one at 1000 records nothing, not even the volume.
    // The start at 1100 plays again. With loop 0 or 2 the volume is set but nothing plays.
    const Case cases[] = {
        {"coalesced within the interval", 100, 1, 1, 0.75f, {1000, 1050, 1100}, false,
         "volume 96; play -1 0 -1; volume 96; play -1 0 -1"},
        {"just inside the interval", 100, 1, 1, 0.75f, {1000, 1099}, false,
         "volume 96; play -1 0 -1"},
        {"coalescing is per sound", 100, 1, 1, 0.75f, {1000, 1050}, true,
         "volume 96; play -1 0 -1"},
        {"no coalescing", 0, 1, 1, 0.75f, {1000, 1000}, false,
         "volume 96; play -1 0 -1; volume 96; play -1 0 -1"},
        {"first start before the interval has passed on the clock", 100, 1, 1, 0.75f, {50},
         false, "volume 96; play -1 0 -1"},
        {"loop 2 plays nothing", 0, 2, 1, 0.75f, {1000}, false, "volume 96"},
        {"loop 0 plays nothing", 0, 0, 1, 0.75f, {1000}, false, "volume 96"},
        {"movie volume 0.5", 0, 1, 0.5f, 0.75f, {1000}, false, "volume 48; play -1 0 -1"},
        {"rounded down", 0, 1, 0.3f, 0.75f, {1000}, false, "volume 28; play -1 0 -1"},
        {"full volume", 0, 1, 1, 1, {1000}, false, "volume 128; play -1 0 -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Coalescing state lives in the registry, so it is reset per case. Otherwise the previous
        // case's last start time would coalesce this case's first start.
        snd_registry_reset();
        calls.clear();
        sound_volume = c.all_sounds;
        Movie *m[2] = {loaded_sound(c.volume, c.loop, c.coalesce),
                       loaded_sound(c.volume, c.loop, c.coalesce)};
        for (size_t i = 0; i < c.times.size(); i++) {
            // With two_movies, even-numbered starts use m[0] and odd-numbered ones use m[1]. Both
            // share snd/a.wav, so the second start at 1050 coalesces with the first.
            Movie *which = m[c.two_movies ? i % 2 : 0];
            zeb_frame_state f = at(c.times[i]);
            sound_movie_start(which, &f);
            // A sound movie counts as done straight after its start, whether it played, was
            // coalesced or was skipped.
            EXPECT_TRUE(which->flags & MOVIE_DONE);
        }
        EXPECT_EQ(joined(), c.expected);
        movie_free(m[0]);
        movie_free(m[1]);
    }
}

TEST_F(Snd, SilentWhenAudioIsOffButStillDone)
{
    struct Case {
        int on, open;
        bool preloaded;
    };
    // The cases are audio off with the mixer open, audio on with the mixer closed, and both with
    // unloaded files. In every case nothing must be recorded and no fatal may occur for the
    // missing files.
    for (const Case &c : {Case{0, 1, true}, Case{1, 0, true}, Case{0, 0, false}, Case{0, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.open) + std::to_string(c.preloaded));
        calls.clear();
        audio_on = c.on;
        audio_open = c.open;
        Movie *s = c.preloaded ? loaded_sound() : sound_movie("snd/never.wav");
        Movie *mu = music_movie(c.preloaded ? "mus/a.wav" : "mus/never.wav", 0, 500, 2000);
        if (c.preloaded) music_load("mus/a.wav", wad);
        zeb_frame_state f = at(1000);
        sound_movie_start(s, &f);
        music_movie_start(mu, &f);
        EXPECT_TRUE(s->flags & MOVIE_DONE);
        EXPECT_TRUE(mu->flags & MOVIE_DONE);
        EXPECT_EQ(joined(), "");
        movie_free(s);
        movie_free(mu);
    }
    // audio_on is global, so it is switched back for later tests. TearDown does not reset it.
    audio_on = 1;
}

TEST_F(Snd, SoundInASequenceEndsAtOnce)
{
    // Registers the sound and music movie types, so movie_start and movie_update dispatch to the
    // sound code inside the sequence.
    snd_install_type_ops();
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        audio_on = on;
        Movie *tpl = movie_new(MOVIE_SEQUENCE);
        array_push(&tpl->sequence.children, loaded_sound());
        Movie *delay = movie_new(MOVIE_DELAY);
        delay->duration = 100;
        array_push(&tpl->sequence.children, delay);
        Movie *seq = movie_instantiate(tpl);
        zeb_frame_state f = at(1000);
        movie_start(seq, &f);
        f = at(1001);
        movie_update(seq, &f);
        // By 1001 the sequence has already moved from the sound (child 0) to the delay (child 1).
        // The delay's 100 ms then run out by 1101.
        EXPECT_EQ(seq->sequence.current, 1u);
        EXPECT_FALSE(movie_is_done(seq));
        f = at(1101);
        movie_update(seq, &f);
        EXPECT_TRUE(movie_is_done(seq));
        movie_free(seq);
        movie_free(tpl);
    }
    // Only one play is recorded across both passes: with audio_on at 0 the sound is skipped, but
    // the sequence still advances.
    EXPECT_EQ(joined(), "volume 96; play -1 0 -1");
    audio_on = 1;
    // The type ops are cleared again so later tests see no sound handlers installed.
    movie_set_type_ops(MOVIE_SOUND, nullptr);
    movie_set_type_ops(MOVIE_MUSIC, nullptr);
    transform_stack_reset();
}

TEST_F(Snd, NoFreeChannelDropsTheSound)
{
    Movie *m = loaded_sound();
    // fake_play now returns -1. The start must drop the sound quietly rather than report a fatal.
    channel_free = false;
    zeb_frame_state f = at(1000);
    EXPECT_EQ(fatal_report([&] { sound_movie_start(m, &f); }), "<no fatal>");
    EXPECT_EQ(joined(), "volume 96; play -1 0 -1");
    movie_free(m);
}

TEST_F(Snd, MusicMovieStarts)
{
    struct Case {
        const char *name;
        bool file;
        int16_t cycles;
        uint32_t fade_in, offset, fade_out;
        const char *expected;
    };
    // Cycles of 0 or below become -1, meaning endless. Offsets in milliseconds become seconds for
    // fade-in-pos, for example 1500 becomes 1.5, and a fade-in of 0 is passed as 0. fade_out is
    // used only when the movie has no file.
    const Case cases[] = {
        {"endless plain start", true, 0, 0, 0, 0, "music -1"},
        {"three cycles", true, 3, 0, 0, 0, "music 3"},
        {"negative cycles are endless", true, -2, 0, 0, 0, "music -1"},
        {"fade-in", true, 1, 750, 0, 0, "fade-in 1 750"},
        {"offset without fade-in", true, 0, 0, 2000, 0, "fade-in-pos -1 0 2"},
        {"offset with fade-in", true, 2, 300, 1500, 0, "fade-in-pos 2 300 1.5"},
        {"no file fades out", false, 3, 300, 1500, 500, "fade-out 500"},
        {"fade-out is ignored with a file", true, 0, 0, 0, 500, "music -1"},
    };
    // Loaded once for every case; each case only starts the already loaded piece.
    ASSERT_EQ(music_load("mus/a.wav", wad), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Movie *m = music_movie(c.file ? "mus/a.wav" : nullptr, c.cycles, c.fade_in, c.offset,
                               c.fade_out);
        zeb_frame_state f = at(1000);
        music_movie_start(m, &f);
        EXPECT_TRUE(m->flags & MOVIE_DONE);
        EXPECT_EQ(joined(), c.expected);
        movie_free(m);
    }
}

TEST_F(Snd, AudioOffStopsTheMusicAndOnStartsItAgain)
{
    ASSERT_EQ(music_load("mus/a.wav", wad), 1);
    zeb_frame_state f = at(1000);
    const struct {
        const char *name;
        bool off_first;      // the music movie starts while audio is off
        Movie *music;
        const char *expected;  // after off (unless off first) and on
    } cases[] = {
        {"endless music stops and comes back", false, music_movie("mus/a.wav", 0, 1500), "halt; fade-in -1 1500"},
        {"asked for while off, it starts with on", true, music_movie("mus/a.wav"), "music -1"},
        {"a finite piece is not played again", false, music_movie("mus/a.wav", 2), "halt"},
        {"after a fade-out nothing comes back", false, music_movie(nullptr, 0, 0, 0, 400), "halt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets audio for the case before the start: on, except in the case where the music is
        // asked for while audio is off.
        audio_set(!c.off_first);
        music_movie_start(c.music, &f);
        calls.clear();
        // Each state is set twice. The expected single halt and single restart show that repeating
        // a state adds no mixer calls.
        audio_set(0);
        audio_set(0);
        audio_set(1);
        audio_set(1);
        EXPECT_EQ(joined(), c.expected);
        EXPECT_EQ(audio_on, 1);
        movie_free(c.music);
    }
}

TEST_F(Snd, HandleLookup)
{
    // Entries get indices in the order they are added: "first" is 0 and "second" is 1.
    ADD_SOUND("first", "snd/a.wav");
    ADD_SOUND("second", "snd/b.wav");
    struct Case {
        const char *name;
        uint16_t index;
        uint8_t resolved;
        const char *found;  // name of the entry found, none for none
    };
    // An unresolved id is looked up by name first, then by index if the name is unknown. A
    // resolved id uses only its index. SND_ID_NONE, or an index of 2 with two entries, finds
    // nothing.
    const Case cases[] = {
        {"second", 0, 0, "second"},         // unresolved: by name
        {"missing", 1, 0, "second"},        // unknown name: by index
        {"missing", SND_ID_NONE, 0, nullptr},
        {"second", 0, 1, "first"},          // resolved: by index only
        {"first", 2, 1, nullptr},           // index past the list
        {nullptr, 0, 0, "first"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(none)") + " " + std::to_string(c.index));
        SoundEntry *e = snd_get_by_id(snd_id{c.name, c.index, c.resolved});
        if (!c.found) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_STREQ(e->name, c.found);
        }
    }
    // sound_find looks up by name, and a null name finds nothing.
    EXPECT_EQ(sound_find("second")->index, 1);
    EXPECT_EQ(sound_find(nullptr), nullptr);
}

TEST_F(Snd, Loading)
{
    // 300 samples written to a temporary file that is not in the archive, so loading must fall
    // back to the disk path.
    DiskFile disk(wav(300));
    struct Case {
        const char *name;
        std::string file;
        bool with_archive;
        int disabled;
        bool loads;
    };
    const Case cases[] = {
        {"from the archive", "snd/a.wav", true, 0, true},
        {"from the disk when not in the archive", disk.path, true, 0, true},
        {"from the disk without an archive", disk.path, false, 0, true},
        {"nothing while audio is disabled", "snd/a.wav", true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        snd_registry_reset();
        audio_disabled = c.disabled;
        ADD_SOUND("s", c.file.c_str());
        SoundEntry *e = sound_find("s");
        // sound_load returns 1 even while audio is disabled. Then it loads no chunk.
        EXPECT_EQ(sound_load(e, c.with_archive ? wad : nullptr), 1);
        EXPECT_EQ(e->chunk != nullptr, c.loads);
        Mix_Chunk *chunk = e->chunk;
        // A second load with the archive keeps the chunk already held, so the pointer stays the
        // same.
        EXPECT_EQ(sound_load(e, wad), 1);
        EXPECT_EQ(e->chunk, chunk);  // loading again changes nothing
        sound_unload(e);
        EXPECT_EQ(e->chunk, nullptr);
        // Unloading frees only the chunk; the registry entry and its name remain.
        EXPECT_EQ(sound_find("s"), e);  // the entry stays

        // Music is keyed by its file path, and it follows the same rules of archive, disk and
        // disabled audio as sounds.
        EXPECT_EQ(music_load(c.file.c_str(), c.with_archive ? wad : nullptr), 1);
        EXPECT_EQ(music_find(c.file.c_str()) != nullptr, c.loads);
        music_unload(c.file.c_str());
        EXPECT_EQ(music_find(c.file.c_str()), nullptr);
    }
}

TEST_F(Snd, MusicPlaysFromItsOwnCopyOfTheArchiveData)
{
    // Restores the real mixer calls, so music_play really reaches SDL_mixer, as the
    // Mix_PlayingMusic checks require.
    snd_mixer_reset();
    ASSERT_EQ(music_load("mus/a.wav", wad), 1);
    Mix_Music *music = music_find("mus/a.wav");
    ASSERT_NE(music, nullptr);
    // The archive goes; the music still plays from its copy.
    drop_wad(wad);
    wad = make_wad({});
    music_play(music, 1, 0, 0);
    EXPECT_TRUE(Mix_PlayingMusic());
    // Unloading a playing piece stops it as well as freeing it.
    music_unload("mus/a.wav");
    EXPECT_FALSE(Mix_PlayingMusic());
    // An unloaded piece loads again.
    drop_wad(wad);
    // After the unload, the same path loads again from a new archive, this time with 100 samples.
    wad = make_wad({{"mus/a.wav", wav(100)}});
    ASSERT_EQ(music_load("mus/a.wav", wad), 1);
    EXPECT_NE(music_find("mus/a.wav"), nullptr);
}

TEST_F(Snd, Fatals)
{
    // Never preloaded: its snd_id stays unresolved, so the start is fatal. The name "Boom" shows
    // up in the report.
    Movie *unloaded_sound = sound_movie("snd/x.wav");
    unloaded_sound->name = str_dup("Boom");
    Movie *unloaded_music = music_movie("mus/x.ogg");
    struct Case {
        const char *name;
        std::function<void()> fn;
        const char *message;
    };
    const Case cases[] = {
        {"sound added twice",
         [] {
             ADD_SOUND("twice", "a");
             ADD_SOUND("twice", "b");
         },
         "ADD_SOUND name \"twice\" already added."},
        {"undecodable sound", [this] { sound_load(sound_find("bad"), wad); },
         "Failed to read sound data for \"snd/bad.wav\". "},
        {"missing sound", [this] { sound_load(sound_find("gone"), wad); },
         "Failed to read sound data for \"snd/gone.wav\". "},
        {"undecodable music", [this] { music_load("snd/bad.wav", wad); },
         "Failed to read music data for \"snd/bad.wav\". "},
        {"sound movie never preloaded",
         [=] {
             // Copied into the lambda with [=], so the Movie pointers are used as they are and the
             // movies are freed after the loop.
             zeb_frame_state f = at(5);
             sound_movie_start(unloaded_sound, &f);
         },
         "snd_get_by_id() returned NULL for sound movie \"Boom\", m->snd_id='NULL' (32767)... "
         "(Did you forget to preload it?)"},
        {"music movie never loaded",
         [=] {
             zeb_frame_state f = at(5);
             music_movie_start(unloaded_music, &f);
         },
         "Movie `NULL` tried to play a music file (\"mus/x.ogg\") that was never loaded. Did you "
         "forget to preload it?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh registry with "bad" and "gone" re-added. The first case's
        // "twice" entry would otherwise make later cases differ.
        snd_registry_reset();
        ADD_SOUND("bad", "snd/bad.wav");
        ADD_SOUND("gone", "snd/gone.wav");
        // A fatal ends in the shutdown, which closes the mixer: open it again.
        if (!audio_open) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
            ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0);
            audio_open = 1;
        }
        // The report is matched by substring, since the text around the message is not fixed.
        std::string report = fatal_report(c.fn);
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
    }
    movie_free(unloaded_sound);
    movie_free(unloaded_music);
}

TEST_F(Snd, LoadWalks)
{
    // Installs the sound and music media handlers that movie_load_resources and
    // movie_unload_resources walk into.
    snd_install_engine_media();
    Movie *par = movie_new(MOVIE_PARALLEL);
    Movie *s1 = sound_movie("snd/a.wav");
    Movie *s2 = sound_movie("snd/a.wav");
    Movie *s3 = sound_movie("snd/b.wav");
    // Two sounds share snd/a.wav, and one music movie has no file. That one must be skipped
    // without any lookup.
    for (Movie *m : {s1, s2, s3, music_movie("mus/a.wav"), music_movie(nullptr)})
        array_push(&par->parallel.children, m);
    ASSERT_EQ(movie_load_resources(par, wad), 1);
    // The walk registers one entry per distinct file, named by its path. Here that gives two
    // entries, not three.
    ASSERT_EQ(sound_list.count, 2u);  // one entry per file, named by it
    SoundEntry *a = snd_get_by_id(s1->sound.snd_id);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "snd/a.wav");
    // Both movies of snd/a.wav resolve to the same entry and so share one chunk.
    EXPECT_EQ(snd_get_by_id(s2->sound.snd_id), a);
    EXPECT_STREQ(snd_get_by_id(s3->sound.snd_id)->name, "snd/b.wav");
    EXPECT_NE(a->chunk, nullptr);
    EXPECT_NE(music_find("mus/a.wav"), nullptr);

    // Unloading walks the same tree, freeing the shared chunk and the music piece.
    movie_unload_resources(par);
    EXPECT_EQ(a->chunk, nullptr);
    EXPECT_EQ(music_find("mus/a.wav"), nullptr);
    movie_free(par);
}

}  // namespace
