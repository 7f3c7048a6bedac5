// zeb_snd: sound effects and music through SDL_mixer.
//
// Sound effects live in a registry of named, preloaded samples (sound_list,
// entries never removed); music pieces live in a keyed table of loaded music
// by file name. Sound and music movies look their media up when they start,
// fire it off and end at once; the mixer plays on by itself.
//
// While audio is disabled (command line or no device) loading is skipped;
// while audio is off or the mixer is not open, sound and music movies still
// end at once but play nothing.
//
// Music loaded from the archive plays from a memory copy of its member; the
// copy is kept with the music and released only after the music is freed.
#pragma once

#include <cstdint>

#include "zeb_movie.h"
#include "zeb_util.h"

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;
struct zeb_frame_state;
struct zeb_wad;

// ---------------------------------------------------------------------------
// Settings (audio_disabled, audio_open and music_volume are the runtime's,
// see zeb_game.h).

extern int audio_on;        // the game's audio option (1); movies play nothing while 0
extern float sound_volume;  // volume factor of every sound movie (0.75)

// Turns the audio option on or off. Off stops the music at once; on starts
// again the endless music a movie last asked for (played or not: it may have
// been asked for while audio was off), unless a fade-out or a finite piece
// came after it.
void audio_set(int on);

// ---------------------------------------------------------------------------
// Sound registry

struct SoundEntry {
    char *name;            // owned; sounds preloaded for movies use their file name
    uint16_t index;        // position in sound_list
    char *file;            // owned; archive member or disk file
    Mix_Chunk *chunk;      // the loaded sample, none while unloaded
    uint32_t last_played;  // frame time a sound movie last played it
    uint8_t played;        // a sound movie has played it at least once
};

// SoundEntry pointers in registration order (growth step 32).
extern zeb_array sound_list;

// Registers a new, unloaded sound; fatal when the name is registered already.
snd_id ADD_SOUND(const char *name, const char *file);
// First entry whose name matches exactly; none for no name.
SoundEntry *sound_find(const char *name);
// By name while the handle is unresolved (falling back to the index), else
// by index; none for index SND_ID_NONE or an index past the list.
SoundEntry *snd_get_by_id(snd_id id);
// Loads the sample unless loaded or audio is disabled: the archive member of
// the entry's file when there is one, else the file on disk. Fatal when the
// data cannot be decoded. Returns 1.
int sound_load(SoundEntry *entry, zeb_wad *archive);
// Frees the sample; the entry stays.
void sound_unload(SoundEntry *entry);
// Sample volume := floor(factor * 128) (nothing while audio is disabled).
void sound_set_volume(SoundEntry *entry, float factor);
// Plays the sample once on the first free channel; dropped when none is free.
void sound_play(SoundEntry *entry);

// ---------------------------------------------------------------------------
// Music

Mix_Music *music_find(const char *file);
// Loads the piece unless known or audio is disabled; fatal when the data
// cannot be decoded. Returns 1.
int music_load(const char *file, zeb_wad *archive);
// Frees the piece (and its memory copy); the name then maps to none.
void music_unload(const char *file);
// cycles > 0 plays that many times, otherwise endlessly. Without fade-in and
// offset a plain start; without offset a fade-in; else a positioned fade-in.
void music_play(Mix_Music *music, int cycles, uint32_t fade_in_ms, uint32_t start_offset_ms);
void music_fade_out(uint32_t ms);

// ---------------------------------------------------------------------------
// Movies

// Start work of MOVIE_SOUND and MOVIE_MUSIC: the movie is done at once, and
// plays its media when audio is on and open.
void sound_movie_start(Movie *m, zeb_frame_state *f);
void music_movie_start(Movie *m, zeb_frame_state *f);

// Sound steps of the movie load and unload walks (MovieMedia load_sound and
// unload_sound; music_load and music_unload fit load_music and unload_music):
// registers the movie's file as a sound when unknown, stores its handle in
// the movie and loads it.
int sound_movie_load(Movie *sound, zeb_wad *archive);
void sound_movie_unload(Movie *sound);

// Installs the engine's media steps in the load walks: the image steps of the
// surface registry and the sound and music steps above.
void snd_install_engine_media(void);
// Installs the start work of sound and music movies in the player. Call once
// at start-up (snd_install does both installs).
void snd_install_type_ops(void);
void snd_install(void);

// ---------------------------------------------------------------------------
// The mixer calls that play, for tests to observe. Loading always uses
// SDL_mixer itself.

struct SndMixerCalls {
    int (*volume_chunk)(Mix_Chunk *chunk, int volume);
    int (*play_channel_timed)(int channel, Mix_Chunk *chunk, int loops, int ticks);
    int (*play_music)(Mix_Music *music, int loops);
    int (*fade_in_music)(Mix_Music *music, int loops, int ms);
    int (*fade_in_music_pos)(Mix_Music *music, int loops, int ms, double position);
    int (*fade_out_music)(int ms);
    int (*halt_music)(void);
};
extern SndMixerCalls snd_mixer;
// Restores the SDL_mixer calls.
void snd_mixer_reset(void);

// Frees every sample, music piece and entry and restores audio_on and
// sound_volume. For tests; the registries live until the process ends.
void snd_registry_reset(void);
