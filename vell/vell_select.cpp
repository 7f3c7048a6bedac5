// vell_select: the player's selection.
#include "vell_select.h"

#include "rules.h"
#include "vell_castle.h"
#include "vell_moves.h"

#include <cstdio>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_dict.h"
#include "vell_extras.h"
#include "vell_falls.h"
#include "vell_params.h"
#include "vell_score.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_snd.h"

namespace {

// Bottom letters start at x 30 and step right by 20, or start at 310 and step left when words are
// reversed; they all stand at y 570. The fourth letter (index 3), for example, is at 90, or at 250
// when reversed.
constexpr float BOTTOM_X = 30.0f, BOTTOM_X_REVERSED = 310.0f, BOTTOM_PITCH = 20.0f, BOTTOM_Y = 570.0f;
constexpr uint32_t BOTTOM_LAYOUT_MS = 1200;

Cell selected(uint32_t i)
{
    return *array_item<Cell>(&game.selection, i);
}

Vec2 bottom_place(uint32_t i, int reversed)
{
    float x = reversed ? BOTTOM_X_REVERSED - BOTTOM_PITCH * float(i) : BOTTOM_X + BOTTOM_PITCH * float(i);
    return Vec2{x, BOTTOM_Y};
}

// A new mask for the block (replacing its old one) at its letter's position.
void mask_give(Block *b, int valid)
{
    // A missing block gets no mask. The block's old mask is freed, and the new one stands at the
    // letter's current position, or at the origin when the block has no letter.
    if (!b) return;
    if (b->mask) movie_free(b->mask);
    Movie *mask = movie_boxed_instance(require_movie(valid ? "Selection-Mask-Valid" : "Selection-Mask"));
    Vec2 p = b->letter ? b->letter->body.cur_pos : Vec2{0, 0};
    mask->body.pos = mask->body.cur_pos = p;
    movie_start(mask, &frame_clock);
    b->mask = mask;
}

void masks_refresh(int valid)
{
    for (uint32_t i = 0; i < game.selection.count; i++) {
        Cell s = selected(i);
        mask_give(block_at(s.c, s.r), valid);
    }
}

void bottom_letters_truncate(uint32_t n)
{
    movie_list_truncate(&game.bottom_letters, n);
}

int selection_index(unsigned c, unsigned r)
{
    // The search is linear over the selection and returns -1 for a cell that is not selected.
    for (uint32_t i = 0; i < game.selection.count; i++) {
        Cell s = selected(i);
        if (s.c == c && s.r == r) return int(i);
    }
    return -1;
}

void show_possible(int valid)
{
    if (!valid) {
        game.possible_score = 0;
        return;
    }
    // A valid word of five or more selected blocks that forms a line shape also shows the line
    // preview.
    game.possible_score = word_score();
    if (selection_length() >= 5 && selection_line_shape() != LINE_NONE) line_preview_show();
}

}  // namespace

// ---------------------------------------------------------------------------
// Letter supply

// ---------------------------------------------------------------------------
// The word of the selection

size_t selection_word(char *buf, size_t size)
{
    size_t n = 0;
    // The loop stops once only the terminator's byte is left, and a Q adds its "u" only when there
    // is room. For example, Q, I, T give "quit" with length 4.
    for (uint32_t i = 0; i < game.selection.count && n + 1 < size; i++) {
        Cell s = selected(i);
        char ch = block_letter(block_at(s.c, s.r));
        buf[n++] = ch;
        if (ch == 'q' && n + 1 < size) buf[n++] = 'u';
    }
    // A size of 0 writes nothing, not even the terminator.
    if (size) buf[n] = '\0';
    return n;
}

int word_validate(int submitting)
{
    char *word = game.word_buffer;
    // The buffer is emptied first, so a failed check leaves it empty.
    word[0] = '\0';
    if (game.selection.count == 0) return 0;
    size_t len = selection_word(word, sizeof game.word_buffer);
    // The length counts the "u" of a Q, so the two blocks Q and I ("qui", 3 characters) pass this
    // test.
    if (len < 3) return 0;
    for (size_t i = 0; i < len; i++)
        if (word[i] == '?' || word[i] == '*') word[i] = '.';
    if (submitting && std::strcmp(word, "zorbo") == 0) zorbo_egg_start();
    // In the reversed mode the word is reversed before the lookup, so the dictionary sees it the
    // other way round.
    if (game.reversed_words) str_reverse(word);
    unsigned count = 0;
    const char *found = vell_dictionary ? dict_lookup(vell_dictionary, word, len, &count) : nullptr;
    // Only a submitted word of 7 or more characters gets a second lookup the other way round; a
    // match there flips the mode, which also lays out the bottom letters again.
    if (!found && submitting && len > 6) {
        str_reverse(word);
        found = vell_dictionary ? dict_lookup(vell_dictionary, word, len, &count) : nullptr;
        if (found && count > 0) reversed_words_set(!game.reversed_words);
    }
    // A word is refused when it is not found, when it is on the block-list, or when count reports
    // more than one match.
    if (!found || word_is_blocked(found) || count > 1) return 0;
    // When the match is not the buffer itself, its spelling is copied into the buffer.
    if (found != word) std::snprintf(word, sizeof game.word_buffer, "%s", found);
    return 1;
}

// ---------------------------------------------------------------------------
// Clicks

void cell_click(unsigned c, unsigned r)
{
    // Locked cells and cells without a block ignore clicks.
    if (cell_locked(c, r)) return;
    Block *b = block_at(c, r);
    if (!b) return;
    // Validity is taken before the selection changes, so the submit display is rebuilt only when a
    // click flips it.
    int before = word_validate(0);
    int at = selection_index(c, r);
    int now;
    // A click on the last selected block submits the word.
    if (at >= 0 && uint32_t(at) + 1 == game.selection.count) {
        word_submit();
        return;
    }
    if (at < 0) {
        if (game.selection.count) {
            Cell last = selected(game.selection.count - 1);
            // A neighbour is at most one step away on each axis, so diagonals count. With the last
            // cell at (2, 3), a click on (3, 4) extends the path, while a click on (4, 3) starts a
            // new selection from the clicked block.
            int dc = int(last.c) - int(c), dr = int(last.r) - int(r);
            bool adjacent = dc > -2 && dc < 2 && dr > -2 && dr < 2;
            if (!adjacent) {
                bottom_letters_clear();
                selection_clear();
                game.possible_score = 0;
            }
        }
        // When 15 bottom letters already stand, a click on a new block plays the sound and clears
        // everything, and the clicked block is not selected.
        if (game.bottom_letters.count > BOTTOM_LETTERS_MAX - 1) {
            not_a_word_sound();
            bottom_letters_clear();
            game.possible_score = 0;
            selection_clear();
            return;
        }
        Cell cell = {uint8_t(c), uint8_t(r)};
        array_push_copy(&game.selection, &cell, sizeof cell);
        // The new mask shows the old validity. The next step either rebuilds the submit display,
        // which also refreshes every mask, or refreshes the masks alone with the new validity.
        mask_give(b, before);
        char ch = block_letter(b);
        bottom_letter_add(ch);
        if (ch == 'q') bottom_letter_add('u');
        now = word_validate(0);
        if (now != before) submit_display_update(now);
        else masks_refresh(now);
    } else {
        uint32_t keep = uint32_t(at) + 1;
        uint32_t qs = 0;
        for (uint32_t i = 0; i < keep; i++) {
            Cell s = selected(i);
            if (block_letter(block_at(s.c, s.r)) == 'q') qs++;
        }
        bottom_letters_truncate(keep + qs);
        selection_truncate(keep);
        now = word_validate(0);
        if (now != before) submit_display_update(now);
    }
    show_possible(now);
}

void selection_truncate(uint32_t k)
{
    // The masks of the dropped cells are freed. The submit display is rebuilt even when nothing is
    // dropped.
    for (uint32_t i = k; i < game.selection.count; i++) {
        Cell s = selected(i);
        if (Block *b = block_at(s.c, s.r)) {
            if (b->mask) movie_free(b->mask);
            b->mask = nullptr;
        }
    }
    if (k < game.selection.count) game.selection.count = k;
    submit_display_update(word_validate(0));
}

void selection_clear(void)
{
    selection_truncate(0);
}

void word_submit(void)
{
    if (game.selection.count == 0) return;
    char word[32];
    // The rules take or refuse the word; the game's own check shows the
    // same (and switches the reversed mode as the rules do).
    uint8_t cells[RULES_PATH_MAX];
    unsigned n = 0;
    // The selected cells become the rules' cell indices, at most RULES_PATH_MAX of them.
    for (uint32_t i = 0; i < game.selection.count && n < RULES_PATH_MAX; i++) {
        Cell s = selected(i);
        cells[n++] = uint8_t(rules_cell(s.c, s.r));
    }
    bool taken = moves_word(cells, n);
    // The rules' answer decides what happens; a disagreement with the game's own check is only
    // logged to stderr.
    bool valid = selection_word(word, sizeof word) > 0 && word_validate(1);
    if (taken != valid) std::fprintf(stderr, "vell: the rules %s a word the game %s\n", taken ? "took" : "refused",
                                     valid ? "took" : "refused");
    if (taken) {
        shields_show();  // any the counter passed before the word
        word_accept();
        selection_clear();
        bottom_letters_clear();
        game.possible_score = 0;
        // In the action mode every accepted word starts a new turn.
        if (game.action_mode) turn_start();
        return;
    }
    // Refused: a soft sound and the reason where the word would score; the
    // selection stays for the player to extend.
    not_a_word_sound();
    // The reason follows the word's length, where fewer than 3 characters means too short.
    word_rejected_show(selection_word(word, sizeof word) < 3 ? "Word-Too-Short" : "Word-Not-A-Word");
}

void word_rejected_show(const char *reason)
{
    constexpr const char *REASONS[] = {"Word-Too-Short", "Word-Not-A-Word"};
    // Any reason still showing is removed first, so only one stands at a time, and compacting
    // closes the gaps the removal leaves.
    for (const char *name : REASONS) movie_list_remove(&game.effect_movies, name);
    array_compact(&game.effect_movies);
    Movie *m = movie_instantiate(require_movie(reason));
    m->body.pos = m->body.cur_pos = param_pos("%Word-Rejected-Position");
    play_effect(m);
}

void not_a_word_sound(void)
{
    // Nothing plays while the mixer is closed or audio is off.
    if (!audio_open || !audio_on) return;
    sound_play(snd_get_by_id(vell_not_a_word));
}

// ---------------------------------------------------------------------------
// Bottom letters and the submit button

void bottom_letter_add(char ch)
{
    // Only a to z have bottom-letter movies; any other character adds nothing.
    if (ch < 'a' || ch > 'z') return;
    uint32_t i = game.bottom_letters.count;
    // The letter's movie is chosen by its letter and placed in the next free slot.
    Movie *m = movie_instantiate(game.defs.bottom_letters[ch - 'a']);
    Vec2 p = bottom_place(i, game.reversed_words);
    m->body.pos = m->body.cur_pos = p;
    array_push(&game.bottom_letters, m);
    movie_start(m, &frame_clock);
}

void bottom_letters_clear(void)
{
    movie_list_free(&game.bottom_letters);
}

void bottom_letters_relayout(void)
{
    // Each letter moves to its new slot over 1200 ms. A copy is tweened from the current place to
    // the new one and handed to play_blocking. Meanwhile the original is moved to the origin with
    // its skip count raised, and wrapped in a sequence that waits the same time and then stands at
    // the target.
    for (uint32_t i = 0; i < game.bottom_letters.count; i++) {
        Movie *letter = static_cast<Movie *>(array_get(&game.bottom_letters, i));
        if (!letter) continue;
        Vec2 to = bottom_place(i, game.reversed_words);
        Vec2 from = letter->body.cur_pos;
        Movie *copy = movie_instantiate(letter);
        copy->body.pos = copy->body.cur_pos = Vec2{0, 0};
        play_blocking(movie_make_tween_linear(from.x, from.y, to.x, to.y, BOTTOM_LAYOUT_MS, copy, (Movie *)nullptr));
        letter->body.pos = letter->body.cur_pos = Vec2{0, 0};
        letter->skip_count++;
        Movie *seq = movie_make_sequence(to.x, to.y, 0, movie_make_delay(BOTTOM_LAYOUT_MS), letter, (Movie *)nullptr);
        // From here on the list slot holds the sequence, not the bare letter.
        array_set(&game.bottom_letters, i, seq);
        movie_start(seq, &frame_clock);
    }
}

void reversed_words_set(int on)
{
    // The value is normalised to 0 or 1, so any nonzero request compares equal to "on".
    on = on ? 1 : 0;
    if (on == game.reversed_words) return;
    // Only switching on plays the egg effect.
    if (on) play_effect(movie_instantiate(require_movie("Easter-Egg-Found")));
    game.reversed_words = on;
    // The layout runs after the flag changes, so bottom_place uses the new direction.
    bottom_letters_relayout();
}

void submit_display_update(int valid)
{
    // The button is replaced on every call, and every selected block's mask is given again with
    // the same validity.
    held_free(&game.submit_button);
    game.submit_button = movie_instantiate(
        require_movie(valid ? "Word-Submit-Button-Valid" : "Word-Submit-Button-Invalid"));
    movie_start(game.submit_button, &frame_clock);
    masks_refresh(valid);
}
