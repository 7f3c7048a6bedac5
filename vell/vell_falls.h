// vell_falls: removing a word's blocks, refilling the board, slidey blocks.
//
// An accepted word's blocks crack and crumble; the crumble movies report
// "block-crumble-start" (the rising score) and "block-cracks-done". Then new
// blocks drop from above the board to a waiting line and hold there
// ("fall2-begin"), and while they drop into the board the blocks above the
// holes settle down ("fall2-end"), after which the blocks are committed to
// their cells, slidey blocks advance and appear, and the shields and bonus
// blocks the rules placed show. The letters that fall in are the ones the
// rules dropped in (vell_moves). A slidey block at its fourth stage slides off
// ("slidey-offscreen"); the board refills the same way ("fall4-begin",
// "fall4-end") and the slide-off's iron bar forms. Every animation of the
// cycle runs in the blocking list, so the board refuses input until it ends.
#pragma once

#include <cstdint>

struct PlayedWord;

void word_accept(void);

// Command handlers (each at most once per batch of reports).
void refill_after_word(void);
void settle_after_word(void);
void commit_after_word(void);
void refill_after_slide(void);
void settle_after_slide(void);
void commit_after_slide(void);

// Slidey blocks as the last part of a move left them: each that moved one
// stage on (the fourth slides off), and the new ones (after a weak word, or
// a turn that ran out).
void slides_show(void);
// The weak-word rule (the rules' rules_word_is_weak) over played words (n
// records, the newest last), in castle `castle`.
int word_is_weak(const PlayedWord *words, uint32_t n, uint32_t castle);
