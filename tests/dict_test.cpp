// Dictionary: the letter-tree loader, exact and wildcard lookup, block-list.
#include "vell_dict.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An encoder of its own, written from the file format, so that the loader is
// checked against the format rather than against the word list tool.
struct Node {
    // Set when the path from the tree's root down to this node spells a whole word, so a node can
    // end one word and still lead on to longer ones.
    bool terminal = false;
    // A std::map keeps the children sorted by character, so every sibling list is written in a
    // fixed order, and the loader's first wildcard match follows that same order.
    std::map<char, Node> kids;
};

// Writes each node as one byte and then its subtree, before its next sibling. The low bits hold
// the letter code (0 to 25 for 'a' to 'z', 26 for '.'), 0x20 means another sibling follows, 0x40
// means children follow and 0x80 means a word ends here. For example, a terminal 't' with no
// siblings is 19 | 0x80 = 0x93.
void encode_list(const std::map<char, Node> &list, Bytes &out)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        const Node &n = it->second;
        uint8_t b = uint8_t(it->first == '.' ? 26 : it->first - 'a');
        // Only the last entry of a list lacks 0x20, and that missing bit is the only thing that
        // tells a reader the list has ended.
        if (std::next(it) != list.end()) b |= 0x20;
        if (!n.kids.empty()) b |= 0x40;
        if (n.terminal) b |= 0x80;
        out.push_back(b);
        encode_list(n.kids, out);
    }
}

// Builds the 8-byte header: four fixed bytes, then the declared node count as a big-endian 32-bit
// value. The node bytes follow it. `declared` is separate from nodes.size() so that the tests can
// build headers that lie; for example, 26 is written as 00 00 00 1A.
Bytes file_with_nodes(const Bytes &nodes, uint32_t declared)
{
    Bytes f = {0xde, 0xad, 0xbe, 0xef, uint8_t(declared >> 24), uint8_t(declared >> 16),
               uint8_t(declared >> 8), uint8_t(declared)};
    f.insert(f.end(), nodes.begin(), nodes.end());
    return f;
}

Bytes encode_words(const std::vector<std::string> &words)
{
    // The format has 26 fixed roots, one per first letter in 'a' to 'z' order. Each word is
    // inserted below its first letter; "cat", for example, ends at roots[2].kids['a'].kids['t'].
    Node roots[26];
    for (const std::string &w : words) {
        Node *n = &roots[w[0] - 'a'];
        // Starts at index 1 because the root node already stands for the first letter.
        for (size_t i = 1; i < w.size(); ++i) n = &n->kids[w[i]];
        n->terminal = true;
    }
    Bytes nodes;
    for (int i = 0; i < 26; ++i) {
        // A root byte carries its own letter code and never the sibling bit. The loader checks
        // both, as the malformed-file cases show.
        uint8_t b = uint8_t(i);
        if (!roots[i].kids.empty()) b |= 0x40;
        if (roots[i].terminal) b |= 0x80;
        nodes.push_back(b);
        encode_list(roots[i].kids, nodes);
    }
    // The declared count is the exact number of node bytes, so the file is well formed.
    return file_with_nodes(nodes, uint32_t(nodes.size()));
}

// 26 bare roots: no words at all.
Bytes bare_roots()
{
    // Returns only the node bytes, without a header. Each root is a bare letter code with no
    // flags, so it has no children and is not a word.
    Bytes nodes;
    for (uint8_t i = 0; i < 26; ++i) nodes.push_back(i);
    return nodes;
}

Dictionary *parse_or_fail(const Bytes &file)
{
    Dictionary *d = nullptr;
    char error[160] = "";
    // EXPECT rather than ASSERT, so a failed parse is recorded and the (null) result is still
    // returned. The loader's error text is attached to the failure message.
    EXPECT_EQ(dict_parse(file.data(), file.size(), &d, error, sizeof error), 1) << error;
    return d;
}

// Lets DictPtr release the dictionary through dict_free when it leaves scope.
struct DictDeleter {
    void operator()(Dictionary *d) const { dict_free(d); }
};
using DictPtr = std::unique_ptr<Dictionary, DictDeleter>;

// Holds words that are prefixes of one another (cast, castle, castles) and words that share
// prefixes (quiet, quit). A lookup must therefore check the end-of-word flag, not just whether the
// path exists.
const std::vector<std::string> kSmallList = {
    "cast", "castle", "castles", "cat", "words", "word", "quiet", "quit", "zebra", "zoo", "aardvark",
};

std::string lookup(Dictionary *d, const std::string &word, unsigned *count = nullptr)
{
    const char *found = dict_lookup(d, word.data(), word.size(), count);
    return found ? std::string(found, strnlen(found, word.size())) : "<none>";
}

}  // namespace

TEST(DictLookup, ExactWordsOfASmallList)
{
    DictPtr d(parse_or_fail(encode_words(kSmallList)));
    ASSERT_TRUE(d);
    struct Case { const char *word; bool found; };
    const Case cases[] = {
        {"castle", true}, {"castles", true}, {"cast", true}, {"cat", true}, {"words", true},
        {"quiet", true}, {"zoo", true}, {"aardvark", true},
        {"castel", false}, {"qzx", false},
        {"cas", false},          // a prefix only
        {"castlesx", false},     // runs past the tree
        {"ca", false}, {"c", false}, {"z", false},
        {"Castle", false}, {"cast le", false}, {"castle!", false}, {"", false},
        {"quie", false}, {"wordss", false}, {"zebras", false}, {"b", false},
    };
    for (const Case &c : cases) {
        // Set to 99 first, so a lookup that never writes the count fails the 1-or-0 check.
        unsigned count = 99;
        const char *found = dict_lookup(d.get(), c.word, strlen(c.word), &count);
        EXPECT_EQ(found != nullptr, c.found) << c.word;
        EXPECT_EQ(count, c.found ? 1u : 0u) << c.word;
        if (found) {
            // Compares pointers, not text: an exact hit returns the pointer that was passed in.
            EXPECT_EQ(found, c.word) << "an exact lookup returns the word itself";
        }
    }
}

// Only the first `length` bytes are looked up. For example, "castx" with length 4 looks up "cast",
// which is a word.
TEST(DictLookup, UsesOnlyTheGivenLength)
{
    DictPtr d(parse_or_fail(encode_words(kSmallList)));
    struct Case { const char *text; size_t length; bool found; };
    const Case cases[] = {
        {"castx", 4, true},     // "cast"
        {"castle", 3, false},   // "cas"
        {"castles", 6, true},   // "castle"
        {"quietly", 5, true},   // "quiet"
        {"quietly", 4, false},  // "quie"
    };
    for (const Case &c : cases)
        EXPECT_EQ(dict_lookup(d.get(), c.text, c.length, nullptr) != nullptr, c.found)
            << std::string(c.text, c.length);
}

// A '.' in the pattern matches any letter, and the first match in tree order wins. The count stays
// 1 even when several words fit, as with "....". A match is copied into d->match, whose length
// must equal the pattern's.
TEST(DictLookup, Wildcards)
{
    DictPtr d(parse_or_fail(encode_words(kSmallList)));
    struct Case { const char *pattern; const char *match; };
    const Case cases[] = {
        {"c.stle", "castle"}, {".uiet", "quiet"}, {"wor.s", "words"}, {"castle.", "castles"},
        {"...", "cat"},          // first match in tree order: 'a' trees first, then "cat"
        {"....", "cast"},        // "cast" before "quit", "word"
        {"z..", "zoo"}, {".....", "quiet"}, {"qui.", "quit"},
        {"c.t.", "<none>"}, {"x..", "<none>"}, {"..", "<none>"}, {".", "<none>"},
        {"cas.les", "castles"}, {"........", "aardvark"}, {".........", "<none>"},
        {"c.sT", "<none>"},
    };
    for (const Case &c : cases) {
        unsigned count = 99;
        std::string got = lookup(d.get(), c.pattern, &count);
        EXPECT_EQ(got, c.match) << c.pattern;
        // A nonzero strcmp means a match was expected, so the count must be 1.
        EXPECT_EQ(count, strcmp(c.match, "<none>") ? 1u : 0u) << c.pattern;
        if (got != "<none>") {
            EXPECT_EQ(strlen(d->match), strlen(c.pattern)) << c.pattern;
        }
    }
}

// The 70-letter word is found exactly but not through a wildcard, while a 63-letter wildcard
// pattern still matches. The limit on wildcard matches lies between those two lengths.
TEST(DictLookup, WildcardLongerThanTheMatchBufferFindsNothing)
{
    std::string longword(70, 'a');
    DictPtr d(parse_or_fail(encode_words({longword})));
    EXPECT_EQ(lookup(d.get(), longword), longword);   // exact lookups have no limit
    std::string pattern = longword;
    pattern[69] = '.';
    EXPECT_EQ(lookup(d.get(), pattern), "<none>");
    pattern = std::string(63, 'a');
    pattern[10] = '.';
    DictPtr d63(parse_or_fail(encode_words({std::string(63, 'a')})));
    EXPECT_EQ(lookup(d63.get(), pattern), std::string(63, 'a'));
}

// A null text or a null dictionary yields null instead of being read.
TEST(DictLookup, NullArgumentsFindNothing)
{
    DictPtr d(parse_or_fail(encode_words(kSmallList)));
    EXPECT_EQ(dict_lookup(d.get(), nullptr, 3, nullptr), nullptr);
    EXPECT_EQ(dict_lookup(nullptr, "cat", 3, nullptr), nullptr);
}

TEST(DictLoad, HandMadeTrees)
{
    // Tree 'a' a single terminal node: "a" is a word. Tree 'b': b-(a|.)-t,
    // a wildcard node in the tree only matches a '.' in the text.
    Bytes nodes = bare_roots();
    // 0x80 is code 0 ('a') with only the end-of-word bit, so the one-letter word "a" exists.
    nodes[0] = 0x80;
    // b (child) / a (sibling, child) / t (end) / . (child) / t (end)
    const Bytes b_tree = {0x41, 0x60, 0x93, 0x5a, 0x93};
    nodes.erase(nodes.begin() + 1);
    // Replaces the bare 'b' root with the 5-byte tree, giving 26 - 1 + 5 = 30 node bytes.
    nodes.insert(nodes.begin() + 1, b_tree.begin(), b_tree.end());
    DictPtr d(parse_or_fail(file_with_nodes(nodes, uint32_t(nodes.size()))));
    ASSERT_TRUE(d);
    // pool_next equals all 30 bytes, which shows the loader walked every tree to its end.
    EXPECT_EQ(d->pool_next, nodes.size());
    EXPECT_EQ(lookup(d.get(), "a"), "a");
    EXPECT_EQ(lookup(d.get(), "bat"), "bat");
    EXPECT_EQ(lookup(d.get(), "bxt"), "<none>");
    // The pattern's '.' reaches the 'a' branch before the '.' node, so "bat" is the first match.
    EXPECT_EQ(lookup(d.get(), "b.t"), "bat");
    EXPECT_EQ(lookup(d.get(), "bb"), "<none>");
    EXPECT_EQ(lookup(d.get(), "c"), "<none>");
}

TEST(DictLoad, StreamLoadsTheSameAsBytes)
{
    Bytes file = encode_words(kSmallList);
    SDL_RWops *rw = SDL_RWFromConstMem(file.data(), int(file.size()));
    DictPtr d(dict_load(rw));
    SDL_RWclose(rw);
    // pool_size counts only the node bytes, not the 8-byte header. The stream is closed before the
    // dictionary is used, so the dictionary must not depend on it.
    EXPECT_EQ(d->pool_size, file.size() - 8);
    EXPECT_EQ(lookup(d.get(), "castle"), "castle");
    EXPECT_EQ(lookup(d.get(), "castel"), "<none>");
}

TEST(DictLoad, MalformedFilesAreRejected)
{
    Bytes ok = encode_words(kSmallList);
    Bytes runs_past = bare_roots();
    // 'z' is the last root, so no bytes remain for the child it claims.
    runs_past[25] |= 0x40;  // 'z' claims a child that is not there
    Bytes bad_code = bare_roots();
    bad_code.insert(bad_code.begin() + 1, 0x1b);  // code 27 under a child link
    // The inserted byte sits under 'a''s child link, and its code is above 26. The declared count
    // becomes 27 to cover it.
    bad_code[0] |= 0x40;
    Bytes wrong_root = bare_roots();
    // The fourth root must carry code 3 ('d') but carries 4.
    wrong_root[3] = 4;
    Bytes root_sibling = bare_roots();
    root_sibling[0] |= 0x20;
    Bytes deep_past = bare_roots();
    deep_past.resize(25);
    deep_past.push_back(25 | 0x40);  // 'z' with a child
    // Each 0x60 byte has both the sibling and child bits set, so no list below 'z' ever closes
    // before the data runs out.
    for (int i = 0; i < 5000; ++i) deep_past.push_back(0x40 | 0x20);  // never closes

    struct Case { const char *name; Bytes file; const char *reason; };
    const Case cases[] = {
        {"empty", {}, "too few for its header"},
        {"short header", Bytes(ok.begin(), ok.begin() + 7), "too few for its header"},
        {"header only, N 0", file_with_nodes({}, 0), "cannot hold the 26 trees"},
        {"N larger than the data", file_with_nodes(bare_roots(), 27), "the header gives 27"},
        {"N huge", file_with_nodes(bare_roots(), 0xffffffffu), "the header gives 4294967295"},
        {"N one short", file_with_nodes(Bytes(ok.begin() + 8, ok.end()), uint32_t(ok.size() - 9)),
         "runs past the end"},
        {"25 trees", file_with_nodes(Bytes(25, 0), 25), "cannot hold the 26 trees"},
        {"last tree runs past", file_with_nodes(runs_past, 26), "tree of 'z' runs past"},
        {"letter code 27", file_with_nodes(bad_code, 27), "bad letter code 27"},
        {"root of the wrong letter", file_with_nodes(wrong_root, 26), "root of the tree of 'd'"},
        {"root with a sibling", file_with_nodes(root_sibling, 26), "root of the tree of 'a'"},
        {"siblings that never end", file_with_nodes(deep_past, uint32_t(deep_past.size())),
         "runs past the end"},
    };
    for (const Case &c : cases) {
        // Starts as a non-null value, which proves that a failed parse writes null into the
        // out-pointer.
        Dictionary *d = reinterpret_cast<Dictionary *>(1);
        char error[160] = "";
        EXPECT_EQ(dict_parse(c.file.data(), c.file.size(), &d, error, sizeof error), 0) << c.name;
        EXPECT_EQ(d, nullptr) << c.name;
        // The error text must contain the case's reason. For "N one short", the declared count is
        // one byte less than the trees need.
        EXPECT_NE(strstr(error, c.reason), nullptr) << c.name << ": " << error;
    }
}

TEST(DictLoad, UnusedTrailingBytesAreTolerated)
{
    Bytes nodes = bare_roots();
    // 0x7f lies inside the declared region but after all 26 trees, so nothing reads it. The 0xff
    // after it lies beyond the declared count.
    nodes.push_back(0x7f);
    Bytes file = file_with_nodes(nodes, uint32_t(nodes.size()));
    file.push_back(0xff);
    DictPtr d(parse_or_fail(file));
    // 26 shows that parsing stopped after the trees, without touching the unused bytes.
    EXPECT_EQ(d->pool_next, 26u);
}

TEST(DictLoadDeathTest, MalformedStreamIsFatal)
{
    // The header declares 40 node bytes while only 26 follow. Through dict_load, the failure
    // prints this report and ends the process instead of returning.
    Bytes file = file_with_nodes(bare_roots(), 40);
    EXPECT_DEATH(
        {
            SDL_RWops *rw = SDL_RWFromConstMem(file.data(), int(file.size()));
            dict_load(rw);
        },
        "Error: Malformed word list: the header gives 40 node bytes but the file holds 26");
}

TEST(DictLoad, ShippedWordList)
{
    // ZEB_TEST_SOURCE_DIR must be defined at build time to point at the source tree. The word list
    // is read one word per line.
    std::ifstream in(ZEB_TEST_SOURCE_DIR "/data/words/words.txt");
    ASSERT_TRUE(in);
    std::vector<std::string> words;
    for (std::string w; std::getline(in, w);) words.push_back(w);
    ASSERT_GT(words.size(), 50000u);
    DictPtr d(parse_or_fail(encode_words(words)));
    struct Case { const char *word; bool found; };
    const Case cases[] = {
        {"castle", true}, {"words", true}, {"quiet", true}, {"queen", true}, {"zebra", true},
        {"castel", false}, {"qzx", false}, {"xii", false}, {"etc", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookup(d.get(), c.word) != "<none>", c.found) << c.word;
    for (const std::string &w : words) {
        // Every shipped word is 3 to 15 letters long and uses only 'a' to 'z'.
        ASSERT_GE(w.size(), 3u) << w;
        ASSERT_LE(w.size(), 15u) << w;
        ASSERT_EQ(w.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << w;
    }
}

// Membership is exact, case-sensitive and whole-word. Capitalised forms, prefixes, a trailing
// space, the empty string and null all give 0.
TEST(DictBlocklist, Membership)
{
    struct Case { const char *text; int blocked; };
    const Case cases[] = {
        {"fuck", 1}, {"motherfuckers", 1}, {"nigger", 1}, {"pickaninnies", 1}, {"wop", 1},
        {"shitty", 1}, {"castle", 0}, {"Fuck", 0}, {"fuc", 0}, {"fucks ", 0}, {"", 0},
        {nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(word_is_blocked(c.text), c.blocked) << (c.text ? c.text : "(null)");
}

TEST(DictBlocklist, WellFormed)
{
    std::set<std::string> seen;
    unsigned n = 0;
    // The list ends at an entry whose first character is NUL. Each entry before it must be 3 to 13
    // lowercase letters and appear only once, and the count must equal WORD_BLOCKLIST_SIZE.
    for (; word_blocklist[n][0]; ++n) {
        std::string w = word_blocklist[n];
        EXPECT_GE(w.size(), 3u) << w;
        EXPECT_LE(w.size(), 13u) << w;
        EXPECT_EQ(w.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << w;
        EXPECT_TRUE(seen.insert(w).second) << "twice: " << w;
    }
    EXPECT_EQ(n, WORD_BLOCKLIST_SIZE);
}

TEST(DictBlocklist, BlockedWordsStayFoundByTheTree)
{
    // The tree does not know the block-list: a list holding a blocked word
    // finds it, and the caller rejects it.
    DictPtr d(parse_or_fail(encode_words({"castle", "shit"})));
    const char *found = dict_lookup(d.get(), "shit", 4, nullptr);
    ASSERT_NE(found, nullptr);
    // Blocking is the caller's job: the tree returns the word, and only word_is_blocked rejects
    // it.
    EXPECT_EQ(word_is_blocked(found), 1);
    EXPECT_EQ(word_is_blocked(dict_lookup(d.get(), "castle", 6, nullptr)), 0);
}
