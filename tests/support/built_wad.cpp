// The data archive the tests read.
#include "built_wad.h"

#include <cstdlib>

const char *built_wad_path(void)
{
    const char *env = std::getenv("VELL_TEST_WAD");
    return env && *env ? env : VELL_TEST_WAD;
}
