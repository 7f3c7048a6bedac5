// vell-castle: the program entry of Vell Castle.
#include <cstring>

#include "vell_game.h"
#include "zeb_game_methods.h"
#include "zeb_movie_names.h"

extern const movie_name_table vell_movie_names;

int main(int argc, char **argv)
{
    // "--daily" is the game's own: the engine reads the other arguments.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--daily") == 0) vell_daily_asked = 1;
        else argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    static zeb_game_methods vell_methods = {};
    vell_methods_init(&vell_methods);
    vell_engine_install();
    movie_names = &vell_movie_names;
    return zeb_main(argc, argv, &vell_methods);
}
