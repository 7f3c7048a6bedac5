// vell_state: the one record of the word game's play state.
//
// Everything the rules change lives in `game` (a GameState): the score and
// its display, castle and stage, iron bars, held shields, the board of 100
// cells with their Blocks, the selection, the word being removed, the played
// words, the movies the game holds and its two movie lists. The definitions
// looked up once at start-up (board_bind) sit in `game.defs`.
//
// Movie lists: effect_movies holds free-running effects and overlays;
// blocking_movies holds the animations during which the board refuses input,
// and input_lock counts them. play_effect and play_blocking start a movie
// into one of them; game_lists_prune drops what has finished.
#pragma once

#include <cstdint>

#include "zeb_movie.h"
#include "zeb_util.h"

constexpr unsigned BOARD_COLUMNS = 10;
constexpr unsigned BOARD_ROWS = 10;
constexpr unsigned BOARD_CELLS = BOARD_COLUMNS * BOARD_ROWS;
constexpr unsigned BARS_MAX = 4;
constexpr unsigned CONTEXT_HELP_PANELS = 8;

enum pause_state : int {
    PAUSE_NONE = 0,
    PAUSE_OVERLAY = 1,           // a context help panel or a dialog is up
    PAUSE_CASTLE_COMPLETE = 2,   // the castle-complete scroll is up
    PAUSE_HELP = 3,              // the help overlay is up
};

// The six kinds of bonus block, in the order of their odds.
struct BonusKind {
    const char *movie;      // "Boner-50" ...
    uint32_t added;         // points added to the word
    uint32_t letter_mult;   // multiplies the block's letter points
    uint32_t word_mult;     // multiplies the word
    uint16_t code_bit;      // the block_code bit of the kind
};
constexpr unsigned BONUS_KINDS = 6;
extern const BonusKind bonus_kinds[BONUS_KINDS];

// One occupied cell of the board. Every movie is an instance the block owns.
struct Block {
    Movie *letter;          // "LTR-A" .. "LTR-Z"; letter index in char_code
    Movie *mask;            // selection mask, or none
    Movie *slide;           // "BlockSlide1" .. "BlockSlide3", or none
    Movie *key_glow;        // box around "Key-Shield-Glow", or none
    Movie *scrambler_glow;  // box around "Scrambler-Shield-Glow", or none
    Movie *bonus_movie;     // the bonus kind's movie, or none
    BonusKind *bonus;       // the block's own copy of its kind, or none
    unsigned target_c;      // where a falling block lands
    unsigned target_r;
};

struct Cell {
    uint8_t c;
    uint8_t r;
};

struct PlayedWord {
    char *word;             // owned, lower case, "qu" for a Q block
    uint32_t score;
    uint32_t castle;
    uint32_t stage;
};

// The word being removed: filled when a word is accepted.
struct WordResult {
    int vertical, horizontal, diagonal;  // line shape (words of 5 or more characters)
    int centre_special;
    int has_scrambler, has_key, has_slide;
    Cell key_cell, scrambler_cell;
    zeb_array removal;      // Cell records, top row first
    uint32_t score;
    char *text;             // owned
    uint32_t castle, stage;
};

// Definitions and parameters looked up once at start-up (board_bind).
struct GameDefs {
    Movie *letters[26];          // "LTR-A" .. "LTR-Z"
    Movie *bottom_letters[26];   // "Bottom-Letters-a" .. "-z"
    uint32_t fall1_tween, fall1_hold, fall2_tween;
    uint32_t fall3_tween, fall3_hold, fall4_tween;
    Vec2 cur_score_pos;
    float cur_score_pitch;
    Vec2 possible_score_pos;
    float possible_score_pitch;
    Movie *action_clock;         // "%Action-Clock"
    Movie *action_clock_urgent;  // "%Action-Clock-Urgent"
    Movie *progress_meter;       // "Progress-Meter"
    int bound;                   // board_bind has run
};

struct GameState {
    uint32_t score;
    uint32_t shown_score;        // counts up towards score
    uint32_t possible_score;     // what the selection would earn
    uint32_t castle;
    uint32_t stage;
    Movie *castle_movie;
    uint32_t bars_formed, bars_pending, bars_forming;
    Movie *key_icon, *scrambler_icon;
    int centre_special_used;
    int action_mode;
    uint32_t turn_left;
    uint32_t turn_reference;
    uint32_t game_start_time;
    pause_state pause;
    int in_progress;
    int game_over_waiting;       // a "game-over" came while a dialog or pause was up
    int reversed_words;
    int castle_number_allowed;
    uint32_t castle_shown;       // the castle whose number the digits show
    int hints_on;
    int help_shown[CONTEXT_HELP_PANELS];
    zeb_array played_words;      // PlayedWord records (growth step 4)
    zeb_array selection;         // Cell records, in the order clicked
    char word_buffer[32];        // the selection's word as last validated
    WordResult word_result;
    zeb_array pending_blocks;    // Block pointers in flight during a fall
    zeb_array slide_holes;       // Cell records: the empty cells a slide-off refill fills
    zeb_array bottom_letters;    // Movie pointers
    uint32_t saved_extra;        // kept only to be written back
    uint16_t scramble_codes[BOARD_CELLS];  // the letters a scramble in progress deals
    int dealt;                   // a new game's board has been dealt in this process
    // Held movies.
    Movie *background, *progress_meter, *submit_button;
    Movie *new_game_dialog, *game_over_dialog;
    Movie *action_bar, *action_clock_frame;
    Movie *castle_gold, *sunset;
    zeb_array score_digits, possible_digits, castle_digits;
    uint32_t score_digits_shown;     // value the score digits show
    uint32_t possible_digits_shown;  // value the possible-score digits show
    zeb_array help_queue;
    zeb_array typed_letters;
    // Movie lists.
    zeb_array effect_movies;
    zeb_array blocking_movies;
    uint32_t input_lock;
    Block *grid[BOARD_CELLS];    // cell (c, r) at c * 10 + r
    GameDefs defs;
};

extern GameState game;

// The not-a-word sound, registered by the game's configure step.
extern snd_id vell_not_a_word;

// The number the score displays start from, so that their first update draws.
constexpr uint32_t SCORE_DISPLAY_UNSET = 99999871u;

// Puts the record back to its process-start state, freeing what it holds
// (tests and tools; the game keeps one record for its whole life).
void game_state_reset(void);

// movie_start on frame_clock, then into effect_movies.
void play_effect(Movie *m);
// movie_start on frame_clock, then into blocking_movies; input_lock + 1.
void play_blocking(Movie *m);
// Drops finished and flown-off movies from both lists, freeing them;
// input_lock - 1 for each one dropped from blocking_movies.
void game_lists_prune(void);
// Stops and frees every movie of both lists; input_lock := 0.
void game_lists_clear(void);

// Stores the pause state; leaving a pause in the action mode restarts the
// turn's reference time, so the paused time is not charged.
void set_pause(pause_state p);

// 1 while play runs: no pause, no lock, no game-over dialog, bars not full and
// none forming.
int play_runs(void);

// Frees a movie held in a slot and clears the slot.
void held_free(Movie **slot);

// Stops and frees a block's movie and clears the slot.
void block_movie_free(Movie **slot);
// Stops and frees the block's movies, its bonus copy and the record; returns
// none so callers can store it.
Block *block_free(Block *b);

// Iron bars counted (formed, waiting to form and forming); four lock the
// whole board. With t bars, the cells outside the inner square
// t <= c < 10 - t, t <= r < 10 - t are locked (vell_bars).
uint32_t bars_counted(void);
int bars_full(void);
int cell_locked(unsigned c, unsigned r);

// The action mode's turn length of a castle and stage, ms (vell_clock);
// turn_start begins a turn of the current castle and stage now.
uint32_t turn_period(uint32_t castle, uint32_t stage);
void turn_start(void);

// Hints on: every context help panel may show again; off: none shows and the
// queue empties (vell_extras' hints_set also sets the backdrop's toggle).
void hints_state_set(int on);
