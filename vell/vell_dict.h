// vell_dict: the dictionary (a letter tree read from "words/wordlist.dat")
// and the block-list of words that never count.
//
// Word list file, all integers big-endian:
//
//   header word (4, ignored)   N (4)   N node bytes
//
// Node byte: bits 0..4 letter code (0..25 'a'..'z', 26 '.'), 0x20 has a next
// sibling, 0x40 has a first child, 0x80 a word ends here. The file holds the
// 26 trees of the words beginning with 'a' .. 'z' one after the other, each
// written depth-first: a node, then its first child's subtree, then its next
// sibling's subtree. A tree's root is its first letter and has no sibling.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules_dict.h"

struct SDL_RWops;

struct DictNode {
    char letter;      // 'a'..'z' or '.'
    uint8_t count;    // always 1; the match count of a lookup
    int terminal;     // a word ends here
    DictNode *next;   // next sibling: same position, another letter
    DictNode *child;  // first node of the next position
};

constexpr unsigned DICT_MATCH_SIZE = 64;
constexpr unsigned DICT_LETTERS = 26;
constexpr uint8_t DICT_ANY_CODE = 26;  // letter code of '.'
constexpr uint8_t DICT_SIBLING = 0x20;
constexpr uint8_t DICT_CHILD = 0x40;
constexpr uint8_t DICT_TERMINAL = 0x80;

struct Dictionary {
    DictNode *roots[DICT_LETTERS];  // root of the tree for 'a' + i
    char match[DICT_MATCH_SIZE];    // spelled-out match of a wildcard lookup
    unsigned match_size;            // DICT_MATCH_SIZE
    DictNode *pool;                 // all nodes, in file order
    unsigned pool_next;             // nodes handed out
    unsigned pool_size;             // N
    // Shortcut past the widest sibling lists: the node of the second letter
    // of every two-letter beginning ('a' + i, 'a' + j), or none.
    DictNode *second[DICT_LETTERS][DICT_LETTERS];
};

// Builds a dictionary from a whole word list file image. Returns 1 and the
// new dictionary in *out, or 0 with a one-line reason in error (when given)
// for a file that is too short, declares more node bytes than it holds, has a
// bad letter code or a misplaced root, or whose trees run past the node bytes.
// Reads only inside bytes[0..size) and writes only inside the pool of N nodes.
int dict_parse(const uint8_t *bytes, size_t size, Dictionary **out, char *error,
               size_t error_size);

// Reads the whole stream (an archive member) and builds its dictionary, and
// the rules' form of it into rules when given; a malformed word list is
// fatal. The stream is left open.
Dictionary *dict_load(SDL_RWops *stream, RulesDict *rules = nullptr);

void dict_free(Dictionary *dict);

// Looks a word of `length` characters up. Characters other than 'a'..'z' and
// '.' find nothing. Without '.', returns word itself when the dictionary has
// it; with '.', each '.' stands for any letter and the first match in
// alphabetical tree order is spelled out in dict->match and returned. None
// when nothing matches. *count (when given) receives the match count, 0 for
// none.
const char *dict_lookup(Dictionary *dict, const char *word, size_t length, unsigned *count);

// 1 when text is one of the block-list's words (exact, case-sensitive), 0 for
// none or any other text.
int word_is_blocked(const char *text);

// The block-list (the rules' own, rules_dict.h).
constexpr unsigned WORD_BLOCKLIST_SIZE = RULES_BLOCKLIST_SIZE;
