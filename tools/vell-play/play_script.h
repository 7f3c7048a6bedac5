// play_script: the command reader of vell-play.
//
// A script is one command per line; "#" starts a comment, blank lines are
// skipped. play_parse_line turns one line into a PlayCommand or an error
// text; it reads nothing but the line and touches no game state, so any
// bytes are safe to feed it.
#pragma once

#include <cstddef>
#include <cstdint>

enum play_verb : uint8_t {
    PLAY_NONE = 0,  // blank or comment line
    PLAY_NEW,
    PLAY_LOAD,      // text: file
    PLAY_CELL,      // a, b: column and row 0..9
    PLAY_CLICK,     // x, y: world point
    PLAY_KEY,       // text: SDL key name
    PLAY_COMMAND,   // text: the rest of the line
    PLAY_WAIT,      // a: milliseconds
    PLAY_SETTLE,
    PLAY_BOARD,
    PLAY_CODES,
    PLAY_STATE,
    PLAY_WORDS,
    PLAY_SAVE,      // text: file
    PLAY_RECORD,    // text: file
    PLAY_SHOT,      // text: file
    PLAY_QUIT,
    PLAY_SCORES,
    PLAY_BATCH,     // text: words, each a report, all in one batch
    PLAY_PREFS,
    PLAY_CLOSE,     // the window's close button
    PLAY_FIND,      // every word on the board
    PLAY_HINT,      // the key F1, and the word its hint shows
    PLAY_AUTOPLAY,  // a: words to play; b: PLAY_PICK_BEST, PLAY_PICK_RANDOM or PLAY_PICK_STEADY
    PLAY_SOAK,      // a: words or games; b: the pick; x: 1 for games, 0 for words
    PLAY_ONLINE,    // the online mode and the current table
    PLAY_NETWAIT,   // passes until the online client has nothing left to send or await
    PLAY_TIMING,    // the longest pass in real time since the last timing
    PLAY_DAILY,     // text: "" or "--date YYYY-MM-DD"; the day's game from the menu
    PLAY_STATS,     // the player's statistics
    PLAY_WINDOW,    // text: unfocused, focused, minimised or restored
    PLAY_TYPE,      // text: letters, each pressed as its key
    PLAY_REPLAY,    // text: a game record to play through the game
    PLAY_WHEEL,     // x, y: world point; a: -1 the wheel turned up, 1 down
};
constexpr play_verb PLAY_VERB_LAST = PLAY_WHEEL;

// How autoplay picks its words.
enum play_pick : uint8_t { PLAY_PICK_BEST = 0, PLAY_PICK_RANDOM = 1, PLAY_PICK_STEADY = 2 };
constexpr long PLAY_AUTOPLAY_MAX = 100000000L;

constexpr size_t PLAY_TEXT_MAX = 1024;

struct PlayCommand {
    play_verb verb;
    long a, b;
    float x, y;
    char text[PLAY_TEXT_MAX];
};

// Parses one line (n bytes, no newline needed). Returns 1 with *out filled,
// or 0 with the reason in error (at most error_size bytes).
int play_parse_line(const char *line, size_t n, PlayCommand *out, char *error, size_t error_size);
