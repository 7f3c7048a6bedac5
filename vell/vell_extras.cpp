// vell_extras: context help panels and the easter eggs.
//
// The panels and the eggs come with the help layer; until then asking for
// them shows nothing and play is never paused by them.
#include "vell_extras.h"

void context_help_show(unsigned) {}

void zorbo_egg_start(void) {}
