// The game record a replay plays, and how far it has got.
#include "vell_replay_moves.h"

#include <cstdio>

#include "rules_record.h"

namespace {

// 8u << 20 is 8 MiB. Reading stops once the text reaches it, so up to one more 4096-byte chunk can
// still be appended past it.
constexpr size_t REPLAY_FILE_MAX = 8u << 20;

RulesRecord record;
bool loaded = false;
bool watching = false;  // vell-castle paces the moves (replay_tick)
bool dealt = false;
size_t done = 0;
bool stopped = false;

}  // namespace

bool replay_load(const char *path, bool watch, std::string &error)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        error = "cannot open the record";
        return false;
    }
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < REPLAY_FILE_MAX) text.append(buf, got);
    std::fclose(f);
    RulesRecord rec;
    // A failed read leaves the previous record and its progress as they were, since nothing is
    // assigned before this check.
    if (!rules_record_read(text, rec, error)) return false;
    record = rec;
    loaded = true;
    watching = watch;
    // A new load starts over: the seed must be dealt again and no move counts as made.
    dealt = false;
    done = 0;
    stopped = false;
    return true;
}

bool replay_active(void)
{
    return loaded;
}

bool replay_deal(uint32_t *seed, bool *action, bool *reversed)
{
    // Only the first call after a load hands out the seed; later calls return false and leave the
    // outputs untouched.
    if (!loaded || dealt) return false;
    dealt = true;
    *seed = record.seed;
    *action = record.action;
    *reversed = record.reversed;
    return true;
}

size_t replay_done(void)
{
    return done;
}

size_t replay_total(void)
{
    return record.moves.size();
}

const RulesMove *replay_next(void)
{
    return loaded && dealt && !stopped && done < record.moves.size() ? &record.moves[done] : nullptr;
}

const RulesMove *replay_last(void)
{
    // done reaches the record's size after the last move, so the upper check allows equality and
    // done - 1 stays inside.
    return loaded && dealt && done > 0 && done <= record.moves.size() ? &record.moves[done - 1] : nullptr;
}

bool replay_watching(void)
{
    return watching;
}

bool replay_dealt(void)
{
    return dealt;
}

void replay_advance(void)
{
    done++;
}

void replay_stop(void)
{
    // stopped is cleared only by the next replay_load.
    stopped = true;
}

bool replay_stopped(void)
{
    return stopped;
}
