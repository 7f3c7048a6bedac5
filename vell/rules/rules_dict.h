// rules_dict: the rules' dictionary and block-list.
//
// The word list ships as a letter tree ("words/wordlist.dat": a 4-byte
// header word, N big-endian, then N node bytes; a node byte holds its letter
// code in bits 0..4 (26 is the wildcard '.'), 0x20 a next sibling, 0x40 a
// first child, 0x80 a word ends here; 26 trees 'a'..'z' written depth-first).
// rules_dict_parse reads it into a compact tree: every node keeps a 26-bit
// mask of the letters that continue it and the index of its first child, so
// a step down is one mask test and one bit count. Exact lookups only (the
// game spells words from blocks, which never hold the wildcard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr unsigned RULES_BLOCKLIST_SIZE = 117;
// The block-list: lower-case words that never count, ending with an empty entry.
extern const char *const word_blocklist[];

struct RulesNode {
    uint32_t mask;    // bit i: a child for 'a' + i; bit 31: a word ends here; bit 30: a block-listed word ends here
    uint32_t first;   // index of the first child (children in letter order)
};
constexpr uint32_t RULES_NODE_TERMINAL = 0x80000000u;
constexpr uint32_t RULES_NODE_BLOCKED = 0x40000000u;
constexpr uint32_t RULES_NODE_LETTERS = 0x03FFFFFFu;

struct RulesDict {
    std::vector<RulesNode> nodes;   // node 0: the root above the first letters
};

// The child of node for letter (0 for 'a'), or 0 for none.
inline uint32_t rules_dict_child(const RulesDict &d, uint32_t node, unsigned letter)
{
    const RulesNode &n = d.nodes[node];
    uint32_t bit = 1u << letter;
    if (!(n.mask & bit)) return 0;
    return n.first + uint32_t(__builtin_popcount(n.mask & (bit - 1)));
}
inline bool rules_dict_terminal(const RulesDict &d, uint32_t node)
{
    return (d.nodes[node].mask & RULES_NODE_TERMINAL) != 0;
}
// A word that counts ends at node: in the tree and not block-listed.
inline bool rules_dict_word_ends(const RulesDict &d, uint32_t node)
{
    return (d.nodes[node].mask & (RULES_NODE_TERMINAL | RULES_NODE_BLOCKED)) == RULES_NODE_TERMINAL;
}

// Builds the tree from a whole word list file image. Returns false, with a
// one-line reason in error (when given), for a file that is too short,
// declares more node bytes than it holds, has a bad letter code, a misplaced
// root, or trees that run past the node bytes. Reads only inside the bytes.
bool rules_dict_parse(const uint8_t *bytes, size_t size, RulesDict &out, char *error, size_t error_size);
// Builds the tree from a list of lower-case words (tests, tools).
void rules_dict_from_words(const char *const *words, size_t count, RulesDict &out);
// The dictionary's version: FNV-1a over the tree's nodes (the same word list
// and block-list give the same number on every machine).
uint32_t rules_dict_version(const RulesDict &d);
// 1 when the word (length characters, 'a'..'z') is in the tree.
bool rules_dict_has(const RulesDict &d, const char *word, size_t length);
// 1 when the text is one of the block-list's words.
bool rules_word_blocked(const char *text);
