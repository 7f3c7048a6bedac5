// vell_store_prefs: the player's preferences and their file "vm.cnf".
//
// A settings file of name=value lines:
//
//   pref-bpp          colour depth, C notation (0: the engine's choice)
//   pref-fullscreen   "true" or "false" (full screen when absent)
//   pref-hints        "true" or "false" (context help panels)
//   pref-audio        "true" or "false" (sound and music)
//   pref-action       "true" or "false" (new games run in the action mode)
//   pref-hint-speed   "normal" or "slow": how fast the hint runs along its
//                     word (normal when absent or anything else)
//   pref-screen-name, pref-location    the player's name and place online
//   pref-window-size  "WxH": the window's size in pixels, for the next start
//                     (written also when the player resizes the window)
//   pref-tips-seen    one "1" or "0" per tip (context help panel): the tips
//                     the player has seen, not shown again; turning hints on
//                     clears them
//
// Only "true" counts as true. Other keys are kept and written back. Read once
// at start-up, after the command line, whose settings win for the run and
// are not written (vell_args: "-geom" wins over the remembered window size);
// written after the audio toggle, when the options screen closes and after a
// window resize.
// A write that fails is fatal ("Could not write to rc file"); the file is
// replaced atomically, so the old one is intact when the game stops.
#pragma once

struct Prefs {
    int bpp;            // colour depth of the video mode, 0: the engine's choice
    int action;         // new games run in the action mode
    int hint_slow;      // the hint runs along its word slowly
    char *screen_name;  // for the online scores, or none
    char *location;
    unsigned tips_seen;  // bit k: tip k seen, as the file says
};

extern Prefs prefs;

void prefs_load(void);
void prefs_save(void);
// prefs_save without the fatal error: returns 0 when the file could not be
// written (for the tips' memory, which is not worth stopping the game for).
int prefs_write(void);
// Applies one name and value as prefs_load does (tests and fuzzing).
void prefs_apply(const char *name, const char *value);
// The value a key has in the file as read (or set since), or none.
const char *prefs_get(const char *name);
