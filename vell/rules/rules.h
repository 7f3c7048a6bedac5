// rules: the word game's rules as pure functions over a state value.
//
// A RulesState holds everything the rules decide: the 100 block codes, the
// score and the counter on display, castle and stage, iron bars, shields,
// slidey blocks, bonus placement, the centre special, the reversed words
// mode, the action mode and its turn length, the scores of the played words
// the weak-word rule reads, game over, and the rules' own random generator.
// No movies, no files, no clock: the game feeds moves in and turns the
// events that come out into animations.
//
//   rules_new_game   a new game from a seed and a mode
//   rules_check      what a selection shows: valid, its word, its score
//   rules_apply      a move (a word, the key, the scrambler, a turn running
//                    out, a resume from the saved game) applied to a state:
//                    the new state plus the events
//
// Where a rule depends on the counter on display (the castle and stage of a
// played word, shields appearing as the counter passes their thresholds, the
// weak-word factor and the turn length that follow the castle and stage), the
// move carries the counter's value: `shown` when the player moved,
// `shown_fall` when the blocks above a word's holes began to fall (while they
// fall, the shields they carry are off the board), `shown_after` when the
// move's falls ended and `shown_open` when the board took input again (a
// shield whose threshold the counter passes before that waits for the next
// word's falls; after it, while the board is idle, it is placed at once).
// RULES_SHOWN_CAUGHT_UP stands for "the counter had caught up with the
// score", which is what a game played through the rules alone uses.
//
// A game that animates the falls applies a word or a timeout at once, with
// `shown_after` RULES_SHOWN_LATER: the move stops where its falls end (the
// state's `settling`), and MOVE_SETTLED, carrying the counter's values from
// `shown_fall` on, finishes it; with its `shown_open` RULES_SHOWN_LATER too,
// it stops again until the board takes input (`settling` MOVE_SETTLED), and
// a last MOVE_SETTLED carries `shown_open`. The parts give the state and the
// events the whole move gives.
//
// Block codes are those of the saved game: bits 0..4 the letter (1 for A to
// 26 for Z; 0 is an empty cell on the board), 0x20/0x40/0x80 slidey stage 1..3,
// 0x100 key shield, 0x200 scrambler shield, 0x400..0x8000 the six bonus kinds.
// Cells are numbered c * 10 + r (column-major, r = 0 at the top).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned RULES_COLUMNS = 10;
constexpr unsigned RULES_ROWS = 10;
constexpr unsigned RULES_CELLS = 100;
constexpr unsigned RULES_BARS_MAX = 4;
constexpr unsigned RULES_PATH_MAX = 16;     // blocks a word can use
constexpr unsigned RULES_WORD_MAX = 32;     // characters, with room to spare
constexpr unsigned RULES_BEFORE_LAST_MAX = 14;  // characters before the last block clicked
constexpr unsigned RULES_WEAK_WINDOW = 25;
constexpr unsigned RULES_BONUS_KINDS = 6;
constexpr unsigned RULES_BONUS_ON_BOARD_MAX = 8;
constexpr uint32_t RULES_CASTLE_POINTS = 10000;
constexpr uint32_t RULES_STAGE_POINTS = 1000;
constexpr uint32_t RULES_STAGE_MAX = 10;
constexpr uint32_t RULES_SHOWN_CAUGHT_UP = 0xFFFFFFFFu;
constexpr uint32_t RULES_SHOWN_LATER = 0xFFFFFFFEu;

constexpr uint16_t CODE_LETTER = 0x1F;
constexpr uint16_t CODE_SLIDE1 = 0x20, CODE_SLIDE2 = 0x40, CODE_SLIDE3 = 0x80;
constexpr uint16_t CODE_SLIDES = 0xE0;
constexpr uint16_t CODE_KEY = 0x100, CODE_SCRAMBLER = 0x200;
constexpr uint16_t CODE_BONUSES = 0xFC00;
constexpr uint16_t CODE_SPECIALS = CODE_SLIDES | CODE_KEY | CODE_SCRAMBLER | CODE_BONUSES;

struct Dictionary;
struct RulesDict;

// A bonus kind: points added, letter and word multipliers, its code bit.
struct RulesBonus {
    uint32_t added, letter_mult, word_mult;
    uint16_t code_bit;
};
extern const RulesBonus rules_bonus_kinds[RULES_BONUS_KINDS];

// The numbers the movie data gives the rules: the bonus chance of a falling
// letter (one in about any_odds) and the relative weights of the six kinds.
struct RulesParams {
    uint32_t any_odds = 14;
    uint32_t kind_odds[RULES_BONUS_KINDS] = {30, 15, 20, 10, 8, 4};
};

struct RulesState {
    uint16_t blocks[RULES_CELLS];   // block codes, 0 for an empty cell
    uint32_t score;
    uint32_t shown;                 // the counter on display
    uint32_t castle, stage;
    uint32_t bars_formed, bars_pending, bars_forming;
    uint32_t turn_ms;               // the current turn's length (action mode)
    uint32_t rng;                   // the rules' random generator
    uint32_t words;                 // words played in this game
    uint32_t recent[RULES_WEAK_WINDOW + 1];  // scores of the newest words, newest at (words - 1) % 26
    uint64_t last_removal[2];       // cells of the last word accepted (bit i of cell i)
    int32_t slidey_pending, bonus_pending;
    uint8_t key_held, scrambler_held, key_pending, scrambler_pending;
    uint8_t centre_used, reversed, action, game_over;
    uint8_t last_centre_special, last_has_slide;
    // A move applied in parts: MOVE_WORD or MOVE_TIMEOUT while its falls
    // run, MOVE_SETTLED until the board takes input, else 0. While a move's
    // falls run: the shields its word is carrying to the rack (bit 0 key,
    // bit 1 scrambler) and the cells whose blocks are falling (0 at rest).
    uint8_t settling, earning;
    uint64_t falling[2];
};

enum rules_move_kind : uint8_t {
    MOVE_NEW_GAME = 0,
    MOVE_WORD,
    MOVE_KEY,
    MOVE_SCRAMBLER,
    MOVE_TIMEOUT,
    MOVE_RESUME,  // the game was saved and resumed: what was pending is dropped
    MOVE_SETTLED, // a move applied in parts goes on (RULES_SHOWN_LATER); never in a record
};

struct RulesMove {
    rules_move_kind kind;
    uint8_t count;                  // cells of a word
    uint8_t cells[RULES_PATH_MAX];  // a word's cells in click order
    uint8_t action;                 // a new game's mode
    uint32_t seed;                  // a new game's seed
    uint32_t shown = RULES_SHOWN_CAUGHT_UP;        // counter when the move was made
    uint32_t shown_fall = RULES_SHOWN_CAUGHT_UP;   // counter when the blocks above its holes began to fall
    uint32_t shown_after = RULES_SHOWN_CAUGHT_UP;  // counter when its falls ended
    uint32_t shown_open = RULES_SHOWN_CAUGHT_UP;   // counter when the board took input again
    uint32_t time_ms;               // game time of the move (records of the action mode)
};

enum rules_event_kind : uint8_t {
    EV_WORD,            // value: the word's score; text in the result; a: castle, b: stage
    EV_REVERSED,        // the reversed words mode switched; value 1 on, 0 off
    EV_REMOVED,         // cell: a block of the word; code: its code
    EV_CENTRE_SPECIAL,  // the centre square: every special stripped, corners dealt
    EV_CORNER_BONUS,    // cell gets the bonus of code (ring in value)
    EV_EARNED,          // value 0 key, 1 scrambler: the player holds it now (it landed as the word's falls ended)
    EV_DROPPED,         // cell (target) gets a new block of code; value: its place in its column's queue
    EV_FELL,            // a block from cell to cell2
    EV_SLIDE,           // cell's slidey block reaches stage value (4: slides off)
    EV_SLIDEY_NEW,      // cell becomes a slidey block
    EV_SHIELD,          // cell gets a shield; value 0 key, 1 scrambler
    EV_BONUS,           // cell gets the bonus of code
    EV_BAR_PENDING,     // value: bars pending now
    EV_BAR_FORMED,      // value: bars formed now
    EV_BAR_UNFORMED,    // the key removed a bar; value: bars formed now
    EV_STRIPPED,        // cell lost its specials under a forming bar (code: what it was)
    EV_SCRAMBLED,       // cell gets code (wave order)
    EV_STAGE,           // value: the stage reached
    EV_CASTLE,          // value: the castle reached
    EV_TURN,            // a turn starts; value: its length in ms
    EV_PHASE,           // value: a phase of the move begins (rules_phase)
    EV_GAME_OVER,
};

// Phases of a move, in the order the views animate them.
enum rules_phase : uint8_t {
    PHASE_COUNTER_IDLE = 0,  // the counter rolled while the board was idle
    PHASE_FALL,              // the word's refill and settle
    PHASE_COMMIT,            // after the word's fall
    PHASE_SLIDE_FALL,        // refill after slide-offs
    PHASE_BARS,              // bars forming
};

struct RulesEvent {
    rules_event_kind kind;
    uint8_t cell, cell2;
    uint16_t code;
    uint32_t value;
};

struct RulesResult {
    bool ok;                         // the move was legal and applied
    std::string word;                // the accepted word's text
    std::vector<RulesEvent> events;
};

// What a selection shows.
struct RulesCheck {
    bool valid;
    uint32_t score;                  // when valid
    char word[RULES_WORD_MAX];       // the selection's letters ("qu" for Q)
};

// Tables shared with the finder.
unsigned rules_letter_points(unsigned letter);  // 0 for A
uint32_t rules_length_factor(unsigned length);
unsigned rules_letter_for_value(unsigned n);     // n in 0..143
constexpr unsigned RULES_LETTER_TOTAL = 144;

// Random numbers of the rules' generator (the platform rand the game was
// designed for: 15 bits a draw).
int rules_rand(uint32_t &state);
int rules_rand_int(uint32_t &state, int n);
float rules_rand_float(uint32_t &state, float x);

// Board helpers.
inline unsigned rules_cell(unsigned c, unsigned r) { return c * RULES_ROWS + r; }
uint32_t rules_bars_counted(const RulesState &s);
bool rules_bars_full(const RulesState &s);
bool rules_cell_locked(const RulesState &s, unsigned cell);
bool rules_block_plain(uint16_t code);
int rules_bonus_kind(uint16_t code);             // -1 for none
uint32_t rules_turn_period(uint32_t castle, uint32_t stage);
bool rules_word_is_weak(const RulesState &s);    // the newest played word

// A path's word (letters in click order, "qu" for Q); returns its length in
// characters, 0 for an empty or broken path.
size_t rules_path_word(const RulesState &s, const uint8_t *cells, unsigned n, char *out);
// The score a path of cells earns on the board as it stands.
uint32_t rules_path_score(const RulesState &s, const uint8_t *cells, unsigned n);
// 1 when the path is a selection a player can click: occupied, unlocked,
// distinct, neighbouring cells, at most 14 characters before the last block.
bool rules_path_clickable(const RulesState &s, const uint8_t *cells, unsigned n);

// A new game: the board dealt from the seed.
RulesState rules_new_game(uint32_t seed, bool action);
// What the selection shows (validation without submitting: the mode never
// switches).
RulesCheck rules_check(const RulesState &s, const RulesDict *dict, const uint8_t *cells, unsigned n);
// Applies a move: out receives the new state (the old one when the move is
// refused), r the events. A move is refused (r.ok false) when it is not
// legal: a word that does not validate, a key without bars, a scrambler not
// held, a timeout outside the action mode, anything after game over; while
// a move applied in parts waits (`settling`), anything but MOVE_SETTLED, and
// MOVE_SETTLED at any other time.
void rules_apply(const RulesState &s, const RulesDict *dict, const RulesMove &m, const RulesParams &p,
                 RulesState &out, RulesResult &r);
// The counter rolls on to the score with the board idle, as it does before
// a game is saved: stages and castles follow it, shields whose thresholds it
// passes are placed at once.
void rules_counter_catch_up(RulesState &s, const RulesParams &p, RulesResult &r);
// The counter rolls on to shown with the board idle (the display stepping
// as the game draws it: a board waiting for input between moves): shields
// whose thresholds it passes are placed at once. A record leaves these
// steps out: its next move's `shown` rolls the counter the same way.
// r.ok false (nothing changes) while a move waits in parts or the game is
// over.
void rules_counter_idle(RulesState &s, uint32_t shown, const RulesParams &p, RulesResult &r);
// The highest score any selection spelling word (length lower-case
// letters) could earn on any board: every character its own block worth its
// letter's points, at most 8 bonus blocks of any kinds or the centre
// special's 16 put where they count most, a line from 5 characters on, the
// length factor. 0 for text that is not lower-case letters. The bound the
// score service checks a reported word's score against.
uint64_t rules_word_bound(const char *word, size_t length);
