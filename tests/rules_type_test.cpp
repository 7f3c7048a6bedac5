// Spelling by typing and the weak-word threshold, in the rules core alone:
// the paths a typed text takes (Q blocks, locked cells, a given beginning,
// best score first) and the points below which the next word is weak,
// checked against the weak-word rule itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules.h"
#include "rules_ai.h"
#include "rules_type.h"

namespace {

uint16_t L(char ch) { return uint16_t(ch - 'a' + 1); }
uint8_t at(unsigned c, unsigned r) { return uint8_t(rules_cell(c, r)); }

// Rows of letters ('.' an empty cell), top row first.
RulesState board_of(std::initializer_list<const char *> rows)
{
    RulesState s = {};
    unsigned r = 0;
    for (const char *row : rows) {
        for (unsigned c = 0; c < 10 && row[c]; c++) s.blocks[at(c, r)] = row[c] == '.' ? 0 : L(char(row[c] - 'A' + 'a'));
        r++;
    }
    return s;
}

std::string cells_text(const RulesTyped &t)
{
    std::string out;
    for (unsigned i = 0; i < t.count; i++)
        out += (i ? " " : "") + std::to_string(t.cells[i] / 10) + "," + std::to_string(t.cells[i] % 10);
    return out;
}

TEST(RulesType, PathsForTypedText)
{
    RulesState s = board_of({
        "CATXXXXXXX",
        "XAXXXXXXXX",
        "QUXXXXXXXX",
        "XIXXXXXXXX",
        "XXXXXXXXXX",
        "XXXXXXXXXX",
        "XXXXXXXXXX",
        "XXXXXXXXXX",
        "XXXXXXXXXX",
        "EEEEEEEEEE",
    });
    s.blocks[at(1, 1)] |= rules_bonus_kinds[0].code_bit;
    struct Case {
        const char *text;
        size_t paths;
        const char *best;  // cells of the first path, or "" for none
    } cases[] = {
        {"cat", 2, "0,0 1,1 2,0"},   // the bend through the bonus block (1,1) first
        {"ca", 2, "0,0 1,1"},
        {"z", 0, ""},                // no Z on the board
        {"ct", 0, ""},               // C and T do not touch
        {"q", 1, "0,2"},             // a Q as typed so far
        {"qu", 1, "0,2"},            // the "u" belongs to the Q block
        {"qui", 1, "0,2 1,3"},
        {"quu", 1, "0,2 1,2"},       // a second "u" is a U block
        {"cac", 0, ""},              // a block is used once
        {"Cat", 0, ""},              // lower-case letters only
        {"eeeeeeeeee", 1, "0,9 1,9 2,9 3,9 4,9 5,9 6,9 7,9 8,9 9,9"},
    };
    std::vector<RulesTyped> out;
    RulesTypeBoard b = rules_type_board(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        size_t n = rules_type_paths(b, c.text, nullptr, 0, out);
        if (std::string(c.text) == "eeeeeeeeee") {
            ASSERT_GE(n, 1u);
            EXPECT_EQ(cells_text(out[0]), c.best);  // the row read either way: the first walked
            continue;
        }
        ASSERT_EQ(n, c.paths);
        if (n) {
            EXPECT_EQ(cells_text(out[0]), c.best);
        }
        for (size_t i = 1; i < n; i++) EXPECT_GE(out[i - 1].score, out[i].score);
        for (size_t i = 0; i < n; i++) {
            EXPECT_TRUE(rules_path_clickable(s, out[i].cells, out[i].count));
            EXPECT_EQ(out[i].score, rules_path_score(s, out[i].cells, out[i].count));
        }
    }
}

TEST(RulesType, BeginningLockedCellsAndLength)
{
    RulesState s = board_of({
        "CATXXXXXXX",
        "XAXXXXXXXX",
    });
    std::vector<RulesTyped> out;
    RulesTypeBoard b = rules_type_board(s);
    ASSERT_EQ(rules_type_paths(b, "cat", nullptr, 0, out), 2u);
    // A given beginning: only the paths that go on from it.
    const uint8_t bent[] = {at(0, 0), at(1, 1)};
    ASSERT_EQ(rules_type_paths(b, "cat", bent, 2, out), 1u);
    EXPECT_EQ(cells_text(out[0]), "0,0 1,1 2,0");
    EXPECT_EQ(rules_type_paths(b, "ca", bent, 2, out), 1u);
    // A beginning that does not read the text: nothing.
    EXPECT_EQ(rules_type_paths(b, "cut", bent, 2, out), 0u);
    // A locked cell is never taken.
    b.locked[0] |= uint64_t(1) << at(1, 0);
    ASSERT_EQ(rules_type_paths(b, "cat", nullptr, 0, out), 1u);
    EXPECT_EQ(cells_text(out[0]), "0,0 1,1 2,0");
    b.locked[0] |= uint64_t(1) << at(1, 1);
    EXPECT_EQ(rules_type_paths(b, "cat", nullptr, 0, out), 0u);
    // Sixteen characters are refused; fifteen stand.
    RulesState e = board_of({"EEEEEEEEEE", "EEEEEEEEEE"});
    b = rules_type_board(e);
    EXPECT_GT(rules_type_paths(b, std::string(15, 'e'), nullptr, 0, out), 0u);
    EXPECT_LE(out.size(), RULES_TYPE_PATHS_MAX);
    EXPECT_EQ(rules_type_paths(b, std::string(16, 'e'), nullptr, 0, out), 0u);
    // The bars' rings lock cells of a rules state.
    e.bars_formed = 1;
    b = rules_type_board(e);
    EXPECT_EQ(rules_type_paths(b, "ee", nullptr, 0, out), 14u);  // row 1 but its two end cells
    for (const RulesTyped &t : out)
        for (unsigned i = 0; i < t.count; i++) EXPECT_FALSE(rules_cell_locked(e, t.cells[i]));
}

// The threshold against the rule: a word one point below it is weak, a word
// at it is not.
TEST(RulesType, WeakBelowAgreesWithTheRule)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> scores;  // played, oldest first
        uint32_t castle;
        uint8_t action;
        uint32_t below;  // expected, 0: no word can be weak
    } cases[] = {
        {"nine words: no verdict yet", std::vector<uint32_t>(9, 300), 0, 0, 0},
        {"ten equal words: the mean", std::vector<uint32_t>(10, 300), 0, 0, 300},
        {"action mode", std::vector<uint32_t>(12, 300), 0, 1, 0},
        {"spread", {100, 500, 100, 500, 100, 500, 100, 500, 100, 500}, 0, 0, 200},
        {"spread in castle 4", {100, 500, 100, 500, 100, 500, 100, 500, 100, 500}, 4, 0, 220},
        {"castle 20: the factor's floor", {100, 500, 100, 500, 100, 500, 100, 500, 100, 500}, 20, 0, 260},
        {"uneven", {60, 90, 240, 120, 660, 75, 300, 45, 180, 420, 135}, 1, 0, 127},
        {"only the newest 25", std::vector<uint32_t>(40, 1000), 2, 0, 1000},
    };
    cases[7].scores[0] = 1;  // out of the window: changes nothing
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = {};
        s.castle = c.castle;
        s.action = c.action;
        for (uint32_t score : c.scores) {
            s.recent[s.words % (RULES_WEAK_WINDOW + 1)] = score;
            s.words++;
        }
        uint32_t n = rules_weak_below(s);
        EXPECT_EQ(n, c.below);
        if (c.action) continue;
        if (n == 0) {
            for (uint32_t score : {0u, 1u, 50u, 300u}) EXPECT_FALSE(rules_ai_weak(s, score)) << score;
            continue;
        }
        EXPECT_TRUE(rules_ai_weak(s, n - 1));
        EXPECT_FALSE(rules_ai_weak(s, n));
    }
}

}  // namespace
