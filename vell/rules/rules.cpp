// The word game's rules as pure functions over a state value.
#include "rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rules_dict.h"

const RulesBonus rules_bonus_kinds[RULES_BONUS_KINDS] = {
    {50, 1, 1, 0x0400}, {100, 1, 1, 0x0800}, {0, 2, 1, 0x1000},
    {0, 3, 1, 0x2000},  {0, 1, 2, 0x4000},   {0, 1, 3, 0x8000},
};

namespace {

constexpr uint8_t LETTER_POINTS[26] = {1, 2, 2, 2, 1, 3, 2, 3, 1, 6, 3, 1, 2,
                                       1, 1, 2, 6, 1, 1, 1, 1, 3, 3, 6, 3, 6};
constexpr uint8_t LETTER_BOUNDS[26] = {12, 13, 17, 23, 41, 45, 48, 53, 63, 64, 65, 70, 74,
                                       85, 96, 99, 100, 112, 120, 132, 136, 137, 139, 140, 143, 144};
static_assert(LETTER_BOUNDS[25] == RULES_LETTER_TOTAL);
constexpr unsigned Q = 'q' - 'a';
constexpr uint16_t SLIDE_BITS[3] = {CODE_SLIDE1, CODE_SLIDE2, CODE_SLIDE3};

unsigned code_letter(uint16_t code)
{
    unsigned l = code & CODE_LETTER;
    return l ? (l <= 26 ? l - 1 : 25) : 0;
}

int code_slide_stage(uint16_t code)
{
    for (int i = 0; i < 3; i++)
        if (code & SLIDE_BITS[i]) return i + 1;
    return 0;
}

bool mask_has(const uint64_t m[2], unsigned cell) { return (m[cell >> 6] >> (cell & 63)) & 1; }
void mask_set(uint64_t m[2], unsigned cell) { m[cell >> 6] |= uint64_t(1) << (cell & 63); }

// One application of a move: the state being changed and where events go.
struct Apply {
    RulesState &s;
    const RulesParams &p;
    RulesResult &r;
    void ev(rules_event_kind kind, unsigned cell = 0, unsigned cell2 = 0, uint16_t code = 0, uint32_t value = 0)
    {
        r.events.push_back(RulesEvent{kind, uint8_t(cell), uint8_t(cell2), code, value});
    }
};

// A letter for a new block (code with the letter bits only); with the bonus
// chance, a bonus may become pending.
uint16_t letter_draw(Apply &a, bool bonus_chance)
{
    unsigned n = unsigned(rules_rand_int(a.s.rng, int(RULES_LETTER_TOTAL)));
    unsigned i = rules_letter_for_value(n);
    if (bonus_chance && a.s.slidey_pending == 0 && a.s.bonus_pending == 0) {
        if (rules_rand_float(a.s.rng, float(a.p.any_odds)) <= 1.0f) a.s.bonus_pending++;
    }
    return uint16_t(i + 1);
}

// The plain, unlocked blocks in board order, shuffled.
unsigned plain_free_cells(RulesState &s, uint8_t out[RULES_CELLS])
{
    unsigned m = 0;
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (rules_block_plain(s.blocks[i]) && !rules_cell_locked(s, i)) out[m++] = uint8_t(i);
    for (unsigned i = 0; i < m; i++) std::swap(out[i], out[unsigned(rules_rand_int(s.rng, int(m)))]);
    return m;
}

void bars_add(Apply &a, uint32_t count)
{
    if (!count) return;
    uint32_t room = RULES_BARS_MAX - (a.s.bars_formed + a.s.bars_forming);
    uint32_t pending = a.s.bars_pending + count;
    a.s.bars_pending = pending < room ? pending : room;
    a.ev(EV_BAR_PENDING, 0, 0, 0, a.s.bars_pending);
}

uint32_t stage3_outside(const RulesState &s, const uint64_t removal[2])
{
    uint32_t n = 0;
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (s.blocks[i] && code_slide_stage(s.blocks[i]) == 3 && !mask_has(removal, i)) n++;
    return n;
}

void turn_start(Apply &a)
{
    a.s.turn_ms = rules_turn_period(a.s.castle, a.s.stage);
    if (a.s.action) a.ev(EV_TURN, 0, 0, 0, a.s.turn_ms);
}

// A shield of bit on the board (a falling block's is not).
bool glow_on_board(const RulesState &s, uint16_t bit)
{
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if ((s.blocks[i] & bit) && !mask_has(s.falling, i)) return true;
    return false;
}

void shields_place(Apply &a)
{
    RulesState &s = a.s;
    if (!(s.key_pending || s.scrambler_pending) || s.last_centre_special) return;
    uint8_t cells[RULES_CELLS];
    unsigned m = plain_free_cells(s, cells);
    if (m == 0) return;
    if (s.key_pending) {
        uint8_t c = cells[--m];
        s.blocks[c] |= CODE_KEY;
        s.key_pending = 0;
        a.ev(EV_SHIELD, c, 0, s.blocks[c], 0);
    }
    if (m > 0 && s.scrambler_pending) {
        uint8_t c = cells[--m];
        s.blocks[c] |= CODE_SCRAMBLER;
        s.scrambler_pending = 0;
        a.ev(EV_SHIELD, c, 0, s.blocks[c], 1);
    }
}

// The counter stepping from old to new (as the display steps it).
void thresholds(Apply &a, uint32_t old_shown, uint32_t new_shown, bool idle)
{
    RulesState &s = a.s;
    uint32_t k = RULES_CASTLE_POINTS * s.castle + 8500, sc = RULES_CASTLE_POINTS * s.castle + 3500;
    if (old_shown > k) k += RULES_CASTLE_POINTS;
    if (old_shown > sc) sc += RULES_CASTLE_POINTS;
    bool place = idle && !rules_bars_full(s);
    if (old_shown < k && k <= new_shown && !s.key_held && !glow_on_board(s, CODE_KEY)) {
        s.key_pending = 1;
        if (place) shields_place(a);
    }
    if (old_shown < sc && sc <= new_shown && !s.scrambler_held && !glow_on_board(s, CODE_SCRAMBLER)) {
        s.scrambler_pending = 1;
        if (place) shields_place(a);
    }
}

bool castle_update(Apply &a)
{
    RulesState &s = a.s;
    if (rules_bars_full(s)) return false;
    bool changed = false;
    if (s.shown >= RULES_CASTLE_POINTS * s.castle + RULES_STAGE_POINTS * (s.stage + 1) && s.stage < RULES_STAGE_MAX) {
        s.stage++;
        a.ev(EV_STAGE, 0, 0, 0, s.stage);
        changed = true;
    }
    if (s.shown >= RULES_CASTLE_POINTS * (s.castle + 1)) {
        s.castle++;
        s.stage = 0;  // the next castle's playfield shows once the scroll is closed
        a.ev(EV_CASTLE, 0, 0, 0, s.castle);
        changed = true;
    }
    return changed;
}

// The counter rolls towards target (RULES_SHOWN_CAUGHT_UP: the score), 31 a
// step while far behind the score, 7 when close; stages, castles and shields
// follow it. Idle: the board took input meanwhile, so shields are placed at
// once.
void roll(Apply &a, uint32_t target, bool idle)
{
    RulesState &s = a.s;
    if (target == RULES_SHOWN_CAUGHT_UP || target > s.score) target = s.score;
    while (s.shown < target) {
        uint32_t step = s.score - s.shown < 250 ? 7 : 31;
        uint32_t next = std::min(s.shown + step, target);
        // The shields look a whole step ahead, as the game's counter does:
        // a threshold within a step of the shown score is passed.
        thresholds(a, s.shown, s.shown + step, idle);
        s.shown = next;
        castle_update(a);
    }
    while (castle_update(a)) {
    }
}

// New blocks fall into the empty cells, drawn in the order of holes; the
// blocks above each hole settle down.
void fall(Apply &a, const uint8_t *holes, unsigned count)
{
    RulesState &s = a.s;
    unsigned n[RULES_COLUMNS] = {}, k[RULES_COLUMNS] = {};
    for (unsigned i = 0; i < count; i++) n[holes[i] / RULES_ROWS]++;
    uint16_t fresh[RULES_CELLS];
    uint8_t target[RULES_CELLS];
    for (unsigned i = 0; i < count; i++) {
        unsigned c = holes[i] / RULES_ROWS;
        fresh[i] = letter_draw(a, true);
        target[i] = uint8_t(rules_cell(c, n[c] - 1 - k[c]));
        k[c]++;
    }
    for (unsigned c = 0; c < RULES_COLUMNS; c++) {
        unsigned left = n[c];
        uint16_t col[RULES_ROWS];
        std::memcpy(col, &s.blocks[rules_cell(c, 0)], sizeof col);
        for (unsigned r = 0; r < RULES_ROWS && left > 0; r++) {
            if (!col[r]) {
                left--;
                continue;
            }
            s.blocks[rules_cell(c, r + left)] = col[r];
            mask_set(a.s.falling, rules_cell(c, r + left));
            a.ev(EV_FELL, rules_cell(c, r), rules_cell(c, r + left), col[r]);
        }
    }
    for (unsigned i = 0; i < count; i++) {
        s.blocks[target[i]] = fresh[i];
        unsigned c = holes[i] / RULES_ROWS;
        a.ev(EV_DROPPED, target[i], 0, fresh[i], n[c] - 1 - (target[i] % RULES_ROWS));
    }
}

// The counter rolls while the blocks above the holes of a fall wait (every
// shield on the board counts) to m's shown_fall, then while they fall (the
// shields they carry are off the board) to its shown_after.
void roll_through_falls(Apply &a, const RulesMove &m)
{
    uint64_t *falling = a.s.falling, fell[2] = {falling[0], falling[1]};
    falling[0] = falling[1] = 0;
    roll(a, m.shown_fall == RULES_SHOWN_CAUGHT_UP ? m.shown_after : m.shown_fall, false);
    std::memcpy(falling, fell, sizeof fell);
    roll(a, m.shown_after, false);
    falling[0] = falling[1] = 0;
}

// Every slidey block one stage on; the fourth stage slides off. Returns the
// number slid off.
unsigned slides_advance(Apply &a)
{
    unsigned off = 0;
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        uint16_t &code = a.s.blocks[i];
        int stage = code ? code_slide_stage(code) : 0;
        if (!stage) continue;
        code &= uint16_t(~CODE_SLIDES);
        if (stage == 3) {
            a.ev(EV_SLIDE, i, 0, code, 4);
            code = 0;
            off++;
        } else {
            code |= SLIDE_BITS[stage];
            a.ev(EV_SLIDE, i, 0, code, uint32_t(stage + 1));
        }
    }
    return off;
}

void slides_create(Apply &a)
{
    RulesState &s = a.s;
    if (s.slidey_pending == 0) {
        if (!rules_word_is_weak(s)) return;
        if (s.last_has_slide) return;
        s.slidey_pending = 1;
    }
    uint8_t cells[RULES_CELLS];
    unsigned m = plain_free_cells(s, cells);
    unsigned count = unsigned(s.slidey_pending) < m ? unsigned(s.slidey_pending) : m;
    for (unsigned i = 0; i < count; i++) {
        s.blocks[cells[i]] |= CODE_SLIDE1;
        a.ev(EV_SLIDEY_NEW, cells[i], 0, s.blocks[cells[i]]);
    }
    s.slidey_pending = 0;
}

void bonuses_place(Apply &a)
{
    RulesState &s = a.s;
    uint32_t on_board = 0;
    for (uint16_t code : s.blocks)
        if (code & CODE_BONUSES) on_board++;
    if (s.last_centre_special || on_board >= RULES_BONUS_ON_BOARD_MAX) {
        s.bonus_pending = 0;
        return;
    }
    if (s.bonus_pending <= 0) return;
    uint32_t cum[RULES_BONUS_KINDS], total = 0;
    for (unsigned k = 0; k < RULES_BONUS_KINDS; k++) cum[k] = total += a.p.kind_odds[k];
    uint8_t cells[RULES_CELLS];
    unsigned m = plain_free_cells(s, cells);
    uint32_t pending = uint32_t(s.bonus_pending) < m ? uint32_t(s.bonus_pending) : m;
    if (on_board + pending > RULES_BONUS_ON_BOARD_MAX) pending = RULES_BONUS_ON_BOARD_MAX - on_board;
    for (uint32_t i = 0; i < pending; i++) {
        uint32_t v = uint32_t(rules_rand_int(s.rng, int(total)));
        unsigned kind = RULES_BONUS_KINDS - 1;
        for (unsigned k = 0; k + 1 < RULES_BONUS_KINDS; k++)
            if (v < cum[k]) {
                kind = k;
                break;
            }
        s.blocks[cells[i]] |= rules_bonus_kinds[kind].code_bit;
        a.ev(EV_BONUS, cells[i], 0, s.blocks[cells[i]], kind);
    }
    s.bonus_pending = 0;
}

// Bars waiting form one by one; each strips the blocks it locks.
void bars_form(Apply &a)
{
    RulesState &s = a.s;
    if (s.bars_pending == 0) return;
    while (s.bars_pending > 0) {
        for (unsigned i = 0; i < RULES_CELLS; i++) {
            if (!s.blocks[i] || !rules_cell_locked(s, i)) continue;
            if (!rules_block_plain(s.blocks[i])) a.ev(EV_STRIPPED, i, 0, s.blocks[i]);
            s.blocks[i] &= CODE_LETTER;
        }
        s.bars_pending--;
        s.bars_formed++;
        a.ev(EV_BAR_FORMED, 0, 0, 0, s.bars_formed);
    }
    turn_start(a);
}

// After slidey blocks slid off: the refill, then the bars.
// The refill after slide-offs. A turn that ran out carries the counter when
// its falls ended (falls_end: the move): shields it passed during them wait
// for the next word's falls, as the game places them.
void game_over_check(Apply &a)
{
    if (rules_bars_full(a.s) && !a.s.game_over) {
        a.s.game_over = 1;
        a.ev(EV_GAME_OVER);
    }
}

// What follows the refill after slide-offs: the bars, the next turn.
void slides_settled(Apply &a)
{
    a.s.falling[0] = a.s.falling[1] = 0;
    if (a.s.bars_pending) a.ev(EV_PHASE, 0, 0, 0, PHASE_BARS);
    bars_form(a);
    if (!rules_bars_full(a.s) && a.s.action) turn_start(a);
}

// A move applied in parts stops here (RULES_SHOWN_LATER) until the next
// MOVE_SETTLED; what is falling and in flight stays in the state.
void settle_later(Apply &a, uint8_t move)
{
    a.s.settling = move;
}

// The refill after slide-offs. A turn that ran out carries the counter when
// its falls ended (falls_end: the move): shields it passed during them wait
// for the next word's falls, as the game places them. False when the move
// stops where those falls end.
bool after_slides(Apply &a, const RulesMove *falls_end = nullptr)
{
    uint8_t holes[RULES_CELLS];
    unsigned count = 0;
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (!a.s.blocks[i]) holes[count++] = uint8_t(i);
    if (!count) return true;
    a.ev(EV_PHASE, 0, 0, 0, PHASE_SLIDE_FALL);
    fall(a, holes, count);
    if (falls_end && falls_end->shown_after == RULES_SHOWN_LATER) {
        settle_later(a, MOVE_TIMEOUT);
        return false;
    }
    if (falls_end) roll_through_falls(a, *falls_end);
    slides_settled(a);
    return true;
}

// The board takes input again with the counter at m's shown_open.
void board_opened(Apply &a, const RulesMove &m)
{
    if (m.shown_open == RULES_SHOWN_LATER) return settle_later(a, MOVE_SETTLED);
    roll(a, m.shown_open, false);
    game_over_check(a);
}


// 0 none, 1 horizontal, 2 vertical, 3 diagonal.
int line_shape(const uint8_t *cells, unsigned n)
{
    if (n == 0) return 0;
    bool same_row = true, same_col = true;
    for (unsigned i = 1; i < n; i++) {
        same_row = same_row && cells[i] % RULES_ROWS == cells[0] % RULES_ROWS;
        same_col = same_col && cells[i] / RULES_ROWS == cells[0] / RULES_ROWS;
    }
    if (same_row) return 1;
    if (same_col) return 2;
    if (n >= 2) {
        int dc = std::abs(int(cells[n - 1] / RULES_ROWS) - int(cells[0] / RULES_ROWS)) + 1;
        int dr = std::abs(int(cells[n - 1] % RULES_ROWS) - int(cells[0] % RULES_ROWS)) + 1;
        if (dc == int(n) && dr == int(n)) return 3;
    }
    return 0;
}

bool centre_special(const RulesState &s, const uint8_t *cells, unsigned n)
{
    if (n != 4 || rules_bars_counted(s) || s.centre_used || s.castle == 0) return false;
    int seen = 0;
    for (unsigned i = 0; i < 4; i++) {
        unsigned c = cells[i] / RULES_ROWS, r = cells[i] % RULES_ROWS;
        if ((c != 4 && c != 5) || (r != 4 && r != 5)) return false;
        seen |= 1 << ((c - 4) * 2 + (r - 4));
    }
    return seen == 15;
}

void reverse(char *text, size_t n) { std::reverse(text, text + n); }

// Word validation as on submission (submitting) or as the selection shows.
// Returns the word's length when valid, else 0; *toggle is set when a long
// word read the other way switches the reversed words mode.
size_t validate(const RulesState &s, const RulesDict *dict, const uint8_t *cells, unsigned n, bool submitting,
                char *text, bool *toggle)
{
    *toggle = false;
    if (!rules_path_clickable(s, cells, n)) return 0;
    size_t len = rules_path_word(s, cells, n, text);
    if (len < 3 || !dict) return 0;
    if (s.reversed) reverse(text, len);
    bool found = rules_dict_has(*dict, text, len);
    if (!found && submitting && len > 6) {
        reverse(text, len);
        found = rules_dict_has(*dict, text, len);
        *toggle = found;
    }
    if (!found || rules_word_blocked(text)) return 0;
    return len;
}

void word_settled(Apply &a, const RulesMove &m);

void apply_word(Apply &a, const RulesDict *dict, const RulesMove &m)
{
    RulesState &s = a.s;
    roll(a, m.shown, true);
    char text[RULES_WORD_MAX];
    bool toggle = false;
    size_t len = validate(s, dict, m.cells, m.count, true, text, &toggle);
    if (toggle) {
        s.reversed = !s.reversed;
        a.ev(EV_REVERSED, 0, 0, 0, s.reversed);
    }
    if (!len) return;
    a.r.ok = true;
    uint8_t removal[RULES_PATH_MAX];
    std::memcpy(removal, m.cells, m.count);
    std::stable_sort(removal, removal + m.count, [](uint8_t x, uint8_t y) { return x % RULES_ROWS < y % RULES_ROWS; });
    bool has_key = false, has_scrambler = false, has_slide = false;
    for (unsigned i = 0; i < m.count; i++) {
        uint16_t code = s.blocks[m.cells[i]];
        has_key = has_key || (code & CODE_KEY);
        has_scrambler = has_scrambler || (code & CODE_SCRAMBLER);
        has_slide = has_slide || (code & CODE_SLIDES);
    }
    uint64_t removal_mask[2] = {0, 0};
    for (unsigned i = 0; i < m.count; i++) mask_set(removal_mask, m.cells[i]);
    bool centre = centre_special(s, m.cells, m.count);
    if (!centre && !s.action) bars_add(a, stage3_outside(s, removal_mask));
    uint32_t score = rules_path_score(s, m.cells, m.count);
    a.r.word.assign(text, len);
    a.ev(EV_WORD, s.castle, s.stage, 0, score);
    for (unsigned i = 0; i < m.count; i++) {
        a.ev(EV_REMOVED, removal[i], 0, s.blocks[removal[i]]);
        s.blocks[removal[i]] = 0;
    }
    std::memcpy(s.last_removal, removal_mask, sizeof removal_mask);
    s.last_centre_special = centre;
    s.last_has_slide = has_slide;
    // A shield the word used flies to the rack while the blocks fall (a
    // shield earned while one of its kind is held is lost).
    s.earning = uint8_t((has_key && !s.key_held ? 1 : 0) | (has_scrambler && !s.scrambler_held ? 2 : 0));
    s.score += score;
    s.recent[s.words % (RULES_WEAK_WINDOW + 1)] = score;
    s.words++;
    if (centre) {
        s.centre_used = 1;
        a.ev(EV_CENTRE_SPECIAL);
        for (uint16_t &code : s.blocks)
            if (code) code &= CODE_LETTER;
        static constexpr unsigned RING_KIND[4] = {5, 1, 2, 3};
        for (int k = 3; k >= 0; k--) {
            unsigned kk = unsigned(k);
            const unsigned corners[4] = {rules_cell(kk, kk), rules_cell(kk, 9 - kk), rules_cell(9 - kk, kk),
                                         rules_cell(9 - kk, 9 - kk)};
            for (unsigned c : corners) {
                if (!s.blocks[c]) continue;
                s.blocks[c] = uint16_t((s.blocks[c] & ~CODE_BONUSES) | rules_bonus_kinds[RING_KIND[k]].code_bit);
                a.ev(EV_CORNER_BONUS, c, 0, s.blocks[c], kk);
            }
        }
    }
    if (s.action) turn_start(a);
    a.ev(EV_PHASE, 0, 0, 0, PHASE_FALL);
    // While a shield the word used is in flight the player does not hold it
    // yet and its block is gone: a threshold of its kind the counter passes
    // meanwhile owes a new shield. It lands as the falls end.
    fall(a, removal, m.count);
    if (m.shown_after == RULES_SHOWN_LATER) return settle_later(a, MOVE_WORD);
    word_settled(a, m);
}

// A word's falls end: the shields it used land, then its slidey blocks,
// shields and bonuses, the refill after slide-offs.
void word_settled(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    roll_through_falls(a, m);
    bool earn_key = s.earning & 1, earn_scrambler = s.earning & 2;
    s.earning = 0;
    if (earn_key) {
        s.key_held = 1;
        a.ev(EV_EARNED, 0, 0, 0, 0);
    }
    if (earn_scrambler) {
        s.scrambler_held = 1;
        a.ev(EV_EARNED, 0, 0, 0, 1);
    }
    a.ev(EV_PHASE, 0, 0, 0, PHASE_COMMIT);
    if (s.action) {
        turn_start(a);
    } else {
        slides_advance(a);
        slides_create(a);
    }
    shields_place(a);
    bonuses_place(a);
    after_slides(a);
    board_opened(a, m);
}

void apply_timeout(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    if (!s.action) return;
    a.r.ok = true;
    roll(a, m.shown, true);
    bars_add(a, stage3_outside(s, s.last_removal));
    slides_advance(a);
    s.slidey_pending++;
    slides_create(a);
    turn_start(a);
    if (after_slides(a, &m)) board_opened(a, m);
}

// The next part of a move applied in parts.
void apply_settled(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    uint8_t move = s.settling;
    s.settling = 0;
    a.r.ok = true;
    if (move == MOVE_SETTLED) return board_opened(a, m);
    if (move == MOVE_WORD) return word_settled(a, m);
    roll_through_falls(a, m);
    slides_settled(a);
    board_opened(a, m);
}

void apply_key(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    if (!s.key_held || s.bars_formed == 0) return;
    a.r.ok = true;
    roll(a, m.shown, true);
    s.bars_formed--;
    s.key_held = 0;
    a.ev(EV_BAR_UNFORMED, 0, 0, 0, s.bars_formed);
    roll(a, m.shown_open, false);
}

// A game saved and resumed starts over from its saved fields: the counter
// at the score (having caught up before the save), nothing pending, no last word, the bars formed again (which
// strips the blocks they lock, as forming does) and a new turn.
void apply_resume(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    a.r.ok = true;
    roll(a, m.shown, true);  // the counter caught up before the save
    s.shown = s.score;
    s.key_pending = s.scrambler_pending = 0;
    s.bonus_pending = s.slidey_pending = 0;
    s.last_removal[0] = s.last_removal[1] = 0;
    s.last_centre_special = s.last_has_slide = 0;
    s.bars_pending += s.bars_formed + s.bars_forming;
    s.bars_formed = s.bars_forming = 0;
    if (s.bars_pending > RULES_BARS_MAX) s.bars_pending = RULES_BARS_MAX;
    if (s.bars_pending) bars_form(a);
    turn_start(a);
}

void apply_scrambler(Apply &a, const RulesMove &m)
{
    RulesState &s = a.s;
    if (!s.scrambler_held) return;
    a.r.ok = true;
    roll(a, m.shown, true);
    s.scrambler_held = 0;
    // The wave runs diagonally from the top-left corner.
    for (unsigned d = 0; d <= (RULES_COLUMNS - 1) + (RULES_ROWS - 1); d++) {
        for (unsigned c = 0; c < RULES_COLUMNS; c++) {
            if (d < c || d - c >= RULES_ROWS) continue;
            unsigned i = rules_cell(c, d - c);
            uint16_t old = s.blocks[i];
            s.blocks[i] = letter_draw(a, false);
            a.ev(EV_SCRAMBLED, i, 0, s.blocks[i], old);
        }
    }
    roll(a, m.shown_open, false);
}

}  // namespace

unsigned rules_letter_points(unsigned letter) { return letter < 26 ? LETTER_POINTS[letter] : 0; }

uint32_t rules_length_factor(unsigned length) { return length > 5 ? length - 5 : 1; }

unsigned rules_letter_for_value(unsigned n)
{
    for (unsigned i = 0; i < 26; i++)
        if (n < LETTER_BOUNDS[i]) return i;
    return 25;
}

int rules_rand(uint32_t &state)
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7fff);
}

int rules_rand_int(uint32_t &state, int n) { return int(float(rules_rand(state)) / 32768.0f * float(n)); }

float rules_rand_float(uint32_t &state, float x) { return float(rules_rand(state)) / 32768.0f * x; }

uint32_t rules_bars_counted(const RulesState &s) { return s.bars_formed + s.bars_pending + s.bars_forming; }

bool rules_bars_full(const RulesState &s) { return rules_bars_counted(s) >= RULES_BARS_MAX; }

bool rules_cell_locked(const RulesState &s, unsigned cell)
{
    uint32_t t = rules_bars_counted(s);
    if (t == 0) return false;
    if (t >= RULES_BARS_MAX) return true;
    unsigned c = cell / RULES_ROWS, r = cell % RULES_ROWS;
    return !(c >= t && c < RULES_COLUMNS - t && r >= t && r < RULES_ROWS - t);
}

bool rules_block_plain(uint16_t code) { return code != 0 && !(code & CODE_SPECIALS); }

int rules_bonus_kind(uint16_t code)
{
    for (unsigned k = 0; k < RULES_BONUS_KINDS; k++)
        if (code & rules_bonus_kinds[k].code_bit) return int(k);
    return -1;
}

uint32_t rules_turn_period(uint32_t castle, uint32_t stage)
{
    float base = 15000.0f - 2500.0f * float(castle);
    if (base < 2000.0f) base = 2000.0f;
    float period = base - 500.0f * float(stage);
    if (period < 2000.0f) period = 2000.0f;
    return uint32_t(period);
}

bool rules_word_is_weak(const RulesState &s)
{
    uint32_t n = s.words;
    if (n <= 10) return false;
    const unsigned ring = RULES_WEAK_WINDOW + 1;
    double last = s.recent[(n - 1) % ring];
    uint32_t window = n - 1 < RULES_WEAK_WINDOW ? n - 1 : RULES_WEAK_WINDOW;
    double mean = 0;
    for (uint32_t i = 0; i < window; i++) mean += s.recent[(n - 1 - window + i) % ring];
    mean /= window;
    double squares = 0;
    for (uint32_t i = 0; i < window; i++) {
        double d = double(s.recent[(n - 1 - window + i) % ring]) - mean;
        squares += std::floor(d * d + 0.5);
    }
    double variance = squares / window;
    double deviation = variance > 0 ? std::sqrt(variance) : 0;
    double factor = 0.5 - 0.025 * s.castle;
    if (factor < 0.2) factor = 0.2;
    return last < mean && mean - last > deviation * factor;
}

size_t rules_path_word(const RulesState &s, const uint8_t *cells, unsigned n, char *out)
{
    size_t len = 0;
    for (unsigned i = 0; i < n; i++) {
        if (cells[i] >= RULES_CELLS || !s.blocks[cells[i]] || len + 3 > RULES_WORD_MAX) return out[0] = 0, 0;
        unsigned l = code_letter(s.blocks[cells[i]]);
        out[len++] = char('a' + l);
        if (l == Q) out[len++] = 'u';
    }
    out[len] = 0;
    return len;
}

uint32_t rules_path_score(const RulesState &s, const uint8_t *cells, unsigned n)
{
    uint32_t letters = 0, added = 0, wordmult = 1;
    unsigned length = 0;
    for (unsigned i = 0; i < n; i++) {
        uint16_t code = s.blocks[cells[i]];
        unsigned l = code_letter(code);
        length += l == Q ? 2 : 1;
        int kind = rules_bonus_kind(code);
        const RulesBonus none = {0, 1, 1, 0};
        const RulesBonus &b = kind >= 0 ? rules_bonus_kinds[kind] : none;
        letters += LETTER_POINTS[l] * 15 * b.letter_mult;
        added += b.added;
        wordmult *= b.word_mult;
    }
    uint32_t line = length >= 5 && line_shape(cells, n) ? 2 : 1;
    return wordmult * (letters + added) * line * rules_length_factor(length);
}

bool rules_path_clickable(const RulesState &s, const uint8_t *cells, unsigned n)
{
    if (n == 0 || n > RULES_PATH_MAX) return false;
    uint64_t seen[2] = {0, 0};
    unsigned chars = 0;
    for (unsigned i = 0; i < n; i++) {
        unsigned at = cells[i];
        if (at >= RULES_CELLS || !s.blocks[at] || rules_cell_locked(s, at) || mask_has(seen, at)) return false;
        if (i > 0) {
            int dc = int(at / RULES_ROWS) - int(cells[i - 1] / RULES_ROWS);
            int dr = int(at % RULES_ROWS) - int(cells[i - 1] % RULES_ROWS);
            if (dc < -1 || dc > 1 || dr < -1 || dr > 1) return false;
            if (chars > RULES_BEFORE_LAST_MAX) return false;
        }
        mask_set(seen, at);
        chars += code_letter(s.blocks[at]) == Q ? 2 : 1;
    }
    return true;
}

RulesState rules_new_game(uint32_t seed, bool action)
{
    RulesState s = {};
    s.rng = seed;
    s.action = action;
    RulesParams p;
    RulesResult r;
    Apply a{s, p, r};
    for (unsigned i = 0; i < RULES_CELLS; i++) s.blocks[i] = letter_draw(a, false);
    s.turn_ms = rules_turn_period(0, 0);
    return s;
}

RulesCheck rules_check(const RulesState &s, const RulesDict *dict, const uint8_t *cells, unsigned n)
{
    RulesCheck c = {};
    bool toggle;
    size_t len = validate(s, dict, cells, n, false, c.word, &toggle);
    if (!len) {
        rules_path_word(s, cells, n, c.word);
        return c;
    }
    rules_path_word(s, cells, n, c.word);
    c.valid = true;
    c.score = rules_path_score(s, cells, n);
    return c;
}

void rules_apply(const RulesState &s, const RulesDict *dict, const RulesMove &m, const RulesParams &p,
                 RulesState &out, RulesResult &r)
{
    r.ok = false;
    r.word.clear();
    r.events.clear();
    if (m.kind == MOVE_NEW_GAME) {
        bool reversed = s.reversed;
        out = rules_new_game(m.seed, m.action != 0);
        out.reversed = reversed;  // the mode outlives a game
        r.ok = true;
        if (out.action) r.events.push_back(RulesEvent{EV_TURN, 0, 0, 0, out.turn_ms});
        return;
    }
    out = s;
    Apply a{out, p, r};
    if (s.settling || m.kind == MOVE_SETTLED) {
        if (s.settling && m.kind == MOVE_SETTLED) apply_settled(a, m);
        return;  // else refused: out is s
    }
    if (m.kind == MOVE_RESUME) {
        apply_resume(a, m);  // a finished game may be saved and resumed too
        game_over_check(a);
        return;
    }
    if (s.game_over || rules_bars_full(s)) return;
    switch (m.kind) {
    case MOVE_WORD: apply_word(a, dict, m); break;
    case MOVE_KEY:
        if (!s.bars_forming) apply_key(a, m);
        break;
    case MOVE_SCRAMBLER:
        if (!s.bars_forming) apply_scrambler(a, m);
        break;
    case MOVE_TIMEOUT: apply_timeout(a, m); break;
    default: break;
    }
    if (!r.ok) {
        // A refused move changes nothing but the reversed words mode, which a
        // long word read the other way switches even when it is then refused.
        bool reversed = out.reversed;
        out = s;
        out.reversed = reversed;
    }
}

void rules_counter_catch_up(RulesState &s, const RulesParams &p, RulesResult &r)
{
    r.ok = true;
    r.word.clear();
    r.events.clear();
    if (s.game_over) return;
    Apply a{s, p, r};
    roll(a, RULES_SHOWN_CAUGHT_UP, true);
}

void rules_counter_idle(RulesState &s, uint32_t shown, const RulesParams &p, RulesResult &r)
{
    r.ok = !s.game_over && !s.settling;
    r.word.clear();
    r.events.clear();
    if (!r.ok) return;
    Apply a{s, p, r};
    roll(a, shown, true);
}

uint64_t rules_word_bound(const char *word, size_t length)
{
    // Every character its own block worth its letter's points, sorted so the
    // letter multipliers go to the best letters.
    uint64_t points[RULES_WORD_MAX];
    if (length == 0 || length > RULES_WORD_MAX) return 0;
    for (size_t i = 0; i < length; i++) {
        if (word[i] < 'a' || word[i] > 'z') return 0;
        points[i] = uint64_t(LETTER_POINTS[word[i] - 'a']) * 15;
    }
    std::sort(points, points + length, [](uint64_t a, uint64_t b) { return a > b; });
    uint64_t line = length >= 5 ? 2 : 1;
    uint64_t lf = rules_length_factor(unsigned(length));
    // Counts of bonus kinds in the order 3x letter, 2x letter, +100, +50,
    // 2x word, 3x word; every split within the caps is tried.
    auto best_over = [&](const unsigned caps[6], unsigned total) {
        uint64_t best = 0;
        unsigned c[6];
        auto score = [&]() {
            uint64_t letters = 0;
            for (size_t i = 0; i < length; i++) {
                uint64_t mult = i < c[0] ? 3 : i < size_t(c[0]) + c[1] ? 2 : 1;
                letters += points[i] * mult;
            }
            uint64_t word_mult = 1;
            for (unsigned i = 0; i < c[4]; i++) word_mult *= 2;
            for (unsigned i = 0; i < c[5]; i++) word_mult *= 3;
            return word_mult * (letters + 100u * c[2] + 50u * c[3]) * line * lf;
        };
        auto walk = [&](auto &&self, unsigned kind, unsigned left) -> void {
            if (kind == 6) {
                best = std::max(best, score());
                return;
            }
            for (c[kind] = 0; c[kind] <= std::min(caps[kind], left); c[kind]++) self(self, kind + 1, left - c[kind]);
        };
        walk(walk, 0, total);
        return best;
    };
    unsigned blocks = unsigned(length);
    // Bonus blocks dealt after falls: at most 8 on the board; of each kind
    // only the strongest matter (3x letter over 2x, 3x word over 2x, and
    // +100 over +50 never loses).
    const unsigned any[6] = {8, 0, 8, 0, 0, 8};
    uint64_t best = best_over(any, std::min(blocks, RULES_BONUS_ON_BOARD_MAX));
    // The centre special strips the board and deals 4 each of 3x word, +100,
    // 2x letter and 3x letter into the corner rings.
    const unsigned corners[6] = {4, 4, 4, 0, 0, 4};
    best = std::max(best, best_over(corners, std::min(blocks, 16u)));
    return best;
}
