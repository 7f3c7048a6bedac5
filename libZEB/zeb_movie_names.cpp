// The fast lookup table of movie names: lookup, binding and building.
#include "zeb_movie_names.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "zeb_movie.h"

const movie_name_table *movie_names = nullptr;

uint32_t movie_names_hash(const char *name, uint32_t seed)
{
    uint32_t h = 2166136261u ^ seed;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        h ^= *p;
        h *= 16777619u;
    }
    // Finaliser: every input bit reaches every output bit.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

int32_t movie_names_index(const movie_name_table *t, const char *name)
{
    if (!t || !name || !t->slot_count || !t->bucket_count) return -1;
    uint32_t bucket = movie_names_hash(name, 0) % t->bucket_count;
    uint32_t slot = movie_names_hash(name, t->seeds[bucket]) % t->slot_count;
    const char *held = t->names[slot];
    return held && !std::strcmp(held, name) ? int32_t(slot) : -1;
}

// ---------------------------------------------------------------------------
// Binding

static void push_if(zeb_array *stack, Movie *m)
{
    if (m) array_push(stack, m);
}

void movie_names_bind(const movie_name_table *t, const zeb_array *list)
{
    if (!t) return;
    for (uint32_t i = 0; i < t->slot_count; i++) t->movies[i] = nullptr;
    zeb_array stack = {0, 0, 256, nullptr};
    for (uint32_t i = 0; i < list->count; i++) push_if(&stack, static_cast<Movie *>(array_get(list, i)));
    while (stack.count) {
        auto *m = static_cast<Movie *>(array_pop(&stack));
        if (m->name && m->type != MOVIE_REF) {
            int32_t slot = movie_names_index(t, m->name);
            if (slot >= 0) t->movies[slot] = m;
        }
        if (const zeb_array *children = movie_children(m))
            for (uint32_t i = 0; i < children->count; i++)
                push_if(&stack, static_cast<Movie *>(array_get(children, i)));
        if (m->type == MOVIE_DISPLAY_TEXT) {
            push_if(&stack, m->display_text.glyph_set);
            push_if(&stack, m->display_text.cursor);
        } else if (m->type == MOVIE_BOX) {
            push_if(&stack, m->box.child);
        }
    }
    array_free_storage(&stack);
}

// ---------------------------------------------------------------------------
// Scanning movie-language text for the names it defines

static constexpr std::string_view type_keywords[] = {
    "parallel",     "fork",         "box",          "mouse-action", "sequence",
    "glyph-set",    "display-text", "display",      "fill-rect",    "report",
    "wait",         "tween-linear", "tween-bezier", "tween-alpha",  "tween-color",
    "sound",        "music",        "delay",        "cargo",
};

// Zero bytes end the text a parser sees; here they just separate words.
static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}

static bool is_separator(char c)
{
    return std::strchr("(),{}[]", c) != nullptr && c != '\0';
}

namespace {
struct scanner {
    const char *p;
    const char *end;

    // Skips space and comments; false at the end of the text.
    bool skip(void)
    {
        for (;;) {
            while (p < end && is_space(*p)) p++;
            if (end - p >= 2 && p[0] == '/' && p[1] == '/') {
                while (p < end && *p != '\n') p++;
            } else if (end - p >= 4 && p[0] == '/' && p[1] == '*') {
                const char *q = p + 2;
                while (end - q >= 2 && !(q[0] == '*' && q[1] == '/')) q++;
                p = end - q >= 2 ? q + 2 : end;
            } else {
                return p < end;
            }
        }
    }

    // The next token's text (a quoted string is returned with its quotes).
    std::string_view next(void)
    {
        if (!skip()) return {};
        const char *start = p;
        if (*p == '"') {
            for (p++; p < end && *p != '"'; p++)
                if (*p == '\\' && p + 1 < end) p++;
            if (p < end) p++;
        } else if (is_separator(*p)) {
            p++;
        } else {
            while (p < end && !is_space(*p) && !is_separator(*p)) p++;
        }
        return {start, size_t(p - start)};
    }
};
}  // namespace

static bool is_type_keyword(std::string_view w)
{
    return std::find(std::begin(type_keywords), std::end(type_keywords), w) != std::end(type_keywords);
}

static bool is_number(std::string_view w)
{
    size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
    if (i == w.size()) return false;
    for (; i < w.size(); i++)
        if (!(w[i] >= '0' && w[i] <= '9') && w[i] != '.') return false;
    return true;
}

// A movie name: a plain word (no dash word, reference, colour, string,
// separator or number) that is no type keyword itself.
static bool is_name(std::string_view w)
{
    if (w.empty() || is_separator(w[0])) return false;
    if (w[0] == '-' || w[0] == '$' || w[0] == '#' || w[0] == '"') return false;
    return !is_number(w) && !is_type_keyword(w);
}

void movie_names_scan(const char *text, size_t length, zeb_array *names)
{
    scanner s{text, text + length};
    std::string_view w = s.next();
    while (!w.empty()) {
        std::string_view after = s.next();
        if (is_type_keyword(w) && is_name(after)) {
            array_push(names, str_dup_n(after.data(), after.size()));
            after = s.next();
        }
        w = after;
    }
}

// ---------------------------------------------------------------------------
// Building: hash and displace. Names fall into buckets by hash(name, 0); the
// buckets, largest first, each get the first seed that sends all their names
// to free slots.

static bool place_buckets(const std::vector<const char *> &names, uint32_t slots, uint32_t buckets,
                          std::vector<uint32_t> &seeds, std::vector<const char *> &table)
{
    std::vector<std::vector<const char *>> members(buckets);
    for (const char *n : names) members[movie_names_hash(n, 0) % buckets].push_back(n);
    std::vector<uint32_t> order(buckets);
    for (uint32_t i = 0; i < buckets; i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return members[a].size() > members[b].size(); });
    seeds.assign(buckets, 0);
    table.assign(slots, nullptr);
    std::vector<uint32_t> taken;
    for (uint32_t b : order) {
        if (members[b].empty()) break;
        bool placed = false;
        for (uint32_t seed = 1; seed < (1u << 20) && !placed; seed++) {
            taken.clear();
            placed = true;
            for (const char *n : members[b]) {
                uint32_t slot = movie_names_hash(n, seed) % slots;
                if (table[slot] || std::find(taken.begin(), taken.end(), slot) != taken.end()) {
                    placed = false;
                    break;
                }
                taken.push_back(slot);
            }
            if (placed) {
                seeds[b] = seed;
                for (size_t k = 0; k < taken.size(); k++) table[taken[k]] = members[b][k];
            }
        }
        if (!placed) return false;
    }
    return true;
}

movie_name_table *movie_names_build(const zeb_array *list)
{
    std::vector<const char *> names;
    for (uint32_t i = 0; i < list->count; i++) {
        const char *n = static_cast<const char *>(array_get(list, i));
        if (n) names.push_back(n);
    }
    std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const char *a, const char *b) { return !std::strcmp(a, b); }),
                names.end());
    uint32_t n = uint32_t(names.size());
    uint32_t slots = 2 * n + 1;
    uint32_t buckets = n / 2 + 1;
    std::vector<uint32_t> seeds;
    std::vector<const char *> table;
    while (!place_buckets(names, slots, buckets, seeds, table)) slots += slots / 2 + 1;

    movie_name_table *t = zeb_new_zeroed<movie_name_table>();
    t->slot_count = slots;
    t->bucket_count = buckets;
    auto *s = static_cast<uint32_t *>(zeb_alloc(buckets, sizeof(uint32_t)));
    std::copy(seeds.begin(), seeds.end(), s);
    t->seeds = s;
    auto **ns = static_cast<const char **>(zeb_alloc_zeroed(slots, ZEB_PTR));
    for (uint32_t i = 0; i < slots; i++) ns[i] = table[i] ? str_dup(table[i]) : nullptr;
    t->names = ns;
    t->movies = static_cast<Movie **>(zeb_alloc_zeroed(slots, ZEB_PTR));
    return t;
}

void movie_names_free(movie_name_table *t)
{
    if (!t) return;
    for (uint32_t i = 0; i < t->slot_count; i++) zeb_free(const_cast<char *>(t->names[i]));
    zeb_free(const_cast<const char **>(t->names));
    zeb_free(const_cast<uint32_t *>(t->seeds));
    zeb_free(t->movies);
    zeb_free(t);
}

// ---------------------------------------------------------------------------
// C++ source of a table

static void append_c_string(zeb_array *out, const char *s)
{
    text_append(out, "\"");
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; p++) {
        char buf[8];
        if (*p == '"' || *p == '\\') {
            buf[0] = '\\';
            buf[1] = char(*p);
            buf[2] = 0;
        } else if (*p < 32 || *p >= 127 || *p == '?') {
            // Three octal digits always end the escape; "?" avoids trigraphs.
            buf[0] = '\\';
            buf[1] = char('0' + (*p >> 6));
            buf[2] = char('0' + ((*p >> 3) & 7));
            buf[3] = char('0' + (*p & 7));
            buf[4] = 0;
        } else {
            buf[0] = char(*p);
            buf[1] = 0;
        }
        text_append(out, buf);
    }
    text_append(out, "\"");
}

char *movie_names_source(const movie_name_table *t, const char *symbol)
{
    zeb_array out = {0, 0, 4096, nullptr};
    text_append(&out, "// Generated by movie-names from the game's movie files. Do not edit.\n");
    text_append(&out, "#include \"zeb_movie_names.h\"\n\n");
    text_append(&out, "static const uint32_t seeds[] = {\n");
    for (uint32_t i = 0; i < t->bucket_count; i++) {
        char *line = str_printf("    %uu,\n", t->seeds[i]);
        text_append(&out, line);
        zeb_free(line);
    }
    text_append(&out, "};\n\nstatic const char *const names[] = {\n");
    for (uint32_t i = 0; i < t->slot_count; i++) {
        text_append(&out, "    ");
        if (t->names[i]) append_c_string(&out, t->names[i]);
        else text_append(&out, "nullptr");
        text_append(&out, ",\n");
    }
    char *tail = str_printf("};\n\nstatic Movie *movies[%u];\n\n"
                            "extern const movie_name_table %s;\n"
                            "const movie_name_table %s = {%uu, %uu, seeds, names, movies};\n",
                            t->slot_count, symbol, symbol, t->slot_count, t->bucket_count);
    text_append(&out, tail);
    zeb_free(tail);
    char *result = str_dup(text_c_str(&out));
    array_free_storage(&out);
    return result;
}
