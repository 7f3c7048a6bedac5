// vell_daily_ui: the daily castle's sign and page line on the play screen.
#include "vell_daily_ui.h"

#include <cstdio>
#include <cstring>

#include "vell_daily.h"
#include "vell_files.h"
#include "vell_online.h"
#include "vell_state.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_play.h"
#include "zeb_text.h"

namespace {

constexpr const char *SIGN = "Daily-Sign";
constexpr const char *SIGN_PRACTICE = "Daily-Sign-Practice";
constexpr const char *SIGN_TITLE = "%Daily-Sign-Title";
constexpr const char *SIGN_PRACTICE_TITLE = "%Daily-Sign-Practice-Title";
constexpr const char *PAGE = "Daily-Game-Page";
constexpr const char *PAGE_ADDRESS = "%Daily-Game-Page-Address";

struct DailyUi {
    Movie *sign;
    int sign_practice;  // the sign up is the practice one
    char title[32];     // "" while no sign is up
    Movie *page;
    char page_text[256];
};
DailyUi ui;

Movie *start_with_text(const char *name, const char *text_name, const char *text)
{
    Movie *m = movie_instantiate(require_movie(name));
    if (Movie *t = movie_find(m, text_name)) text_set(t, text);
    movie_start(m, &frame_clock);
    return m;
}

void sign_follow(void)
{
    // Up for the whole game, its game-over scroll included.
    bool want = daily.active && (game.in_progress || game.game_over_dialog);
    if (ui.sign && (!want || ui.sign_practice != daily.practice)) {
        held_free(&ui.sign);
        ui.title[0] = 0;
    }
    if (!want || ui.sign) return;
    std::snprintf(ui.title, sizeof ui.title, "Daily Castle #%u", unsigned(daily.number));
    ui.sign_practice = daily.practice;
    ui.sign = start_with_text(daily.practice ? SIGN_PRACTICE : SIGN,
                              daily.practice ? SIGN_PRACTICE_TITLE : SIGN_TITLE, ui.title);
}

// The page line lives as long as the game-over scroll of a daily game; once
// shown it keeps its address, whatever later answers say.
void page_follow(void)
{
    if (ui.page && !game.game_over_dialog) {
        held_free(&ui.page);
        ui.page_text[0] = 0;
    }
    if (ui.page || !game.game_over_dialog || !daily.active || !online_game_page()[0]) return;
    std::snprintf(ui.page_text, sizeof ui.page_text, "%s", online_game_page());
    ui.page = start_with_text(PAGE, PAGE_ADDRESS, ui.page_text);
}

}  // namespace

void daily_game_begins(int resumed)
{
    if (resumed) {
        // The saved game is the day's when the day was kept beside it.
        const char *path = game_file_path(DAILY_FILE);
        char date[DAILY_DATE_LENGTH + 2] = "";
        if (std::FILE *f = path ? std::fopen(path, "r") : nullptr) {
            if (!std::fgets(date, sizeof date, f)) date[0] = 0;
            std::fclose(f);
        }
        date[std::strcspn(date, "\n")] = 0;
        daily.active = daily_date_valid(date);
        if (daily.active) {
            std::memcpy(daily.date, date, DAILY_DATE_LENGTH + 1);
            daily.number = daily_number(date);
            daily.practice = 0;
        }
    } else {
        daily.active = daily.pending;
    }
    daily.pending = 0;
}

void daily_game_saved(void)
{
    const char *path = game_file_path(DAILY_FILE);
    if (!path) return;
    if (!daily.active) {
        std::remove(path);
        return;
    }
    // Not worth stopping the game for: without it the game resumed is an
    // ordinary one.
    std::FILE *f = std::fopen(path, "w");
    bool written = f && std::fprintf(f, "%s\n", daily.date) > 0;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) zeb_warn("could not write %s", path);
}

void daily_ui_update(zeb_frame_state *fs)
{
    sign_follow();
    page_follow();
    movie_update(ui.sign, fs);
    movie_update(ui.page, fs);
}

void daily_ui_draw(SurfaceEntry *target)
{
    // Absolute movies, drawn centred on the view as the play screen's are.
    float x = ViewRect.x + ViewRect.w / 2, y = ViewRect.y + ViewRect.h / 2;
    if (ui.sign) movie_draw_at(ui.sign, target, x, y);
    if (ui.page) movie_draw_at(ui.page, target, x, y);
}

const char *daily_ui_sign_text(void)
{
    return ui.title;
}

const char *daily_ui_page_text(void)
{
    return ui.page_text;
}
