// The record of the game in progress and its file "vm.record".
#include "vell_record.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "rules_record.h"
#include "vell_dict.h"
#include "vell_files.h"
#include "vell_replay_moves.h"
#include "vell_store_save.h"
#include "vell_state.h"
#include "zeb_main_loop.h"
#include "zeb_platform.h"
#include "zeb_settings.h"

namespace {

constexpr size_t RECORD_FILE_MAX = 8u << 20;  // a record file read back is cut here
constexpr uint32_t PLAYED_STEP = 4;           // the saved game's played-words list grows by 4

RulesRecord current;
bool replayable = false;
bool last_settled = true;  // the board took input again after the last move
unsigned serial = 0;

void add(RulesMove m)
{
    last_settled = false;
    m.time_ms = game.action_mode ? frame_clock.time - game.game_start_time : 0;
    current.moves.push_back(m);
}

void write_file(void)
{
    if (!replayable || replay_active()) return;
    const char *path = game_file_path(RECORD_FILE);
    if (!path) return;
    std::string text = rules_record_write(current);
    file_replace(path, text.data(), text.size());
}

}  // namespace

void record_new(uint32_t seed, bool action, bool reversed)
{
    current = RulesRecord{};
    current.seed = seed;
    current.action = action;
    current.reversed = reversed;
    replayable = true;
    last_settled = true;
    serial++;
}

namespace {

// The record the game left in "vm.record", if any.
bool record_from_file(RulesRecord &out)
{
    const char *path = game_file_path(RECORD_FILE);
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < RECORD_FILE_MAX) text.append(buf, got);
    std::fclose(f);
    std::string error;
    return rules_record_read(text, out, error);
}

bool reproduces(const RulesRecord &rec, const SavedGame *saved, uint32_t *rng)
{
    RulesState s;
    std::vector<std::string> words;
    if (rules_replay(rec, &vell_rules_dict, RulesParams{}, s, &words) != rec.moves.size()) return false;
    RulesResult caught_up;
    rules_counter_catch_up(s, RulesParams{}, caught_up);  // it did before the save
    if (s.score != saved->words[SAVE_W_SCORE] || words.size() != saved->played.count) return false;
    // What a resumed game keeps besides the board: the shields held, the
    // bars, the centre square used, the mode.
    const uint32_t *w = saved->words;
    if (s.key_held != (w[SAVE_W_KEY] != 0) || s.scrambler_held != (w[SAVE_W_SCRAMBLER] != 0) ||
        rules_bars_counted(s) != w[SAVE_W_BARS] || s.centre_used != (w[SAVE_W_CENTRE_USED] != 0) ||
        s.action != (w[SAVE_W_ACTION] != 0))
        return false;
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (s.blocks[i] != (saved->words[SAVE_W_CODES + i] & 0xFFFF)) return false;
    for (uint32_t i = 0; i < saved->played.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&saved->played, i);
        if (!p->word || words[i] != p->word) return false;
    }
    *rng = s.rng;
    return true;
}

}  // namespace

int record_resume(const SavedGame *saved, uint32_t *rng)
{
    serial++;
    last_settled = true;
    RulesRecord candidate;
    bool have = replayable ? (candidate = current, true) : record_from_file(candidate);
    if (have && reproduces(candidate, saved, rng)) {
        // Resuming clears what the rules had pending (shields, bonus and
        // slidey blocks, the last word's marks) and forms the bars again.
        current = candidate;
        RulesMove m = {};
        m.kind = MOVE_RESUME;
        current.moves.push_back(m);
        replayable = true;
        write_file();
        return 1;
    }
    current = RulesRecord{};
    replayable = false;
    return 0;
}

void record_move(const RulesMove &m)
{
    RulesMove kept = {};
    kept.kind = m.kind;
    kept.count = m.count;
    kept.shown = m.shown;
    std::copy(m.cells, m.cells + m.count, kept.cells);
    add(kept);
    // The key and the scrambler are whole moves: the counter they end at is
    // the one the rules took them with.
    if (m.kind == MOVE_KEY || m.kind == MOVE_SCRAMBLER) {
        current.moves.back().shown_open = m.shown_open;
        last_settled = true;
    }
    if (m.kind != MOVE_WORD) write_file();  // a word's is written as its falls end
}

namespace {

// The counter's value into the last move when it is of kind; false when it
// is not.
bool stamp_last(rules_move_kind kind, uint32_t RulesMove::*value, uint32_t shown)
{
    if (current.moves.empty() || current.moves.back().kind != kind) return false;
    current.moves.back().*value = shown;
    return true;
}

}  // namespace

void record_falling(uint32_t shown)
{
    if (!stamp_last(MOVE_WORD, &RulesMove::shown_fall, shown)) stamp_last(MOVE_TIMEOUT, &RulesMove::shown_fall, shown);
}

void record_settled(uint32_t shown)
{
    if (stamp_last(MOVE_WORD, &RulesMove::shown_after, shown) ||
        stamp_last(MOVE_TIMEOUT, &RulesMove::shown_after, shown))
        write_file();
}

void record_board_open(uint32_t shown)
{
    if (last_settled || current.moves.empty()) return;
    current.moves.back().shown_open = shown;
    last_settled = true;
    write_file();
}

std::string record_text(void)
{
    return replayable ? rules_record_write(current) : std::string();
}

void record_write(void)
{
    write_file();
}

size_t record_move_count(void)
{
    return current.moves.size();
}

SavedGame *record_recover(void)
{
    if (replay_active()) return nullptr;
    RulesRecord rec;
    if (!record_from_file(rec) || rec.moves.empty()) return nullptr;
    // The record played through the rules as the game played it, keeping
    // each word's castle and stage.
    RulesState s = rules_new_game(rec.seed, rec.action);
    s.reversed = rec.reversed;
    SavedGame *saved = zeb_new_zeroed<SavedGame>();
    saved->played.step = PLAYED_STEP;
    for (const RulesMove &m : rec.moves) {
        RulesState next;
        RulesResult r;
        rules_apply(s, &vell_rules_dict, m, RulesParams{}, next, r);
        if (!r.ok) break;
        s = next;
        for (const RulesEvent &e : r.events) {
            if (e.kind != EV_WORD) continue;
            PlayedWord p = {str_dup(r.word.c_str()), e.value, e.cell, e.cell2};
            array_push_copy(&saved->played, &p, sizeof p);
        }
    }
    RulesResult caught_up;
    rules_counter_catch_up(s, RulesParams{}, caught_up);  // as it does before a save
    // A finished game, or one the rules cannot follow, is not offered.
    if (s.game_over || saved->played.count == 0) {
        save_free(saved);
        return nullptr;
    }
    uint32_t *w = saved->words;
    w[SAVE_W_MAGIC] = SAVE_MAGIC;
    w[SAVE_W_VERSION] = SAVE_VERSION;
    w[SAVE_W_SCORE] = s.score;
    w[SAVE_W_CASTLE] = s.stage > 9 ? s.castle + 1 : s.castle;
    w[SAVE_W_STAGE] = s.stage > 9 ? castle_stage_at(w[SAVE_W_CASTLE], s.score) : s.stage;
    w[SAVE_W_BARS] = rules_bars_counted(s);
    w[SAVE_W_SCRAMBLER] = s.scrambler_held;
    w[SAVE_W_KEY] = s.key_held;
    w[SAVE_W_CENTRE_USED] = s.centre_used;
    w[SAVE_W_ACTION] = s.action;
    for (unsigned i = 0; i < RULES_CELLS; i++) w[SAVE_W_CODES + i] = s.blocks[i];
    w[SAVE_W_WORD_COUNT] = saved->played.count;
    w[SAVE_W_WORD_STEP] = PLAYED_STEP;
    return saved;
}

unsigned record_serial(void)
{
    return serial;
}

size_t record_settled_moves(void)
{
    if (!replayable) return 0;
    return current.moves.size() - (last_settled || current.moves.empty() ? 0 : 1);
}
