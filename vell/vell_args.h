// vell_args: the command line of vell-castle.
//
// Every option of the engine's parser is accepted. "-h" and "--help" print
// the usage (one line per option) on standard output and end with status 0;
// an unknown option, or one without its value, prints the same usage on
// standard error and ends with status 2. The engine's parser then applies
// the options, and vell_args records which settings they fix for this run:
// the preferences (vell_store_prefs) neither replace those settings nor
// write them to vm.cnf.
#pragma once

#include <cstdio>

struct VellArgs {
    int full_screen;  // "-w" or "-f" given
    int size;         // "-geom" given
    int depth;        // "-geom" with a colour depth given
};

extern VellArgs vell_args;

// The game's parse_args slot.
void vell_parse_args(int argc, char **argv);
void vell_usage(FILE *out);
