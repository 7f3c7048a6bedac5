// vell_castle: castles, stages, the playfield and the shields.
#include "vell_castle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_hooks.h"
#include "vell_moves.h"
#include "rules.h"
#include "vell_params.h"
#include "vell_store_save.h"
#include "vell_scores.h"
#include "vell_state.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_snd.h"

namespace {

// Each shield's point within a castle, added to the castle's base: with 10000 points a castle,
// castle 2's scrambler comes at 23500 and its key at 28500.
constexpr uint32_t KEY_AT = 8500;
constexpr uint32_t SCRAMBLER_AT = 3500;
// The prefix is 15 characters and the column and row digits make up the last two, which gives the
// total of 17 that scrambler_flip_command checks.
constexpr const char *FLIP_PREFIX = "scrambler-flip-";
constexpr size_t FLIP_LENGTH = 17;

// Every call builds a fresh instance of the named definition, so several copies of one movie can
// play at once.
Movie *new_instance(const char *name)
{
    return movie_instantiate(require_movie(name));
}

void castle_picture_make(void)
{
    char name[32];
    // The stage is zero-padded to two digits (stage 7 gives "castle-0/stage-07"), and the old
    // picture is freed before its replacement is built.
    std::snprintf(name, sizeof name, "castle-0/stage-%02u", game.stage);
    held_free(&game.castle_movie);
    game.castle_movie = new_instance(name);
}

// Starts a shield's flight from the block it came from towards its icon.
void earn_flight(const char *movie, const char *tween_name, Cell from)
{
    Movie *m = new_instance(movie);
    Movie *tween = movie_find(m, tween_name);
    if (tween) {
        // The flight starts just off the centre of the block that earned the shield.
        Vec2 c = cell_centre(from.c, from.r);
        Vec2 start = {c.x + 2.0f, c.y + 1.0f};
        tween->body.pos = tween->body.cur_pos = start;
        // Only the size of the tween's authored velocity is kept; its direction is rebuilt along
        // the line to the tween's end point, negated. A tween that is not linear, or an end point
        // equal to the start, leaves a length of 0 and a zero velocity.
        float speed = std::hypot(tween->body.vel.x, tween->body.vel.y);
        Vec2 to = tween->type == MOVIE_TWEEN_LINEAR ? tween->tween_linear.to : start;
        float dx = to.x - start.x, dy = to.y - start.y, len = std::hypot(dx, dy);
        tween->body.vel = len > 0 ? Vec2{-speed * dx / len, -speed * dy / len} : Vec2{0, 0};
        tween->body.cur_vel = tween->body.vel;
    }
    play_blocking(m);
}

// A line of the castle scroll: its delay from the scroll's start, the name of the parameter giving
// its right-hand anchor, and its text, which holds at most 47 characters.
struct Line {
    uint32_t wait;
    const char *anchor;
    char text[48];
};

}  // namespace

// ---------------------------------------------------------------------------
// Thresholds

uint32_t next_stage_at(void)
{
    // With 10000 points a castle and 1000 a stage, castle 1 at stage 3 moves to the next stage at
    // 10000 + 4000 = 14000.
    return POINTS_PER_CASTLE * game.castle + POINTS_PER_STAGE * (game.stage + 1);
}

uint32_t next_castle_at(void)
{
    return POINTS_PER_CASTLE * (game.castle + 1);
}

uint32_t next_key_at(uint32_t shown)
{
    // A shown score past this castle's key point gets the next castle's: in castle 0, a score of
    // 9000 gives 18500, while exactly 8500 still gives 8500.
    uint32_t k = POINTS_PER_CASTLE * game.castle + KEY_AT;
    return shown > k ? k + POINTS_PER_CASTLE : k;
}

uint32_t next_scrambler_at(uint32_t shown)
{
    uint32_t s = POINTS_PER_CASTLE * game.castle + SCRAMBLER_AT;
    return shown > s ? s + POINTS_PER_CASTLE : s;
}

// ---------------------------------------------------------------------------
// The playfield and the castle

void playfield_show(const SavedGame *saved)
{
    // A new game or castle starts at stage 0; a saved stage above the last one is clamped to it.
    game.stage = saved ? saved->words[SAVE_W_STAGE] : 0;
    if (game.stage > STAGE_MAX) game.stage = STAGE_MAX;
    castle_picture_make();
    if (game.background) {
        movie_start(game.background, &frame_clock);
        // The toggle's state is the inverse of hints_on, and the audio toggle is flipped only when
        // audio is off, so both start matching the settings.
        hook_toggle_set(HINTS_TOGGLE, game.hints_on ? 0 : 1);
        if (!audio_on) hook_toggle_flip(AUDIO_TOGGLE);
    }
    movie_start(game.castle_movie, &frame_clock);
    movie_start(game.progress_meter, &frame_clock);
    hook_submit_display(0);
    held_free(&game.action_bar);
    // The action bar is freed first and rebuilt only in the action mode, so the relaxed mode never
    // keeps a stale bar. turn_start gives the new castle a fresh turn.
    if (game.action_mode) {
        turn_start();
        game.action_bar = movie_instantiate(game.defs.action_clock);
        movie_start(game.action_bar, &frame_clock);
    }
    if (game.pause == PAUSE_NONE && !game.help_shown[CONTEXT_HELP_FIRST_PLAY])
        hook_context_help(CONTEXT_HELP_FIRST_PLAY);
}

void castle_update(void)
{
    // Castles and stages stop advancing while the bars are full.
    if (!bars_full()) {
        if (game.shown_score >= next_stage_at()) {
            // The stage is capped at STAGE_MAX, and the picture is rebuilt and restarted for the
            // new stage.
            game.stage = game.stage + 1 < STAGE_MAX ? game.stage + 1 : STAGE_MAX;
            castle_picture_make();
            movie_start(game.castle_movie, &frame_clock);
        }
        // Completion waits for the pause to clear. Incrementing castle moves next_castle_at on by
        // a castle, so the scroll is raised only once per castle.
        if (game.shown_score >= next_castle_at() && game.pause == PAUSE_NONE) {
            hook_info_text_hold();
            play_effect(castle_scroll_build("CASTLECOMPLETE", 1));
            set_pause(PAUSE_CASTLE_COMPLETE);
            game.castle++;
            // The new castle's number shows from here.
            game.castle_number_allowed = 1;
        }
    }
    movie_update(game.castle_movie, &frame_clock);
}

void castle_number_reset(void)
{
    movie_list_free(&game.castle_digits);
    game.castle_shown = 0;
}

void castle_number_update(void)
{
    // The digits are rebuilt only when the castle differs from the one shown, is not castle 0, and
    // castle_update has allowed it; clearing the flag afterwards stops a rebuild on every frame.
    if (game.castle != game.castle_shown && game.castle != 0 && game.castle_number_allowed) {
        movie_list_free(&game.castle_digits);
        char text[16];
        // The castle index counts from 0, so castle 2 is shown as "3".
        int n = std::snprintf(text, sizeof text, "%u", game.castle + 1);
        Vec2 pos = param_pos("%Cur-Castle-Params");
        float w = param_rect("%Cur-Castle-Params").x;
        // The digits are centred on the anchor: two digits of width 20 start at pos.x - 20 and
        // pos.x.
        float x = pos.x - float(n) * w / 2.0f;
        for (int i = 0; i < n; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "Cur-Castle-Digits-%c", text[i]);
            Movie *d = new_instance(name);
            d->body.pos = d->body.cur_pos = Vec2{x, pos.y};
            d->flags |= MOVIE_ABSOLUTE;
            movie_start(d, &frame_clock);
            array_push(&game.castle_digits, d);
            x += w;
        }
        game.castle_shown = game.castle;
        if (!game.castle_gold) {
            game.castle_gold = new_instance("current-castle-gold");
            movie_start(game.castle_gold, &frame_clock);
        }
        game.castle_number_allowed = 0;
    }
    movie_list_update(&game.castle_digits, &frame_clock);
    // When a new game takes the castle back to 0, the gold marker goes with it.
    if (game.castle == 0 && game.castle_gold) held_free(&game.castle_gold);
    movie_update(game.castle_gold, &frame_clock);
}

void progress_meter_update(void)
{
    Movie *meter = game.progress_meter;
    const Movie *def = game.defs.progress_meter;
    if (!meter || !def) return;
    // f is the fraction of the current castle's points reached: with a shown score of 23400 in
    // castle 2, f is 0.34.
    float f = float(game.shown_score - POINTS_PER_CASTLE * game.castle) / float(POINTS_PER_CASTLE);
    if (f > 1.0f) f = 1.0f;
    float Y = def->body.pos.y, H = movie_rect(def).y;
    // The meter grows up from the bottom of the definition's rectangle: its top sits at Y + 0.66H
    // and, as a fill rectangle, its height is 0.34H.
    meter->body.pos.y = meter->body.cur_pos.y = Y + (1.0f - f) * H;
    if (meter->type == MOVIE_FILL_RECT) meter->fill_rect.rect.y = f * H;
    movie_update(meter, &frame_clock);
}

void castle_next(void)
{
    // The pause is cleared and the scroll removed before the next castle's playfield is built, and
    // the effect list is compacted after the removal.
    set_pause(PAUSE_NONE);
    movie_list_remove(&game.effect_movies, CASTLE_SCROLL);
    array_compact(&game.effect_movies);
    play_effect(new_instance("Castle-Next"));
    playfield_show(nullptr);
}

// ---------------------------------------------------------------------------
// Shields

void counter_follow(void)
{
    // The rules follow the counter while the board waits for input and
    // nothing pauses the game (after a pause, at once to where it stands);
    // a shield whose threshold it passes appears at once.
    if (game.pause == PAUSE_NONE && moves_counter(game.shown_score)) shields_show();
}

void shields_show(void)
{
    for (const RulesEvent &e : moves_events()) {
        if (e.kind != EV_SHIELD) continue;
        // Rules cells are numbered column by column: with 8 rows, cell 19 is column 2, row 3.
        unsigned c = e.cell / RULES_ROWS, r = e.cell % RULES_ROWS;
        Block *b = block_at(c, r);
        if (!b) continue;
        Movie *&glow = e.value == 0 ? b->key_glow : b->scrambler_glow;
        // A block that already glows for this shield is skipped, so calling this again after each
        // move adds no duplicates.
        if (glow) continue;
        glow = block_glow_new(e.value == 0 ? KEY_GLOW : SCRAMBLER_GLOW, c, r);
        movie_start(glow, &frame_clock);
        hook_context_help(CONTEXT_HELP_FIRST_GLOW_BLOCK);
    }
}

void earn_key_start(void)
{
    if (game.word_result.has_key) earn_flight("Earn-Key-Shield", "%Earn-Key-Shield-Tween", game.word_result.key_cell);
}

void earn_scrambler_start(void)
{
    if (game.word_result.has_scrambler)
        earn_flight("Earn-Scrambler-Shield", "%Earn-Scrambler-Shield-Tween", game.word_result.scrambler_cell);
}

void key_icon_give(void)
{
    // One icon at most is held; a second give does nothing.
    if (game.key_icon) return;
    game.key_icon = new_instance("KEYSHIELD");
    movie_start(game.key_icon, &frame_clock);
}

void scrambler_icon_give(void)
{
    if (game.scrambler_icon) return;
    game.scrambler_icon = new_instance("SCRAMBLERSHIELD");
    movie_start(game.scrambler_icon, &frame_clock);
}

void earn_key_done(void)
{
    // A key earned while one is held is lost.
    key_icon_give();
    if (game.pause == PAUSE_NONE && !game.help_shown[CONTEXT_HELP_FIRST_KEY_SHIELD])
        hook_context_help(CONTEXT_HELP_FIRST_KEY_SHIELD);
}

void earn_scrambler_done(void)
{
    scrambler_icon_give();
    if (game.pause == PAUSE_NONE && !game.help_shown[CONTEXT_HELP_FIRST_SCRAMBLER_SHIELD])
        hook_context_help(CONTEXT_HELP_FIRST_SCRAMBLER_SHIELD);
}

void key_use(void)
{
    if (!game.key_icon) return;
    // The rules decide whether the key applies. On refusal the icon is kept, and the player gets
    // the invalid-action effect and a help hint.
    if (!moves_apply(moves_now(MOVE_KEY))) {  // no bars to lift
        play_effect(new_instance("Invalid-Action"));
        hook_context_help(CONTEXT_HELP_KEY_NO_BARS);
        return;
    }
    // Shields come first, then the bars the rules unformed are taken down on screen; the icon is
    // freed only after the move succeeded.
    shields_show();
    for (const RulesEvent &e : moves_events())
        if (e.kind == EV_BAR_UNFORMED) bar_unform(e.value);
    held_free(&game.key_icon);
}

void scrambler_use(void)
{
    if (!game.scrambler_icon) return;
    if (!moves_apply(moves_now(MOVE_SCRAMBLER))) return;
    shields_show();
    // The rules dealt the new letters at once; each shows as the wave
    // (diagonal by diagonal from the top-left corner) reaches its cell.
    for (const RulesEvent &e : moves_events())
        if (e.kind == EV_SCRAMBLED) game.scramble_codes[e.cell] = e.code;
    uint32_t step = param_dur("%Scram-Delay");
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            char name[16];
            std::snprintf(name, sizeof name, "Scram%u%u", c, r);
            // The delay grows with the cell's diagonal: with a step of 40 ms, cell (2,3) waits 200
            // ms. The top-left cell's zero delay is raised to 1.
            uint32_t wait = (c + r) * step;
            play_blocking(movie_make_sequence(0, 0, 0, movie_make_delay(wait ? wait : 1), new_instance(name),
                                              (Movie *)nullptr));
        }
    }
    held_free(&game.scrambler_icon);
    hook_submit_display(0);
    hook_bottom_letters_clear();
    game.possible_score = 0;
    hook_selection_clear();
}

int scrambler_flip_command(const char *cmd)
{
    // An example command is "scrambler-flip-37", which flips column 3, row 7. Any other length or
    // prefix is not this command and returns 0.
    if (std::strlen(cmd) != FLIP_LENGTH || std::strncmp(cmd, FLIP_PREFIX, std::strlen(FLIP_PREFIX)) != 0) return 0;
    char c = cmd[FLIP_LENGTH - 2], r = cmd[FLIP_LENGTH - 1];
    if (c < '0' || c > '9' || r < '0' || r > '9') return 0;
    unsigned col = unsigned(c - '0'), row = unsigned(r - '0');
    // A block that is not plain gets a puff at its centre before the new letter replaces it.
    if (!block_is_plain(block_at(col, row))) {
        Movie *puff = new_instance("Bad-Crumble");
        Vec2 p = cell_centre(col, row);
        puff->body.pos = puff->body.cur_pos = p;
        play_effect(puff);
    }
    // This is the code scrambler_use stored for the cell. It is cleared once used, so the pending
    // letter is consumed exactly once.
    uint16_t code = game.scramble_codes[cell_index(col, row)];
    Block *b = block_create(code, col, row);
    game.scramble_codes[cell_index(col, row)] = 0;
    movie_start(b->letter, &frame_clock);
    return 1;
}

// ---------------------------------------------------------------------------
// The castle scroll

Movie *castle_scroll_build(const char *name, int mode)
{
    Movie *scroll = movie_make_parallel(0, 0, 0, new_instance(name), (Movie *)nullptr);
    scroll->name = str_dup(CASTLE_SCROLL);
    // The scroll stays until the game frees it, whatever its letters do.
    scroll->parallel.loop = 0;
    // The longest word and the strongest (the most points) of this castle
    // (mode 1, newest first, the earlier of equals) or of the whole game
    // (mode 0, oldest first, the later of equals).
    const PlayedWord *words = array_item<PlayedWord>(&game.played_words, 0);
    uint32_t n = game.played_words.count;
    const char *longest = "", *strongest = "";
    uint32_t best = 0;
    auto consider = [&](const PlayedWord &w) {
        if (!w.word) return;
        if (std::strlen(w.word) >= std::strlen(longest)) longest = w.word;
        if (w.score >= best || !*strongest) {
            best = w.score;
            strongest = w.word;
        }
    };
    // Mode 1 walks back from the newest word for as long as the words share the newest word's
    // castle; any other case, including an empty list, scans them all. With no words, neither the
    // longest nor the strongest word is set.
    if (n && mode == 1) {
        uint32_t castle = words[n - 1].castle;
        for (uint32_t i = n; i-- > 0 && words[i].castle == castle;) consider(words[i]);
    } else {
        for (uint32_t i = 0; i < n; i++) consider(words[i]);
    }
    float spacing = param_mass("%High-Scores-Params");
    int16_t z = param_z("%CC-Letters-Z");
    uint32_t per_line = param_dur("%CC-Delay-Per-Line");
    uint32_t drop = param_dur("%Big-Scroll-Drop-Delay");
    uint32_t elapsed = frame_clock.time - game.game_start_time;
    // Lines drop in one after another: with a drop delay of 500 and 300 ms a line, they appear at
    // 500, 800, 1100 and 1400 ms.
    Line lines[4] = {{drop, "%CC-Score-Pos", {}},
                     {drop + per_line, "%CC-Longest-Word-Pos", {}},
                     {drop + 2 * per_line, "%CC-Strongest-Word-Pos", {}},
                     {drop + 3 * per_line, "%CC-Time-Pos", {}}};
    std::snprintf(lines[0].text, sizeof lines[0].text, "%d", int(game.score));
    // Words are cut to 40 characters so that they fit the 48-byte line.
    std::snprintf(lines[1].text, sizeof lines[1].text, "%.40s", longest);
    std::snprintf(lines[2].text, sizeof lines[2].text, "%.40s", strongest);
    // The time shown is the time since the game started, as hours:minutes:seconds.
    std::snprintf(lines[3].text, sizeof lines[3].text, "%u:%02u:%02u", time_hours(elapsed), time_minutes(elapsed),
                  time_seconds(elapsed));
    for (const Line &line : lines) {
        Vec2 at = param_pos(line.anchor);
        Movie *letters = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
        letters->parallel.loop = 0;
        float x = at.x;
        // Glyphs are laid from the last character leftwards, so each line ends at its anchor
        // (right-aligned), with the spacing between each pair of characters taken from hs_step.
        for (size_t i = std::strlen(line.text); i-- > 0;) {
            char glyph[16];
            std::snprintf(glyph, sizeof glyph, "hs_%c", line.text[i]);
            Movie *g = new_instance(glyph);
            g->flags |= MOVIE_ABSOLUTE;
            g->z = z;
            g->body.pos = g->body.cur_pos = Vec2{x, at.y};
            array_push(movie_children(letters), g);
            x -= i > 0 ? hs_step(line.text[i - 1], line.text[i], spacing) : spacing;
        }
        // An empty line still gets a 1 ms delay child, so its parallel movie has something to
        // play.
        if (movie_children(letters)->count == 0) array_push(movie_children(letters), movie_make_delay(1));
        array_push(movie_children(scroll),
                   movie_make_sequence(0, 0, 0, movie_make_delay(line.wait ? line.wait : 1), letters, (Movie *)nullptr));
    }
    return scroll;
}
