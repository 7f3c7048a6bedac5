// vell_board: the board of 10 by 10 cells and the blocks on it.
#include "vell_board.h"

#include "rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vell_params.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

namespace {

// Filled lazily by board_layout; laid_out guards the first use.
BoardRect cell_rects[BOARD_CELLS];
bool laid_out = false;

// Setting both pos and cur_pos places the instance at p from its first frame.
Movie *instance_at(Movie *definition, Vec2 p)
{
    Movie *m = movie_instantiate(definition);
    m->body.pos = m->body.cur_pos = p;
    return m;
}

// The block's movies in board-pass order.
constexpr unsigned BLOCK_MOVIES = 6;
// Both the update and the draw passes use this order, so the letter is drawn first and the
// overlays over it.
void block_movies(Block *b, Movie *out[BLOCK_MOVIES])
{
    out[0] = b->letter;
    out[1] = b->mask;
    out[2] = b->slide;
    out[3] = b->bonus_movie;
    out[4] = b->key_glow;
    out[5] = b->scrambler_glow;
}

// Maps the slide movie's name to stage 1..4 by matching SLIDE_STAGES; no movie, no name or any
// other name gives 0.
int slide_stage_of(const Movie *slide)
{
    if (!slide || !slide->name) return 0;
    for (int i = 0; i < 4; i++)
        if (std::strcmp(slide->name, SLIDE_STAGES[i]) == 0) return i + 1;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry

void board_layout(void)
{
    // Cell c = 2, r = 1: x = 56 + 39 * 2 = 134, y = 104 + 39 * 1 = 143, 38 by 38.
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++)
            cell_rects[cell_index(c, r)] = BoardRect{BOARD_RECT.x + CELL_PITCH * float(c),
                                                     BOARD_RECT.y + CELL_PITCH * float(r), CELL_SIZE, CELL_SIZE};
    laid_out = true;
}

BoardRect cell_rect(unsigned c, unsigned r)
{
    // Layout on first use, so callers that run before load_data still get valid rectangles.
    if (!laid_out) board_layout();
    return cell_rects[cell_index(c, r)];
}

Vec2 cell_centre(unsigned c, unsigned r)
{
    BoardRect b = cell_rect(c, r);
    // Cell (0, 0) covers 56..94 by 104..142, so its centre is (75, 123).
    return Vec2{b.x + b.w / 2.0f, b.y + b.h / 2.0f};
}

int board_cell_at(float x, float y, unsigned *c, unsigned *r)
{
    // Quick rejection of points off the board before the scan over all 100 cells.
    if (!(x >= BOARD_RECT.x && x < BOARD_RECT.x + BOARD_RECT.w && y >= BOARD_RECT.y &&
          y < BOARD_RECT.y + BOARD_RECT.h))
        return 0;
    for (unsigned i = 0; i < BOARD_COLUMNS; i++) {
        for (unsigned j = 0; j < BOARD_ROWS; j++) {
            BoardRect b = cell_rect(i, j);
            // Half-open bounds: x = 94.5 lies in the gap between cell 0 (56 to 94) and cell 1 (95
            // to 133) and falls through to 0.
            if (b.x <= x && x < b.x + b.w && b.y <= y && y < b.y + b.h) {
                *c = i;
                *r = j;
                return 1;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Blocks

Block *block_at(unsigned c, unsigned r)
{
    return game.grid[cell_index(c, r)];
}

void set_block_at(unsigned c, unsigned r, Block *b)
{
    game.grid[cell_index(c, r)] = b;
}

Movie *letter_definition(unsigned i)
{
    // Indexes past 25 are clamped to Z.
    return game.defs.letters[i < 26 ? i : 25];
}

Movie *letter_of_code(uint16_t code)
{
    // Letter bits 1..26 are A..Z and 0 reads as A; codes past Z (only a
    // damaged saved game holds them) read as Z.
    unsigned bits = code & CODE_LETTER;
    // Code 1 gives index 0 (A), and letter bits 0 also give A.
    return letter_definition(bits ? bits - 1 : 0);
}

unsigned block_letter_index(const Block *b)
{
    // Reads the low five bits of the definition's char_code, which board_bind sets to the letter
    // index (0 for A, 25 for Z); a null block or letter gives 0.
    unsigned i = b && b->letter ? b->letter->char_code & 31u : 0;
    return i < 26 ? i : 25;
}

char block_letter(const Block *b)
{
    return char('a' + block_letter_index(b));
}

Movie *block_glow_new(const char *movie, unsigned c, unsigned r)
{
    Movie *box = movie_boxed_instance(require_movie(movie));
    Vec2 p = cell_centre(c, r);
    box->body.pos = box->body.cur_pos = p;
    return box;
}

void block_set_bonus(Block *b, unsigned kind, unsigned c, unsigned r)
{
    // Any earlier bonus is freed first, so a block holds at most one.
    block_clear_bonus(b);
    // The block owns a copy of the kind, so the bonus_kinds table is left unchanged.
    b->bonus = zeb_new_zeroed<BonusKind>();
    *b->bonus = bonus_kinds[kind];
    b->bonus_movie = instance_at(require_movie(bonus_kinds[kind].movie), cell_centre(c, r));
}

void block_clear_bonus(Block *b)
{
    block_movie_free(&b->bonus_movie);
    zeb_free(b->bonus);
    b->bonus = nullptr;
}

Block *block_create(uint16_t code, unsigned c, unsigned r)
{
    // The old block is freed here because set_block_at overwrites without freeing.
    if (Block *old = block_at(c, r)) block_free(old);
    Block *b = zeb_new_zeroed<Block>();
    set_block_at(c, r, b);
    Vec2 p = cell_centre(c, r);
    b->letter = instance_at(letter_of_code(code), p);
    // Only the first slide bit from the low end counts: code 0x60 gives stage 1.
    for (int i = 0; i < 3; i++) {
        if (code & (0x20 << i)) {
            b->slide = instance_at(require_movie(SLIDE_STAGES[i]), p);
            break;
        }
    }
    if (code & 0x100) b->key_glow = block_glow_new(KEY_GLOW, c, r);
    if (code & 0x200) b->scrambler_glow = block_glow_new(SCRAMBLER_GLOW, c, r);
    // Only the first kind, in table order, whose bit is set becomes the bonus.
    for (unsigned k = 0; k < BONUS_KINDS; k++) {
        if (code & bonus_kinds[k].code_bit) {
            block_set_bonus(b, k, c, r);
            break;
        }
    }
    return b;
}

void board_codes(uint16_t out[BOARD_CELLS])
{
    // An empty cell gives 0 because block_code returns 0 for null.
    for (unsigned i = 0; i < BOARD_CELLS; i++) out[i] = block_code(game.grid[i]);
}

int block_is_plain(const Block *b)
{
    // Plain means a block with only a letter and a possible selection mask; null is not plain.
    return b && !b->slide && !b->bonus_movie && !b->key_glow && !b->scrambler_glow;
}

uint16_t block_code(const Block *b)
{
    if (!b) return 0;
    // Letter index plus one, so a block's code is never 0; A gives 1.
    uint16_t code = uint16_t(block_letter_index(b) + 1);
    int stage = slide_stage_of(b->slide);
    // A stage-4 slide gets no bit, so its code reads back as a block without a slide.
    if (stage >= 1 && stage <= 3) code |= uint16_t(0x20 << (stage - 1));
    if (b->key_glow) code |= 0x100;
    if (b->scrambler_glow) code |= 0x200;
    if (const BonusKind *k = b->bonus) {
        // Bits come from the copied kind's values; a kind matching none of these values adds no
        // bonus bit.
        if (k->added == 50) code |= 0x400;
        if (k->added == 100) code |= 0x800;
        if (k->letter_mult == 2) code |= 0x1000;
        if (k->letter_mult == 3) code |= 0x2000;
        if (k->word_mult == 2) code |= 0x4000;
        if (k->word_mult == 3) code |= 0x8000;
    }
    return code;
}

void block_move_movies(Block *b, float x, float y)
{
    Movie *ms[BLOCK_MOVIES];
    block_movies(b, ms);
    for (Movie *m : ms) {
        if (!m) continue;
        m->body.pos = m->body.cur_pos = Vec2{x, y};
    }
}

void block_keep_running(Block *b)
{
    Movie *ms[BLOCK_MOVIES];
    block_movies(b, ms);
    for (Movie *m : ms) {
        // Only movies still running get a raised skip count.
        if (m && !movie_is_done(m)) m->skip_count++;
    }
}

void blocks_update(void)
{
    for (unsigned i = 0; i < BOARD_CELLS; i++) {
        Block *b = game.grid[i];
        if (!b) continue;
        Movie *ms[BLOCK_MOVIES];
        block_movies(b, ms);
        // All six slots of each occupied cell, in board order.
        for (Movie *m : ms) movie_update(m, &frame_clock);
    }
}

void blocks_draw(SurfaceEntry *target)
{
    for (unsigned i = 0; i < BOARD_CELLS; i++) {
        Block *b = game.grid[i];
        if (!b) continue;
        Movie *ms[BLOCK_MOVIES];
        block_movies(b, ms);
        for (Movie *m : ms) movie_draw(m, target);
    }
}

// ---------------------------------------------------------------------------
// Binding

void board_bind(void)
{
    GameDefs &d = game.defs;
    board_layout();
    // The background and progress meter instances are created only once; binding again keeps them.
    if (!game.background) game.background = movie_instantiate(require_movie("background"));
    for (unsigned i = 0; i < 26; i++) {
        char name[32];
        std::snprintf(name, sizeof name, LETTER_FORMAT, 'A' + i);
        Movie *def = require_movie(name);
        // Stores the letter index (0 for A) in the low five bits, where block_letter_index reads
        // it back.
        def->char_code |= (unsigned('a' + i) - 1u) & 31u;
        d.letters[i] = def;
        std::snprintf(name, sizeof name, BOTTOM_LETTER_FORMAT, 'a' + i);
        d.bottom_letters[i] = require_movie(name);
    }
    d.fall1_tween = param_dur("%Fall-1-Tween-Duration");
    d.fall1_hold = param_dur("%Fall-1-Hold-Duration");
    d.fall2_tween = param_dur("%Fall-2-Tween-Duration");
    d.fall3_tween = param_dur("%Fall-3-Tween-Duration");
    d.fall3_hold = param_dur("%Fall-3-Hold-Duration");
    d.fall4_tween = param_dur("%Fall-4-Tween-Duration");
    d.cur_score_pos = param_pos("%Cur-Score-Position");
    d.cur_score_pitch = param_rect("%Cur-Score-Position").x;
    d.possible_score_pos = param_pos("%Possible-Score-Position");
    d.possible_score_pitch = param_rect("%Possible-Score-Position").x;
    d.action_clock = require_movie("%Action-Clock");
    d.action_clock_urgent = require_movie("%Action-Clock-Urgent");
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            char name[32];
            Vec2 p = cell_centre(c, r);
            // "%%" prints a literal "%", giving names such as "%IB37" for column 3, row 7; c and r
            // are single digits.
            std::snprintf(name, sizeof name, "%%IB%u%u", c, r);
            Movie *m = require_movie(name);
            m->body.pos = m->body.cur_pos = p;
            std::snprintf(name, sizeof name, "Scram%u%u", c, r);
            m = require_movie(name);
            m->body.pos = m->body.cur_pos = p;
        }
    }
    for (unsigned k = 0; k < 4; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "iron-lock-%u", k);
        Movie *m = require_movie(name);
        // Lock k is centred across the board at the height of row 9 - k, so locks 0..3 stand at
        // rows 9, 8, 7 and 6.
        m->body.pos = m->body.cur_pos = Vec2{BOARD_RECT.x + BOARD_RECT.w / 2.0f, cell_centre(0, 9 - k).y};
    }
    d.progress_meter = require_movie("Progress-Meter");
    if (!game.progress_meter) game.progress_meter = movie_instantiate(d.progress_meter);
    // Set last, after every lookup has succeeded.
    d.bound = 1;
}

// ---------------------------------------------------------------------------
// The letter supply and the selection's letters

unsigned selection_length(void)
{
    unsigned n = 0;
    for (uint32_t i = 0; i < game.selection.count; i++) {
        const Cell *s = array_item<Cell>(&game.selection, i);
        // A Q block counts two letters: the selection Q, I, T has length 4 ("quit").
        n += block_letter(block_at(s->c, s->r)) == 'q' ? 2 : 1;
    }
    return n;
}

const char *selection_valid_word(void)
{
    // Not recomputed: it returns the buffer as the last validation left it.
    return game.word_buffer;
}
