// zeb_platform: folders, paths, account name, desktop handler, environment
// and URL building.
#include "zeb_platform.h"

#include <array>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zeb_util.h"

extern char **environ;

namespace {

bool has_text(const char *s)
{
    return s && *s;
}

// Runs fn on the password-database record of the real user; false when there
// is none.
template <typename Fn>
bool with_passwd_entry(Fn fn)
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t size = suggested > 0 ? static_cast<size_t>(suggested) : 1024;
    for (int attempt = 0; attempt < 8; attempt++) {
        char *buf = static_cast<char *>(zeb_alloc(size, 1));
        passwd record{};
        passwd *found = nullptr;
        int rc = getpwuid_r(getuid(), &record, buf, size, &found);
        if (rc == 0 && found) {
            fn(*found);
            zeb_free(buf);
            return true;
        }
        zeb_free(buf);
        if (rc != ERANGE)
            return false;
        size *= 2;
    }
    return false;
}

char *current_folder(void)
{
    char buf[4096];
    if (getcwd(buf, sizeof buf))
        return str_dup(buf);
    return str_dup(".");
}

}  // namespace

// ---------------------------------------------------------------------------
// Folders and files

char *app_data_folder(void)
{
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return str_dup(xdg);
    const char *home = getenv("HOME");
    if (has_text(home))
        return str_concat(home, "/.local/share");
    char *from_db = nullptr;
    with_passwd_entry([&](const passwd &pw) {
        if (has_text(pw.pw_dir))
            from_db = str_concat(pw.pw_dir, "/.local/share");
    });
    if (from_db)
        return from_db;
    return current_folder();
}

char *product_folder(const char *name)
{
    char *base = app_data_folder();
    char *path = path_join(base, name);
    zeb_free(base);
    if (!path)
        return nullptr;
    make_folder_path(path);
    set_hidden(path, 1);
    return path;
}

char *path_join(const char *folder, const char *name)
{
    char *joined;
    if (!has_text(folder) && !name)
        return nullptr;
    if (!has_text(folder) || (name && name[0] == '/'))
        joined = str_dup(name);
    else if (!name)
        joined = str_dup(folder);
    else if (folder[strlen(folder) - 1] == '/' || !*name)
        joined = str_concat(folder, name);
    else
        joined = str_concat(folder, "/", name);
    if (strlen(joined) >= ZEB_PATH_MAX) {
        zeb_warn("path too long: %s", joined);
        zeb_free(joined);
        return nullptr;
    }
    return joined;
}

char *path_parent(const char *path)
{
    if (!path)
        return nullptr;
    const char *slash = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');
    const char *last = slash > backslash ? slash : backslash;
    if (!last)
        return nullptr;
    return str_dup_n(path, static_cast<size_t>(last - path));
}

char *program_folder(void)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return nullptr;
    exe[n] = '\0';
    return path_parent(exe);
}

int make_folder_path(const char *path)
{
    if (!has_text(path))
        return 0;
    // "a/b/" names the folder "a/b": work on the name without trailing slashes.
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/')
        n--;
    char *folder = str_dup_n(path, n);
    int made = mkdir(folder, 0777) == 0;
    if (!made && errno == ENOENT) {
        // Only a missing parent can be mended by creating it first.
        char *parent = path_parent(folder);
        if (has_text(parent))
            make_folder_path(parent);
        zeb_free(parent);
        made = mkdir(folder, 0777) == 0;
    }
    zeb_free(folder);
    return made;
}

void set_hidden(const char *, int)
{
}

int delete_file(const char *path)
{
    return path && unlink(path) == 0;
}

// ---------------------------------------------------------------------------
// Identity and text

char *user_account_name(void)
{
    char *name = nullptr;
    with_passwd_entry([&](const passwd &pw) {
        if (has_text(pw.pw_name))
            name = str_dup(pw.pw_name);
    });
    if (name)
        return name;
    if (const char *user = getenv("USER"))
        return str_dup(user);
    if (const char *user = getenv("USERNAME"))
        return str_dup(user);
    return nullptr;
}

namespace {
constexpr const char *planet_names[9] = {"Mercury", "Venus",  "Earth",   "Mars",  "Jupiter",
                                         "Saturn",  "Uranus", "Neptune", "Pluto"};
}

const char *planet_for(const char *text)
{
    if (!text)
        return planet_names[rand_int(9)];
    uint64_t sum = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
        if (isalpha(*p))
            sum += static_cast<unsigned>(tolower(*p));
    return planet_names[sum % 9];
}

// ---------------------------------------------------------------------------
// The desktop and the environment
//
// shell_open starts the handler with posix_spawnp and does not wait for it:
// the handler may run as long as the browser it starts. Its process id is kept
// and collected later with a non-blocking waitpid (on the next shell_open, or
// whenever the main loop calls shell_reap), so no ended handler stays a zombie
// for longer than that.

namespace {
zeb_array started_handlers;  // pid_t records
unsigned handler_failures;    // collected handlers that failed, not yet taken
bool started_handlers_ready;

void ready_handlers(void)
{
    if (!started_handlers_ready) {
        array_init(&started_handlers);
        started_handlers_ready = true;
    }
}
}  // namespace

unsigned shell_reap(int wait)
{
    ready_handlers();
    uint32_t kept = 0;
    auto *pids = static_cast<pid_t *>(started_handlers.items);
    for (uint32_t i = 0; i < started_handlers.count; i++) {
        pid_t r;
        int status = 0;
        do {
            r = waitpid(pids[i], &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) handler_failures++;
        if (r == 0)
            pids[kept++] = pids[i];  // still running
        // r == pid: collected; r < 0: not ours any more (collected elsewhere)
    }
    started_handlers.count = kept;
    return kept;
}

unsigned shell_failures_take(void)
{
    unsigned n = handler_failures;
    handler_failures = 0;
    return n;
}

int shell_open(const char *target)
{
    shell_reap(0);
    if (!has_text(target) || target[0] == '-')
        return 0;
    char program[] = "xdg-open";
    char *target_copy = str_dup(target);
    char *argv[] = {program, target_copy, nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    zeb_free(target_copy);
    if (rc != 0) {
        zeb_warn("could not start %s: %s", program, strerror(rc));
        return 0;
    }
    ready_handlers();
    array_push_copy(&started_handlers, &pid, sizeof pid);
    return 1;
}

int set_environment(const char *name, const char *value)
{
    if (!has_text(name))
        return 0;
    // "name=" with nothing after it takes the variable out of the environment.
    if (!has_text(value))
        return unsetenv(name) == 0;
    return setenv(name, value, 1) == 0;
}

// ---------------------------------------------------------------------------
// URLs

namespace {

// Characters that stand for themselves in no part of a query: the reserved
// ones, the escape character itself, the fragment mark and white space. A
// table, since every value of every form passes through here.
constexpr auto URL_ESCAPED = [] {
    std::array<bool, 256> table = {};
    for (unsigned char c : std::string_view("$&+,/:;=?@%# \t\n\v\f\r")) table[c] = true;
    return table;
}();

bool url_needs_escape(unsigned char c)
{
    return URL_ESCAPED[c];
}

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

char *url_encode(const char *text)
{
    if (!text)
        return nullptr;
    static constexpr char digits[] = "0123456789ABCDEF";
    size_t n = 0;
    for (const char *p = text; *p; p++)
        n += url_needs_escape(static_cast<unsigned char>(*p)) ? 3 : 1;
    char *out = static_cast<char *>(zeb_alloc(n + 1, 1));
    char *d = out;
    for (const char *p = text; *p; p++) {
        auto c = static_cast<unsigned char>(*p);
        if (url_needs_escape(c)) {
            *d++ = '%';
            *d++ = digits[c >> 4];
            *d++ = digits[c & 15];
        } else {
            *d++ = *p;
        }
    }
    *d = '\0';
    return out;
}

void url_decode_in_place(char *text)
{
    if (!text)
        return;
    char *d = text;
    for (const char *p = text; *p; p++) {
        int hi, lo;
        if (*p == '%' && (hi = hex_value(static_cast<unsigned char>(p[1]))) >= 0 &&
            (lo = hex_value(static_cast<unsigned char>(p[2]))) >= 0) {
            *d++ = static_cast<char>(hi * 16 + lo);
            p += 2;
        } else {
            *d++ = *p;
        }
    }
    *d = '\0';
}

char *url_decode(const char *text)
{
    char *copy = str_dup(text);
    url_decode_in_place(copy);
    return copy;
}

char *url_add_param(const char *url, const char *name, const char *value)
{
    if (!url)
        return nullptr;
    if (!name || !value)
        return str_dup(url);
    size_t len = strlen(url);
    const char *separator = "";
    if (!strchr(url, '?'))
        separator = "?";
    else if (len > 1 && url[len - 1] != '?')
        separator = "&";
    char *encoded_name = url_encode(name);
    char *encoded_value = url_encode(value);
    char *result = str_concat(url, separator, encoded_name, "=", encoded_value);
    zeb_free(encoded_name);
    zeb_free(encoded_value);
    return result;
}

char *url_with_params(const char *url, ...)
{
    char *result = str_dup(url);
    va_list ap;
    va_start(ap, url);
    for (;;) {
        const char *name = va_arg(ap, const char *);
        if (!name)
            break;
        const char *value = va_arg(ap, const char *);
        if (!value)
            break;
        char *next = url_add_param(result, name, value);
        zeb_free(result);
        result = next;
    }
    va_end(ap);
    return result;
}
