// The game's version text, shown by the tools.
// VELL_VERSION is the project version of the build (CMakeLists.txt).
extern const char *const vell_version = VELL_VERSION;
