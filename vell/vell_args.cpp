// vell_args: the command line of vell-castle.
#include "vell_args.h"

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "vell_replay_moves.h"
#include "zeb_game_methods.h"

// Starts zeroed; only the check pass in vell_parse_args sets its fields, so a field stays 0 unless
// its option appears on the command line.
VellArgs vell_args = {};

namespace {

// One row of the option table: an argument matches when it equals name or, if present, alias
// exactly; shown and help make up its usage line.
struct Option {
    const char *name, *alias;
    int values;  // arguments the option takes after it
    const char *shown, *help;
};

// The usage lists the options in this order. The values field tells both passes how many following
// arguments belong to the option.
constexpr Option OPTIONS[] = {
    {"-h", "--help", 0, "-h, --help", "show this help and exit"},
    {"-w", nullptr, 0, "-w", "play in a window"},
    {"-f", nullptr, 0, "-f", "play full screen"},
    {"-geom", nullptr, 1, "-geom WxH[xBPP]", "window size (and colour depth), e.g. -geom 1024x768"},
    {"--wad", nullptr, 1, "--wad FILE", "read the game's data from FILE instead of the installed data.wad"},
    {"--seed", nullptr, 1, "--seed N", "deal the first board from seed N (the same N, the same board)"},
    {"--replay", nullptr, 1, "--replay FILE", "play the game record FILE back (saves, scores and statistics untouched)"},
    {"--daily", nullptr, 0, "--daily", "play today's daily castle after the splash (asking first when a saved game waits)"},
    {"-A", "--noaudio", 0, "-A, --noaudio", "no sound or music"},
    {"-grayscale", nullptr, 0, "-grayscale", "draw in shades of grey"},
    {"-u", nullptr, 0, "-u", "present the whole screen every frame"},
    {"-U", nullptr, 2, "-U COLS ROWS", "present only what changed, found on a grid of COLS by ROWS cells"},
    {"-F", nullptr, 0, "-F", "with -u, present only every 16th frame"},
    {"-P", nullptr, 0, "-P", "start SDL without its parachute (its own signal handlers)"},
};

// Linear search over the table; anything not listed, including a stray value, gives null and ends
// the run as an unknown option.
const Option *option_named(const char *a)
{
    for (const Option &o : OPTIONS)
        if (!std::strcmp(a, o.name) || (o.alias && !std::strcmp(a, o.alias))) return &o;
    return nullptr;
}

// Prints the usage to out and ends the process with status; it never returns to the parser.
[[noreturn]] void usage_exit(FILE *out, int status)
{
    vell_usage(out);
    std::fflush(out);
    std::exit(status);
}

}  // namespace

void vell_usage(FILE *out)
{
    std::fprintf(out, "usage: vell-castle [OPTION]...\n");
    // Pads the shown column to 18 characters so the help texts line up.
    for (const Option &o : OPTIONS) std::fprintf(out, "  %-18s %s\n", o.shown, o.help);
    std::fprintf(out, "Options apply to this run only: they win over the saved preferences and are not saved.\n");
}

void vell_parse_args(int argc, char **argv)
{
    // The whole line is checked before anything is applied.
    for (int i = 1; i < argc; i++) {
        const Option *o = option_named(argv[i]);
        if (!o) {
            std::fprintf(stderr, "vell-castle: unknown option \"%s\"\n", argv[i]);
            usage_exit(stderr, 2);
        }
        // "-h" ends the run at once with status 0, without checking the arguments after it.
        if (!std::strcmp(o->name, "-h")) usage_exit(stdout, 0);
        // The option's values must all exist: with argc 3, "-U" at i = 1 needs 1 + 2 < 3, which
        // fails, so it is reported as missing a value.
        if (i + o->values >= argc) {
            std::fprintf(stderr, "vell-castle: %s needs a value\n", argv[i]);
            usage_exit(stderr, 2);
        }
        // Both "-w" and "-f" set the same flag: it records that the window mode is fixed for this
        // run, not which mode was chosen.
        if (!std::strcmp(o->name, "-w") || !std::strcmp(o->name, "-f")) vell_args.full_screen = 1;
        if (!std::strcmp(o->name, "-geom")) {
            vell_args.size = 1;
            const char *x = std::strchr(argv[i + 1], 'x');
            // A second 'x' after the first means a colour depth was given: "1024x768x32" sets
            // depth, "1024x768" does not.
            if (x && std::strchr(x + 1, 'x')) vell_args.depth = 1;
        }
        if (!std::strcmp(o->name, "--replay")) {
            std::string error;
            // The replay is loaded during the check pass; a failure ends the run with status 2
            // without printing the usage.
            if (!replay_load(argv[i + 1], true, error)) {
                std::fprintf(stderr, "vell-castle: %s: %s\n", argv[i + 1], error.c_str());
                std::exit(2);
            }
        }
        // Steps over the option's values so they are not taken as options.
        i += o->values;
    }
    // The engine's parser sees every option but the game's own.
    std::vector<char *> engine_args;
    for (int i = 0; i < argc; i++) {
        // Only "--replay" and its file are removed. argv[0] and every other argument, including
        // the game's other options, pass through.
        if (i > 0 && !std::strcmp(argv[i], "--replay")) {
            i++;
            continue;
        }
        engine_args.push_back(argv[i]);
    }
    // The argument vector ends with a null entry, which the count passed to the engine's parser
    // leaves out.
    engine_args.push_back(nullptr);
    // Nothing is applied when there are no game methods or no parent parser.
    zeb_game_methods *parent = game_methods ? game_methods->parent : nullptr;
    if (parent && parent->parse_args) parent->parse_args(int(engine_args.size() - 1), engine_args.data());
}
