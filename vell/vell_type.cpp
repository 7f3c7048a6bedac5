// vell_type: spelling by keyboard on the play screen, and the selection's
// path drawn over the board.
#include "vell_type.h"

#include <SDL/SDL.h>

#include <cstring>
#include <vector>

#include "rules_type.h"
#include "vell_bars.h"
#include "vell_board.h"
#include "vell_params.h"
#include "vell_score.h"
#include "vell_select.h"
#include "vell_state.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_surface.h"

namespace {

constexpr int16_t PATH_Z = 6;  // over the masks (7), under the letters below the board

// A typed Q waiting for its "u": its cell (else -1) and the selection's
// length when it was typed. The alternatives need no keeping: the search
// gives the same paths in the same order while the board stands.
struct Typing {
    int q_cell;
    uint32_t q_count;
};
Typing type_state = {-1, 0};

Cell selected(uint32_t i) { return *array_item<Cell>(&game.selection, i); }

uint8_t selected_cell(uint32_t i) { return uint8_t(cell_index(selected(i).c, selected(i).r)); }

RulesTypeBoard board_now(void)
{
    RulesTypeBoard b = {};
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            unsigned i = cell_index(c, r);
            b.blocks[i] = block_code(block_at(c, r));
            if (cell_locked(c, r)) b.locked[i >> 6] |= uint64_t(1) << (i & 63);
        }
    return b;
}

// Characters the first n selected blocks spell (a Q counts two).
uint32_t chars_of(uint32_t n)
{
    uint32_t chars = 0;
    for (uint32_t i = 0; i < n; i++) chars += block_letter(block_at(selected(i).c, selected(i).r)) == 'q' ? 2 : 1;
    return chars;
}

bool selection_is(const RulesTyped &t)
{
    if (t.count != game.selection.count) return false;
    for (unsigned i = 0; i < t.count; i++)
        if (t.cells[i] != selected_cell(i)) return false;
    return true;
}

// The typed text and the letter that did not fit flash red under the board.
void refuse(void)
{
    not_a_word_sound();
    Vec2 first = param_pos("%Typed-Refused-Position");
    float pitch = param_rect("%Typed-Refused-Position").x;
    uint32_t n = game.bottom_letters.count + 1;
    for (uint32_t i = 0; i < n && i < BOTTOM_LETTERS_MAX + 1; i++) {
        Movie *m = movie_instantiate(require_movie("Typed-Refused"));
        float x = game.reversed_words ? first.x + pitch * float(BOTTOM_LETTERS_MAX - 1) - pitch * float(i)
                                      : first.x + pitch * float(i);
        m->body.pos = m->body.cur_pos = Vec2{x, first.y};
        play_effect(m);
    }
}

void choose(const RulesTyped &t)
{
    type_select(t.cells, t.count);
}

void type_letter(char ch)
{
    // The "u" of a Q typed just before is part of its block.
    bool q_waits = type_state.q_cell >= 0 && game.selection.count == type_state.q_count &&
                   selected_cell(game.selection.count - 1) == type_state.q_cell;
    type_state.q_cell = -1;
    if (ch == 'u' && q_waits) return;
    char text[WORD_MAX + 8];
    size_t n = selection_word(text, sizeof text - 2);
    text[n++] = ch;
    text[n] = '\0';
    RulesTypeBoard board = board_now();
    uint8_t prefix[RULES_PATH_MAX];
    unsigned prefix_n = 0;
    for (; prefix_n < game.selection.count && prefix_n < RULES_PATH_MAX; prefix_n++) prefix[prefix_n] = selected_cell(prefix_n);
    std::vector<RulesTyped> paths;
    // On from the selection when a neighbour takes the letter; else the
    // whole text anywhere.
    if (!prefix_n || !rules_type_paths(board, text, prefix, prefix_n, paths)) rules_type_paths(board, text, nullptr, 0, paths);
    if (paths.empty()) {
        refuse();
        return;
    }
    choose(paths[0]);
    if (ch == 'q') {
        type_state.q_cell = selected_cell(game.selection.count - 1);
        type_state.q_count = game.selection.count;
    }
}

// Tab: the next path that spells the selection's text (every path of it,
// wherever the selection came from).
void next_alternative(void)
{
    if (!game.selection.count) return;
    char text[WORD_MAX + 8];
    selection_word(text, sizeof text);
    std::vector<RulesTyped> paths;
    rules_type_paths(board_now(), text, nullptr, 0, paths);
    // The path after the selected one; the best when the selection is none
    // of those kept.
    size_t next = 0;
    for (size_t i = 0; i < paths.size(); i++)
        if (selection_is(paths[i])) next = (i + 1) % paths.size();
    if (paths.empty() || selection_is(paths[next])) return;
    type_state.q_cell = -1;
    choose(paths[next]);
}

void drop_last(void)
{
    type_state.q_cell = -1;
    if (!game.selection.count) return;
    uint8_t cells[RULES_PATH_MAX];
    unsigned n = game.selection.count - 1;
    for (unsigned i = 0; i < n && i < RULES_PATH_MAX; i++) cells[i] = selected_cell(i);
    type_select(cells, n);
}

}  // namespace

void type_select(const uint8_t *cells, unsigned n)
{
    uint32_t keep = 0;
    while (keep < n && keep < game.selection.count && selected_cell(keep) == cells[keep]) keep++;
    if (keep < game.selection.count) {
        movie_list_truncate(&game.bottom_letters, chars_of(keep));
        selection_truncate(keep);
    }
    for (unsigned i = keep; i < n; i++) {
        Cell cell = {uint8_t(cells[i] / BOARD_ROWS), uint8_t(cells[i] % BOARD_ROWS)};
        array_push_copy(&game.selection, &cell, sizeof cell);
        char ch = block_letter(block_at(cell.c, cell.r));
        bottom_letter_add(ch);
        if (ch == 'q') bottom_letter_add('u');
    }
    int valid = word_validate(0);
    submit_display_update(valid);
    game.possible_score = valid ? word_score() : 0;
    if (valid && selection_length() >= 5 && selection_line_shape() != LINE_NONE) line_preview_show();
}

int type_key(int sdl_key)
{
    if (sdl_key >= SDLK_a && sdl_key <= SDLK_z) {
        if (play_runs()) type_letter(char('a' + (sdl_key - SDLK_a)));
        return 1;
    }
    if (!play_runs()) return 0;
    switch (sdl_key) {
    case SDLK_BACKSPACE: drop_last(); return 1;
    case SDLK_TAB: next_alternative(); return 1;
    case SDLK_ESCAPE:
        if (!game.selection.count) return 0;
        type_state.q_cell = -1;
        type_select(nullptr, 0);
        return 1;
    default: return 0;
    }
}

void type_path_draw(SurfaceEntry *target)
{
    if (game.selection.count < 2) return;
    const Movie *look = require_movie(game.possible_score ? "%Selection-Path-Valid" : "%Selection-Path");
    uint32_t colour = movie_color(look);
    float width = movie_rect(look).x * video_scale.x;
    for (uint32_t i = 1; i < game.selection.count; i++) {
        Vec2 a = cell_centre(selected(i - 1).c, selected(i - 1).r), b = cell_centre(selected(i).c, selected(i).r);
        float ax, ay, bx, by;
        view_to_screen(a.x, a.y, &ax, &ay);
        view_to_screen(b.x, b.y, &bx, &by);
        draw_queue_line(ax, ay, bx, by, width, target, colour, PATH_Z, 1.0f);
    }
}
