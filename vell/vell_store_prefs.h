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
//
// Only "true" counts as true. Other keys are kept and written back. Read once
// at start-up (after the command line, so the file's full-screen choice
// wins; "-geom" wins over the remembered window size); written after the
// audio toggle, when the options screen closes and after a window resize.
// A write that fails is fatal ("Could not write to rc file"); the file is
// replaced atomically, so the old one is intact when the game stops.
#pragma once

struct Prefs {
    int bpp;            // colour depth of the video mode, 0: the engine's choice
    int action;         // new games run in the action mode
    int hint_slow;      // the hint runs along its word slowly
    char *screen_name;  // for the online scores, or none
    char *location;
};

extern Prefs prefs;

void prefs_load(void);
void prefs_save(void);
// Applies one name and value as prefs_load does (tests and fuzzing).
void prefs_apply(const char *name, const char *value);
// The value a key has in the file as read (or set since), or none.
const char *prefs_get(const char *name);
