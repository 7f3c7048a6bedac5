// movie_text: a generated movie file of realistic content (documented
// screens with buttons, fades, typed texts, glyph sets, sounds, random
// placements, Bezier tweens, comments and references), for the parsing and
// tool benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace movie_text {

// One block of definitions; i makes names and numbers vary.
inline void append_block(std::string &s, int i)
{
    char buf[2048];
    std::snprintf(buf, sizeof buf,
        "/** Screen %d: a button, a fade, a typed text. */\n"
        "sequence %%Screen-%d {\n"
        "    -loop forever\n"
        "    -pos (%d.5, %d)\n"
        "    // the button\n"
        "    mouse-action .button-%d {\n"
        "        -rect (240, 58) -top-left true\n"
        "        display { -f gfx/buttons/b%d-idle.png -salpha true }\n"
        "        display { -f gfx/buttons/b%d-hover.png -salpha true -blend additive }\n"
        "        $.pressed-%d\n"
        "        report { -cmd button-%d-click }\n"
        "    }\n"
        "    /* fade the whole screen in */\n"
        "    tween-alpha { -from 0 -to 1 -dur 1.5s $%%Backdrop }\n"
        "    display-text {\n"
        "        -text \"Score: %d\\nWell done!\"\n"
        "        -rect (300, 40) -glyphs-per-second 20 -align-center true\n"
        "        $%%Font\n"
        "    }\n"
        "    parallel {\n"
        "        -pos random-in-circle %d\n"
        "        -velocity random-in-range (-10, -5) (10, 5)\n"
        "        fill-rect { -color #ff000080 -rect (12, 12) -dur %dms }\n"
        "        sound { -f snd/pop%d.wav -volume 0.75 -coalesce 100 }\n"
        "    }\n"
        "    tween-bezier { -control-points #v2((1,2) (3,4) (5,6)) -dur 2s $.spark-%d }\n"
        "    delay { -dur %d }\n"
        "}\n"
        "glyph-set .digits-%d { -color #cornflowerblue -ascii-0 display { -f gfx/d0.png } "
        "-ascii-1 display { -f gfx/d1.png } -ascii-0x32 display { -f gfx/d2.png } }\n\n",
        i, i, i % 800, i % 600, i, i, i, i, i, i * 10, i % 50 + 1, 100 + i % 900, i % 7, i, 250 + i % 1000, i);
    s += buf;
}

inline std::string generate(size_t bytes)
{
    std::string s;
    s.reserve(bytes + 4096);
    for (int i = 0; s.size() < bytes; i++) append_block(s, i);
    return s;
}

}  // namespace movie_text
