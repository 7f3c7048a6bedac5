// The admin commands over the store.
#include "scored_admin.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "scored_options.h"
#include "scored_store.h"

namespace {

constexpr const char *USAGE =
    "usage: vell-scored admin [--config FILE] --db PATH|URL COMMAND\n"
    "commands:\n"
    "  plays [--name NAME] [--since YYYY-MM-DD[THH:MM:SS]]   plays, newest first\n"
    "  delete-play ID                  removes a play from the tables\n"
    "  ban-name NAME                   refuses the name at sign-in, ends its sessions, hides its plays\n"
    "  ban-address ADDR                the same for a client address\n"
    "  unban name NAME | unban address ADDR\n"
    "  bans                            the bans in force\n"
    "  sessions                        live sessions\n"
    "  prune --older-than DAYS         removes older plays and sessions (and the addresses they kept)\n"
    "  backup FILE                     an online copy of an SQLite database into a new file\n";

// Wall-clock milliseconds since the Unix epoch. It stamps a new ban and is the point prune counts
// its days back from.
int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The store gives times as millisecond counts in text. Dividing by 1000 drops the fraction, and
// the result is printed in UTC: "1500" prints as 1970-01-01T00:00:01Z. Text that atoll cannot read
// counts as 0, the epoch.
std::string time_text(const std::string &ms)
{
    std::time_t t = std::time_t(std::atoll(ms.c_str()) / 1000);
    std::tm tm;
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" (UTC), as milliseconds.
bool parse_time(const char *text, int64_t *ms)
{
    // Zeroed so that a date given alone means midnight UTC.
    std::tm tm = {};
    int n = 0;
    // %n records how far the date reached, so the optional time is read from there. %n is not
    // counted in sscanf's return value, which must be 3.
    if (std::sscanf(text, "%4d-%2d-%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &n) != 3) return false;
    const char *rest = text + n;
    // Either "T" or a space may separate the date from the time.
    if (*rest == 'T' || *rest == ' ') {
        int m = 0;
        if (std::sscanf(rest + 1, "%2d:%2d:%2d%n", &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &m) != 3) return false;
        rest += 1 + m;
    }
    // A trailing Z is allowed; any other leftover character rejects the whole text.
    if (*rest == 'Z') rest++;
    if (*rest) return false;
    // struct tm counts years from 1900 and months from 0; timegm reads the fields as UTC.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    *ms = int64_t(timegm(&tm)) * 1000;
    return true;
}

// Prints each row as tab-separated cells. Cells whose index is in time_columns go through
// time_text; all other cells are printed as stored.
void print_rows(const StoreRows &rows, std::initializer_list<int> time_columns)
{
    for (const auto &row : rows) {
        for (size_t i = 0; i < row.size(); i++) {
            bool is_time = false;
            for (int c : time_columns) is_time = is_time || size_t(c) == i;
            std::printf("%s%s", i ? "\t" : "", is_time ? time_text(row[i]).c_str() : row[i].c_str());
        }
        std::printf("\n");
    }
}

bool is_address(const char *text)
{
    unsigned char bytes[16];
    // inet_pton returns 1 only for a complete address of that family. The 16-byte buffer is large
    // enough for an IPv6 result.
    return inet_pton(AF_INET, text, bytes) == 1 || inet_pton(AF_INET6, text, bytes) == 1;
}

// Reports a store failure with the store's own last error and returns exit status 1, which sets it
// apart from the usage errors' 2.
int fail(const char *what)
{
    std::fprintf(stderr, "vell-scored admin: %s: %s\n", what, store_last_error().c_str());
    return 1;
}

int usage(const char *why)
{
    if (why) std::fprintf(stderr, "vell-scored admin: %s\n", why);
    std::fputs(USAGE, stderr);
    return 2;
}

// args is never empty here, because admin_main shows the usage first. Each command checks its
// exact count of arguments; anything else falls through to the final usage message.
int run(Store *store, const std::vector<std::string> &args)
{
    const std::string &command = args[0];
    size_t n = args.size();
    if (command == "plays") {
        std::string name;
        int64_t since = 0;
        // Options come in pairs. Without --since, since stays 0; without --name, name stays empty.
        // A repeated option keeps its last value.
        for (size_t i = 1; i < n; i += 2) {
            if (i + 1 >= n) return usage("plays: an option without its value");
            if (args[i] == "--name") name = args[i + 1];
            else if (args[i] == "--since" && parse_time(args[i + 1].c_str(), &since)) continue;
            else return usage("plays: --name NAME or --since YYYY-MM-DD[THH:MM:SS]");
        }
        StoreRows rows;
        if (store_plays(store, name, since, &rows) != STORE_OK) return fail("plays");
        std::printf("id\tplayed\tname\tlocation\taddress\tword\tscore\n");
        print_rows(rows, {1});
        return 0;
    }
    if (command == "sessions" && n == 1) {
        StoreRows rows;
        if (store_sessions(store, &rows) != STORE_OK) return fail("sessions");
        std::printf("id\tcreated\tlast_seen\tname\tlocation\taddress\tword\tscore\n");
        print_rows(rows, {1, 2});
        return 0;
    }
    if (command == "bans" && n == 1) {
        StoreRows rows;
        if (store_bans(store, &rows) != STORE_OK) return fail("bans");
        std::printf("kind\tvalue\tcreated\n");
        print_rows(rows, {2});
        return 0;
    }
    if (command == "delete-play" && n == 2) {
        char *end = nullptr;
        long long id = std::strtoll(args[1].c_str(), &end, 10);
        if (args[1].empty() || *end) return usage("delete-play wants a play's id");
        bool found = false;
        if (store_delete_play(store, id, &found) != STORE_OK) return fail("delete-play");
        // The comma operator prints the message and then returns 1, so an absent id fails like a
        // store error.
        if (!found) return std::fprintf(stderr, "vell-scored admin: no play %lld\n", id), 1;
        return 0;
    }
    if ((command == "ban-name" || command == "ban-address") && n == 2) {
        bool address = command == "ban-address";
        // The address is checked first; an empty address fails inet_pton and gets the address
        // message.
        if (address && !is_address(args[1].c_str())) return usage("ban-address wants an IPv4 or IPv6 address");
        if (args[1].empty()) return usage("ban-name wants a name");
        // The kind strings "name" and "address" are the same ones unban takes as its second word.
        if (store_ban(store, address ? "address" : "name", args[1], now_ms()) != STORE_OK) return fail(command.c_str());
        return 0;
    }
    if (command == "unban" && n == 3 && (args[1] == "name" || args[1] == "address")) {
        bool found = false;
        if (store_unban(store, args[1], args[2], &found) != STORE_OK) return fail("unban");
        if (!found) return std::fprintf(stderr, "vell-scored admin: no such ban\n"), 1;
        return 0;
    }
    if (command == "prune" && n == 3 && args[1] == "--older-than") {
        char *end = nullptr;
        long days = std::strtol(args[2].c_str(), &end, 10);
        // The limit keeps the cutoff far inside int64: 100000 days × 86400000 ms is about 8.6e12.
        // Zero days puts the cutoff at the present moment.
        if (args[2].empty() || *end || days < 0 || days > 100000) return usage("prune --older-than DAYS");
        int64_t plays = 0, sessions = 0;
        // days is widened to int64 before multiplying, because a 32-bit long would overflow on 25
        // days × 86400000.
        if (store_prune(store, now_ms() - int64_t(days) * 86400000, &plays, &sessions) != STORE_OK)
            return fail("prune");
        std::printf("pruned %lld plays and %lld sessions\n", (long long)plays, (long long)sessions);
        return 0;
    }
    if (command == "backup" && n == 2) {
        if (store_backup(store, args[1]) != STORE_OK) return fail("backup");
        return 0;
    }
    return usage(("unknown command or arguments: " + command).c_str());
}

} // namespace

// Words before the command may be --db or any setting the service accepts, as config_expand
// expands them from --config. Settings are checked by options_set into a scratch ScoredOptions and
// otherwise unused. Once the first command word is seen, every later word goes to args.
int admin_main(int argc, char **argv)
{
    std::string db, why;
    std::vector<std::string> args;
    ScoredOptions ignored;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) return std::fputs(USAGE, stdout), 0;
        // Treated as a flag when it is last or followed by another option. config_parse emits it
        // this way for an empty "verified-only =" line.
        if (!std::strcmp(argv[i], "--verified-only") && args.empty() &&
            (i + 1 >= argc || !std::strncmp(argv[i + 1], "--", 2))) {
            ignored.verified_only = true;  // given alone (an empty setting)
        } else if (!std::strcmp(argv[i], "--db") && args.empty() && i + 1 < argc) {
            db = argv[++i];
        } else if (args.empty() && !std::strncmp(argv[i], "--", 2) && i + 1 < argc && options_set(&ignored, argv[i] + 2, argv[i + 1], &why)) {
            i++;  // another setting of the service (from --config): not the admin's
        } else {
            args.push_back(argv[i]);
        }
    }
    if (db.empty()) return usage("--db PATH|URL is needed");
    if (args.empty()) return usage(nullptr);
    std::string error;
    Store *store = store_open(db.c_str(), int64_t(24) * 3600 * 1000, &error);
    if (!store) {
        std::fprintf(stderr, "vell-scored admin: cannot open the database: %s\n", error.c_str());
        return 1;
    }
    // The best table the commands rebuild follows the service's --verified-only.
    if (ignored.verified_only && store_set_verifier(store, nullptr, true) != STORE_OK) {
        std::fprintf(stderr, "vell-scored admin: %s\n", store_last_error().c_str());
        store_close(store);
        return 1;
    }
    // The store is closed on every path once it has opened.
    int rc = run(store, args);
    store_close(store);
    return rc;
}
