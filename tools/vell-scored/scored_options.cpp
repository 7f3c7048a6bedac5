// The option table and its readers.
#include "scored_options.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vell_tnet_codec.h"

namespace {

// The whole text must be a number in [low, high]: empty text and trailing characters fail, and
// strtoll's clamped value on overflow falls outside the range.
bool number(const char *text, int64_t low, int64_t high, int64_t *out)
{
    char *end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (!*text || *end || n < low || n > high) return false;
    *out = n;
    return true;
}

bool set_listen(ScoredOptions *o, const char *value)
{
    std::string text = value;
    // The last colon splits host from port, so "[::1]:8470" gives host "::1" once the brackets go,
    // and ":8470" fails for lack of a host.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int64_t n;
    // Digits only, so "+80" or " 80" fail though strtoll would take them.
    if (port.find_first_not_of("0123456789") != std::string::npos || !number(port.c_str(), 0, 65535, &n))
        return false;
    unsigned char bytes[16];
    // The host must be a numeric address; nothing is stored unless both parts are valid.
    if (inet_pton(AF_INET, host.c_str(), bytes) != 1 && inet_pton(AF_INET6, host.c_str(), bytes) != 1) return false;
    o->host = host;
    o->port = int(n);
    return true;
}

bool set_address(std::string *to, const char *value)
{
    unsigned char bytes[16];
    // Stored as given; http_start brings it to canonical form. An empty value fails, so this
    // option cannot clear the proxy.
    if (inet_pton(AF_INET, value, bytes) != 1 && inet_pton(AF_INET6, value, bytes) != 1) return false;
    *to = value;
    return true;
}

template <typename T>
bool set_number(T *to, const char *value, int64_t low, int64_t high)
{
    int64_t n;
    // The ranges in the table keep n within T, e.g. threads 1 to 256.
    if (!number(value, low, high, &n)) return false;
    *to = T(n);
    return true;
}

bool set_yes_no(bool *to, const char *value)
{
    // Only lowercase "yes" or "no" are accepted.
    bool yes = std::strcmp(value, "yes") == 0;
    if (!yes && std::strcmp(value, "no") != 0) return false;
    *to = yes;
    return true;
}

// An http or https address of printable characters, kept without a final "/".
bool set_public_url(std::string *to, const char *value)
{
    std::string url = value;
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) return false;
    if (url.size() > 200) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '&' || c == ',')
            return false;
    while (!url.empty() && url.back() == '/') url.pop_back();
    *to = url;
    return true;
}

// options_parse tells yes-or-no options by this pointer, not by its text, so a flag entry must use
// YES_NO itself.
constexpr const char *YES_NO = "yes|no";

} // namespace

// Each entry gives the name without "--", the argument's form for usage and errors, the help, and
// a setter returning false on a bad value; usage lists them in this order.
const OptionEntry SCORED_OPTIONS[] = {
    {"listen", "ADDR:PORT", "where to listen (default 127.0.0.1:8470; port 0: the system chooses)",
     set_listen},
    {"db", "PATH|URL", "an SQLite file (default ./vell-scores.db) or a postgresql:// URL",
     [](ScoredOptions *o, const char *v) { return *v ? (o->db = v, true) : false; }},
    {"key", "KEY", "the 16-character scrambling key (default: $VELL_TNET_KEY, else the game's)",
     [](ScoredOptions *o, const char *v) { return std::strlen(v) == TNET_KEY_LENGTH ? (o->key = v, true) : false; }},
    {"wad", "PATH", "the archive holding the dictionary (default ./data.wad)",
     [](ScoredOptions *o, const char *v) { return *v ? (o->wad = v, true) : false; }},
    {"token-ttl", "SECONDS", "a token expires this long after its last use (default 86400)",
     [](ScoredOptions *o, const char *v) { return set_number(&o->token_ttl_s, v, 1, int64_t(10) * 365 * 86400); }},
    {"threads", "N", "event threads, which also run the database work (default 16)",
     [](ScoredOptions *o, const char *v) { return set_number(&o->threads, v, 1, 256); }},
    {"max-connections-per-address", "N", "open connections from one address (default 256)",
     [](ScoredOptions *o, const char *v) { return set_number(&o->max_connections_per_address, v, 1, 1000000); }},
    {"trusted-proxy", "ADDR",
     "a proxy whose connections name the client in the rightmost X-Forwarded-For entry (default none)",
     [](ScoredOptions *o, const char *v) { return set_address(&o->trusted_proxy, v); }},
    {"max-sessions-per-address", "N", "live sessions signed in from one address (default 16)",
     [](ScoredOptions *o, const char *v) { return set_number(&o->max_sessions_per_address, v, 1, 1000000); }},
    {"signins-per-minute", "N", "sign-ins from one address per minute (default 30)",
     [](ScoredOptions *o, const char *v) { return set_number(&o->signins_per_minute, v, 1, 1000000); }},
    {"verified-only", YES_NO, "keep plays no replay verified out of the best table (default no; alone: yes)",
     [](ScoredOptions *o, const char *v) { return set_yes_no(&o->verified_only, v); }},
    {"public-url", "URL",
     "the address players reach the pages at (http[s]://...); a daily game's answer then names its page",
     [](ScoredOptions *o, const char *v) { return set_public_url(&o->public_url, v); }},
};
const size_t SCORED_OPTION_COUNT = sizeof SCORED_OPTIONS / sizeof SCORED_OPTIONS[0];

bool options_set(ScoredOptions *o, const char *name, const char *value, std::string *error)
{
    // Exact match on the name; a bad value's error names the expected form, e.g. "bad value of
    // --threads (wants N)".
    for (const OptionEntry &entry : SCORED_OPTIONS) {
        if (std::strcmp(entry.name, name) != 0) continue;
        if (entry.set(o, value)) return true;
        *error = std::string("bad value of --") + name + " (wants " + entry.argument + ")";
        return false;
    }
    *error = std::string("unknown option --") + name;
    return false;
}

void options_usage(FILE *to)
{
    std::fprintf(to, "usage: vell-scored [--config FILE] [OPTION VALUE]...\n"
                     "       vell-scored admin [--config FILE] --db PATH|URL COMMAND ... (vell-scored admin --help)\n"
                     "  --config FILE                      settings of name = value lines (the command line wins)\n");
    for (const OptionEntry &entry : SCORED_OPTIONS) {
        std::string head = std::string("  --") + entry.name + " " + entry.argument;
        // The name and argument are padded to 36 columns so the help texts line up.
        std::fprintf(to, "%-36s %s\n", head.c_str(), entry.help);
    }
}

int options_parse(int argc, char **argv, int first, ScoredOptions *o)
{
    // The environment's key is set first, so a --key option overrides it.
    if (const char *key = std::getenv("VELL_TNET_KEY"); key && *key) o->key = key;
    // Each option overwrites the one before, so with the configuration's settings placed first the
    // command line wins.
    for (int i = first; i < argc; i++) {
        std::string arg = argv[i];
        // 1 means help was printed, which main turns into exit 0.
        if (arg == "-h" || arg == "--help") return options_usage(stdout), 1;
        std::string error;
        const OptionEntry *flag = nullptr;
        // A yes-or-no option followed by nothing or by another "--" option means yes;
        // "--verified-only no" goes through options_set like any other option.
        for (const OptionEntry &entry : SCORED_OPTIONS)
            if (arg.compare(0, 2, "--") == 0 && arg.compare(2, std::string::npos, entry.name) == 0 &&
                entry.argument == YES_NO)
                flag = &entry;
        if (arg.compare(0, 2, "--") != 0) {
            error = "unknown argument " + arg;
        } else if (flag && (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)) {
            // A yes-or-no option given alone means yes.
            flag->set(o, "yes");
            continue;
        } else if (i + 1 >= argc) {
            error = "missing value of " + arg;
        } else if (options_set(o, arg.c_str() + 2, argv[i + 1], &error)) {
            // Skips the value just used.
            i++;
            continue;
        }
        // Every error prints its message and the usage and returns 2.
        std::fprintf(stderr, "vell-scored: %s\n", error.c_str());
        options_usage(stderr);
        return 2;
    }
    // Without an environment key or --key, the game's key is used; the length check below also
    // catches an environment key of the wrong length, which nothing checked on entry.
    if (o->key.empty()) o->key = TNET_DEFAULT_KEY;
    if (o->key.size() != TNET_KEY_LENGTH) {
        std::fprintf(stderr, "vell-scored: the key must be 16 characters\n");
        return 2;
    }
    return 0;
}
