// The word finder. First against small dictionaries on boards made here (a Q
// reading "qu", or "uq" backwards; the lengths a player can click; locked
// rings; the block-list; the best of several selections; the order). Then
// vell-play's find on boards set up from saved games (Q blocks, bonus blocks,
// locked rings, the reversed words mode, dealt boards) against a brute-force
// search of the shipped word list written here from the rules: every word
// the brute force finds and no other, each with the best score any selection
// of it earns, each listed selection spelling its word and earning its score.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vell_bars.h"
#include "vell_dict.h"
#include "vell_finder.h"
#include "vell_state.h"

#ifndef ZEB_TEST_BIN_DIR
#define ZEB_TEST_BIN_DIR "."
#endif
#ifndef ZEB_TEST_SOURCE_DIR
#define ZEB_TEST_SOURCE_DIR "."
#endif
#ifndef VELL_TEST_WAD
#define VELL_TEST_WAD ""
#endif

namespace {

// ---------------------------------------------------------------------------
// Dictionaries and boards made here

// An encoder of the word list format of its own.
struct TreeNode {
    bool terminal = false;
    std::map<char, TreeNode> kids;
};

void encode_list(const std::map<char, TreeNode> &list, std::vector<uint8_t> &out)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        uint8_t b = uint8_t(it->first - 'a');
        if (std::next(it) != list.end()) b |= DICT_SIBLING;
        if (!it->second.kids.empty()) b |= DICT_CHILD;
        if (it->second.terminal) b |= DICT_TERMINAL;
        out.push_back(b);
        encode_list(it->second.kids, out);
    }
}

Dictionary *dictionary_of(const std::vector<std::string> &words)
{
    TreeNode roots[26];
    for (const std::string &w : words) {
        TreeNode *n = &roots[w[0] - 'a'];
        for (size_t i = 1; i < w.size(); i++) n = &n->kids[w[i]];
        n->terminal = true;
    }
    std::vector<uint8_t> nodes;
    for (int i = 0; i < 26; i++) {
        uint8_t b = uint8_t(i);
        if (!roots[i].kids.empty()) b |= DICT_CHILD;
        if (roots[i].terminal) b |= DICT_TERMINAL;
        nodes.push_back(b);
        encode_list(roots[i].kids, nodes);
    }
    std::vector<uint8_t> file = {0, 0, 0, 0, uint8_t(nodes.size() >> 24), uint8_t(nodes.size() >> 16),
                                 uint8_t(nodes.size() >> 8), uint8_t(nodes.size())};
    file.insert(file.end(), nodes.begin(), nodes.end());
    Dictionary *d = nullptr;
    char error[160];
    EXPECT_TRUE(dict_parse(file.data(), file.size(), &d, error, sizeof error)) << error;
    return d;
}

// The game record's board from ten rows of letters ('.' an empty cell); the
// blocks carry a bare letter movie (its char_code is all the rules read).
class FinderBoard : public ::testing::Test {
protected:
    Dictionary *dict = nullptr;
    zeb_array found = {};

    void TearDown() override
    {
        for (Block *&b : game.grid) {
            if (!b) continue;
            zeb_free(b->letter);
            zeb_free(b->bonus);
            zeb_free(b);
            b = nullptr;
        }
        game.bars_formed = game.bars_pending = game.bars_forming = 0;
        game.reversed_words = 0;
        finder_free(&found);
        dict_free(dict);
    }

    void board(std::vector<std::string> rows)
    {
        rows.resize(BOARD_ROWS, std::string(BOARD_COLUMNS, '.'));
        for (unsigned r = 0; r < BOARD_ROWS; r++)
            for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
                char ch = c < rows[r].size() ? rows[r][c] : '.';
                if (ch == '.') continue;
                Block *b = zeb_new_zeroed<Block>();
                b->letter = zeb_new_zeroed<Movie>();
                b->letter->char_code = uint32_t(ch - 'A');
                game.grid[c * BOARD_ROWS + r] = b;
            }
    }

    void bonus(unsigned c, unsigned r, unsigned kind)
    {
        Block *b = game.grid[c * BOARD_ROWS + r];
        b->bonus = zeb_new_zeroed<BonusKind>();
        *b->bonus = bonus_kinds[kind];
    }

    void words(const std::vector<std::string> &list)
    {
        dict = dictionary_of(list);
    }

    // word -> "score c,r c,r ..."
    std::map<std::string, std::string> run()
    {
        finder_run(dict, &found);
        std::map<std::string, std::string> out;
        for (uint32_t i = 0; i < found.count; i++) {
            const FoundWord *f = array_item<FoundWord>(&found, i);
            std::string text = std::to_string(f->score);
            for (unsigned k = 0; k < f->count; k++)
                text += " " + std::to_string(f->cells[k].c) + "," + std::to_string(f->cells[k].r);
            EXPECT_EQ(out.count(f->word), 0u) << f->word << " listed twice";
            out[f->word] = text;
        }
        return out;
    }
};

TEST_F(FinderBoard, AQBlockReadsQu)
{
    board({"QIT", "XAK"});
    words({"quit", "qua", "quak", "qit", "uit"});
    auto w = run();
    // Q, I, T: 4 characters, (6 + 1 + 1) * 15.
    EXPECT_EQ(w["quit"], "120 0,0 1,0 2,0");
    EXPECT_EQ(w["qua"], "105 0,0 1,1");
    EXPECT_EQ(w.count("quak"), 1u);
    // No Q without its u, and no U block to spell a u of its own.
    EXPECT_EQ(w.count("qit"), 0u);
    EXPECT_EQ(w.count("uit"), 0u);
}

TEST_F(FinderBoard, ReversedModeReadsEveryWordBackwards)
{
    board({"TAC", "QIT"});
    words({"cat", "tac", "uqit", "quit", "tiqu"});
    game.reversed_words = 1;
    auto w = run();
    // The selection T, A, C reads "cat": click T first. (Any path read
    // backwards is another path read forwards, so the mode changes the words
    // only where a Q stands, and the order of the clicks.)
    EXPECT_EQ(w["cat"], "60 0,0 1,0 2,0");
    EXPECT_EQ(w["tac"], "60 2,0 1,0 0,0");
    // Q, I, T clicked in that order read "quit" forwards, "tiuq" backwards;
    // clicked T, I, Q they read "tiqu", backwards "uqit". Of the two Ts the
    // first walked from the Q stays.
    EXPECT_EQ(w["uqit"], "120 0,0 1,1 0,1");
    EXPECT_EQ(w.count("quit"), 0u);
    EXPECT_EQ(w.count("tiqu"), 0u);
    // Back to the normal mode: the same board reads forwards.
    game.reversed_words = 0;
    w = run();
    EXPECT_EQ(w.count("tac"), 1u);
    EXPECT_EQ(w.count("quit"), 1u);
    EXPECT_EQ(w.count("tiqu"), 1u);
    EXPECT_EQ(w["cat"], "60 2,0 1,0 0,0");
    EXPECT_EQ(w.count("uqit"), 0u);
}

TEST_F(FinderBoard, OnlyLengthsAPlayerCanClick)
{
    // Row 0 and row 1 backwards make a path: A..J, then K..P, with Qs below.
    // A click on a new block with 15 bottom letters shown starts over, so
    // every block but the last one clicked spells at most 14 characters.
    board({"ABCDEFGHIJ", "XXXQPONMLK", "....QQ"});
    words({"abcdefghijklmno",     // 15 blocks: fine
           "abcdefghijklmnop",    // 16 blocks: the 16th click starts over
           "abcdefghijklmnqu",    // 14 blocks and a Q clicked last: 16 characters
           "abcdefghijklmnopqu",  // 16 blocks before a Q: no
           "abcdefghijklmnoqu"}); // 15 blocks before the Q: no
    auto w = run();
    EXPECT_EQ(w.count("abcdefghijklmno"), 1u);
    EXPECT_EQ(w.count("abcdefghijklmnop"), 0u);
    EXPECT_EQ(w.count("abcdefghijklmnqu"), 1u);
    EXPECT_EQ(w.count("abcdefghijklmnopqu"), 0u);
    EXPECT_EQ(w.count("abcdefghijklmnoqu"), 0u);
    // Backwards the last block clicked is the word's first: a Q there
    // ("uq" read backwards) may be the 15th and 16th characters.
    game.reversed_words = 1;
    std::string back = "jihgfedcba";
    dict_free(dict);
    words({"onmlk" + back, "ponmlk" + back, "uqnmlk" + back, "uqonmlk" + back});
    w = run();
    EXPECT_EQ(w.count("onmlk" + back), 1u);
    EXPECT_EQ(w.count("ponmlk" + back), 0u);
    EXPECT_EQ(w.count("uqnmlk" + back), 1u) << "14 blocks after the Q clicked last";
    EXPECT_EQ(w.count("uqonmlk" + back), 0u);
}

TEST_F(FinderBoard, LockedCellsAndEmptyCellsAreLeftOut)
{
    board({"CATXXXXXXX", "XDOGXXXXXX", "XXXXXXXXXX", "XXX.ANTXXX"});
    words({"cat", "dog", "ant", "xxx"});
    game.bars_formed = 1;  // the outer ring is locked
    auto w = run();
    EXPECT_EQ(w.count("cat"), 0u);
    EXPECT_EQ(w.count("dog"), 1u);
    EXPECT_EQ(w["ant"], "45 4,3 5,3 6,3");
    EXPECT_EQ(w.count("xxx"), 1u);
    game.bars_formed = 4;
    EXPECT_EQ(run().size(), 0u);
}

TEST_F(FinderBoard, BlockListedWordsNeverCount)
{
    board({"SHITS"});
    words({"shit", "shits", "hit", "hits", "its"});
    auto w = run();
    EXPECT_EQ(w.count("shit"), 0u);
    EXPECT_EQ(w.count("shits"), 0u);
    EXPECT_EQ(w.count("hit"), 1u);
    EXPECT_EQ(w.count("hits"), 1u);
    EXPECT_EQ(w.count("its"), 1u);
}

TEST_F(FinderBoard, EachWordOnceWithItsBestSelection)
{
    // CAT three ways: the T with a Boner-3x wins. STONE straight along row 3
    // doubles; bent down through row 4 it does not.
    board({"CAT", "TXT", "..", "STONE", "...N", "....E"});
    bonus(2, 1, 5);
    words({"cat", "stone"});
    auto w = run();
    EXPECT_EQ(w["cat"], "180 0,0 1,0 2,1");
    EXPECT_EQ(w["stone"], "150 0,3 1,3 2,3 3,3 4,3");
    // A Boner-3x on the lower N beats the line; of the two bent paths that
    // then earn 225 the first walked stays.
    bonus(3, 4, 5);
    w = run();
    EXPECT_EQ(w["stone"], "225 0,3 1,3 2,3 3,4 4,3");
    bonus(4, 5, 1);  // +100 on the lowest E
    w = run();
    EXPECT_EQ(w["stone"], "525 0,3 1,3 2,3 3,4 4,5");
}

TEST_F(FinderBoard, BestScoreFirstThenAlphabetical)
{
    board({"BAT", "EAR"});
    words({"bat", "tab", "ear", "era", "are", "bar", "bear", "tea", "eat", "rat"});
    run();
    ASSERT_GT(found.count, 3u);
    for (uint32_t i = 1; i < found.count; i++) {
        const FoundWord *a = array_item<FoundWord>(&found, i - 1), *b = array_item<FoundWord>(&found, i);
        EXPECT_TRUE(a->score > b->score || (a->score == b->score && std::string(a->word) < b->word))
            << a->word << " before " << b->word;
    }
}

TEST_F(FinderBoard, NothingWithoutADictionaryOrBlocks)
{
    board({});
    words({"cat"});
    EXPECT_EQ(run().size(), 0u);
    EXPECT_EQ(finder_run(nullptr, &found), 0u);
}

// ---------------------------------------------------------------------------
// vell-play's find against a brute force over the shipped word list

constexpr unsigned POINTS[26] = {1, 2, 2, 2, 1, 3, 2, 3, 1, 6, 3, 1, 2, 1, 1, 2, 6, 1, 1, 1, 1, 3, 3, 6, 3, 6};

struct PlayBoard {
    uint16_t code[BOARD_CELLS] = {};  // cell c * 10 + r
    bool locked[BOARD_CELLS] = {};
    bool reversed = false;
};

char letter_of(uint16_t code)
{
    unsigned v = code & 31u;
    return char('a' + (v ? v - 1 : 0));
}

// The score of a selection (cells in click order), from the rules.
int rule_score(const PlayBoard &b, const std::vector<int> &path)
{
    int letters = 0, added = 0, mult = 1, L = 0;
    for (int i : path) {
        uint16_t code = b.code[i];
        char ch = letter_of(code);
        L += ch == 'q' ? 2 : 1;
        int letter_mult = 1;
        if (code & 0x400) added += 50;
        else if (code & 0x800) added += 100;
        else if (code & 0x1000) letter_mult = 2;
        else if (code & 0x2000) letter_mult = 3;
        else if (code & 0x4000) mult *= 2;
        else if (code & 0x8000) mult *= 3;
        letters += int(POINTS[ch - 'a']) * 15 * letter_mult;
    }
    int n = int(path.size());
    bool row = true, col = true;
    for (int i : path) {
        row = row && i % 10 == path[0] % 10;
        col = col && i / 10 == path[0] / 10;
    }
    int dc = std::abs(path.back() / 10 - path[0] / 10), dr = std::abs(path.back() % 10 - path[0] % 10);
    bool diagonal = n >= 2 && dc + 1 == n && dr + 1 == n;
    int line = L >= 5 && (row || col || diagonal) ? 2 : 1;
    return mult * (letters + added) * line * (L > 5 ? L - 5 : 1);
}

bool neighbours(int a, int b)
{
    return a != b && std::abs(a / 10 - b / 10) < 2 && std::abs(a % 10 - b % 10) < 2;
}

// What the selection spells in click order.
std::string spelled(const PlayBoard &b, const std::vector<int> &path)
{
    std::string s;
    for (int i : path) {
        char ch = letter_of(b.code[i]);
        s += ch;
        if (ch == 'q') s += 'u';
    }
    return s;
}

// The best score of any selection a player can click that word_validate
// takes for the word, or -1.
int brute_best(const PlayBoard &b, const std::string &word)
{
    std::string target = word;
    if (b.reversed) std::reverse(target.begin(), target.end());
    int best = -1;
    std::vector<int> path;
    bool used[BOARD_CELLS] = {};
    std::function<void(size_t)> walk = [&](size_t at) {
        if (at == target.size()) {
            // Every block but the last one clicked: 14 characters at most.
            size_t last = letter_of(b.code[path.back()]) == 'q' ? 2 : 1;
            if (target.size() - last <= 14) best = std::max(best, rule_score(b, path));
            return;
        }
        for (int i = 0; i < int(BOARD_CELLS); i++) {
            if (used[i] || !b.code[i] || b.locked[i] || (!path.empty() && !neighbours(path.back(), i))) continue;
            char ch = letter_of(b.code[i]);
            std::string piece = ch == 'q' ? "qu" : std::string(1, ch);
            if (target.compare(at, piece.size(), piece) != 0) continue;
            used[i] = true;
            path.push_back(i);
            walk(at + piece.size());
            path.pop_back();
            used[i] = false;
        }
    };
    walk(0);
    return best;
}

const std::vector<std::string> &shipped_words(void)
{
    static std::vector<std::string> words;
    if (words.empty()) {
        std::ifstream in(std::string(ZEB_TEST_SOURCE_DIR) + "/data/words/words.txt");
        for (std::string w; std::getline(in, w);)
            if (!w.empty()) words.push_back(w);
    }
    return words;
}

struct FindRun {
    PlayBoard board;
    std::vector<std::string> lines;  // find's lines
    std::string error;
};

std::string shell_word(const std::string &s)
{
    return "'" + s + "'";
}

// Runs vell-play: the saved game of the description is @SAVE, the script's
// commands, then state, codes and find.
FindRun run_find(const std::string &description, const std::string &commands, unsigned seed)
{
    FindRun out;
    char dir_template[] = "/tmp/vell-finder.XXXXXX";
    const char *made = mkdtemp(dir_template);
    if (!made) {
        out.error = "no scratch folder";
        return out;
    }
    std::string dir = made, bin = ZEB_TEST_BIN_DIR;
    std::ofstream(dir + "/desc") << description;
    std::string save = dir + "/fixture.save", script = commands;
    for (size_t at; (at = script.find("@SAVE")) != std::string::npos;) script.replace(at, 5, save);
    std::ofstream(dir + "/script") << script << "settle\nstate\ncodes\nfind\n";
    std::system(("mkdir -p " + shell_word(dir + "/data/vell-castle")).c_str());
    std::ofstream(dir + "/data/vell-castle/vm.cnf") << "pref-hints=false\n";
    std::string cmd = shell_word(bin + "/vell-save") + " write " + shell_word(save) + " < " + shell_word(dir + "/desc") + " && " +
                      shell_word(bin + "/vell-play") + " --wad " + shell_word(VELL_TEST_WAD) + " --data-dir " +
                      shell_word(dir + "/data") + " --seed " + std::to_string(seed) + " " + shell_word(dir + "/script") +
                      " > " + shell_word(dir + "/out") + " 2> " + shell_word(dir + "/err");
    int status = std::system(cmd.c_str());
    std::ifstream in(dir + "/out");
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    if (status != 0) {
        std::ifstream err(dir + "/err");
        std::stringstream text;
        text << err.rdbuf();
        out.error = "vell-play failed: " + text.str();
    }
    std::system(("rm -rf " + shell_word(dir)).c_str());
    if (!out.error.empty()) return out;
    // state (ends with its "prompt" line), ten lines of codes, then find.
    size_t i = 0;
    unsigned bars = 0;
    for (; i < all.size(); i++) {
        std::istringstream s(all[i]);
        std::string name;
        unsigned value = 0;
        s >> name;
        if (name == "bars_formed" || name == "bars_pending" || name == "bars_forming") s >> value, bars += value;
        if (name == "reversed") s >> value, out.board.reversed = value != 0;
        if (name == "prompt") break;
    }
    if (i + 11 > all.size()) {
        out.error = "no codes in the output";
        return out;
    }
    for (unsigned r = 0; r < BOARD_ROWS; r++) {
        std::istringstream s(all[i + 1 + r]);
        for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
            unsigned code = 0;
            s >> std::hex >> code;
            out.board.code[c * 10 + r] = uint16_t(code);
            out.board.locked[c * 10 + r] = bars >= 4 || (bars && !(c >= bars && c < 10 - bars && r >= bars && r < 10 - bars));
        }
    }
    out.lines.assign(all.begin() + long(i) + 11, all.end());
    return out;
}

void compare_with_brute_force(const FindRun &run, const char *name)
{
    ASSERT_EQ(run.error, "") << name;
    const PlayBoard &b = run.board;
    std::map<std::string, int> listed;
    std::string previous;
    int previous_score = -1;
    for (const std::string &line : run.lines) {
        std::istringstream s(line);
        std::string word;
        int score = -1;
        s >> word >> score;
        std::vector<int> path;
        for (std::string cell; s >> cell;) {
            unsigned c = 10, r = 10;
            ASSERT_EQ(std::sscanf(cell.c_str(), "%u,%u", &c, &r), 2) << name << ": " << line;
            ASSERT_TRUE(c < 10 && r < 10) << name << ": " << line;
            path.push_back(int(c * 10 + r));
        }
        ASSERT_FALSE(path.empty()) << name << ": " << line;
        for (size_t k = 0; k < path.size(); k++) {
            EXPECT_TRUE(b.code[path[k]] && !b.locked[path[k]]) << name << ": " << line;
            EXPECT_TRUE(k == 0 || neighbours(path[k - 1], path[k])) << name << ": " << line;
            EXPECT_EQ(std::count(path.begin(), path.end(), path[k]), 1) << name << ": " << line;
        }
        std::string read = spelled(b, path);
        if (b.reversed) std::reverse(read.begin(), read.end());
        EXPECT_EQ(read, word) << name << ": " << line;
        EXPECT_EQ(rule_score(b, path), score) << name << ": " << line;
        EXPECT_TRUE(previous_score < 0 || score < previous_score || (score == previous_score && previous < word))
            << name << ": " << previous << " before " << word;
        previous = word;
        previous_score = score;
        EXPECT_EQ(listed.count(word), 0u) << name << ": " << word << " twice";
        listed[word] = score;
    }
    std::map<std::string, int> brute;
    for (const std::string &w : shipped_words()) {
        if (w.size() < 3 || word_is_blocked(w.c_str())) continue;
        int best = brute_best(b, w);
        if (best >= 0) brute[w] = best;
    }
    EXPECT_GT(brute.size(), 0u) << name;
    std::vector<std::string> differences;
    for (const auto &[w, score] : brute) {
        auto it = listed.find(w);
        if (it == listed.end())
            differences.push_back("find misses " + w + " " + std::to_string(score));
        else if (it->second != score)
            differences.push_back(w + " scores " + std::to_string(it->second) + ", best is " + std::to_string(score));
    }
    for (const auto &[w, score] : listed)
        if (!brute.count(w)) differences.push_back("find lists " + w + ", which no selection makes");
    for (size_t i = 0; i < differences.size() && i < 10; i++) ADD_FAILURE() << name << ": " << differences[i];
    EXPECT_EQ(differences.size(), 0u) << name;
}

constexpr const char *ROWS =
    "row 0 ACQAINTANC\n"
    "row 1 LOSTEDMASE\n"
    "row 2 QUIETRANGE\n"
    "row 3 SEQUOIALTS\n"
    "row 4 TONEMAKERS\n"
    "row 5 PLANTSHEAD\n"
    "row 6 BRIGHTCOLD\n"
    "row 7 WATERFIELD\n"
    "row 8 MOUNTAINSQ\n"
    "row 9 QUEENSLAND\n";

// Bonus blocks of every kind, a slidey block and a key shield among them.
constexpr const char *SPECIALS =
    "code 1 4 800f\n"   // O, Boner-3x
    "code 5 6 1014\n"   // T, Boner-2x-Letter
    "code 3 8 040e\n"   // N, Boner-50
    "code 7 2 080e\n"   // N, Boner-100
    "code 2 3 2011\n"   // Q, Boner-3x-Letter
    "code 4 5 4014\n"   // T, Boner-2x
    "code 8 4 0025\n"   // E, slidey
    "code 6 7 0109\n";  // I, key shield

class FinderBruteForce : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access(VELL_TEST_WAD, R_OK) != 0) GTEST_SKIP() << "no data archive at " << VELL_TEST_WAD;
        if (shipped_words().empty()) GTEST_SKIP() << "no word list in the source tree";
    }
};

TEST_F(FinderBruteForce, QBlocksAndBonusBlocks)
{
    compare_with_brute_force(run_find(std::string(ROWS) + SPECIALS, "load @SAVE\n", 1), "Q and bonus blocks");
}

TEST_F(FinderBruteForce, LockedRings)
{
    // Two bars form as the game loads; the specials outside lose their marks.
    compare_with_brute_force(run_find(std::string(ROWS) + SPECIALS + "bars 2\n", "load @SAVE\n", 1), "two bars");
    compare_with_brute_force(run_find(std::string(ROWS) + "bars 3\n", "load @SAVE\n", 1), "three bars");
}

TEST_F(FinderBruteForce, ReversedWordsMode)
{
    // REWARDS read backwards switches the mode on; the board refills.
    std::string rows = std::string(ROWS) + "row 1 SDRAWERXTS\n";
    std::string play = "load @SAVE\ncell 0 1\ncell 1 1\ncell 2 1\ncell 3 1\ncell 4 1\ncell 5 1\ncell 6 1\nkey return\n";
    FindRun run = run_find(rows, play, 3);
    EXPECT_TRUE(run.board.reversed);
    compare_with_brute_force(run, "reversed words");
}

TEST_F(FinderBruteForce, LongWords)
{
    // ACQUISITIVENESS (14 blocks, 15 characters) and ACKNOWLEDGEMENT (15
    // blocks) as snakes.
    std::string rows = "row 0 ACQISITIVE\nrow 1 XXXXXSSENX\nrow 5 ACKNOWLEDG\nrow 6 XXXXXTNEME\n"
                       "row 2 STREAMLINE\nrow 3 OVERTHECAT\nrow 4 RAINBOWSEA\nrow 7 PLAYGROUND\n";
    compare_with_brute_force(run_find(rows, "load @SAVE\n", 1), "long words");
}

TEST_F(FinderBruteForce, DealtBoards)
{
    for (unsigned seed : {1u, 7u, 12345u})
        compare_with_brute_force(run_find("", "new\n", seed), ("seed " + std::to_string(seed)).c_str());
}

}  // namespace
