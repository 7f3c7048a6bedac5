// Sound effects and music: the registries, their loading and the start work
// of sound and music movies.
#include "zeb_snd.h"

#include <cmath>
#include <cstring>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "zeb_game.h"
#include "zeb_keyed.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

int audio_on = 1;
float sound_volume = 0.75f;

zeb_array sound_list = {0, 0, 32, nullptr};

// ---------------------------------------------------------------------------
// Mixer calls

static int real_fade_in_music_pos(Mix_Music *music, int loops, int ms, double position)
{
    return Mix_FadeInMusicPos(music, loops, ms, position);
}

static constexpr SndMixerCalls real_mixer = {
    Mix_VolumeChunk, Mix_PlayChannelTimed, Mix_PlayMusic, Mix_FadeInMusic,
    real_fade_in_music_pos, Mix_FadeOutMusic, Mix_HaltMusic,
};

SndMixerCalls snd_mixer = real_mixer;

void snd_mixer_reset(void)
{
    snd_mixer = real_mixer;
}

// ---------------------------------------------------------------------------
// Sounds

snd_id ADD_SOUND(const char *name, const char *file)
{
    // Names must be unique: a second registration under the same name ends the program through
    // zeb_fatal rather than shadowing the first.
    if (sound_find(name)) zeb_fatal("ADD_SOUND name \"%s\" already added.", name);
    auto *e = zeb_new_zeroed<SoundEntry>();
    e->name = str_dup(name);
    e->file = str_dup(file);
    // The index is the list's count before the push, so it equals the entry's position in
    // sound_list; the first sound registered gets 0, the second 1.
    e->index = uint16_t(sound_list.count);
    // A zeroed growth step is put back to 32 before the list grows.
    if (!sound_list.step) sound_list.step = 32;
    array_push(&sound_list, e);
    // The handle borrows the entry's own copy of the name and is left unresolved, so snd_get_by_id
    // looks it up by name before trusting the index.
    return snd_id{e->name, e->index, 0};
}

static SoundEntry *sound_at(uint32_t i)
{
    return static_cast<SoundEntry *>(array_get(&sound_list, i));
}

SoundEntry *sound_find(const char *name)
{
    if (!name) return nullptr;
    // Linear scan in registration order; at most one entry can match, since ADD_SOUND refuses
    // duplicate names.
    for (uint32_t i = 0; i < sound_list.count; i++) {
        SoundEntry *e = sound_at(i);
        if (!std::strcmp(e->name, name)) return e;
    }
    return nullptr;
}

SoundEntry *snd_get_by_id(snd_id id)
{
    // Unresolved handles are matched by name first; only when no entry has that name does the
    // index below decide.
    if (!id.resolved) {
        if (SoundEntry *e = sound_find(id.name)) return e;
    }
    // Any index equal to SND_ID_NONE or not below the count gives none instead of reading past the
    // list.
    if (id.index == SND_ID_NONE || id.index >= sound_list.count) return nullptr;
    return sound_at(id.index);
}

int sound_load(SoundEntry *entry, zeb_wad *archive)
{
    // Returns 1 without work for no entry, a sample already loaded or disabled audio, so a second
    // call for the same entry loads nothing.
    if (!entry || entry->chunk || audio_disabled) return 1;
    zeb_wad_entry *member = archive ? wad_find(archive, entry->file) : nullptr;
    SDL_RWops *rw = member ? wad_stream(member) : nullptr;
    // Without an archive, or without the member, the entry's file is opened from disk instead,
    // after a warning.
    if (!rw) {
        zeb_warn("Sound file \"%s\" not in wad.", entry->file);
        rw = SDL_RWFromFile(entry->file, "rb");
    }
    // The 1 makes SDL_mixer close the stream once it has read it, so the stream is not kept with
    // the entry.
    entry->chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!entry->chunk)
        zeb_fatal("Failed to read sound data for \"%s\". %s", entry->file, SDL_GetError());
    return 1;
}

void sound_unload(SoundEntry *entry)
{
    if (!entry || !entry->chunk) return;
    Mix_FreeChunk(entry->chunk);
    entry->chunk = nullptr;
}

void sound_set_volume(SoundEntry *entry, float factor)
{
    if (audio_disabled || !entry || !entry->chunk) return;
    // The factor is scaled to SDL_mixer's 0 to 128 range: the default 0.75 times a movie volume of
    // 1.0 gives floor(96.0) = 96.
    snd_mixer.volume_chunk(entry->chunk, int(std::floor(factor * 128.0f)));
}

void sound_play(SoundEntry *entry)
{
    if (!entry || !entry->chunk) return;
    // Channel -1 takes the first free channel, 0 loops plays it once and -1 ticks sets no time
    // limit; a result of -1 means nothing played.
    if (snd_mixer.play_channel_timed(-1, entry->chunk, 0, -1) == -1)
        zeb_warn("Error while playing sound \"%s\": %s.\n", entry->name ? entry->name : "NULL",
                 SDL_GetError());
}

// ---------------------------------------------------------------------------
// Music. Each known file maps to a MusicPiece (or none after unloading).

struct MusicPiece {
    Mix_Music *music;
    SDL_RWops *source;  // the memory copy it plays from; none for disk files
};

static KeyedTable music_table = {11, nullptr};

static uint32_t key_length(const char *file)
{
    // Keys include the terminating NUL, and every get, set and find on music_table uses this same
    // length.
    return uint32_t(std::strlen(file) + 1);
}

static MusicPiece *music_piece(const char *file)
{
    if (!file) return nullptr;
    return static_cast<MusicPiece *>(keyed_get(&music_table, file, key_length(file)));
}

Mix_Music *music_find(const char *file)
{
    MusicPiece *p = music_piece(file);
    return p ? p->music : nullptr;
}

int music_load(const char *file, zeb_wad *archive)
{
    // A file whose piece was unloaded maps to none, so music_find fails and the piece is loaded
    // again here.
    if (audio_disabled || !file || music_find(file)) return 1;
    auto *piece = zeb_new_zeroed<MusicPiece>();
    zeb_wad_entry *member = archive ? wad_find(archive, file) : nullptr;
    // The memory stream is stored in the piece because the music keeps reading from it while it
    // plays; disk files leave source empty.
    if (member && (piece->source = wad_memory_stream(member))) {
        piece->music = Mix_LoadMUS_RW(piece->source);
    } else {
        zeb_warn("Music file \"%s\" not in wad.", file);
        piece->music = Mix_LoadMUS(file);
    }
    // On failure the stream and piece are released before the fatal error, so nothing is left
    // half-registered in the table.
    if (!piece->music) {
        if (piece->source) SDL_RWclose(piece->source);
        zeb_free(piece);
        zeb_fatal("Failed to read music data for \"%s\". %s", file, SDL_GetError());
    }
    keyed_set_owned(&music_table, file, key_length(file), piece);
    return 1;
}

static void music_piece_free(MusicPiece *piece)
{
    if (!piece) return;
    // The mixer stops the music before freeing it; only then may its data go.
    if (piece->music) Mix_FreeMusic(piece->music);
    if (piece->source) SDL_RWclose(piece->source);
    zeb_free(piece);
}

void music_unload(const char *file)
{
    if (!file || !*file) return;
    void **slot = keyed_find(&music_table, file, key_length(file));
    if (!slot) return;
    // The slot is cleared before the piece is freed, so the table never holds a pointer to freed
    // music.
    auto *piece = static_cast<MusicPiece *>(*slot);
    *slot = nullptr;
    music_piece_free(piece);
}

void music_play(Mix_Music *music, int cycles, uint32_t fade_in_ms, uint32_t start_offset_ms)
{
    // A positive cycle count is passed on as the loop count; 0 or less becomes -1, which SDL_mixer
    // plays endlessly.
    int loops = cycles > 0 ? cycles : -1;
    // The mixer takes the start position in seconds, so an offset of 2500 ms becomes 2.5.
    if (fade_in_ms == 0 && start_offset_ms == 0)
        snd_mixer.play_music(music, loops);
    else if (start_offset_ms == 0)
        snd_mixer.fade_in_music(music, loops, int(fade_in_ms));
    else
        snd_mixer.fade_in_music_pos(music, loops, int(fade_in_ms), start_offset_ms * 0.001);
}

void music_fade_out(uint32_t ms)
{
    snd_mixer.fade_out_music(int(ms));
}

// ---------------------------------------------------------------------------
// Movies

static bool audio_playing(void)
{
    return audio_on && audio_open;
}

void sound_movie_start(Movie *m, zeb_frame_state *f)
{
    // The movie is marked done before any check, so it ends at once even when nothing plays or the
    // call returns early.
    m->flags |= MOVIE_DONE;
    if (!audio_playing()) return;
    const snd_id id = m->sound.snd_id;
    SoundEntry *e = snd_get_by_id(id);
    if (!e)
        zeb_fatal("snd_get_by_id() returned NULL for sound movie \"%s\", m->snd_id='%s' (%u)... "
                  "(Did you forget to preload it?)\n",
                  m->name ? m->name : "NULL", id.name ? id.name : "NULL", unsigned(id.index));
    // The same sound started less than "-coalesce" ms ago is not started again.
    const uint32_t c = m->sound.coalesce;
    // With coalesce 100 and the last play at time 1000, a start at 1050 is skipped (1100 > 1050);
    // one at 1100 plays. The widening to 64 bits keeps last_played + c from wrapping.
    if (c > 0 && e->played && uint64_t(e->last_played) + c > f->time) return;
    e->last_played = f->time;
    e->played = 1;
    // The play time and volume are recorded even when the loop check below then plays nothing.
    sound_set_volume(e, sound_volume * m->sound.volume);
    // The sample is played only when the movie's loop field is exactly 1.
    if (m->sound.loop == 1) sound_play(e);
}

// The endless music last asked for (a file of the music table), to start
// again when audio comes back on; none after a fade-out or a finite piece.
static struct {
    char *file;  // owned
    uint32_t fade_in;
} music_wanted = {};

static void music_wanted_set(const char *file, uint32_t fade_in)
{
    // Frees the previous copy first; the new name is copied, so the movie's string need not
    // outlive the request.
    zeb_free(music_wanted.file);
    music_wanted.file = file ? str_dup(file) : nullptr;
    music_wanted.fade_in = fade_in;
}

void audio_set(int on)
{
    // Any nonzero value counts as on, so repeated calls with different nonzero values change
    // nothing.
    on = on ? 1 : 0;
    if (on == audio_on) return;
    audio_on = on;
    if (!audio_open) return;
    if (!on) {
        snd_mixer.halt_music();
    } else if (music_wanted.file) {
        // The restart plays the wanted piece endlessly with its fade-in and no start offset; a
        // piece no longer loaded is skipped.
        if (Mix_Music *music = music_find(music_wanted.file)) music_play(music, 0, music_wanted.fade_in, 0);
    }
}

void music_movie_start(Movie *m, zeb_frame_state *)
{
    m->flags |= MOVIE_DONE;
    const MovieMusicFields &mu = m->music;
    // The request is recorded before the audio check, so music asked for while audio is off can
    // still start in audio_set later.
    if (mu.file && mu.cycles <= 0) music_wanted_set(mu.file, mu.fade_in);
    else music_wanted_set(nullptr, 0);
    if (!audio_playing()) return;
    // A music movie without a file fades out the current music over its fade_out time instead of
    // starting a piece.
    if (!mu.file) {
        music_fade_out(mu.fade_out);
        return;
    }
    Mix_Music *music = music_find(mu.file);
    if (!music)
        zeb_fatal("Movie `%s` tried to play a music file (\"%s\") that was never loaded. Did you "
                  "forget to preload it?\n",
                  m->name ? m->name : "NULL", mu.file);
    music_play(music, mu.cycles, mu.fade_in, mu.start_offset);
}

int sound_movie_load(Movie *sound, zeb_wad *archive)
{
    const char *file = sound->sound.file;
    if (!file) return 1;
    SoundEntry *e = sound_find(file);
    if (!e) {
        // The file is registered as both name and file, so later movies with the same file find
        // this entry by name.
        sound->sound.snd_id = ADD_SOUND(file, file);
        e = sound_find(file);
    } else {
        sound->sound.snd_id = snd_id{e->name, e->index, 0};
    }
    // The sample loads only once; a movie that shares an already loaded entry returns 1 without
    // reading again.
    return sound_load(e, archive);
}

void sound_movie_unload(Movie *sound)
{
    sound_unload(snd_get_by_id(sound->sound.snd_id));
}

void snd_install_engine_media(void)
{
    // The six steps are listed in MovieMedia's order: display load and unload, sound load and
    // unload, music load and unload.
    const MovieMedia media = {
        surface_load_display, surface_unload_display, sound_movie_load,
        sound_movie_unload,   music_load,             music_unload,
    };
    movie_set_media(&media);
}

void snd_install_type_ops(void)
{
    // The current ops are copied and only start is replaced, so the other slots already installed
    // for these movie types stay as they were.
    MovieTypeOps ops = *movie_type_ops(MOVIE_SOUND);
    ops.start = sound_movie_start;
    movie_set_type_ops(MOVIE_SOUND, &ops);
    ops = *movie_type_ops(MOVIE_MUSIC);
    ops.start = music_movie_start;
    movie_set_type_ops(MOVIE_MUSIC, &ops);
}

void snd_install(void)
{
    snd_install_engine_media();
    snd_install_type_ops();
}

// ---------------------------------------------------------------------------

void snd_registry_reset(void)
{
    for (uint32_t i = 0; i < sound_list.count; i++) {
        SoundEntry *e = sound_at(i);
        // Samples are freed before the names they belong to, and the entry itself last.
        sound_unload(e);
        zeb_free(e->name);
        zeb_free(e->file);
        zeb_free(e);
    }
    array_free_storage(&sound_list);
    sound_list = zeb_array{0, 0, 32, nullptr};
    zeb_array keys;
    array_init(&keys);
    // The keys are collected first; each piece is then freed through its slot, and the slot is
    // cleared before the table itself is emptied.
    keyed_keys(&music_table, &keys);
    for (uint32_t i = 0; i < keys.count; i++) {
        const char *file = static_cast<const char *>(array_get(&keys, i));
        void **slot = keyed_find(&music_table, file, key_length(file));
        if (slot) {
            music_piece_free(static_cast<MusicPiece *>(*slot));
            *slot = nullptr;
        }
    }
    array_free_storage(&keys);
    keyed_clear(&music_table);
    // These values match the initial values of audio_on and sound_volume at the top of this file.
    audio_on = 1;
    music_wanted_set(nullptr, 0);
    sound_volume = 0.75f;
}
