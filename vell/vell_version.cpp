// The game's version text, shown by the tools.
extern const char *const vell_version = "0.1";
