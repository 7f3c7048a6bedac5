// Fatal errors, the error box and warnings on request.
#include "zeb_util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so each dialog program runs with this process's environment, including
// DISPLAY and the desktop variables checked below.
extern char **environ;

// Ends with abort on an abnormal end and with exit status 0 otherwise; the nonzero-or-zero
// argument is the only input.
static void default_process_end(int abnormal)
{
    if (abnormal) std::abort();
    std::exit(0);
}

// A replaceable hook: assigning another function changes how the process ends wherever the hook is
// called, for example in tests.
void (*zeb_process_end)(int abnormal) = default_process_end;

// Returns the text after the last "/", e.g. "src/a.cpp" gives "a.cpp"; a name without "/" comes
// back whole and a null name gives "?".
static const char *base_name(const char *file)
{
    const char *base = file ? std::strrchr(file, '/') : nullptr;
    return base ? base + 1 : (file ? file : "?");
}

void zeb_fatal_text(char *buf, size_t size, const char *function, const char *file, int line,
                    const char *fmt, va_list args)
{
    const char *base = base_name(file);
    char message[512];
    std::vsnprintf(message, sizeof message, fmt, args);
    char suffix[256];
    std::snprintf(suffix, sizeof suffix, " (in function %s in %s:%d).\n", function ? function : "unknown", base, line);
    // The suffix always survives; the message is cut to make room for it.
    const char prefix[] = "Error: ";
    // fixed counts the prefix, the suffix and the terminating zero, and room is what is left for
    // the message: size 512 with a 40-character suffix gives 7 + 40 + 1 = 48 and room 464. When
    // size is not above fixed, room is 0 and no message text is printed.
    size_t fixed = sizeof prefix - 1 + std::strlen(suffix) + 1;
    int room = size > fixed ? int(size - fixed) : 0;
    std::snprintf(buf, size, "%s%.*s%s", prefix, room, message, suffix);
}

// A desktop session has a display and a desktop environment; a bare X server
// (as under Xvfb in tests) gets the report on standard error only.
static bool desktop_session(void)
{
    // Either an X or a Wayland display is enough for this first test.
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) return false;
    const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char *session = std::getenv("DESKTOP_SESSION");
    return (desktop && *desktop) || (session && *session);
}

static bool run_dialog(const char *const argv[])
{
    pid_t pid;
    // posix_spawnp searches PATH; a failed spawn returns false so show_dialog tries the next
    // program. The text is one argv element, so no shell quoting is involved.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0) return false;
    int status = 0;
    // Retries only when a signal interrupted the wait; the call blocks until the dialog is closed.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 127 from the child means the program could not be run.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

static void show_dialog(const char *text)
{
    // zenity, then kdialog, then xmessage: the first one that runs ends the search. --no-markup
    // makes zenity show the text literally.
    const char *zenity[] = {"zenity", "--error", "--no-markup", "--title=Error", "--text", text, nullptr};
    const char *kdialog[] = {"kdialog", "--title", "Error", "--error", text, nullptr};
    const char *xmessage[] = {"xmessage", "-center", "-title", "Error", "-buttons", "OK", text, nullptr};
    if (run_dialog(zenity)) return;
    if (run_dialog(kdialog)) return;
    run_dialog(xmessage);
}

void zeb_error_box(const char *text, int with_system_error)
{
    // errno is taken before snprintf and fputs can change it.
    int code = errno;
    // Text longer than 255 bytes, system error included, is cut.
    char shown[256];
    if (with_system_error)
        std::snprintf(shown, sizeof shown, "%s\nSystem error [%d]: %s\n", text ? text : "", code,
                      code ? std::strerror(code) : "");
    else
        std::snprintf(shown, sizeof shown, "%s", text ? text : "");
    std::fputs(shown, stderr);
    std::fflush(stderr);
    if (desktop_session()) show_dialog(shown);
}

void zeb_fatal_at(const char *function, const char *file, int line, const char *fmt, ...)
{
    // errno is saved before formatting and restored just before zeb_error_box, so the report shows
    // the error that preceded the fatal call.
    int code = errno;
    char report[512];
    va_list ap;
    va_start(ap, fmt);
    zeb_fatal_text(report, sizeof report, function, file, line, fmt, ap);
    va_end(ap);
    errno = code;
    zeb_error_box(report, 1);
    zeb_shutdown(1);
}

void zeb_warn_at(const char *function, const char *file, int line, const char *fmt, ...)
{
    // Warnings print only when ZEB_TRACE is exactly "1"; values such as "true" or "2" keep them
    // silent.
    const char *trace = std::getenv("ZEB_TRACE");
    if (!trace || std::strcmp(trace, "1") != 0) return;
    int code = errno;
    char message[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(message, sizeof message, fmt, ap);
    va_end(ap);
    // Trailing newlines are stripped because the format below adds its own ".\n".
    size_t len = std::strlen(message);
    while (len && message[len - 1] == '\n') message[--len] = '\0';
    std::fprintf(stderr, "Warning: %s (in function %s in %s:%d).\n", message, function ? function : "unknown",
                 base_name(file), line);
    std::fflush(stderr);
    // Restoring errno keeps a warning from disturbing the caller's own error checks.
    errno = code;
}
