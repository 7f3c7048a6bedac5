// vell_clock: the action clock.
#include "vell_clock.h"

#include "vell_moves.h"
#include "vell_replay_moves.h"

#include <cmath>
#include <cstdio>

#include "vell_bars.h"
#include "vell_falls.h"
#include "vell_params.h"
#include "vell_select.h"
#include "vell_state.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

namespace {

uint8_t channel(uint32_t colour, int shift)
{
    // Extracts the byte of a packed colour at the given bit shift (24, 16, 8 or 0).
    return uint8_t((colour >> shift) & 0xFF);
}

}  // namespace

void turn_tick(void)
{
    uint32_t now = frame_clock.time;
    // Away from the window (no focus, or minimised) the turn stands still,
    // as under a pause.
    if (zeb_window_away() && game.action_mode) game.turn_reference = now;
    if (game.pause == PAUSE_NONE && game.action_mode && game.in_progress && now > game.turn_reference &&
        game.turn_left != 0 && game.input_lock == 0 && !game.game_over_dialog && !bars_full()) {
        // The elapsed time is clamped to what remains: with 300 ms left and 450 elapsed, the turn
        // drops to 0 and times out.
        uint32_t d = now - game.turn_reference;
        if (d > game.turn_left) d = game.turn_left;
        // A replay's record says when its turns ran out: the clock stops
        // short of it while moves remain.
        if (replay_next() && d == game.turn_left) d = game.turn_left - 1;
        game.turn_left -= d;
        game.turn_reference = now;
        if (game.turn_left == 0) turn_timeout();
    }
    if (game.action_mode) movie_update(game.action_clock_frame, &frame_clock);
}

void turn_timeout(void)
{
    // Nothing is done once the bars are full. A turn the rules refuse to time out changes no
    // display state.
    if (bars_full()) return;
    if (!moves_timeout()) {
        std::fprintf(stderr, "vell: the rules refused a turn running out\n");
        return;
    }
    selection_clear();
    bottom_letters_clear();
    game.possible_score = 0;
    // The selection is cleared first; then the pending bars and slides the rules produced are
    // shown, and only after that does a new turn start.
    bars_pending_show();
    slides_show();
    turn_start();
}

void action_bar_draw(SurfaceEntry *target)
{
    if (game.action_mode && game.action_bar && game.defs.action_clock) {
        const Movie *def = game.defs.action_clock;
        float period = float(turn_period(game.castle, game.stage));
        // f is the fraction of the turn left, capped at 1; a period of 0 gives an empty bar.
        float f = period > 0 ? float(game.turn_left) / period : 0.0f;
        if (f > 1.0f) f = 1.0f;
        Vec2 rect = movie_rect(def);
        float Y = def->body.pos.y, H = rect.y;
        float h = std::floor(f * H);
        Movie *bar = game.action_bar;
        // The bar keeps its bottom at Y + H and shrinks downwards from the top.
        bar->body.pos.y = bar->body.cur_pos.y = Y + H - h;
        if (bar->type == MOVIE_FILL_RECT) {
            bar->fill_rect.rect.y = h;
            uint32_t n = movie_color(def), u = movie_color(game.defs.action_clock_urgent), c = 0;
            for (int shift = 24; shift >= 0; shift -= 8) {
                // Each of the four bytes moves from the normal colour towards the urgent one as
                // the turn runs out: a channel of 0x20 normal and 0xE0 urgent with f = 0.25 gives
                // 0x20 + 0xC0 × 0.75 = 0xB0.
                float v = std::floor(float(channel(n, shift)) + (float(channel(u, shift)) - float(channel(n, shift))) * (1.0f - f));
                c |= uint32_t(uint8_t(v)) << shift;
            }
            bar->fill_rect.color = c;
        }
        movie_start(bar, &frame_clock);
        movie_update(bar, &frame_clock);
        movie_draw(bar, target);
    }
    movie_draw(game.action_clock_frame, target);
}
