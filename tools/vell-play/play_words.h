// play_words: vell-play's commands that find and play words.
//
// find prints every word of the board, one per line: the word, its score and
// the cells of its selection as C,R pairs in click order, best score first,
// then alphabetical. hint presses H and prints the word the hint flashed in
// the same form, or "-" when it showed none. autoplay plays words the way a
// player does (docs/VELL-PLAY.md).
#pragma once

#include <cstdint>

#include "play_script.h"

struct FoundWord;

void play_find(void);
void play_hint(void);
void play_autoplay(unsigned line, uint32_t count, play_pick pick);

// One step of autoplay (shared with soak).
enum autoplay_step {
    STEP_WORD,       // a word was played and credited as the finder scored it
    STEP_SCRAMBLER,  // no word (steady: only poor words): the held scrambler was used
    STEP_KEY,        // steady: the held key removed a bar
    STEP_TIMEOUT,    // action mode: the turn ran out
    STEP_AGAIN,      // something else came first; play on
    STEP_STUCK,      // relaxed mode: no word and no scrambler
    STEP_OVER,       // the game is over
    STEP_GONE,       // the game screen is not on top
};
// On STEP_WORD, *played is the word, its cells and its score. A word not
// played, or credited otherwise than the finder scored it, is an error of
// the script's line.
autoplay_step autoplay_one(unsigned line, play_pick pick, FoundWord *played);
// Frees the storage the steps keep.
void autoplay_release(void);
// A word line: word, score, then its cells as C,R pairs.
void print_found(const FoundWord &f, uint32_t score);
// "score S castle C stage T bars B".
void print_final_state(void);
