// vell_params: the tuning values the game reads from parameter movies.
#include "vell_params.h"

#include "zeb_game.h"

uint32_t param_dur(const char *name)
{
    // Each call looks the movie up again through require_movie; nothing is cached here.
    return require_movie(name)->duration;
}

Vec2 param_pos(const char *name)
{
    // Reads body.pos, the set position, and not body.cur_pos.
    return require_movie(name)->body.pos;
}

Vec2 movie_rect(const Movie *m)
{
    // Each movie type keeps its rect in its own member, so the type decides which one is read.
    switch (m->type) {
    case MOVIE_FILL_RECT: return m->fill_rect.rect;
    case MOVIE_MOUSE_ACTION: return m->mouse_action.rect;
    case MOVIE_DISPLAY_TEXT: return m->display_text.rect;
    default: return Vec2{0.0f, 0.0f};
    }
}

Vec2 param_rect(const char *name)
{
    return movie_rect(require_movie(name));
}

uint32_t movie_color(const Movie *m)
{
    // As in movie_rect, the type picks the member; only these two types carry a colour.
    switch (m->type) {
    case MOVIE_FILL_RECT: return m->fill_rect.color;
    case MOVIE_GLYPH_SET: return m->glyph_set.color;
    default: return 0x000000FFu;
    }
}

int16_t param_z(const char *name)
{
    return require_movie(name)->z;
}

float param_mass(const char *name)
{
    return require_movie(name)->body.mass;
}

Vec2 param_gravity(const char *name)
{
    return require_movie(name)->body.gravity;
}
