// The rules core alone: scoring, falls, bars, shields, the weak-word rule,
// validation, the specials, records and replays, on boards built in the test
// with a dictionary of a few words (no archive, no engine).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules.h"
#include "rules_ai.h"
#include "rules_dict.h"
#include "rules_finder.h"
#include "rules_record.h"

namespace {

uint16_t L(char ch) { return uint16_t(ch - 'a' + 1); }
uint8_t at(unsigned c, unsigned r) { return uint8_t(rules_cell(c, r)); }

// A board of 'e' blocks (no word in the test dictionaries reads "ee...").
RulesState plain_board(void)
{
    RulesState s = {};
    for (uint16_t &code : s.blocks) code = L('e');
    s.rng = 7;
    return s;
}

RulesDict dict_of(std::initializer_list<const char *> words)
{
    std::vector<const char *> list(words);
    RulesDict d;
    rules_dict_from_words(list.data(), list.size(), d);
    return d;
}

RulesMove word(std::initializer_list<uint8_t> cells)
{
    RulesMove m = {};
    m.kind = MOVE_WORD;
    for (uint8_t c : cells) m.cells[m.count++] = c;
    return m;
}

bool has_event(const RulesResult &r, rules_event_kind kind, int value = -1)
{
    for (const RulesEvent &e : r.events)
        if (e.kind == kind && (value < 0 || e.value == uint32_t(value))) return true;
    return false;
}

// "cat" down column 5 from row 5, the word most cases play.
void put_cat(RulesState &s)
{
    s.blocks[at(5, 5)] = L('c');
    s.blocks[at(5, 6)] = L('a');
    s.blocks[at(5, 7)] = L('t');
}

RulesMove cat_move(void) { return word({at(5, 5), at(5, 6), at(5, 7)}); }

size_t event_index(const RulesResult &r, rules_event_kind kind, int value = -1)
{
    for (size_t i = 0; i < r.events.size(); i++)
        if (r.events[i].kind == kind && (value < 0 || r.events[i].value == uint32_t(value))) return i;
    return SIZE_MAX;
}

struct ScoreCase {
    const char *name;
    std::vector<std::pair<uint8_t, uint16_t>> blocks;  // cell, code in click order
    uint32_t score;
};

TEST(RulesScore, TableOfWords)
{
    const ScoreCase cases[] = {
        {"cat in a column", {{at(0, 0), L('c')}, {at(0, 1), L('a')}, {at(0, 2), L('t')}}, 60},
        {"q i t reads quit, four characters",
         {{at(0, 0), L('q')}, {at(1, 0), L('i')}, {at(2, 0), L('t')}}, 120},
        {"five in a row double",
         {{at(0, 3), L('a')}, {at(1, 3), L('a')}, {at(2, 3), L('a')}, {at(3, 3), L('a')}, {at(4, 3), L('a')}}, 150},
        {"the same five bent",
         {{at(0, 3), L('a')}, {at(1, 3), L('a')}, {at(2, 3), L('a')}, {at(3, 3), L('a')}, {at(3, 4), L('a')}}, 75},
        {"five on a diagonal",
         {{at(0, 0), L('a')}, {at(1, 1), L('a')}, {at(2, 2), L('a')}, {at(3, 3), L('a')}, {at(4, 4), L('a')}}, 150},
        {"six characters: factor 1 (bent)",
         {{at(0, 0), L('a')}, {at(1, 0), L('a')}, {at(2, 0), L('a')}, {at(3, 0), L('a')}, {at(4, 0), L('a')},
          {at(4, 1), L('a')}}, 90},
        {"eight characters in a column: factor 3, line 2",
         {{at(0, 0), L('a')}, {at(0, 1), L('a')}, {at(0, 2), L('a')}, {at(0, 3), L('a')}, {at(0, 4), L('a')},
          {at(0, 5), L('a')}, {at(0, 6), L('a')}, {at(0, 7), L('a')}}, 720},
        {"two 2x and one 3x multiply by 12",
         {{at(0, 0), uint16_t(L('a') | 0x4000)}, {at(1, 1), uint16_t(L('a') | 0x4000)},
          {at(1, 2), uint16_t(L('a') | 0x8000)}}, 540},
        {"3x letter on an x", {{at(0, 0), uint16_t(L('x') | 0x2000)}, {at(1, 1), L('a')}, {at(1, 2), L('a')}}, 300},
        {"50 and 100 added", {{at(0, 0), uint16_t(L('a') | 0x400)}, {at(1, 1), uint16_t(L('a') | 0x800)},
          {at(1, 2), L('a')}}, 195},
        {"shields and slides change nothing", {{at(0, 0), uint16_t(L('c') | 0x100 | 0x20)},
          {at(0, 1), uint16_t(L('a') | 0x200)}, {at(0, 2), uint16_t(L('t') | 0x80)}}, 60},
    };
    for (const ScoreCase &c : cases) {
        RulesState s = plain_board();
        std::vector<uint8_t> cells;
        for (auto [cell, code] : c.blocks) {
            s.blocks[cell] = code;
            cells.push_back(cell);
        }
        EXPECT_EQ(rules_path_score(s, cells.data(), unsigned(cells.size())), c.score) << c.name;
    }
}

TEST(RulesSupply, LetterDrawTableAndSeededDeal)
{
    EXPECT_EQ(rules_letter_for_value(0), 0u);
    EXPECT_EQ(rules_letter_for_value(12), 1u);
    EXPECT_EQ(rules_letter_for_value(143), 25u);
    RulesState a = rules_new_game(42, false), b = rules_new_game(42, false), c = rules_new_game(43, false);
    EXPECT_EQ(0, std::memcmp(a.blocks, b.blocks, sizeof a.blocks));
    EXPECT_NE(0, std::memcmp(a.blocks, c.blocks, sizeof a.blocks));
    for (uint16_t code : a.blocks) EXPECT_TRUE(rules_block_plain(code));
}

TEST(RulesSelect, ValidationTable)
{
    RulesDict d = dict_of({"cat", "desserts", "reward", "piss", "quit"});
    struct Case {
        const char *name;
        const char *letters;   // placed down column 0 from row 0
        bool reversed;
        bool submit_valid;     // applying the word
        bool check_valid;      // what the selection shows
        bool reversed_after;
    } cases[] = {
        {"a word", "cat", false, true, true, false},
        {"a word read backwards in the reversed mode", "tac", true, true, true, true},
        {"two blocks are never a word", "ca", false, false, false, false},
        {"block-listed even when listed", "piss", false, false, false, false},
        {"q reads qu", "qit", false, true, true, false},
        {"six letters backwards stay invalid", "drawer", false, false, false, false},
        {"eight letters backwards switch the mode on", "stressed", false, true, false, true},
        {"eight letters forwards in the reversed mode switch it off", "desserts", true, true, false, false},
    };
    RulesParams p;
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.reversed = c.reversed;
        RulesMove m = {};
        m.kind = MOVE_WORD;
        for (unsigned i = 0; c.letters[i]; i++) {
            s.blocks[at(0, i)] = L(c.letters[i]);
            m.cells[m.count++] = at(0, i);
        }
        RulesCheck check = rules_check(s, &d, m.cells, m.count);
        EXPECT_EQ(check.valid, c.check_valid) << c.name;
        RulesState out;
        RulesResult r;
        rules_apply(s, &d, m, p, out, r);
        EXPECT_EQ(r.ok, c.submit_valid) << c.name;
        EXPECT_EQ(out.reversed != 0, c.reversed_after) << c.name;
    }
}

TEST(RulesSelect, ClickablePaths)
{
    RulesState s = plain_board();
    const uint8_t apart[] = {at(0, 0), at(2, 0), at(3, 0)};
    const uint8_t twice[] = {at(0, 0), at(1, 0), at(0, 0)};
    const uint8_t fine[] = {at(0, 0), at(1, 1), at(2, 2)};
    EXPECT_FALSE(rules_path_clickable(s, apart, 3));
    EXPECT_FALSE(rules_path_clickable(s, twice, 3));
    EXPECT_TRUE(rules_path_clickable(s, fine, 3));
    s.bars_formed = 1;
    EXPECT_FALSE(rules_path_clickable(s, fine, 3));  // (0, 0) is in the locked ring
    // 15 characters before the last block: a click beyond starts over.
    RulesState q = plain_board();
    uint8_t path[9];
    for (unsigned i = 0; i < 8; i++) q.blocks[path[i] = at(i % 2, i / 2)] = L('q');
    path[0] = at(0, 0), path[1] = at(1, 0), path[2] = at(0, 1), path[3] = at(1, 1);
    path[4] = at(0, 2), path[5] = at(1, 2), path[6] = at(0, 3), path[7] = at(1, 3), path[8] = at(0, 4);
    EXPECT_TRUE(rules_path_clickable(q, path, 8));   // 14 characters before the last q
    EXPECT_FALSE(rules_path_clickable(q, path, 9));  // 16 before the last
}

TEST(RulesBars, LockedRings)
{
    struct Case {
        uint32_t bars;
        unsigned free_cells;
    } cases[] = {{0, 100}, {1, 64}, {2, 36}, {3, 16}, {4, 0}};
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.bars_formed = c.bars;
        unsigned free = 0;
        for (unsigned i = 0; i < RULES_CELLS; i++) free += !rules_cell_locked(s, i);
        EXPECT_EQ(free, c.free_cells) << c.bars << " bars";
    }
    RulesState s = plain_board();
    s.bars_formed = 1;
    EXPECT_TRUE(rules_cell_locked(s, at(0, 5)));
    EXPECT_FALSE(rules_cell_locked(s, at(1, 5)));
    // Three stage-3 slidey blocks left out of a word with two bars standing:
    // bars never count more than the board takes, and a full board ends the game.
    RulesDict d = dict_of({"cat"});
    s = plain_board();
    put_cat(s);
    s.bars_formed = 2;
    for (unsigned c : {at(4, 2), at(5, 2), at(6, 2)}) s.blocks[c] |= CODE_SLIDE3;
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(has_event(r, EV_BAR_PENDING, 2));
    EXPECT_EQ(rules_bars_counted(out), RULES_BARS_MAX);
    EXPECT_TRUE(out.game_over);
}

TEST(RulesFalls, HolesFillFromAboveInRemovalOrder)
{
    RulesDict d = dict_of({"cat"});
    RulesState s = plain_board();
    s.blocks[at(3, 4)] = L('c');
    s.blocks[at(4, 5)] = L('a');
    s.blocks[at(3, 6)] = L('t');
    s.blocks[at(3, 5)] = L('z');
    s.blocks[at(3, 0)] = L('y');
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, word({at(3, 4), at(4, 5), at(3, 6)}), RulesParams{}, out, r);
    ASSERT_TRUE(r.ok);
    std::vector<std::pair<unsigned, unsigned>> fell, dropped;
    for (const RulesEvent &e : r.events) {
        if (e.kind == EV_FELL) fell.push_back({e.cell, e.cell2});
        if (e.kind == EV_DROPPED) dropped.push_back({e.cell, e.value});
    }
    std::vector<std::pair<unsigned, unsigned>> want_fell = {
        {at(3, 0), at(3, 2)}, {at(3, 1), at(3, 3)}, {at(3, 2), at(3, 4)}, {at(3, 3), at(3, 5)}, {at(3, 5), at(3, 6)},
        {at(4, 0), at(4, 1)}, {at(4, 1), at(4, 2)}, {at(4, 2), at(4, 3)}, {at(4, 3), at(4, 4)}, {at(4, 4), at(4, 5)},
    };
    EXPECT_EQ(fell, want_fell);
    // Drawn for the holes top row first: (3, 4) -> row 1, (4, 5) -> row 0, (3, 6) -> row 0.
    std::vector<std::pair<unsigned, unsigned>> want_dropped = {{at(3, 1), 0}, {at(4, 0), 0}, {at(3, 0), 1}};
    EXPECT_EQ(dropped, want_dropped);
    EXPECT_EQ(out.blocks[at(3, 6)], L('z'));
    EXPECT_EQ(out.blocks[at(3, 2)], L('y'));
    for (uint16_t code : out.blocks) EXPECT_NE(code, 0);
    EXPECT_EQ(out.score, 60u);
    EXPECT_EQ(r.word, "cat");
}

TEST(RulesSlides, StageThreeSlidesOffIntoABarUnlessUsed)
{
    RulesDict d = dict_of({"cat"});
    for (bool used : {false, true}) {
        RulesState s = plain_board();
        put_cat(s);
        unsigned slidey = used ? at(5, 5) : at(0, 0);
        s.blocks[slidey] |= CODE_SLIDE3;
        RulesState out;
        RulesResult r;
        rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(out.bars_formed, used ? 0u : 1u) << used;
        EXPECT_EQ(has_event(r, EV_SLIDE, 4), !used);
        EXPECT_EQ(out.bars_pending + out.bars_forming, 0u);
        for (unsigned i = 0; i < RULES_CELLS; i++)
            if (rules_cell_locked(out, i)) {
                EXPECT_TRUE(rules_block_plain(out.blocks[i])) << i;
            }
    }
}

TEST(RulesSlides, AdvanceOneStageAWordInTheRelaxedMode)
{
    RulesDict d = dict_of({"cat"});
    RulesState s = plain_board();
    put_cat(s);
    s.blocks[at(0, 0)] |= CODE_SLIDE1;
    s.blocks[at(9, 0)] |= CODE_SLIDE2;
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
    EXPECT_TRUE(out.blocks[at(0, 0)] & CODE_SLIDE2);
    EXPECT_TRUE(out.blocks[at(9, 0)] & CODE_SLIDE3);
    // In the action mode they wait for a turn to run out.
    s.action = 1;
    rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
    EXPECT_TRUE(out.blocks[at(0, 0)] & CODE_SLIDE1);
    RulesMove timeout = {};
    timeout.kind = MOVE_TIMEOUT;
    RulesState after;
    rules_apply(out, &d, timeout, RulesParams{}, after, r);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(after.blocks[at(0, 0)] & CODE_SLIDE2);
    unsigned slidey = 0;
    for (uint16_t code : after.blocks) slidey += (code & CODE_SLIDES) != 0;
    EXPECT_EQ(slidey, 3u);  // the two advanced and a new one
    EXPECT_TRUE(has_event(r, EV_TURN, 15000));
}

TEST(RulesWeak, TableOfScoreSequences)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> scores;
        uint32_t castle;
        bool weak;
    } cases[] = {
        {"the 10th word is never weak", {100, 100, 100, 100, 100, 100, 100, 100, 100, 10}, 0, false},
        {"the 11th below a steady mean", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 10}, 0, true},
        {"equal to the mean", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 0, false},
        {"within half a deviation", {0, 200, 0, 200, 0, 200, 0, 200, 0, 200, 60}, 0, false},
        {"beyond half a deviation", {0, 200, 0, 200, 0, 200, 0, 200, 0, 200, 40}, 0, true},
        {"castle 12: a fifth of a deviation", {0, 200, 0, 200, 0, 200, 0, 200, 0, 200, 60}, 12, true},
        {"only the 25 words before the newest count",
         {0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
          100, 100, 100, 100, 100, 100, 100, 99}, 0, true},
    };
    for (const Case &c : cases) {
        RulesState s = {};
        s.castle = c.castle;
        for (uint32_t v : c.scores) s.recent[s.words++ % (RULES_WEAK_WINDOW + 1)] = v;
        EXPECT_EQ(rules_word_is_weak(s), c.weak) << c.name;
    }
}

TEST(RulesShields, CounterThresholds)
{
    RulesDict d = dict_of({"cat"});
    struct Case {
        const char *name;
        uint32_t castle, stage, shown, score;
        int shield;  // -1 none, 0 key, 1 scrambler while idle, 2 scrambler at the commit
    } cases[] = {
        {"3490 to 3521 in castle 0: a scrambler", 0, 3, 3490, 3521, 1},
        {"castle 2 key at 28500", 2, 8, 28400, 28600, 0},
        {"castle 2 past 28500: the next key is at 38500", 2, 8, 28600, 28700, -1},
        {"below the scrambler threshold, the word included", 0, 3, 3400, 3430, -1},
        {"reached by the word: placed when its falls end", 0, 3, 3400, 3450, 2},
        {"3494 to 3499: the counter's step of 7 looks past 3500", 0, 3, 3494, 3499, 1},
    };
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.castle = c.castle;
        s.stage = c.stage;
        s.shown = c.shown;
        s.score = c.score;
        put_cat(s);
        RulesState out;
        RulesResult r;
        rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
        ASSERT_TRUE(r.ok) << c.name;
        size_t shield = event_index(r, EV_SHIELD);
        if (c.shield < 0) {
            EXPECT_EQ(shield, SIZE_MAX) << c.name;
            continue;
        }
        ASSERT_NE(shield, SIZE_MAX) << c.name;
        EXPECT_EQ(r.events[shield].value, uint32_t(c.shield == 2 ? 1 : c.shield)) << c.name;
        if (c.shield == 2) EXPECT_GT(shield, event_index(r, EV_PHASE, PHASE_COMMIT)) << c.name;
        else EXPECT_LT(shield, event_index(r, EV_WORD)) << c.name << ": placed while the board was idle";
    }
}

// A turn that runs out slides a stage-three block off; the counter may pass a
// shield's threshold before (the shield is placed at once) or while the
// refill falls (it waits for the next word's falls, as in the game): the
// timeout carries the counter when those falls ended.
TEST(RulesShields, ThresholdPassedDuringATimeoutsRefill)
{
    RulesDict d = dict_of({"cat"});
    struct Case {
        const char *name;
        uint32_t shown, shown_after;
        bool at_timeout;  // placed by the timeout (else by the next word, after its falls)
    } cases[] = {
        {"passed while idle, before the turn ran out", 3521, RULES_SHOWN_CAUGHT_UP, true},
        {"passed while the slide-off's refill fell", 3490, 3521, false},
    };
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.action = 1;
        s.stage = 3;
        s.shown = 3490;
        s.score = 3521;
        s.blocks[at(0, 0)] |= CODE_SLIDE3;
        put_cat(s);
        RulesMove timeout = {};
        timeout.kind = MOVE_TIMEOUT;
        timeout.shown = c.shown;
        timeout.shown_after = c.shown_after;
        RulesState out, next;
        RulesResult r, rw;
        rules_apply(s, &d, timeout, RulesParams{}, out, r);
        ASSERT_TRUE(r.ok) << c.name;
        ASSERT_NE(event_index(r, EV_PHASE, PHASE_SLIDE_FALL), SIZE_MAX) << c.name;
        EXPECT_EQ(has_event(r, EV_SHIELD, 1), c.at_timeout) << c.name;
        EXPECT_EQ(out.scrambler_pending, c.at_timeout ? 0 : 1) << c.name;
        EXPECT_EQ(out.shown, 3521u) << c.name;
        if (c.at_timeout) continue;
        rules_apply(out, &d, cat_move(), RulesParams{}, next, rw);
        ASSERT_TRUE(rw.ok) << c.name;
        ASSERT_NE(event_index(rw, EV_SHIELD, 1), SIZE_MAX) << c.name;
        EXPECT_GT(event_index(rw, EV_SHIELD, 1), event_index(rw, EV_PHASE, PHASE_COMMIT)) << c.name;
    }
}

// A shield a word uses flies to the rack while the word's blocks fall: until
// it lands (as the falls end) the player does not hold it and its block is
// gone, so a threshold of its kind the counter passes meanwhile owes a new
// shield, placed when the falls end. Passed later, the shield is held and
// nothing is owed; one already held keeps the new one from being owed.
TEST(RulesShields, ThresholdPassedWhileTheEarnedShieldFlies)
{
    RulesDict d = dict_of({"cat"});
    struct Case {
        const char *name;
        uint16_t shield;       // on the word's first block
        uint32_t score;        // before the word (the counter shows it); the word adds 60
        uint32_t shown_after;  // the counter when the word's falls ended
        bool held_before;      // one of the kind was held already
        bool owed;             // a new shield of the kind is placed after the falls
    } cases[] = {
        {"scrambler, 3500 passed during the falls", CODE_SCRAMBLER, 3450, RULES_SHOWN_CAUGHT_UP, false, true},
        {"key, 8500 passed during the falls", CODE_KEY, 8450, RULES_SHOWN_CAUGHT_UP, false, true},
        {"scrambler, 3500 passed only after the falls", CODE_SCRAMBLER, 3450, 3460, false, false},
        {"scrambler, one held already", CODE_SCRAMBLER, 3450, RULES_SHOWN_CAUGHT_UP, true, false},
        {"scrambler, no threshold passed", CODE_SCRAMBLER, 3000, RULES_SHOWN_CAUGHT_UP, false, false},
    };
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.stage = c.score / RULES_STAGE_POINTS;
        s.score = s.shown = c.score;
        s.scrambler_held = c.held_before;
        put_cat(s);
        s.blocks[at(5, 5)] |= c.shield;
        RulesMove m = cat_move();
        m.shown_after = c.shown_after;
        RulesState out;
        RulesResult r;
        rules_apply(s, &d, m, RulesParams{}, out, r);
        ASSERT_TRUE(r.ok) << c.name;
        unsigned kind = c.shield == CODE_KEY ? 0 : 1;
        EXPECT_EQ(kind ? out.scrambler_held : out.key_held, 1) << c.name;
        size_t commit = event_index(r, EV_PHASE, PHASE_COMMIT);
        if (!c.held_before) {
            size_t earned = event_index(r, EV_EARNED, int(kind));
            EXPECT_GT(earned, event_index(r, EV_PHASE, PHASE_FALL)) << c.name << ": it lands as the falls end";
            EXPECT_LT(earned, commit) << c.name;
        }
        unsigned on_board = 0;
        for (uint16_t code : out.blocks) on_board += (code & c.shield) != 0;
        EXPECT_EQ(on_board, c.owed ? 1u : 0u) << c.name;
        if (c.owed) {
            EXPECT_GT(event_index(r, EV_SHIELD, int(kind)), commit) << c.name;
        }
        // The counter catching up later (the scrambler spent) owes nothing.
        RulesMove scr = {};
        scr.kind = MOVE_SCRAMBLER;
        RulesState after;
        RulesResult r2;
        rules_apply(out, &d, scr, RulesParams{}, after, r2);
        ASSERT_EQ(r2.ok, out.scrambler_held != 0) << c.name;
        if (!r2.ok) continue;
        EXPECT_EQ(after.shown, after.score) << c.name;
        EXPECT_FALSE(has_event(r2, EV_SHIELD)) << c.name;
        EXPECT_EQ(after.key_pending + after.scrambler_pending, 0) << c.name;
    }
}

// The counter passing the scrambler's threshold (3500) at each stage of a
// word's animation: while the blocks above the holes wait (every shield on
// the board counts), while they fall (the shields they carry are off the
// board), after the falls while the board is still locked (the shield waits
// for the next word's falls) or once the board took input again (placed at
// once, before the next word).
TEST(RulesShields, ThresholdPassedDuringTheWordsAnimation)
{
    RulesDict d = dict_of({"cat"});
    constexpr uint32_t UP = RULES_SHOWN_CAUGHT_UP;
    struct Case {
        const char *name;
        int glow_cell;                          // a scrambler on the board, -1 none
        uint32_t fall, after, open;             // the counter at each stage; the word takes 3450 to 3510
        unsigned on_board;                      // scramblers on the board after the word
        int next_word;                          // -1 none pending, 0 placed before the next word, 1 after its falls
    } cases[] = {
        {"passed while the blocks wait: the one above the holes counts", at(5, 4), 3505, UP, UP, 1, -1},
        {"passed while it falls: it is off the board", at(5, 4), 3460, 3510, UP, 2, -1},
        {"one that does not fall counts", at(0, 0), 3460, 3510, UP, 1, -1},
        {"passed after the falls, the board locked", -1, 3460, 3460, 3510, 0, 1},
        {"passed once the board took input", -1, 3460, 3460, 3470, 0, 0},
    };
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.stage = 3;
        s.score = s.shown = 3450;
        put_cat(s);
        if (c.glow_cell >= 0) s.blocks[c.glow_cell] |= CODE_SCRAMBLER;
        RulesMove m = cat_move();
        m.shown_fall = c.fall;
        m.shown_after = c.after;
        m.shown_open = c.open;
        RulesState out, next;
        RulesResult r, r2;
        rules_apply(s, &d, m, RulesParams{}, out, r);
        ASSERT_TRUE(r.ok) << c.name;
        unsigned on_board = 0;
        for (uint16_t code : out.blocks) on_board += (code & CODE_SCRAMBLER) != 0;
        EXPECT_EQ(on_board, c.on_board) << c.name;
        EXPECT_EQ(out.scrambler_pending, c.next_word == 1 ? 1 : 0) << c.name;
        if (c.next_word < 0) continue;
        put_cat(out);
        rules_apply(out, &d, cat_move(), RulesParams{}, next, r2);
        ASSERT_TRUE(r2.ok) << c.name;
        size_t shield = event_index(r2, EV_SHIELD, 1);
        ASSERT_NE(shield, SIZE_MAX) << c.name;
        if (c.next_word == 0) EXPECT_LT(shield, event_index(r2, EV_WORD)) << c.name;
        else EXPECT_GT(shield, event_index(r2, EV_PHASE, PHASE_COMMIT)) << c.name;
    }
}

// A game is saved after its counter caught up, the board idle: a resume
// (and the check that a record gives the saved game) first lets it roll on,
// placing a shield whose threshold it passes.
TEST(RulesShields, CounterCatchesUpBeforeASave)
{
    struct Case {
        const char *name;
        uint32_t shown;  // the score is 3510
        bool placed;
    } cases[] = {
        {"3500 still to pass", 3460, true},
        {"3500 passed already", 3505, false},
    };
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.stage = 3;
        s.score = 3510;
        s.shown = c.shown;
        RulesMove resume = {};
        resume.kind = MOVE_RESUME;
        RulesState out;
        RulesResult r;
        rules_apply(s, nullptr, resume, RulesParams{}, out, r);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(has_event(r, EV_SHIELD, 1), c.placed) << c.name;
        RulesState t = s;
        rules_counter_catch_up(t, RulesParams{}, r);
        EXPECT_EQ(t.shown, 3510u) << c.name;
        EXPECT_EQ(has_event(r, EV_SHIELD, 1), c.placed) << c.name;
        for (unsigned i = 0; i < RULES_CELLS; i++) EXPECT_EQ(t.blocks[i], out.blocks[i]) << c.name;
    }
}

// While the board waits for input the game steps the counter on display
// through the rules (31 a step far from the score, 7 close to it): the
// steps place what the next move's counter would place at once, in the
// same places, and refuse while a move is in parts or the game is over.
TEST(RulesShields, IdleCounterStepsMatchTheNextMove)
{
    struct Case {
        const char *name;
        uint32_t shown, score;
        bool shield;
    } cases[] = {
        {"scrambler passed", 3000, 3900, true},
        {"key and a stage passed", 8000, 9100, true},
        {"nothing passed", 100, 600, false},
    };
    RulesDict d = dict_of({"cat"});
    for (const Case &c : cases) {
        RulesState s = plain_board();
        s.rng = 7;
        s.score = c.score;
        s.shown = c.shown;
        s.stage = c.shown / RULES_STAGE_POINTS;
        put_cat(s);
        RulesState stepped = s;
        RulesResult r;
        bool placed = false;
        for (uint32_t shown = s.shown; shown < s.score;) {
            shown = std::min(shown + (s.score - shown < 250 ? 7u : 31u), s.score);
            rules_counter_idle(stepped, shown, RulesParams{}, r);
            ASSERT_TRUE(r.ok) << c.name;
            placed = placed || has_event(r, EV_SHIELD, 0) || has_event(r, EV_SHIELD, 1);
        }
        EXPECT_EQ(placed, c.shield) << c.name;
        RulesState at_once, after_steps;
        RulesResult r1, r2;
        rules_apply(s, &d, cat_move(), RulesParams{}, at_once, r1);
        rules_apply(stepped, &d, cat_move(), RulesParams{}, after_steps, r2);
        ASSERT_TRUE(r1.ok && r2.ok) << c.name;
        EXPECT_EQ(0, std::memcmp(&at_once, &after_steps, sizeof at_once)) << c.name;
    }
    RulesState s = plain_board();
    s.score = 500;
    RulesResult r;
    for (auto refuse : {+[](RulesState &t) { t.settling = MOVE_SETTLED; }, +[](RulesState &t) { t.game_over = 1; }}) {
        RulesState t = s;
        refuse(t);
        rules_counter_idle(t, 400, RulesParams{}, r);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(t.shown, 0u);
    }
}

TEST(RulesShields, KeyAndScrambler)
{
    RulesDict d = dict_of({"cat"});
    RulesState s = plain_board();
    s.key_held = 1;
    RulesMove key = {};
    key.kind = MOVE_KEY;
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, key, RulesParams{}, out, r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(out.key_held, 1);  // kept: no bar to remove
    s.bars_formed = 2;
    rules_apply(s, &d, key, RulesParams{}, out, r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(out.bars_formed, 1u);
    EXPECT_EQ(out.key_held, 0);

    RulesState t = plain_board();
    t.scrambler_held = 1;
    t.blocks[at(2, 2)] |= 0x8000 | CODE_KEY;
    RulesMove scr = {};
    scr.kind = MOVE_SCRAMBLER;
    rules_apply(t, &d, scr, RulesParams{}, out, r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(out.scrambler_held, 0);
    for (uint16_t code : out.blocks) EXPECT_TRUE(rules_block_plain(code));
    EXPECT_EQ(r.events.size(), 100u);
    EXPECT_EQ(r.events[1].cell, at(0, 1));  // the wave runs diagonally
    EXPECT_EQ(r.events[2].cell, at(1, 0));

    // A word through a key block earns the key.
    RulesState w = plain_board();
    w.blocks[at(5, 5)] = L('c') | CODE_KEY;
    w.blocks[at(5, 6)] = L('a');
    w.blocks[at(5, 7)] = L('t');
    rules_apply(w, &d, cat_move(), RulesParams{}, out, r);
    EXPECT_EQ(out.key_held, 1);
}

TEST(RulesSpecials, CentreSquare)
{
    RulesDict d = dict_of({"tree"});
    for (uint32_t castle : {0u, 1u}) {
        RulesState s = plain_board();
        s.castle = castle;
        s.score = s.shown = 10000 * castle;
        s.blocks[at(4, 4)] = L('t');
        s.blocks[at(5, 4)] = L('r');
        s.blocks[at(4, 5)] = L('e');
        s.blocks[at(5, 5)] = L('e');
        s.blocks[at(7, 1)] |= CODE_KEY;
        s.blocks[at(2, 8)] |= 0x400;
        RulesState out;
        RulesResult r;
        rules_apply(s, &d, word({at(4, 4), at(5, 4), at(4, 5), at(5, 5)}), RulesParams{}, out, r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(out.centre_used, castle ? 1 : 0);
        if (!castle) {
            EXPECT_TRUE(out.blocks[at(7, 1)] & CODE_KEY);
            continue;
        }
        EXPECT_EQ(out.blocks[at(7, 1)] & CODE_SPECIALS, 0);
        EXPECT_EQ(out.blocks[at(2, 8)] & CODE_SPECIALS, 0);
        const uint16_t ring_bits[4] = {0x8000, 0x800, 0x1000, 0x2000};
        for (unsigned k = 0; k < 4; k++)
            for (uint8_t cell : {at(k, k), at(k, 9 - k), at(9 - k, k), at(9 - k, 9 - k)})
                EXPECT_EQ(out.blocks[cell] & CODE_SPECIALS, ring_bits[k]) << "ring " << k;
    }
}

TEST(RulesSpecials, NoBonusBeyondEight)
{
    RulesDict d = dict_of({"cat"});
    RulesState s = plain_board();
    for (unsigned i = 0; i < 8; i++) s.blocks[at(9, i)] |= 0x400;
    s.bonus_pending = 1;
    put_cat(s);
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(has_event(r, EV_BONUS));
    EXPECT_EQ(out.bonus_pending, 0);
}

TEST(RulesProgress, StagesCastlesAndTurns)
{
    EXPECT_EQ(rules_turn_period(0, 0), 15000u);
    EXPECT_EQ(rules_turn_period(0, 3), 13500u);
    EXPECT_EQ(rules_turn_period(0, 10), 10000u);
    EXPECT_EQ(rules_turn_period(2, 4), 8000u);
    EXPECT_EQ(rules_turn_period(5, 1), 2000u);
    RulesDict d = dict_of({"cat"});
    RulesState s = plain_board();
    s.score = 10000;
    s.shown = 9000;
    s.stage = 9;
    put_cat(s);
    RulesState out;
    RulesResult r;
    rules_apply(s, &d, cat_move(), RulesParams{}, out, r);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(has_event(r, EV_STAGE, 10));
    EXPECT_TRUE(has_event(r, EV_CASTLE, 1));
    EXPECT_LT(event_index(r, EV_CASTLE), event_index(r, EV_WORD));
    EXPECT_EQ(r.events[event_index(r, EV_WORD)].cell, 1u);  // played in castle 1, stage 0
    EXPECT_EQ(out.castle, 1u);
    EXPECT_EQ(out.stage, 0u);
}

TEST(RulesDictionary, ParsesTheShippedFormat)
{
    // 26 roots: 'a' a terminal leaf (the one-letter word a), the others bare.
    std::vector<uint8_t> bytes = {0, 0, 0, 1, 0, 0, 0, 26, 0x80};
    for (uint8_t i = 1; i < 26; i++) bytes.push_back(i);
    RulesDict d;
    char error[128];
    ASSERT_TRUE(rules_dict_parse(bytes.data(), bytes.size(), d, error, sizeof error)) << error;
    EXPECT_TRUE(rules_dict_has(d, "a", 1));
    EXPECT_FALSE(rules_dict_has(d, "b", 1));
    bytes[7] = 40;  // more node bytes declared than held
    EXPECT_FALSE(rules_dict_parse(bytes.data(), bytes.size(), d, error, sizeof error));
    bytes[7] = 26;
    bytes[9] = 0x03;  // a misplaced root
    EXPECT_FALSE(rules_dict_parse(bytes.data(), bytes.size(), d, error, sizeof error));
    // "ab" and "ac": a's root with a child b (sibling c), both terminal.
    std::vector<uint8_t> two = {0, 0, 0, 1, 0, 0, 0, 28, 0x40, 0x80 | 0x20 | 1, 0x80 | 2};
    for (uint8_t i = 1; i < 26; i++) two.push_back(i);
    ASSERT_TRUE(rules_dict_parse(two.data(), two.size(), d, error, sizeof error)) << error;
    EXPECT_TRUE(rules_dict_has(d, "ab", 2));
    EXPECT_TRUE(rules_dict_has(d, "ac", 2));
    EXPECT_FALSE(rules_dict_has(d, "a", 1));
}

// Every three-letter string of a few common letters: boards always hold words.
RulesDict three_letter_dict(void)
{
    static std::vector<std::string> words;
    const char letters[] = "aeionrst";
    for (const char *x = letters; *x; x++)
        for (const char *y = letters; *y; y++)
            for (const char *z = letters; *z; z++) words.push_back(std::string{*x, *y, *z});
    std::vector<const char *> list;
    for (const std::string &w : words) list.push_back(w.c_str());
    RulesDict d;
    rules_dict_from_words(list.data(), list.size(), d);
    return d;
}

TEST(RulesRecord, WriteReadAndReplayGiveTheSameGame)
{
    RulesDict d = three_letter_dict();
    RulesParams p;
    RulesAi ai;
    RulesRecord rec;
    rec.seed = 9;
    RulesState s = rules_new_game(rec.seed, false), next;
    RulesResult r;
    std::vector<std::string> words;
    for (int i = 0; i < 60 && !s.game_over; i++) {
        RulesMove m;
        if (!rules_ai_best(s, d, ai, m)) break;
        if (i == 5) m.shown = s.shown;  // a counter that had not caught up
        rules_apply(s, &d, m, p, next, r);
        ASSERT_TRUE(r.ok);
        rec.moves.push_back(m);
        words.push_back(r.word);
        s = next;
    }
    ASSERT_GE(rec.moves.size(), 10u);
    std::string text = rules_record_write(rec);
    RulesRecord back;
    std::string error;
    ASSERT_TRUE(rules_record_read(text, back, error)) << error;
    EXPECT_EQ(rules_record_write(back), text);
    RulesState replayed;
    std::vector<std::string> replayed_words;
    EXPECT_EQ(rules_replay(back, &d, p, replayed, &replayed_words), rec.moves.size());
    EXPECT_EQ(0, std::memcmp(&replayed, &s, sizeof s));
    EXPECT_EQ(replayed_words, words);
}

TEST(RulesRecord, RefusesMalformedText)
{
    const char *bad[] = {
        "", "vell-record 2\nseed 1\n", "vell-record 1\n", "vell-record 1\nseed x\n",
        "vell-record 1\nseed 1\nword\n", "vell-record 1\nseed 1\nword 00 01 shown\n",
        "vell-record 1\nseed 1\nmode fast\n", "vell-record 1\nseed 1\njump 00\n",
        "vell-record 1\nseed 1\nword 00 01 02 after 4294967294\n",
    };
    for (const char *text : bad) {
        RulesRecord rec;
        std::string error;
        EXPECT_FALSE(rules_record_read(text, rec, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(RulesFinder, ListsEveryWordWithItsBestPath)
{
    RulesDict d = dict_of({"cat", "act", "tact"});
    RulesState s = plain_board();
    s.blocks[at(0, 0)] = L('c');
    s.blocks[at(0, 1)] = L('a');
    s.blocks[at(0, 2)] = L('t');
    s.blocks[at(1, 1)] = L('t') | 0x8000;
    RulesFinder f;
    std::vector<RulesFound> found;
    ASSERT_EQ(rules_find(s, d, f, found), 3u);
    for (const RulesFound &w : found) {
        RulesCheck c = rules_check(s, &d, w.cells, w.count);
        EXPECT_TRUE(c.valid) << w.word;
        EXPECT_EQ(c.score, w.score) << w.word;
        EXPECT_STREQ(c.word, w.word);
    }
    EXPECT_STREQ(found[0].word, "tact");
    EXPECT_EQ(found[1].score, 180u);  // cat or act through the 3x block
    s.bars_formed = 1;                // every block of them in the locked ring
    EXPECT_EQ(rules_find(s, d, f, found), 0u);
}

}  // namespace

// A word or a timeout applied at once and finished in parts (as the game
// animates it: when its falls end, when the board takes input again) gives
// the state and events of the whole move, with the counter caught up or
// behind; while a part is awaited, only MOVE_SETTLED is taken.
TEST(RulesSettling, MovesInPartsGiveTheWholeMove)
{
    RulesDict d = three_letter_dict();
    RulesParams p;
    RulesAi ai;
    for (bool action : {false, true}) {
        RulesState s = rules_new_game(action ? 4 : 3, action);
        unsigned parted = 0;
        for (int i = 0; i < 80 && !s.game_over; i++) {
            RulesMove m;
            if (action && i % 3 == 2) {
                m = {};
                m.kind = MOVE_TIMEOUT;
            } else if (!rules_ai_best(s, d, ai, m)) {
                break;
            }
            if (i % 2 == 1) {  // the counter behind the score all along
                uint32_t gap = s.score - s.shown;
                m.shown = s.shown;
                m.shown_fall = s.shown + gap / 4;
                m.shown_after = s.shown + gap / 2;
                m.shown_open = s.shown + gap * 3 / 4;
            }
            RulesState whole;
            RulesResult rw;
            rules_apply(s, &d, m, p, whole, rw);
            ASSERT_TRUE(rw.ok) << "move " << i;
            // The parts: the move with everything from its falls on later,
            // then the falls' end (with the board's opening later on every
            // other move), then the opening.
            RulesMove part = m;
            part.shown_fall = part.shown_after = part.shown_open = RULES_SHOWN_LATER;
            RulesState at = s;
            RulesResult r;
            std::vector<RulesEvent> events;
            std::string text;
            for (int step = 0; step < 3; step++) {
                RulesState next;
                rules_apply(at, &d, part, p, next, r);
                ASSERT_TRUE(r.ok) << "move " << i << " part " << step;
                events.insert(events.end(), r.events.begin(), r.events.end());
                if (step == 0) text = r.word;
                at = next;
                if (!at.settling) break;
                parted++;
                RulesState refused;
                RulesResult rr;
                rules_apply(at, &d, m, p, refused, rr);
                EXPECT_FALSE(rr.ok) << "move " << i << ": another move while one is in parts";
                part = {};
                part.kind = MOVE_SETTLED;
                part.shown_fall = m.shown_fall;
                part.shown_after = m.shown_after;
                part.shown_open = at.settling != MOVE_SETTLED && i % 4 < 2 ? RULES_SHOWN_LATER : m.shown_open;
            }
            EXPECT_EQ(at.settling, 0) << "move " << i;
            EXPECT_EQ(0, std::memcmp(&at, &whole, sizeof whole)) << (action ? "action" : "relaxed") << " move " << i;
            ASSERT_EQ(events.size(), rw.events.size()) << "move " << i;
            for (size_t k = 0; k < events.size(); k++) {
                EXPECT_EQ(events[k].kind, rw.events[k].kind) << "move " << i << " event " << k;
                EXPECT_EQ(events[k].cell, rw.events[k].cell) << "move " << i << " event " << k;
                EXPECT_EQ(events[k].cell2, rw.events[k].cell2) << "move " << i << " event " << k;
                EXPECT_EQ(events[k].code, rw.events[k].code) << "move " << i << " event " << k;
                EXPECT_EQ(events[k].value, rw.events[k].value) << "move " << i << " event " << k;
            }
            EXPECT_EQ(text, rw.word);
            s = whole;
        }
        EXPECT_GE(parted, 20u) << (action ? "action" : "relaxed");
        RulesState out;
        RulesResult r;
        RulesMove end = {};
        end.kind = MOVE_SETTLED;
        rules_apply(s, &d, end, p, out, r);
        EXPECT_FALSE(r.ok) << "nothing in parts";
    }
}
