// vell_falls: removing a word's blocks, refilling the board, slidey blocks.
#include "vell_falls.h"

#include "rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_castle.h"
#include "vell_hooks.h"
#include "vell_moves.h"
#include "vell_score.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"

namespace {

// Each further block bound for the same column starts and waits one DROP_STEP higher: the third
// one (k = 2) drops from -19 - 76 = -95 to a waiting y of 85 - 76 = 9.
constexpr float WAIT_Y = 85.0f;    // centre y of row 0 less one cell height
constexpr float DROP_Y = -19.0f;   // half a cell above the screen
constexpr float DROP_STEP = 38.0f;

Cell selected(uint32_t i)
{
    return *array_item<Cell>(&game.selection, i);
}

// Called on each extra movie of a block just before it is wrapped in a borrowed box; the count
// stops at 255 rather than going past it.
void skip_once_more(Movie *m)
{
    if (m && m->skip_count < 255) m->skip_count++;
}

// Both pos and cur_pos are set, so the box is at the point from its first frame rather than moving
// there.
Movie *borrowed_box(Movie *m, float x, float y)
{
    Movie *box = movie_make_box(0, m);
    box->body.pos = box->body.cur_pos = Vec2{x, y};
    return box;
}

Movie *boxed_at(const char *name, Vec2 p)
{
    Movie *box = movie_boxed_instance(require_movie(name));
    box->body.pos = box->body.cur_pos = p;
    return box;
}

// Callers pass cell centres and put the child at (0, 0), so the flagged tween alone decides where
// the child is drawn.
Movie *absolute_tween(Vec2 from, Vec2 to, uint32_t duration, Movie *child)
{
    Movie *t = movie_make_tween_linear(from.x, from.y, to.x, to.y, duration, child, (Movie *)nullptr);
    t->flags |= MOVIE_ABSOLUTE;
    return t;
}

// A linear scan, called per cell by settle.
bool cell_in(const zeb_array *cells, unsigned c, unsigned r)
{
    for (uint32_t i = 0; i < cells->count; i++) {
        const Cell *s = array_item<Cell>(cells, i);
        if (s->c == c && s->r == r) return true;
    }
    return false;
}

// Every cell's column must be below BOARD_COLUMNS, as it indexes counts directly.
void holes_per_column(const zeb_array *holes, unsigned counts[BOARD_COLUMNS])
{
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) counts[c] = 0;
    for (uint32_t i = 0; i < holes->count; i++) counts[array_item<Cell>(holes, i)->c]++;
}

// New blocks fall into the holes with the letters the rules dropped in
// (codes, in the order of the holes).
void refill(const zeb_array *holes, const std::vector<uint16_t> &codes, uint32_t a, uint32_t b, uint32_t cdur,
            const char *command)
{
    // A mismatch is only logged: holes without a dropped letter get code 0, and extra codes are
    // ignored.
    if (codes.size() != holes->count)
        std::fprintf(stderr, "vell: %u holes to fill, the rules dropped %zu blocks\n", holes->count, codes.size());
    // n holds the holes of each column; k counts the blocks of that column placed so far, which
    // sets both their height in the stack and their target row.
    unsigned n[BOARD_COLUMNS], k[BOARD_COLUMNS] = {};
    holes_per_column(holes, n);
    // Three phases run in sequence: p1 drops every block to its waiting line (duration a), p2
    // holds them there (b), then the report fires and p3 drops them into the board (cdur).
    Movie *p1 = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    Movie *p2 = movie_make_parallel(0, 0, b, (Movie *)nullptr);
    Movie *p3 = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    for (uint32_t i = 0; i < holes->count; i++) {
        unsigned c = array_item<Cell>(holes, i)->c;
        Block *blk = zeb_new_zeroed<Block>();
        blk->letter = movie_instantiate(letter_of_code(i < codes.size() ? codes[i] : 0));
        blk->letter->body.pos = blk->letter->body.cur_pos = Vec2{0, 0};
        // The block joins pending_blocks rather than the board; commit puts it in its cell once
        // the animation ends.
        array_push(&game.pending_blocks, blk);
        float cx = cell_centre(c, 0).x;
        Vec2 start = {cx, DROP_Y - DROP_STEP * float(k[c])};
        Vec2 wait = {cx, WAIT_Y - DROP_STEP * float(k[c])};
        array_push(movie_children(p1), absolute_tween(start, wait, a, borrowed_box(blk->letter, 0, 0)));
        array_push(movie_children(p2), borrowed_box(blk->letter, wait.x, wait.y));
        // Only the lowest waiting block of each column raises debris.
        if (k[c] == 0) array_push(movie_children(p2), boxed_at("Debris-Land", wait));
        blk->target_c = c;
        // The holes of a column end up as its top n rows after settle, and the lowest waiting
        // block takes the lowest of them: with 3 holes, k = 0 goes to row 2 and k = 2 to row 0.
        blk->target_r = n[c] - 1 - k[c];
        Vec2 target = cell_centre(blk->target_c, blk->target_r);
        array_push(movie_children(p3), absolute_tween(wait, target, cdur, borrowed_box(blk->letter, 0, 0)));
        k[c]++;
    }
    play_blocking(movie_make_sequence(0, 0, 0, p1, movie_instantiate(require_movie("Block-Land-Sound")), p2,
                                      movie_make_report(command), p3, (Movie *)nullptr));
}

// Blocks above holes move down; the new blocks of refill fill the rows this frees at the top.
void settle(const zeb_array *holes, uint32_t duration, const char *command)
{
    unsigned counts[BOARD_COLUMNS];
    holes_per_column(holes, counts);
    Movie *q1 = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    Movie *q2 = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        unsigned n = counts[c];
        // n is the number of holes still below row r: with holes at rows 1 and 3, the block at row
        // 0 moves 2 rows, the one at row 2 moves 1, and the loop stops at row 3 with n = 0,
        // leaving lower rows in place.
        for (unsigned r = 0; r < BOARD_ROWS && n > 0; r++) {
            Block *b = block_at(c, r);
            // An empty cell counts as a hole as well, since the removed blocks were already taken
            // off the board.
            if (!b || cell_in(holes, c, r)) {
                n--;
                continue;
            }
            b->target_c = c;
            b->target_r = r + n;
            Vec2 from = cell_centre(c, r), to = cell_centre(c, r + n);
            b->letter->body.pos = b->letter->body.cur_pos = Vec2{0, 0};
            array_push(movie_children(q1), absolute_tween(from, to, duration, borrowed_box(b->letter, 0, 0)));
            // The block's extra movies travel with its letter, each in its own tween.
            Movie *extras[4] = {b->slide, b->bonus_movie, b->key_glow, b->scrambler_glow};
            for (Movie *m : extras) {
                if (!m) continue;
                m->body.pos = m->body.cur_pos = Vec2{0, 0};
                skip_once_more(m);
                array_push(movie_children(q1), absolute_tween(from, to, duration, borrowed_box(m, 0, 0)));
            }
            if (r < 9 && cell_in(holes, c, r + 1)) array_push(movie_children(q2), boxed_at("Debris-Land", to));
            // The block leaves its cell now and is placed at its target by commit.
            array_push(&game.pending_blocks, b);
            set_block_at(c, r, nullptr);
        }
    }
    array_push(movie_children(q2), movie_instantiate(require_movie("Block-Land-Sound")));
    array_push(movie_children(q2), movie_make_report(command));
    // With nothing moving, a delay of the same length keeps the landing sound and the report on
    // time.
    if (movie_children(q1)->count == 0) {
        movie_free(q1);
        q1 = movie_make_delay(duration);
    }
    play_blocking(movie_make_sequence(0, 0, 0, q1, q2, (Movie *)nullptr));
}

void commit(void)
{
    for (uint32_t i = 0; i < game.pending_blocks.count; i++) {
        Block *b = static_cast<Block *>(array_get(&game.pending_blocks, i));
        // Targets are clamped into the board before use as cell indices.
        unsigned c = b->target_c < BOARD_COLUMNS ? b->target_c : BOARD_COLUMNS - 1;
        unsigned r = b->target_r < BOARD_ROWS ? b->target_r : BOARD_ROWS - 1;
        // Two blocks bound for one cell would lose one; keep the board whole.
        if (Block *old = block_at(c, r)) block_free(old);
        set_block_at(c, r, b);
        block_keep_running(b);
        Vec2 p = cell_centre(c, r);
        // The tweens only drew the movies in boxes, so the block's own movies are moved to the
        // cell centre here.
        block_move_movies(b, p.x, p.y);
    }
    array_clear(&game.pending_blocks);
}

// Column by column, top row first.
void empty_cells(zeb_array *out)
{
    array_clear(out);
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++)
            if (!block_at(c, r)) {
                Cell s = {uint8_t(c), uint8_t(r)};
                array_push_copy(out, &s, sizeof s);
            }
}

}  // namespace

// ---------------------------------------------------------------------------
// Accepting a word

void word_accept(void)
{
    // The removal array is kept across the reset of the result so its storage is reused; the old
    // text is freed first.
    WordResult &w = game.word_result;
    array_clear(&w.removal);
    zeb_free(w.text);
    zeb_array removal = w.removal;
    w = WordResult{};
    w.removal = removal;
    // Everything read from the selection and the board is taken before the loop further down frees
    // the selected blocks.
    for (uint32_t i = 0; i < game.selection.count; i++) {
        Cell s = selected(i);
        array_push_copy(&w.removal, &s, sizeof s);
    }
    // By row, top first; cells of a row keep their selection order (the
    // order new letters are drawn in, as the rules core draws them).
    Cell *removal_cells = array_item<Cell>(&w.removal, 0);
    std::stable_sort(removal_cells, removal_cells + w.removal.count, [](const Cell &a, const Cell &b) { return a.r < b.r; });
    unsigned L = selection_length();
    line_shape shape = selection_line_shape();
    // Only lines of 5 or more cells set a direction flag.
    w.vertical = shape == LINE_VERTICAL && L >= 5;
    w.horizontal = shape == LINE_HORIZONTAL && L >= 5;
    w.diagonal = shape == LINE_DIAGONAL && L >= 5;
    for (uint32_t i = 0; i < game.selection.count; i++) {
        Cell s = selected(i);
        const Block *b = block_at(s.c, s.r);
        if (!b) continue;
        // Only the first key and the first scrambler in selection order are recorded.
        if (b->key_glow && !w.has_key) {
            w.has_key = 1;
            w.key_cell = s;
        }
        if (b->scrambler_glow && !w.has_scrambler) {
            w.has_scrambler = 1;
            w.scrambler_cell = s;
        }
        if (b->slide) w.has_slide = 1;
    }
    if (centre_special_test()) w.centre_special = 1;
    bars_pending_show();
    w.text = str_dup(selection_valid_word());
    w.score = 0;
    // The value of the last EV_WORD event wins; with none the score stays 0.
    for (const RulesEvent &e : moves_events())
        if (e.kind == EV_WORD) w.score = e.value;
    w.castle = game.castle;
    w.stage = game.stage;

    Movie *cracks = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    cracks->name = str_dup("@cracks");
    for (uint32_t i = 0; i < w.removal.count; i++) {
        Cell s = *array_item<Cell>(&w.removal, i);
        Block *b = block_at(s.c, s.r);
        if (!b) continue;
        movie_stop(b->letter);
        b->letter->body.pos = b->letter->body.cur_pos = Vec2{0, 0};
        // A block with several extras crumbles by the first match: bonus, then key, then
        // scrambler.
        const char *crumble = b->bonus_movie ? "Bonus-Crumble"
                              : b->key_glow  ? "Kshield-Crumble"
                              : b->scrambler_glow ? "Sshield-Crumble"
                                                  : "Block-Crumble";
        Movie *crack = movie_make_parallel(0, 0, 0, movie_instantiate(b->letter),
                                           movie_instantiate(require_movie("Block-Crack")), (Movie *)nullptr);
        Vec2 p = cell_centre(s.c, s.r);
        array_push(movie_children(cracks),
                   movie_make_sequence(p.x, p.y, 0, crack, movie_instantiate(require_movie(crumble)), (Movie *)nullptr));
        // Each extra movie is handed to the crack and its slot nulled, so the block no longer
        // refers to it when freed.
        Movie **extras[4] = {&b->slide, &b->bonus_movie, &b->key_glow, &b->scrambler_glow};
        for (Movie **slot : extras) {
            if (!*slot) continue;
            array_push(movie_children(crack), *slot);
            skip_once_more(*slot);
            (*slot)->body.pos = (*slot)->body.cur_pos = Vec2{0, 0};
            *slot = nullptr;
        }
        block_free(b);
        set_block_at(s.c, s.r, nullptr);
    }
    play_blocking(movie_make_sequence(0, 0, 0, movie_instantiate(require_movie("Block-Crack-Sound")), cracks,
                                      (Movie *)nullptr));
}

// ---------------------------------------------------------------------------
// Refill, settle, commit

void refill_after_word(void)
{
    const GameDefs &d = game.defs;
    // The "fall2-begin" report at the end of the hold triggers settle_after_word.
    refill(&game.word_result.removal, moves_dropped(PHASE_FALL), d.fall1_tween, d.fall1_hold, d.fall2_tween,
           "fall2-begin");
}

void settle_after_word(void)
{
    // moves_falling runs before the settle animation is built.
    moves_falling();
    settle(&game.word_result.removal, game.defs.fall2_tween, "fall2-end");
}

void commit_after_word(void)
{
    commit();
    if (!moves_settled()) return;  // no word of the rules waits for its falls to end
    // A turn starts here only in action mode.
    if (game.action_mode) turn_start();
    slides_show();
    shields_show();
    bonuses_show();
}

void refill_after_slide(void)
{
    const GameDefs &d = game.defs;
    // After a slide-off the holes are all empty cells, found afresh.
    empty_cells(&game.slide_holes);
    refill(&game.slide_holes, moves_dropped(PHASE_SLIDE_FALL), d.fall3_tween, d.fall3_hold, d.fall4_tween,
           "fall4-begin");
}

void settle_after_slide(void)
{
    moves_falling();
    settle(&game.slide_holes, game.defs.fall4_tween, "fall4-end");
}

void commit_after_slide(void)
{
    commit();
    moves_settled();
    bar_form_next();
    hook_bottom_letters_clear();
    game.possible_score = 0;
    hook_selection_clear();
    // A new turn starts only when play is not paused, the bars are not full and the game is in
    // action mode.
    if (game.pause == PAUSE_NONE && !bars_full() && game.action_mode) turn_start();
}

// ---------------------------------------------------------------------------
// Slidey blocks

void slides_show(void)
{
    for (const RulesEvent &e : moves_events()) {
        if (e.kind != EV_SLIDE && e.kind != EV_SLIDEY_NEW) continue;
        // Rules cells number column-major: cell = c * RULES_ROWS + r.
        unsigned c = e.cell / RULES_ROWS, r = e.cell % RULES_ROWS;
        Block *b = block_at(c, r);
        if (!b) continue;
        // A new slidey block shows the first stage; one moving on, the
        // next (the fourth slides off the board).
        unsigned stage = e.kind == EV_SLIDEY_NEW ? 1 : e.value;
        // Stages outside 1 to 4 are ignored.
        if (stage < 1 || stage > 4) continue;
        // The previous stage's movie is released before the next replaces it.
        held_free(&b->slide);
        Movie *m = movie_instantiate(require_movie(SLIDE_STAGES[stage - 1]));
        Vec2 p = cell_centre(c, r);
        m->body.pos = m->body.cur_pos = p;
        // The fourth stage plays through in the blocking list, and its block then leaves the
        // board.
        if (stage == 4) {
            play_blocking(m);
            block_free(b);
            set_block_at(c, r, nullptr);
            continue;
        }
        b->slide = m;
        movie_start(m, &frame_clock);
        // Only a new slidey block asks for the context help panel.
        if (e.kind == EV_SLIDEY_NEW) hook_context_help(CONTEXT_HELP_FIRST_SLIDEY);
    }
}

int word_is_weak(const PlayedWord *words, uint32_t n, uint32_t castle)
{
    // The rules read the newest words' scores from a ring.
    RulesState s = {};
    s.words = n;
    s.castle = castle;
    const uint32_t ring = RULES_WEAK_WINDOW + 1;
    // Only the newest ring words are copied, each into slot i % ring: if ring were 4 with n = 10,
    // words 6 to 9 land in slots 2, 3, 0, 1.
    for (uint32_t i = n > ring ? n - ring : 0; i < n; i++) s.recent[i % ring] = words[i].score;
    return rules_word_is_weak(s) ? 1 : 0;
}
