// vell_prefs: the player's preferences.
#pragma once

struct Prefs {
    int bpp;            // colour depth of the video mode, 0: the engine's choice
    int fullscreen;
    int hints;
    int audio;
    int action;         // new games run in the action mode
    char *screen_name;  // for the online scores, or none
    char *location;
};

extern Prefs prefs;
