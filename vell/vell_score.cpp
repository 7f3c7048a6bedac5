// vell_score: word scores, the score displays and the bonus blocks.
#include "vell_score.h"

#include "rules.h"

#include <cstdio>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_castle.h"
#include "vell_hooks.h"
#include "vell_params.h"
#include "vell_moves.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"

namespace {

// The preview sequence carries this name so that a later line_preview_show can find and remove the
// one still playing.
constexpr const char *LINE_PREVIEW = "#<Inline-Bonus-Sequence>";
// The bonus kind for each ring of corners, indexed by corner_bonus's k from 0 to 3.
constexpr unsigned CORNER_KINDS[4] = {5, 1, 2, 3};

// Reads cell i of the current selection; callers keep i below game.selection.count.
Cell selected(uint32_t i)
{
    return *array_item<Cell>(&game.selection, i);
}

// Setting cur_pos together with pos puts the new instance at its place from its first frame.
Movie *boxed(const char *name, float x, float y)
{
    Movie *box = movie_boxed_instance(require_movie(name));
    box->body.pos = box->body.cur_pos = Vec2{x, y};
    return box;
}

// Centre of the smallest rectangle covering the cells.
Vec2 cells_centre(const Cell *cells, uint32_t n)
{
    // An empty list gives the centre of the whole board.
    if (n == 0) return Vec2{BOARD_RECT.x + BOARD_RECT.w / 2.0f, BOARD_RECT.y + BOARD_RECT.h / 2.0f};
    // The sentinels are far outside the board, so the first cell replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (uint32_t i = 0; i < n; i++) {
        BoardRect b = cell_rect(cells[i].c, cells[i].r);
        if (b.x < x0) x0 = b.x;
        if (b.y < y0) y0 = b.y;
        if (b.x + b.w > x1) x1 = b.x + b.w;
        if (b.y + b.h > y1) y1 = b.y + b.h;
    }
    return Vec2{(x0 + x1) / 2.0f, (y0 + y1) / 2.0f};
}

// Frees the old digits, then builds one movie per decimal digit named prefix plus the digit. For
// example, 305 with "Cur-Score-" gives "Cur-Score-3", "Cur-Score-0" and "Cur-Score-5" at at.x,
// at.x + pitch and at.x + 2 * pitch.
void digits_rebuild(zeb_array *list, uint32_t value, const char *prefix, Vec2 at, float pitch, int absolute)
{
    movie_list_free(list);
    char text[16];
    int n = std::snprintf(text, sizeof text, "%u", value);
    for (int i = 0; i < n; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%c", prefix, text[i]);
        Movie *box = boxed(name, at.x + float(i) * pitch, at.y);
        if (absolute) box->flags |= MOVIE_ABSOLUTE;
        movie_start(box, &frame_clock);
        array_push(list, box);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Scores

unsigned letter_points(unsigned letter)
{
    return rules_letter_points(letter);
}

uint32_t length_factor(unsigned length)
{
    return rules_length_factor(length);
}

line_shape cells_line_shape(const Cell *cells, uint32_t n)
{
    // One cell passes the row test, since the loop does not run, so it counts as horizontal.
    if (n == 0) return LINE_NONE;
    Cell first = cells[0], last = cells[n - 1];
    bool same_row = true, same_column = true;
    for (uint32_t i = 1; i < n; i++) {
        if (cells[i].r != first.r) same_row = false;
        if (cells[i].c != first.c) same_column = false;
    }
    if (same_row) return LINE_HORIZONTAL;
    if (same_column) return LINE_VERTICAL;
    // The diagonal is judged from the first and last cells only. Cells (2,2) to (4,4) give dc = dr
    // = 2, and with n = 3 that is diagonal; a path of 3 cells from (2,2) to (4,3) is not.
    int dc = int(last.c) - int(first.c), dr = int(last.r) - int(first.r);
    if (dc < 0) dc = -dc;
    if (dr < 0) dr = -dr;
    if (n >= 2 && uint32_t(dc) + 1 == n && uint32_t(dr) + 1 == n) return LINE_DIAGONAL;
    return LINE_NONE;
}

line_shape selection_line_shape(void)
{
    return cells_line_shape(array_item<Cell>(&game.selection, 0), game.selection.count);
}

uint32_t cells_score_on(const RulesState &board, const Cell *cells, uint32_t n)
{
    uint8_t path[RULES_PATH_MAX];
    // Cells past RULES_PATH_MAX are dropped, so the fixed path buffer is never overrun.
    if (n > RULES_PATH_MAX) n = RULES_PATH_MAX;
    for (uint32_t i = 0; i < n; i++) path[i] = uint8_t(rules_cell(cells[i].c, cells[i].r));
    return rules_path_score(board, path, unsigned(n));
}

uint32_t cells_score(const Cell *cells, uint32_t n)
{
    // Only the block codes come from the board on screen; every other field of the state stays
    // zeroed.
    RulesState board = {};
    board_codes(board.blocks);
    return cells_score_on(board, cells, n);
}

uint32_t word_score(void)
{
    return cells_score(array_item<Cell>(&game.selection, 0), game.selection.count);
}

void possible_score_update(void)
{
    // A possible_digits_shown of SCORE_DISPLAY_UNSET, left by score_lists_reset, never equals a
    // score here, so the digits are rebuilt.
    if (game.possible_score == game.possible_digits_shown) return;
    movie_list_free(&game.possible_digits);
    // A possible score of zero shows no digits at all.
    if (game.possible_score)
        digits_rebuild(&game.possible_digits, game.possible_score, "Possible-Score-",
                       game.defs.possible_score_pos, game.defs.possible_score_pitch, 1);
    game.possible_digits_shown = game.possible_score;
}

void score_counter_update(void)
{
    // Rebuilds on each call while the counter still climbs, or once when the shown digits are
    // stale after a reset.
    if (game.shown_score != game.score || game.shown_score != game.score_digits_shown) {
        digits_rebuild(&game.score_digits, game.shown_score, "Cur-Score-", game.defs.cur_score_pos,
                       game.defs.cur_score_pitch, 0);
        game.score_digits_shown = game.shown_score;
    }
    if (game.shown_score < game.score) {
        // The counter climbs 7 per call while the gap is under 250, else 31, and it stops at the
        // score. Shown 100 with score 130: the gap is 30, so it goes to 107; shown 0 with score
        // 1000 goes to 31.
        uint32_t step = game.score - game.shown_score < 250 ? 7 : 31;
        game.shown_score = game.shown_score + step < game.score ? game.shown_score + step : game.score;
    }
}

void score_lists_update(void)
{
    movie_list_update(&game.score_digits, &frame_clock);
    movie_list_update(&game.possible_digits, &frame_clock);
}

void score_lists_draw(SurfaceEntry *target)
{
    movie_list_draw(&game.score_digits, target);
    movie_list_draw(&game.possible_digits, target);
}

void score_lists_reset(void)
{
    movie_list_free(&game.score_digits);
    movie_list_free(&game.possible_digits);
    // The unset marks force the next update of each display to rebuild.
    game.score_digits_shown = SCORE_DISPLAY_UNSET;
    game.possible_digits_shown = SCORE_DISPLAY_UNSET;
}

void score_add_word(void)
{
    const WordResult &w = game.word_result;
    game.score += w.score;
    // A missing text is stored as an empty copy, so every PlayedWord owns a string.
    PlayedWord p = {str_dup(w.text ? w.text : ""), w.score, w.castle, w.stage};
    // A zeroed array gets its growth step of 4 on its first word.
    if (game.played_words.step == 0) game.played_words.step = 4;
    array_push_copy(&game.played_words, &p, sizeof p);
    hook_word_played();
}

// ---------------------------------------------------------------------------
// The rising score

void rising_bonus_show(void)
{
    const WordResult &w = game.word_result;
    Movie *rising = movie_boxed_instance(require_movie("%Rising-Bonus"));
    Movie *container = movie_find(rising, "%Rising-Container");
    // The container's old children are freed so each rising bonus starts empty.
    zeb_array *children = container ? movie_children(container) : nullptr;
    if (children) movie_list_free(children);
    // Without a container, the pieces are freed at once rather than left with no owner.
    auto add = [children](Movie *m) {
        if (children) array_push(children, m);
        else movie_free(m);
    };
    Movie *line = nullptr, *props = nullptr;
    if (w.horizontal) line = boxed("H-Bonus", 0, 0);
    else if (w.vertical) line = boxed("V-Bonus", 0, 0);
    else if (w.diagonal) line = boxed("D-Bonus", 0, 0);
    size_t length = w.text ? std::strlen(w.text) : 0;
    // The props movie appears only for words longer than four letters, and its name carries the
    // length.
    if (length > 4) {
        char name[32];
        std::snprintf(name, sizeof name, "props_%zu", length);
        props = boxed(name, 0, 0);
    }
    Movie *figure = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", w.score);
    // Digits are placed from the last one: digit i from the end sits at x = 8n - 16i - 8. For 3
    // digits that gives 16, 0 and -16, spaced 16 apart around 0.
    for (int i = 0; i < n; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "R_Score%c", digits[n - 1 - i]);
        array_push(movie_children(figure), boxed(name, float(8 * n - 16 * i - 8), 0));
    }
    if (line) add(line);
    if (props) add(props);
    // The word's score and its played entry are added here, while the rising movie is being built
    // and before it plays.
    score_add_word();
    // With props, the figure moves down 20; with a line as well, props move up 20; with a line
    // alone, the figure moves down 20.
    if (props) figure->body.pos.y += 20.0f;
    if (line) {
        if (!props) figure->body.pos.y += 20.0f;
        else props->body.pos.y -= 20.0f;
    }
    // cur_pos follows the adjusted pos so the pieces start where they were moved.
    figure->body.cur_pos = figure->body.pos;
    if (props) props->body.cur_pos = props->body.pos;
    add(figure);
    // The rising bonus starts over the centre of the removed cells.
    Vec2 at = cells_centre(array_item<Cell>(&w.removal, 0), w.removal.count);
    rising->body.pos = rising->body.cur_pos = at;
    play_effect(rising);
    if (w.centre_special) centre_special_start();
}

void line_preview_show(void)
{
    const char *riser = nullptr;
    // Only a straight selection gets a preview; any other shape returns without touching the
    // effects.
    switch (selection_line_shape()) {
    case LINE_HORIZONTAL: riser = "Inline-Bonus-Riser-H"; break;
    case LINE_VERTICAL: riser = "Inline-Bonus-Riser-V"; break;
    case LINE_DIAGONAL: riser = "Inline-Bonus-Riser-D"; break;
    default: return;
    }
    Movie *seq = movie_make_sequence(0, 0, 0, (Movie *)nullptr);
    seq->name = str_dup(LINE_PREVIEW);
    for (uint32_t i = 0; i < game.selection.count; i++) {
        Cell s = selected(i);
        Vec2 p = cell_centre(s.c, s.r);
        array_push(movie_children(seq), boxed("Inline-Bonus-Flash", p.x, p.y));
    }
    Vec2 at = cells_centre(array_item<Cell>(&game.selection, 0), game.selection.count);
    array_push(movie_children(seq), boxed(riser, at.x, at.y));
    // The earlier preview is dropped by name and the list compacted before the new one plays, so
    // at most one preview runs from here.
    movie_list_remove(&game.effect_movies, LINE_PREVIEW);
    array_compact(&game.effect_movies);
    play_effect(seq);
}

// ---------------------------------------------------------------------------
// Bonus blocks

void bonuses_show(void)
{
    for (const RulesEvent &e : moves_events()) {
        // Other events, and bonus values outside the known kinds, are skipped.
        if (e.kind != EV_BONUS || e.value >= BONUS_KINDS) continue;
        // The event's cell index is split as column = cell / RULES_ROWS and row = cell %
        // RULES_ROWS.
        unsigned c = e.cell / RULES_ROWS, r = e.cell % RULES_ROWS;
        Block *b = block_at(c, r);
        if (!b) continue;
        block_set_bonus(b, e.value, c, r);
        movie_start(b->bonus_movie, &frame_clock);
        hook_context_help(CONTEXT_HELP_FIRST_BONER);
    }
}

int centre_special_test(void)
{
    // Needs exactly four cells, no bars in any stage, the centre unused this game and a castle
    // other than 0.
    if (game.selection.count != 4) return 0;
    if (game.bars_formed || game.bars_pending || game.bars_forming) return 0;
    if (game.centre_special_used || game.castle == 0) return 0;
    int seen = 0;
    for (uint32_t i = 0; i < 4; i++) {
        Cell s = selected(i);
        if ((s.c != 4 && s.c != 5) || (s.r != 4 && s.r != 5)) return 0;
        // Each centre square sets its own bit: (4,4) bit 0, (4,5) bit 1, (5,4) bit 2, (5,5) bit 3.
        // A repeated cell leaves some bit unset, so only all four distinct squares reach 15.
        seen |= 1 << ((s.c - 4) * 2 + (s.r - 4));
    }
    return seen == 15;
}

void centre_special_start(void)
{
    // Every block loses its bonus, its key and scrambler glows and its slide before the centre
    // sequence plays.
    for (Block *b : game.grid) {
        if (!b) continue;
        block_clear_bonus(b);
        held_free(&b->key_glow);
        held_free(&b->scrambler_glow);
        held_free(&b->slide);
    }
    game.centre_special_used = 1;
    // A blocking sequence sends the reports csquare-3 down to csquare-0, separated by delays of 1,
    // 200, 400 and 600.
    play_blocking(movie_make_sequence(
        0, 0, 0, movie_make_delay(1), movie_make_report("csquare-3"), movie_make_delay(200),
        movie_make_report("csquare-2"), movie_make_delay(400), movie_make_report("csquare-1"),
        movie_make_delay(600), movie_make_report("csquare-0"), (Movie *)nullptr));
}

void corner_bonus(unsigned k)
{
    // Rings above 3 have no kind in CORNER_KINDS and are ignored.
    if (k > 3) return;
    unsigned kind = CORNER_KINDS[k];
    // The four corners of ring k: for k = 1 they are (1,1), (1,8), (8,1) and (8,8).
    const Cell corners[4] = {{uint8_t(k), uint8_t(k)},
                             {uint8_t(k), uint8_t(9 - k)},
                             {uint8_t(9 - k), uint8_t(k)},
                             {uint8_t(9 - k), uint8_t(9 - k)}};
    for (Cell s : corners) {
        Block *b = block_at(s.c, s.r);
        // Corners with no block are skipped; the others take the ring's bonus and start its movie.
        if (!b) continue;
        block_set_bonus(b, kind, s.c, s.r);
        movie_start(b->bonus_movie, &frame_clock);
    }
}
