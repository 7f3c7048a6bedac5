// The dictionary: loading the letter tree and looking words up.
#include "vell_dict.h"

#include "zeb_util.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

uint32_t read_be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int parse_fail(char *error, size_t error_size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

int parse_fail(char *error, size_t error_size, const char *fmt, ...)
{
    if (error && error_size) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(error, error_size, fmt, args);
        va_end(args);
    }
    return 0;
}

// Parses the tree that starts at *cursor without recursion: `pending` holds
// the link fields still waiting for a node (the next link of a node whose
// child subtree is being read). Each entry stands for a distinct node read, so
// room for n entries is always enough.
int parse_tree(Dictionary *d, const uint8_t *nodes, uint32_t n, uint32_t *cursor,
               DictNode ***pending, unsigned letter, char *error, size_t error_size)
{
    DictNode **slot = &d->roots[letter];
    size_t depth = 0;
    for (;;) {
        if (*cursor >= n)
            return parse_fail(error, error_size,
                              "the tree of '%c' runs past the end of the %u node bytes",
                              'a' + letter, n);
        uint8_t byte = nodes[*cursor];
        uint8_t code = byte & 0x1f;
        if (code > DICT_ANY_CODE)
            return parse_fail(error, error_size, "bad letter code %u in node byte %u", code,
                              *cursor);
        bool root = slot == &d->roots[letter];
        if (root && (code != letter || (byte & DICT_SIBLING)))
            return parse_fail(error, error_size,
                              "node byte %u should be the lone root of the tree of '%c'",
                              *cursor, 'a' + letter);
        ++*cursor;
        DictNode *node = &d->pool[d->pool_next++];
        node->letter = code == DICT_ANY_CODE ? '.' : char('a' + code);
        node->count = 1;
        node->terminal = (byte & DICT_TERMINAL) != 0;
        *slot = node;
        if (byte & DICT_CHILD) {
            if (byte & DICT_SIBLING)
                pending[depth++] = &node->next;
            slot = &node->child;
        } else if (byte & DICT_SIBLING) {
            slot = &node->next;
        } else if (depth) {
            slot = pending[--depth];
        } else {
            return 1;
        }
    }
}

// Lays the nodes out again so that every sibling list is contiguous, lists
// in breadth-first order. A lookup then scans each level's siblings through
// adjacent memory instead of jumping over whole subtrees. Lists, their order
// and every link's meaning stay as read.
void relayout(Dictionary *d)
{
    unsigned n = d->pool_next;
    DictNode *fresh = zeb_new_zeroed<DictNode>(d->pool_size);
    // Queue of (first node of a list in the old pool, link to point at it).
    struct Pending {
        DictNode *head;
        DictNode **link;
    };
    Pending *queue = static_cast<Pending *>(zeb_alloc(n + DICT_LETTERS, sizeof(Pending)));
    unsigned q_head = 0, q_tail = 0, used = 0;
    for (unsigned i = 0; i < DICT_LETTERS; ++i)
        queue[q_tail++] = Pending{d->roots[i], &d->roots[i]};
    while (q_head < q_tail) {
        Pending p = queue[q_head++];
        *p.link = &fresh[used];
        for (DictNode *old = p.head; old; old = old->next) {
            DictNode *now = &fresh[used++];
            *now = *old;
            now->next = old->next ? now + 1 : nullptr;
            if (old->child)
                queue[q_tail++] = Pending{old->child, &now->child};
        }
    }
    zeb_free(queue);
    zeb_free(d->pool);
    d->pool = fresh;

    for (unsigned i = 0; i < DICT_LETTERS; ++i)
        for (DictNode *c = d->roots[i]->child; c; c = c->next)
            if (c->letter != '.' && !d->second[i][c->letter - 'a'])
                d->second[i][c->letter - 'a'] = c;
}

}  // namespace

int dict_parse(const uint8_t *bytes, size_t size, Dictionary **out, char *error,
               size_t error_size)
{
    *out = nullptr;
    if (!bytes || size < 8)
        return parse_fail(error, error_size, "the file has %zu bytes, too few for its header",
                          bytes ? size : 0);
    uint32_t n = read_be32(bytes + 4);
    if (n > size - 8)
        return parse_fail(error, error_size, "the header gives %u node bytes but the file holds %zu",
                          n, size - 8);
    if (n < DICT_LETTERS)
        return parse_fail(error, error_size, "%u node bytes cannot hold the 26 trees", n);
    const uint8_t *nodes = bytes + 8;

    Dictionary *d = zeb_new_zeroed<Dictionary>();
    d->match_size = DICT_MATCH_SIZE;
    d->pool = zeb_new_zeroed<DictNode>(n);
    d->pool_size = n;
    // Pending sibling links; each stands for a node read, so n are enough.
    DictNode ***pending = static_cast<DictNode ***>(zeb_alloc(n, ZEB_PTR));
    uint32_t cursor = 0;
    int ok = 1;
    for (unsigned i = 0; ok && i < DICT_LETTERS; ++i)
        ok = parse_tree(d, nodes, n, &cursor, pending, i, error, error_size);
    zeb_free(pending);
    if (!ok) {
        dict_free(d);
        return 0;
    }
    relayout(d);
    *out = d;
    return 1;
}

Dictionary *dict_load(SDL_RWops *stream, RulesDict *rules)
{
    if (!stream)
        zeb_fatal("Could not read the word list: no stream.");
    zeb_array buffer;
    array_init(&buffer);
    buffer.step = 65536;
    uint8_t chunk[16384];
    for (;;) {
        int got = SDL_RWread(stream, chunk, 1, sizeof chunk);
        if (got <= 0)
            break;
        text_append_bytes(&buffer, chunk, size_t(got));
    }
    Dictionary *d = nullptr;
    char error[160];
    int ok = dict_parse(static_cast<const uint8_t *>(buffer.items), buffer.count, &d, error,
                        sizeof error);
    if (ok && rules)
        ok = rules_dict_parse(static_cast<const uint8_t *>(buffer.items), buffer.count, *rules, error,
                              sizeof error);
    array_free_storage(&buffer);
    if (!ok)
        zeb_fatal("Malformed word list: %s.", error);
    return d;
}

void dict_free(Dictionary *dict)
{
    if (!dict)
        return;
    zeb_free(dict->pool);
    zeb_free(dict);
}

namespace {

bool lookup_text_ok(const char *word, size_t length, bool *wild)
{
    *wild = false;
    for (size_t i = 0; i < length; ++i) {
        char c = word[i];
        if (c == '.')
            *wild = true;
        else if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

// Siblings lie next to each other (see relayout), so the scan steps through
// the array rather than chasing next links.
const DictNode *child_with(const DictNode *node, char letter)
{
    const DictNode *c = node->child;
    if (!c)
        return nullptr;
    for (;; ++c) {
        if (c->letter == letter)
            return c;
        if (!c->next)
            return nullptr;
    }
}

// Depth-first wildcard search below node, which already matched text[0].
// On success spells the path from here into match[0..remaining).
const DictNode *wild_search(const DictNode *node, const char *text, size_t remaining,
                            char *match)
{
    if (remaining == 1) {
        if (!node->terminal)
            return nullptr;
        match[0] = node->letter;
        return node;
    }
    char want = text[1];
    for (const DictNode *c = node->child; c; c = c->next) {
        if (want != '.' && c->letter != want)
            continue;
        if (const DictNode *end = wild_search(c, text + 1, remaining - 1, match + 1)) {
            match[0] = node->letter;
            return end;
        }
    }
    return nullptr;
}

}  // namespace

const char *dict_lookup(Dictionary *dict, const char *word, size_t length, unsigned *count)
{
    if (count)
        *count = 0;
    bool wild;
    if (!dict || !word || length == 0 || !lookup_text_ok(word, length, &wild))
        return nullptr;

    if (!wild) {
        const DictNode *node = dict->roots[word[0] - 'a'];
        size_t i = 1;
        if (length >= 2) {
            node = dict->second[word[0] - 'a'][word[1] - 'a'];
            i = 2;
        }
        for (; node && i < length; ++i)
            node = child_with(node, word[i]);
        if (!node || !node->terminal)
            return nullptr;
        if (count)
            *count = node->count;
        return word;
    }

    memset(dict->match, 0, sizeof dict->match);
    if (length >= dict->match_size)
        return nullptr;
    for (unsigned i = 0; i < DICT_LETTERS; ++i) {
        const DictNode *root = dict->roots[i];
        if (!root || (word[0] != '.' && root->letter != word[0]))
            continue;
        if (const DictNode *end = wild_search(root, word, length, dict->match)) {
            if (count)
                *count = end->count;
            return dict->match;
        }
    }
    memset(dict->match, 0, sizeof dict->match);
    return nullptr;
}

int word_is_blocked(const char *text)
{
    return rules_word_blocked(text) ? 1 : 0;
}
