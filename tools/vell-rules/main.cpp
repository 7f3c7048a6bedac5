// vell-rules: games played through the rules alone, no window, no movies.
//
//   vell-rules [--wad FILE] play [best|steady] [--seeds A-B] [--goal POINTS]
//              [--action] [--words N] [--record DIR]
//       plays one game per seed (default 1-10) with the chosen player until
//       game over, no word left, the goal or N words (default 5000); prints
//       one line per game and exits 1 when a game ended short of the goal.
//       --record DIR writes each game's record as DIR/seed-N.record.
//   vell-rules [--wad FILE] replay FILE
//       replays a game record and prints its final state and words.
//   vell-rules [--wad FILE] codes FILE
//       replays a game record and prints the final board's block codes as
//       vell-play's codes does.
//
// The word list is the one of data.wad (default: the program's folder).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "rules.h"
#include "rules_ai.h"
#include "rules_record.h"
#include "vell_bridge.h"
#include "zeb_platform.h"
#include "zeb_util.h"

namespace {

int usage(void)
{
    std::fprintf(stderr,
                 "usage: vell-rules [--wad FILE] play [best|steady] [--seeds A-B] [--goal POINTS] [--action]"
                 " [--words N] [--record DIR]\n"
                 "       vell-rules [--wad FILE] replay FILE\n"
                 "       vell-rules [--wad FILE] codes FILE\n");
    return 2;
}

void print_state(const RulesState &s)
{
    std::printf("score %u castle %u stage %u bars %u words %u key %u scrambler %u reversed %u game-over %u\n",
                s.score, s.castle, s.stage, rules_bars_counted(s), s.words, s.key_held, s.scrambler_held,
                s.reversed, s.game_over);
}

int play(const RulesDict &dict, int argc, char **argv)
{
    bool steady = false, action = false;
    unsigned first = 1, last = 10, max_words = 5000;
    uint32_t goal = 0;
    const char *record_dir = nullptr;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "best")) steady = false;
        else if (!std::strcmp(argv[i], "steady")) steady = true;
        else if (!std::strcmp(argv[i], "--action")) action = true;
        else if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%u-%u", &first, &last) == 1) last = first;
        } else if (!std::strcmp(argv[i], "--goal") && i + 1 < argc) goal = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--words") && i + 1 < argc) max_words = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--record") && i + 1 < argc) record_dir = argv[++i];
        else return usage();
    }
    RulesParams p;
    RulesAi ai;
    int failed = 0;
    for (unsigned seed = first; seed <= last; seed++) {
        RulesRecord rec;
        rec.seed = seed;
        rec.action = action;
        RulesState s = rules_new_game(seed, action), next;
        RulesResult r;
        unsigned words = 0;
        const char *end = "goal";
        while (!goal || s.score < goal) {
            if (s.game_over) {
                end = "game over";
                break;
            }
            if (words >= max_words) {
                end = "word limit";
                break;
            }
            RulesMove m;
            bool have = steady ? rules_ai_steady(s, dict, p, ai, m) : rules_ai_best(s, dict, ai, m);
            if (!have) {
                if (!action) {
                    end = "no word";
                    break;
                }
                m = RulesMove{};
                m.kind = MOVE_TIMEOUT;
            }
            rules_apply(s, &dict, m, p, next, r);
            if (!r.ok) {
                end = "refused";
                break;
            }
            rec.moves.push_back(m);
            s = next;
            if (m.kind == MOVE_WORD) words++;
        }
        bool short_of_goal = goal && s.score < goal;
        failed += short_of_goal;
        std::printf("seed %u: %s after %u words: ", seed, end, words);
        print_state(s);
        if (record_dir) {
            std::string path = std::string(record_dir) + "/seed-" + std::to_string(seed) + ".record";
            std::ofstream(path) << rules_record_write(rec);
        }
    }
    return failed ? 1 : 0;
}

int replay(const RulesDict &dict, const char *path, bool codes)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "vell-rules: cannot read %s\n", path);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    RulesRecord rec;
    std::string error;
    if (!rules_record_read(text.str(), rec, error)) {
        std::fprintf(stderr, "vell-rules: %s: %s\n", path, error.c_str());
        return 1;
    }
    RulesState s;
    std::vector<std::string> words;
    size_t applied = rules_replay(rec, &dict, RulesParams{}, s, &words);
    if (codes) {
        // The board as vell-play's codes prints it: a row a line, hexadecimal.
        for (unsigned r = 0; r < RULES_ROWS; r++)
            for (unsigned c = 0; c < RULES_COLUMNS; c++)
                std::printf("%s%04x%s", c ? " " : "", unsigned(s.blocks[rules_cell(c, r)]), c == RULES_COLUMNS - 1 ? "\n" : "");
    } else {
        print_state(s);
        for (const std::string &w : words) std::printf("%s\n", w.c_str());
    }
    if (applied != rec.moves.size()) {
        std::fprintf(stderr, "vell-rules: %s: move %zu refused\n", path, applied + 1);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string wad;
    int i = 1;
    if (i + 1 < argc && !std::strcmp(argv[i], "--wad")) {
        wad = argv[i + 1];
        i += 2;
    } else {
        char *folder = program_folder();
        wad = std::string(folder ? folder : ".") + "/data.wad";
        zeb_free(folder);
    }
    if (i >= argc) return usage();
    RulesDict dict;
    if (!bridge_dict_from_wad(wad.c_str(), dict)) return 1;
    if (!std::strcmp(argv[i], "play")) return play(dict, argc - i - 1, argv + i + 1);
    if (!std::strcmp(argv[i], "replay") && i + 2 == argc) return replay(dict, argv[i + 1], false);
    if (!std::strcmp(argv[i], "codes") && i + 2 == argc) return replay(dict, argv[i + 1], true);
    return usage();
}
