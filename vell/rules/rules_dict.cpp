// The rules' dictionary: the shipped letter tree in a compact form.
#include "rules_dict.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool fail(char *error, size_t error_size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
bool fail(char *error, size_t error_size, const char *fmt, ...)
{
    if (error && error_size) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(error, error_size, fmt, args);
        va_end(args);
    }
    return false;
}

// The tree as read: first-child and next-sibling links.
struct Loose {
    uint8_t letter;      // 0..25, 26 for the wildcard
    bool terminal;
    int32_t child = -1, next = -1;
};

// Lays the loose tree out compactly, breadth first: every node's children
// contiguous in letter order. Wildcard nodes are left out (an exact lookup
// never matches them), and of two siblings with the same letter only the
// first counts, as an exact lookup finds only the first.
void compact(const std::vector<Loose> &loose, const int32_t roots[26], RulesDict &out)
{
    out.nodes.clear();
    out.nodes.push_back(RulesNode{0, 1});
    std::vector<int32_t> origin;  // compact index -> loose index (root: -1)
    origin.push_back(-1);
    // Depth first: a node's children are laid out together, and the blocks
    // of a subtree near each other, so a walk down the tree stays close.
    std::vector<uint32_t> stack = {0};
    while (!stack.empty()) {
        uint32_t at = stack.back();
        stack.pop_back();
        int32_t kids[26];
        for (int &k : kids) k = -1;
        if (origin[at] < 0) {
            for (unsigned i = 0; i < 26; i++) kids[i] = roots[i];
        } else {
            for (int32_t k = loose[size_t(origin[at])].child; k >= 0; k = loose[size_t(k)].next) {
                uint8_t l = loose[size_t(k)].letter;
                if (l < 26 && kids[l] < 0) kids[l] = k;
            }
        }
        uint32_t mask = 0;
        uint32_t first = uint32_t(out.nodes.size());
        for (unsigned i = 0; i < 26; i++) {
            if (kids[i] < 0) continue;
            mask |= 1u << i;
            out.nodes.push_back(RulesNode{loose[size_t(kids[i])].terminal ? RULES_NODE_TERMINAL : 0u, 0});
            origin.push_back(kids[i]);
        }
        out.nodes[at].mask |= mask;
        out.nodes[at].first = mask ? first : 0;
        for (uint32_t i = uint32_t(out.nodes.size()); i-- > first;) stack.push_back(i);
    }
    // Mark where the block-list's words end, so a walk needs no comparison.
    for (const char *const *entry = word_blocklist; **entry; ++entry) {
        uint32_t node = 0;
        for (const char *c = *entry; *c; c++) {
            node = *c >= 'a' && *c <= 'z' ? rules_dict_child(out, node, unsigned(*c - 'a')) : 0;
            if (!node) break;
        }
        if (node) out.nodes[node].mask |= RULES_NODE_BLOCKED;
    }
}

}  // namespace

bool rules_dict_parse(const uint8_t *bytes, size_t size, RulesDict &out, char *error, size_t error_size)
{
    out.nodes.clear();
    if (!bytes || size < 8) return fail(error, error_size, "the word list is shorter than its 8-byte header");
    uint32_t n = (uint32_t(bytes[4]) << 24) | (uint32_t(bytes[5]) << 16) | (uint32_t(bytes[6]) << 8) | bytes[7];
    if (n > size - 8) return fail(error, error_size, "the word list declares %u node bytes but holds %zu", n, size - 8);
    const uint8_t *nodes = bytes + 8;
    std::vector<Loose> loose;
    loose.reserve(n);
    std::vector<std::pair<int32_t, int>> slots;  // next links waiting for a node: (node, 1)
    int32_t roots[26];
    uint32_t cursor = 0;
    for (unsigned letter = 0; letter < 26; letter++) {
        // slot: where the next node read is linked: -1 the root, else (node, which)
        std::pair<int32_t, int> slot{-1, 0};
        slots.clear();
        for (;;) {
            if (cursor >= n)
                return fail(error, error_size, "the tree of '%c' runs past the end of the %u node bytes",
                            'a' + letter, n);
            uint8_t byte = nodes[cursor];
            uint8_t code = byte & 0x1f;
            if (code > 26) return fail(error, error_size, "bad letter code %u in node byte %u", code, cursor);
            bool root = slot.first < 0;
            if (root && (code != letter || (byte & 0x20)))
                return fail(error, error_size, "node byte %u should be the lone root of the tree of '%c'", cursor,
                            'a' + letter);
            cursor++;
            int32_t idx = int32_t(loose.size());
            loose.push_back(Loose{code, (byte & 0x80) != 0});
            if (root) roots[letter] = idx;
            else if (slot.second == 0) loose[size_t(slot.first)].child = idx;
            else loose[size_t(slot.first)].next = idx;
            if (byte & 0x40) {
                if (byte & 0x20) slots.push_back({idx, 1});
                slot = {idx, 0};
            } else if (byte & 0x20) {
                slot = {idx, 1};
            } else if (!slots.empty()) {
                slot = slots.back();
                slots.pop_back();
            } else {
                break;
            }
        }
    }
    compact(loose, roots, out);
    return true;
}

void rules_dict_from_words(const char *const *words, size_t count, RulesDict &out)
{
    std::vector<Loose> loose;
    int32_t roots[26];
    for (unsigned i = 0; i < 26; i++) {
        roots[i] = int32_t(loose.size());
        loose.push_back(Loose{uint8_t(i), false});
    }
    for (size_t w = 0; w < count; w++) {
        const char *word = words[w];
        size_t len = std::strlen(word);
        if (!len || word[0] < 'a' || word[0] > 'z') continue;
        int32_t at = roots[word[0] - 'a'];
        bool ok = true;
        for (size_t i = 1; i < len && ok; i++) {
            if (word[i] < 'a' || word[i] > 'z') {
                ok = false;
                break;
            }
            uint8_t l = uint8_t(word[i] - 'a');
            int32_t k = loose[size_t(at)].child, found = -1;
            for (; k >= 0; k = loose[size_t(k)].next)
                if (loose[size_t(k)].letter == l) found = k;
            if (found < 0) {
                found = int32_t(loose.size());
                loose.push_back(Loose{l, false, -1, loose[size_t(at)].child});
                loose[size_t(at)].child = found;
            }
            at = found;
        }
        if (ok) loose[size_t(at)].terminal = true;
    }
    compact(loose, roots, out);
}

uint32_t rules_dict_version(const RulesDict &d)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; i++) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 16777619u;
        }
    };
    for (const RulesNode &n : d.nodes) {
        mix(n.mask);
        mix(n.first);
    }
    return h;
}

bool rules_dict_has(const RulesDict &d, const char *word, size_t length)
{
    if (d.nodes.empty() || length == 0) return false;
    uint32_t node = 0;
    for (size_t i = 0; i < length; i++) {
        if (word[i] < 'a' || word[i] > 'z') return false;
        node = rules_dict_child(d, node, unsigned(word[i] - 'a'));
        if (!node) return false;
    }
    return rules_dict_terminal(d, node);
}

bool rules_word_blocked(const char *text)
{
    if (!text) return false;
    for (const char *const *entry = word_blocklist; **entry; ++entry)
        if (std::strcmp(*entry, text) == 0) return true;
    return false;
}
