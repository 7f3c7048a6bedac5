// vell_store_save: the saved game ("vm.save").
#include "vell_store_save.h"

#include "rules.h"

#include <cstdio>
#include <cstring>

#include "vell_board.h"
#include "vell_state.h"
#include "zeb_settings.h"

namespace {

constexpr uint32_t PLAYED_STEP = 4;
// Larger files are not saved games (a game's words take a few kilobytes).
constexpr long SAVE_FILE_MAX = 64L * 1024 * 1024;

void put32(zeb_array *out, uint32_t v)
{
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    text_append_bytes(out, b, 4);
}

struct Reader {
    const uint8_t *p;
    size_t left;
    bool get32(uint32_t *v)
    {
        if (left < 4) return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }
};

}  // namespace

// The stage a score reaches in a castle before it is finished: 0 to 9, the
// stage the counter climbs to in that castle.
uint32_t castle_stage_at(uint32_t castle, uint32_t score)
{
    uint64_t start = uint64_t(RULES_CASTLE_POINTS) * castle;
    uint64_t stage = score > start ? (score - start) / RULES_STAGE_POINTS : 0;
    return stage < RULES_STAGE_MAX - 1 ? uint32_t(stage) : RULES_STAGE_MAX - 1;
}

void save_free(SavedGame *s)
{
    if (!s) return;
    for (uint32_t i = 0; i < s->played.count; i++) zeb_free(array_item<PlayedWord>(&s->played, i)->word);
    array_free_storage(&s->played);
    zeb_free(s);
}

SavedGame *save_from_game(void)
{
    SavedGame *s = zeb_new_zeroed<SavedGame>();
    uint32_t *w = s->words;
    w[SAVE_W_MAGIC] = SAVE_MAGIC;
    w[SAVE_W_VERSION] = SAVE_VERSION;
    w[SAVE_W_SCORE] = game.score;
    // Past stage 9 the castle is finished and the game resumes in the next
    // one. The castle-complete scroll counts the castle as it comes up, so
    // under the scroll the castle is already the next one.
    // Its stage is 0, unless the word that finished the castle also passed a
    // stage of the next one: a resumed game climbs to that stage on its first
    // frames, so the record holds it already.
    bool counted = game.pause == PAUSE_CASTLE_COMPLETE;
    w[SAVE_W_CASTLE] = game.stage > 9 && !counted ? game.castle + 1 : game.castle;
    w[SAVE_W_STAGE] = game.stage > 9 ? castle_stage_at(w[SAVE_W_CASTLE], game.score) : game.stage;
    w[SAVE_W_BARS] = bars_counted();
    w[SAVE_W_SCRAMBLER] = game.scrambler_icon ? 1 : 0;
    w[SAVE_W_KEY] = game.key_icon ? 1 : 0;
    w[SAVE_W_CENTRE_USED] = game.centre_special_used ? 1 : 0;
    w[SAVE_W_ACTION] = game.action_mode ? 1 : 0;
    for (unsigned i = 0; i < BOARD_CELLS; i++) w[SAVE_W_CODES + i] = block_code(game.grid[i]);
    s->played.step = PLAYED_STEP;
    for (uint32_t i = 0; i < game.played_words.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&game.played_words, i);
        if (!p->word || !*p->word) continue;
        PlayedWord copy = {str_dup(p->word), p->score, p->castle, p->stage};
        array_push_copy(&s->played, &copy, sizeof copy);
    }
    w[SAVE_W_WORD_COUNT] = s->played.count;
    w[SAVE_W_WORD_CAPACITY] = game.played_words.capacity;
    w[SAVE_W_WORD_STEP] = PLAYED_STEP;
    w[SAVE_W_SPARE] = 0;
    w[SAVE_W_EXTRA] = game.saved_extra;
    return s;
}

uint8_t *save_encode(const SavedGame *s, size_t *size)
{
    zeb_array out;
    array_init(&out);
    out.step = 1024;
    // Only words with text are written, and the counts say how many.
    uint32_t count = 0;
    for (uint32_t i = 0; i < s->played.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&s->played, i);
        if (p->word && *p->word) count++;
    }
    for (unsigned i = 0; i < SAVE_RECORD_WORDS; i++) put32(&out, i == SAVE_W_WORD_COUNT ? count : s->words[i]);
    put32(&out, count);
    for (uint32_t i = 0; i < s->played.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&s->played, i);
        if (!p->word || !*p->word) continue;
        uint32_t n = uint32_t(std::strlen(p->word)) + 1;
        put32(&out, p->score);
        put32(&out, p->castle);
        put32(&out, p->stage);
        put32(&out, n);
        text_append_bytes(&out, p->word, n);
    }
    *size = out.count;
    return static_cast<uint8_t *>(out.items);
}

SavedGame *save_decode(const uint8_t *bytes, size_t size)
{
    Reader in = {bytes, size};
    SavedGame *s = zeb_new_zeroed<SavedGame>();
    s->played.step = PLAYED_STEP;
    for (unsigned i = 0; i < SAVE_RECORD_WORDS; i++) {
        if (!in.get32(&s->words[i])) {
            save_free(s);
            return nullptr;
        }
    }
    if (s->words[SAVE_W_MAGIC] != SAVE_MAGIC || s->words[SAVE_W_VERSION] != SAVE_VERSION) {
        save_free(s);
        return nullptr;
    }
    s->words[SAVE_W_WORD_COUNT] = 0;
    s->words[SAVE_W_WORD_CAPACITY] = 0;
    s->words[SAVE_W_WORD_STEP] = PLAYED_STEP;
    s->words[SAVE_W_SPARE] = 0;
    uint32_t count = 0;
    bool ok = in.get32(&count);
    // Every word takes at least 16 bytes: a count the file cannot hold is damage.
    ok = ok && count <= in.left / 16;
    for (uint32_t i = 0; ok && i < count; i++) {
        PlayedWord p = {};
        uint32_t n = 0;
        ok = in.get32(&p.score) && in.get32(&p.castle) && in.get32(&p.stage) && in.get32(&n) && n <= in.left;
        if (!ok) break;
        p.word = static_cast<char *>(zeb_alloc_zeroed(size_t(n) + 1, 1));
        std::memcpy(p.word, in.p, n);
        in.p += n;
        in.left -= n;
        array_push_copy(&s->played, &p, sizeof p);
    }
    if (!ok) {
        save_free(s);
        return nullptr;
    }
    s->words[SAVE_W_WORD_COUNT] = s->played.count;
    return s;
}

SavedGame *save_read(const char *path)
{
    if (!path) return nullptr;
    FILE *f = std::fopen(path, "rb");
    if (!f) return nullptr;
    SavedGame *s = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size >= 0 && size <= SAVE_FILE_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
            uint8_t *bytes = static_cast<uint8_t *>(zeb_alloc(size_t(size) + 1, 1));
            if (std::fread(bytes, 1, size_t(size), f) == size_t(size)) s = save_decode(bytes, size_t(size));
            zeb_free(bytes);
        }
    }
    std::fclose(f);
    return s;
}

int save_write(const char *path)
{
    SavedGame *s = save_from_game();
    size_t size = 0;
    uint8_t *bytes = save_encode(s, &size);
    int ok = file_replace(path, bytes, size);
    zeb_free(bytes);
    save_free(s);
    return ok;
}
