// vell_prefs: the player's preferences.
#include "vell_prefs.h"

Prefs prefs = {0, 1, 1, 1, 0, nullptr, nullptr};
