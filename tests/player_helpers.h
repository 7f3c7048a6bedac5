// Helpers of the player, group, mouse and splash tests: movies from source
// text, a lookup of those movies by name, and frame states at given times.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_mouse.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"

namespace play {

// Templates parsed from source texts, found by name through find_movie while
// the world lives. Instances made with make() are freed with the world.
struct World {
    zeb_array templates = {0, 0, 8, nullptr};
    zeb_array instances = {0, 0, 8, nullptr};
    zeb_game_methods methods = {};
    zeb_game_methods *saved_methods = nullptr;

    static World *&current()
    {
        static World *w = nullptr;
        return w;
    }
    static Movie *lookup(const char *name)
    {
        return movie_list_find(&current()->templates, name);
    }
    static Movie *resolve(const char *name, void *)
    {
        return lookup(name);
    }

    World()
    {
        current() = this;
        saved_methods = game_methods;
        methods = *game_methods;
        methods.find_movie = lookup;
        game_methods = &methods;
        transform_stack_reset();
        pending_reports_clear();
        movie_list_free(forked_movies());
        load_problems_clear();
    }
    ~World()
    {
        for (uint32_t i = 0; i < instances.count; i++)
            movie_free(static_cast<Movie *>(array_get(&instances, i)));
        array_free_storage(&instances);
        movie_list_free(forked_movies());
        movie_monadic_reset();
        for (uint32_t i = 0; i < templates.count; i++)
            movie_tree_free(static_cast<Movie *>(array_get(&templates, i)));
        array_free_storage(&templates);
        pending_reports_clear();
        transform_stack_reset();
        game_methods = saved_methods;
        current() = nullptr;
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Parses the source; every top-level movie becomes a template; returns
    // the first. References are resolved against all templates so far.
    Movie *parse(const std::string &src)
    {
        zeb_array *list = movie_parse_text(src.c_str(), src.size(), "test.vud");
        std::string problems;
        for (uint32_t i = 0; i < load_problem_count(); i++)
            problems += std::string(load_problem_get(i)->message) + "\n";
        EXPECT_NE(list, nullptr) << src << "\n" << problems;
        if (!list) return nullptr;
        Movie *first = list->count ? static_cast<Movie *>(array_get(list, 0)) : nullptr;
        for (uint32_t i = 0; i < list->count; i++) array_push(&templates, array_get(list, i));
        array_free(list);
        EXPECT_EQ(load_problem_count(), 0u) << src;
        EXPECT_EQ(movie_resolve_refs(&templates, resolve, nullptr), 1) << src;
        return first;
    }

    // An instance of the first movie of the source, owned by the world.
    Movie *make(const std::string &src)
    {
        return keep(movie_instantiate(parse(src)));
    }
    Movie *keep(Movie *m)
    {
        array_push(&instances, m);
        return m;
    }
};

inline zeb_frame_state at(uint32_t t, float x = -1000, float y = -1000, uint8_t button = 0)
{
    zeb_frame_state fs = {};
    fs.time = t;
    fs.view_x = fs.mouse_x = x;
    fs.view_y = fs.mouse_y = y;
    fs.button = button;
    return fs;
}

inline void start(Movie *m, uint32_t t)
{
    zeb_frame_state fs = at(t);
    movie_start(m, &fs);
}

inline void update(Movie *m, uint32_t t)
{
    zeb_frame_state fs = at(t);
    movie_update(m, &fs);
}

inline Movie *child(Movie *m, uint32_t i)
{
    return static_cast<Movie *>(array_get(movie_children(m), i));
}

// The texts of pending_reports joined by spaces.
inline std::string reports_text(const zeb_array *reports = &pending_reports)
{
    std::string s;
    for (uint32_t i = 0; i < reports->count; i++) {
        if (i) s += ' ';
        s += static_cast<const char *>(array_get(reports, i));
    }
    return s;
}

}  // namespace play
