// scored_options: the service's settings and the one table of its options
// (name, argument, help, setter). The command line is read through it, and so
// can any other source of settings (a configuration file's "name = value"
// lines map onto the same names, without the leading "--").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ScoredOptions {
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string db = "./vell-scores.db";
    std::string key;  // the game's default key unless given
    std::string wad = "./data.wad";
    int64_t token_ttl_s = 24 * 60 * 60;
    unsigned threads = 0;  // 0: one per database connection the store keeps (4 at least)
    unsigned max_connections_per_address = 256;
    std::string trusted_proxy;
    unsigned max_sessions_per_address = 16;
    unsigned signins_per_minute = 30;
    bool verified_only = false;   // the best table holds verified plays only
    std::string public_url;       // the pages' address as players reach them ("": none given)
};

struct OptionEntry {
    const char *name;      // "listen" (given as --listen)
    const char *argument;  // "ADDR:PORT"
    const char *help;
    // false when the value is not one the option takes.
    bool (*set)(ScoredOptions *o, const char *value);
};

extern const OptionEntry SCORED_OPTIONS[];
extern const size_t SCORED_OPTION_COUNT;

// Sets one option by name (without "--"); false with the reason in error.
bool options_set(ScoredOptions *o, const char *name, const char *value, std::string *error);
// Reads the command line from argv[first]: 0 when it is good, 1 when help
// was asked for (printed), 2 after printing what is wrong and the usage.
// VELL_TNET_KEY gives the key when --key does not.
int options_parse(int argc, char **argv, int first, ScoredOptions *o);
void options_usage(FILE *to);
