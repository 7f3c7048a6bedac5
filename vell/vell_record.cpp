// The record of the game in progress and its file "vm.record".
#include "vell_record.h"

#include "rules_record.h"
#include "vell_files.h"
#include "vell_state.h"
#include "zeb_main_loop.h"
#include "zeb_platform.h"
#include "zeb_settings.h"

namespace {

RulesRecord current;
bool replayable = false;

uint32_t shown_now(void)
{
    return game.shown_score == game.score ? RULES_SHOWN_CAUGHT_UP : game.shown_score;
}

void add(RulesMove m)
{
    m.shown = shown_now();
    m.time_ms = game.action_mode ? frame_clock.time - game.game_start_time : 0;
    current.moves.push_back(m);
}

void write_file(void)
{
    if (!replayable) return;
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
}

void record_from_board(void)
{
    current = RulesRecord{};
    replayable = false;
}

void record_word(const Cell *cells, uint32_t count)
{
    RulesMove m = {};
    m.kind = MOVE_WORD;
    for (uint32_t i = 0; i < count && i < RULES_PATH_MAX; i++) m.cells[m.count++] = uint8_t(rules_cell(cells[i].c, cells[i].r));
    add(m);
}

void record_word_settled(void)
{
    if (current.moves.empty() || current.moves.back().kind != MOVE_WORD) return;
    current.moves.back().shown_after = shown_now();
    write_file();
}

void record_key(void)
{
    RulesMove m = {};
    m.kind = MOVE_KEY;
    add(m);
    write_file();
}

void record_scrambler(void)
{
    RulesMove m = {};
    m.kind = MOVE_SCRAMBLER;
    add(m);
    write_file();
}

void record_timeout(void)
{
    RulesMove m = {};
    m.kind = MOVE_TIMEOUT;
    add(m);
    write_file();
}

std::string record_text(void)
{
    return replayable ? rules_record_write(current) : std::string();
}
