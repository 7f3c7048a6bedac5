// zeb_platform: the operating-system services the engine and the game use:
// the per-user data folder, paths and folders, the account name, the desktop
// browser, the process environment and URL building.
//
// Strings returned are new allocator strings owned by the caller (zeb_free)
// unless an operation says otherwise.
#pragma once

#include <cstddef>

// Longest path text path_join makes, terminating zero included.
constexpr size_t ZEB_PATH_MAX = 260;

// ---------------------------------------------------------------------------
// Folders and files

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share (home from $HOME, else from the password database), else the
// current directory. Never none.
char *app_data_folder(void);
// app_data_folder joined with name; the folder and any missing parents are
// created. None when the joined path would be too long.
char *product_folder(const char *name);
// folder + "/" + name. A missing (or empty) folder gives a copy of name, a
// missing name a copy of folder, an absolute name a copy of name. None when
// both are missing or the result would not fit in ZEB_PATH_MAX bytes: a path
// is never cut short.
char *path_join(const char *folder, const char *name);
// Text before the last "/" or "\"; none when there is neither.
char *path_parent(const char *path);
// The folder that holds the running program (its links followed); none when
// it cannot be found.
char *program_folder(void);
// Creates the folder, creating missing parents first when needed. Returns 1
// when this call created the folder, 0 otherwise (also when it existed).
int make_folder_path(const char *path);
// Files have no hidden attribute here (dot names are the convention and the
// game's names are fixed): nothing to do.
void set_hidden(const char *path, int hidden);
// Returns 1 when the file was deleted.
int delete_file(const char *path);

// ---------------------------------------------------------------------------
// Identity and text

// The account name of the real user from the password database, else
// $USER, else $USERNAME, else none.
char *user_account_name(void);
// A planet name picked from the letters of text (static text, not to be
// freed); a random one for no text.
const char *planet_for(const char *text);

// ---------------------------------------------------------------------------
// The desktop and the environment

// Opens a file or URL with the desktop's handler (xdg-open, found on PATH,
// started directly with target as its only argument; no shell is involved).
// Does not wait for it; see shell_reap. Targets beginning with "-" would be
// read as options and are refused. Returns 1 when the handler was started.
int shell_open(const char *target);
// Collects handlers started by shell_open that have ended, so that none stays
// behind as a zombie; with wait set, waits for all of them. shell_open calls
// it without waiting; the main loop may call it too. Returns the number still
// running.
unsigned shell_reap(int wait);
// How many handlers shell_reap collected that ended with a failure (a
// non-zero status, or killed) since the last call; the count starts again.
// xdg-open ends so when no application could open the target.
unsigned shell_failures_take(void);
// Sets name=value in the process environment; an empty or missing value
// removes the variable. Returns 1 on success.
int set_environment(const char *name, const char *value);

// ---------------------------------------------------------------------------
// URLs

// Copy with each of "$&+,/:;=?@", "%", "#" and each white-space character
// replaced by "%" and two upper-case hex digits. None for no text.
char *url_encode(const char *text);
// Turns every "%" followed by two hex digits into the byte they give.
void url_decode_in_place(char *text);
char *url_decode(const char *text);
// url + ("?" | "&" | nothing) + encoded name + "=" + encoded value. None for
// no url; a copy of url when name or value is missing.
char *url_add_param(const char *url, const char *name, const char *value);
// url_add_param for each name/value pair in turn, stopping at the first
// missing name or value. The list must end with a null pointer.
char *url_with_params(const char *url, ...) __attribute__((sentinel));
