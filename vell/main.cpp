// vell-castle: the program entry of Vell Castle.
#include "vell_game.h"
#include "zeb_game_methods.h"
#include "zeb_movie_names.h"

extern const movie_name_table vell_movie_names;

int main(int argc, char **argv)
{
    static zeb_game_methods vell_methods = {};
    vell_methods_init(&vell_methods);
    vell_engine_install();
    movie_names = &vell_movie_names;
    return zeb_main(argc, argv, &vell_methods);
}
