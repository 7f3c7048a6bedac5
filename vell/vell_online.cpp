// vell_online: the online scores in the game.
#include "vell_online.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "vell_daily.h"
#include "vell_replay_moves.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "vell_tnet.h"
#include "vell_tnet_codec.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_platform.h"
#include "zeb_screen.h"
#include "zeb_text.h"

// report_due starts at 1, so the first tick that has a client sends a report without waiting out
// REPORT_EVERY_MS.
OnlineState online = {TNET_OFF, 0, 1, 0, {0, 0, 8, nullptr}, {0, 0, 8, nullptr}, nullptr, nullptr, {0, 0, 8, nullptr}};

namespace {

// A report also goes when more than this many milliseconds of frame time have passed since the
// last one. For example, last at 1000 and now at 6200 gives 5200, so a report is due.
constexpr uint32_t REPORT_EVERY_MS = 5000;
// The compact table never shows more rows than this, however many the answer lists.
constexpr unsigned COMPACT_ROWS = 5;
// Each of the two tables on the full screen shows at most this many rows.
constexpr unsigned FULL_ROWS = 33;
// Row i is moved down by ROW_PITCH * i from its movie's own position, so row 3 sits 42 units lower
// than row 0.
constexpr float ROW_PITCH = 14.0f;

// A dialog over the full screen: its movie and, for the two questions, the
// text being typed.
struct Dialog {
    // Only one dialog exists at a time. connect_start reuses this same movie slot for the
    // connecting dialog.
    Movie *movie;
    // Null marks the success and failure dialogs, which take no typing; dialog_event then only
    // closes them on Enter.
    const char *text_movie;   // "%tn_username" or "%tn_location", or none
    // The most characters dialog_event lets the player type, and the most bytes dialog_open takes
    // from the starting text.
    unsigned limit;
    zeb_array text;           // the typed characters
    // Called after the dialog has closed with the trimmed, word-capitalised text. The text is
    // freed right after the call returns, so the callback must copy what it keeps.
    void (*confirmed)(const char *text);
};
Dialog dialog = {nullptr, nullptr, 0, {0, 0, 16, nullptr}, nullptr};
zeb_screen *full_screen = nullptr;

// Instantiates the named movie and starts it on the frame clock, so it animates from this frame
// on.
Movie *instance(const char *name)
{
    Movie *m = movie_instantiate(require_movie(name));
    movie_start(m, &frame_clock);
    return m;
}

void rows_clear(zeb_array *rows)
{
    // A row owns its name, location and word strings, so they are freed before the array forgets
    // the rows.
    for (uint32_t i = 0; i < rows->count; i++) {
        tnet_row *r = array_item<tnet_row>(rows, i);
        zeb_free(r->name);
        zeb_free(r->location);
        zeb_free(r->word);
    }
    array_clear(rows);
}

// Adds the row, which then owns its texts, when it is whole; otherwise frees
// what it holds.
void rows_take(zeb_array *rows, bool whole, tnet_row r)
{
    // tnet_tables_read hands over every string it fetched, so a row that is not whole must free
    // them here or they would leak.
    if (whole) {
        array_push_copy(rows, &r, sizeof r);
        return;
    }
    zeb_free(r.name);
    zeb_free(r.location);
    zeb_free(r.word);
}

void text_of_child(Movie *row, uint32_t i, const char *text)
{
    // An index past the movie's children is skipped quietly, and a null text shows as empty.
    zeb_array *children = movie_children(row);
    if (!children || i >= children->count) return;
    text_set(static_cast<Movie *>(array_get(children, i)), text ? text : "");
}

Movie *row_movie(const char *name, uint32_t i)
{
    Movie *m = movie_instantiate(require_movie(name));
    m->body.pos.y += ROW_PITCH * float(i);
    // The current position is set to the shifted one as well, so the row starts at its offset
    // rather than moving there from the unshifted spot.
    m->body.cur_pos = m->body.pos;
    return m;
}

void compact_build(void)
{
    // The "TNet_Tiny" frame is made once and kept across rebuilds. Only the row movies are freed
    // and made again on each answer.
    if (!online.tiny) online.tiny = instance("TNet_Tiny");
    movie_list_free(&online.row_movies);
    // For example, 12 current rows build 5 compact rows, and 3 build 3.
    uint32_t n = online.current_rows.count < COMPACT_ROWS ? online.current_rows.count : COMPACT_ROWS;
    for (uint32_t i = 0; i < n; i++) {
        const tnet_row *r = array_item<tnet_row>(&online.current_rows, i);
        Movie *m = row_movie(r->me ? "TNet_Tiny_Row_ME" : "TNet_Tiny_Row", i);
        char rank[16];
        std::snprintf(rank, sizeof rank, "%d", r->rank);
        text_of_child(m, 0, rank);
        text_of_child(m, 1, r->name);
        zeb_array *children = movie_children(m);
        // The score and word go into the third child as cargo, and only when the row movie has
        // more than two children.
        if (children && children->count > 2) {
            Movie *third = static_cast<Movie *>(array_get(children, 2));
            Movie *score = movie_instantiate(require_movie(".btr_S"));
            // str_thousands gives back an owned string, which is freed once text_set has been
            // given it.
            char *grouped = str_thousands(r->score);
            text_set(score, grouped);
            zeb_free(grouped);
            Movie *word = movie_instantiate(require_movie(".btr_W"));
            text_set(word, r->word ? r->word : "");
            cargo_set(third, ".btr_S", score);
            cargo_set(third, ".btr_W", word);
        }
        movie_start(m, &frame_clock);
        array_push(&online.row_movies, m);
    }
}

void full_build(void)
{
    // Rows of both tables go into the single row_movies list. Each table's rows start again at
    // offset 0, so they differ on screen only by the position of their own row movies.
    movie_list_free(&online.row_movies);
    const struct {
        zeb_array *rows;
        const char *movie, *mine;
    } tables[] = {{&online.current_rows, "TNet_Max_Row", "TNet_Max_Row_ME"},
                  {&online.best_rows, "TNet_Best_Row", "TNet_Best_Row_ME"}};
    for (const auto &t : tables) {
        uint32_t n = t.rows->count < FULL_ROWS ? t.rows->count : FULL_ROWS;
        for (uint32_t i = 0; i < n; i++) {
            const tnet_row *r = array_item<tnet_row>(t.rows, i);
            Movie *m = row_movie(r->me ? t.mine : t.movie, i);
            text_of_child(m, 0, r->name);
            text_of_child(m, 1, r->location);
            text_of_child(m, 2, r->word);
            movie_start(m, &frame_clock);
            array_push(&online.row_movies, m);
        }
    }
}

void go_compact(void)
{
    online.mode = TNET_COMPACT;
    // Marking a report due makes the next tick ask for the table that fills the compact rows just
    // built.
    online.report_due = 1;
    held_free(&online.icon);
    compact_build();
}

tnet_client *client(void)
{
    return tnet_game_client;
}

// ---------------------------------------------------------------------------
// Dialogs

void dialog_close(void)
{
    // This frees the movie and the typed text and pops the overlay. dialog_confirm calls it before
    // the callback, so the callback may open the next dialog in the same slot.
    held_free(&dialog.movie);
    array_free_storage(&dialog.text);
    dialog.text_movie = nullptr;
    dialog.confirmed = nullptr;
    overlay_pop();
}

void dialog_show_text(void)
{
    if (!dialog.movie || !dialog.text_movie) return;
    if (Movie *t = movie_find(dialog.movie, dialog.text_movie)) text_set(t, text_c_str(&dialog.text));
}

void dialog_update(zeb_frame_state *fs)
{
    movie_update(dialog.movie, fs);
}

void dialog_draw(SurfaceEntry *target)
{
    if (dialog.movie) movie_draw_at(dialog.movie, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
}

void dialog_confirm(void)
{
    // A text that is empty after trimming leaves the dialog open and shows the typed text again
    // untrimmed. For example, three spaces stay in the field.
    char *text = str_dup(text_c_str(&dialog.text));
    str_trim(text);
    if (!*text) {
        zeb_free(text);
        dialog_show_text();
        return;
    }
    str_capitalise_words(text);
    // The callback is taken before dialog_close, because dialog_close clears dialog.confirmed.
    void (*next)(const char *) = dialog.confirmed;
    dialog_close();
    if (next) next(text);
    zeb_free(text);
}

void dialog_event(SDL_Event *e)
{
    if (e->type != SDL_KEYDOWN) return;
    int k = e->key.keysym.sym;
    // The success and failure dialogs close with Enter as with their button.
    if (!dialog.text_movie) {
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) dialog_close();
        return;
    }
    uint32_t n = dialog.text.count;
    // Keypad digits become '0' plus their offset. Letters and space go in as their SDL keysym
    // value, which SDL gives as the lowercase ASCII code, and dialog_confirm capitalises words
    // later.
    bool digit = k >= SDLK_0 && k <= SDLK_9, pad = k >= SDLK_KP0 && k <= SDLK_KP9;
    if ((digit || pad || (k >= SDLK_a && k <= SDLK_z) || k == SDLK_SPACE) && n < dialog.limit) {
        char c = pad ? char('0' + (k - SDLK_KP0)) : char(k);
        text_append_bytes(&dialog.text, &c, 1);
        dialog_show_text();
    } else if (k == SDLK_BACKSPACE || k == SDLK_DELETE) {
        // Backspace and Delete both remove the last character typed; with nothing typed they only
        // redraw.
        if (dialog.text.count) dialog.text.count--;
        dialog_show_text();
    } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        dialog_confirm();
    }
}

void dialog_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        // The dialog's own button posts "tnet_dlg_continue". A question dialog treats it as Enter
        // and confirms, while the others close; only the first such report in a frame counts.
        if (cmd && std::strcmp(cmd, "tnet_dlg_continue") == 0) {
            if (dialog.text_movie) dialog_confirm();
            else dialog_close();
            return;
        }
    }
}

void dialog_open(const char *movie, const char *text_movie, unsigned limit, const char *text,
                 void (*confirmed)(const char *))
{
    dialog.movie = instance(movie);
    dialog.text_movie = text_movie;
    dialog.limit = limit;
    dialog.confirmed = confirmed;
    array_init(&dialog.text);
    // The starting text is cut to limit bytes. For example, a saved name of 14 letters shows its
    // first 10 in the name dialog.
    if (text) text_append_bytes(&dialog.text, text, strnlen(text, limit));
    dialog_show_text();
    overlay_push(handler_new(dialog_event, dialog_update, dialog_draw, dialog_report));
}

void keep_copy(char **slot, const char *text, unsigned limit)
{
    // The old string is freed and at most limit bytes of text are copied.
    zeb_free(*slot);
    *slot = str_dup_n(text, strnlen(text, limit));
}

// Connecting: the overlay watches the client until the sign-in is answered.
void connecting_update(zeb_frame_state *fs)
{
    movie_update(dialog.movie, fs);
    tnet_client *c = client();
    // The connecting dialog stays up while the client is usable and still busy. Once it is idle or
    // unusable, the sign-in state picks the success or the failure dialog.
    if (tnet_usable(c) && tnet_busy(c)) return;
    held_free(&dialog.movie);
    overlay_pop();
    if (tnet_signed_in(c)) {
        dialog_open("TNet_Success_Dlg", nullptr, 0, nullptr, nullptr);
        // A fresh sign-in asks for a report at once, so the tables fill without waiting 5 seconds.
        online.report_due = 1;
    } else {
        dialog_open("TNet_Fail_Dlg", nullptr, 0, nullptr, nullptr);
    }
}

void connect_start(void)
{
    dialog.movie = instance("TNet_Conn_Dlg");
    dialog.text_movie = nullptr;
    // The connecting overlay ignores input and has no report handler, so it can only close itself
    // from connecting_update.
    overlay_push(handler_new([](SDL_Event *) {}, connecting_update, dialog_draw, nullptr));
    tnet_request *r = tnet_hello(client(), prefs.screen_name);
    // The hello request carries the screen name, and the location as the added "pl" field.
    tnet_add_field(r, "pl", prefs.location);
}

void location_confirmed(const char *text)
{
    // The location is saved to prefs before connecting, so it is kept even if the sign-in fails.
    // The order is always name dialog, then location dialog, then connect.
    keep_copy(&prefs.location, text, TNET_LOCATION_MAX);
    prefs_save();
    connect_start();
}

void location_dialog(void)
{
    // With no stored location, the default comes from planet_for applied to the screen name.
    if (!prefs.location) prefs.location = str_dup(planet_for(prefs.screen_name));
    dialog_open("TNet_Loc_Dlg", "%tn_location", TNET_LOCATION_MAX, prefs.location, location_confirmed);
}

void name_confirmed(const char *text)
{
    keep_copy(&prefs.screen_name, text, TNET_NAME_MAX);
    location_dialog();
}

void name_dialog(void)
{
    if (!prefs.screen_name) {
        char *account = user_account_name();
        // With no stored name, the default is the account name, or "Guest", cut to TNET_NAME_MAX
        // bytes.
        prefs.screen_name = str_dup_n(account ? account : "Guest", TNET_NAME_MAX);
        zeb_free(account);
    }
    dialog_open("TNet_Name_Dlg", "%tn_username", TNET_NAME_MAX, prefs.screen_name, name_confirmed);
}

// ---------------------------------------------------------------------------
// The full screen

Movie *full_movie = nullptr;

void full_close(void)
{
    held_free(&full_movie);
    screen_pop();
    full_screen = nullptr;
    // A signed-in player goes back to the compact table; otherwise the corner returns to the icon
    // and the client signs off.
    if (tnet_signed_in(client())) go_compact();
    else tnet_go_offline();
    online.full_screen_up = 0;
    game_methods->set_idle_wait(0);
}

void full_event(SDL_Event *e)
{
    // Escape, q or a quit event all leave the full screen the same way as its back button.
    bool leave_key = e->type == SDL_KEYDOWN && (e->key.keysym.sym == SDLK_ESCAPE || e->key.keysym.sym == SDLK_q);
    if (e->type == SDL_QUIT || leave_key) full_close();
}

void full_update(zeb_frame_state *fs)
{
    movie_update(full_movie, fs);
    // tnet_tick runs here too, so reports and answers keep flowing while the full screen covers
    // the play screen.
    tnet_tick(fs);
}

void full_draw(SurfaceEntry *target)
{
    if (full_movie) movie_draw_at(full_movie, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
    tnet_draw(target);
}

void full_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        // The first "tnet_max_back_to_game" report closes the full screen; further reports that
        // frame are not read.
        if (cmd && std::strcmp(cmd, "tnet_max_back_to_game") == 0) {
            full_close();
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void tnet_icon_show(void)
{
    // The icon is made only while offline and only when none exists, so repeated calls do not
    // stack icons.
    if (online.mode == TNET_OFF && !online.icon) online.icon = instance("TNet_Icon");
}

void tnet_icon_clicked(void)
{
    // Clicks do nothing unless offline. The client is created on the first click with the
    // setting's address and key.
    if (online.mode != TNET_OFF) return;
    if (client() && tnet_signed_in(client())) tnet_sign_off(client());
    if (!client()) tnet_game_client = tnet_client_new(tnet_setting_url(), tnet_setting_key());
    if (tnet_signed_in(client())) go_compact();
    else tnet_open_full();
}

void tnet_go_offline(void)
{
    // Both views and their rows are freed, and a fresh icon replaces them before the sign-off.
    held_free(&online.tiny);
    held_free(&online.icon);
    movie_list_free(&online.row_movies);
    online.icon = instance("TNet_Icon");
    tnet_sign_off(client());
    online.mode = TNET_OFF;
}

void tnet_open_full(void)
{
    online.mode = TNET_FULL;
    online.full_screen_up = 1;
    held_free(&full_movie);
    full_movie = instance("TNet_Max");
    full_screen = screen_new(handler_new(full_event, full_update, full_draw, full_report));
    screen_push(full_screen);
    // A signed-in player only needs a report to fill the tables. One whose game has scored before
    // and whose name and location are known connects straight away, and anyone else starts with
    // the name dialog.
    if (tnet_signed_in(client())) online.report_due = 1;
    else if (game.saved_extra && prefs.screen_name && prefs.location) connect_start();
    else name_dialog();
}

void tnet_word_played(void)
{
    online.report_due = 1;
}

const char *tnet_dialog_text(void)
{
    return dialog.movie && dialog.text_movie ? text_c_str(&dialog.text) : nullptr;
}

const char *tnet_dialog_name(void)
{
    return dialog.movie ? dialog.movie->name : nullptr;
}

void tnet_tables_read(const KeyedTable *f, const char *command)
{
    // Answers carrying "tnet_error", and commands other than "XR", leave the tables as they are.
    if (tnet_field(f, "tnet_error") || !command || std::strcmp(command, "XR") != 0) return;
    bool full = online.mode == TNET_FULL;
    // The row count is the shortest of the lists (and of "pl" on the full screen). For example,
    // "pn" 10, "pcs" 8 and "pr" 9 read 8 rows.
    int n = tnet_field_int(f, "pn");
    for (const char *list : {"pcs", "pr"})
        if (tnet_field_int(f, list) < n) n = tnet_field_int(f, list);
    if (full && tnet_field_int(f, "pl") < n) n = tnet_field_int(f, "pl");
    // "cpr" is compared with the zero-based row index to mark the player's own row.
    int mine = tnet_field_int(f, "cpr");
    rows_clear(&online.current_rows);
    for (int i = 0; i < n; i++) {
        char *name = tnet_field_item(f, "pn", unsigned(i));
        char *score = tnet_field_item(f, "pcs", unsigned(i));
        char *rank = tnet_field_item(f, "pr", unsigned(i));
        char *word = tnet_field_item(f, "pcw", unsigned(i));
        char *location = full ? tnet_field_item(f, "pl", unsigned(i)) : nullptr;
        // A current row needs a name, a score and a rank; the word may be missing. The row keeps
        // name, location and word, while the score and rank strings are freed once parsed.
        rows_take(&online.current_rows, name && score && rank,
                  {rank ? int(parse_c_integer(rank)) : 0, name, location, word,
                   score ? int(parse_c_integer(score)) : 0, i == mine});
        zeb_free(score);
        zeb_free(rank);
    }
    if (full) {
        int m = tnet_field_int(f, "pbn");
        for (const char *list : {"pbs", "pbl"})
            if (tnet_field_int(f, list) < m) m = tnet_field_int(f, list);
        rows_clear(&online.best_rows);
        for (int i = 0; i < m; i++) {
            char *name = tnet_field_item(f, "pbn", unsigned(i));
            char *word = tnet_field_item(f, "pbw", unsigned(i));
            char *score = tnet_field_item(f, "pbs", unsigned(i));
            char *location = tnet_field_item(f, "pbl", unsigned(i));
            // A best row needs a name, a score and a location. Its rank is its position plus one,
            // and it is marked as the player's when both the name and the location match the
            // stored prefs.
            bool whole = name && score && location;
            int me = whole && prefs.screen_name && prefs.location && std::strcmp(name, prefs.screen_name) == 0 &&
                     std::strcmp(location, prefs.location) == 0;
            rows_take(&online.best_rows, whole,
                      {i + 1, name, location, word, score ? int(parse_c_integer(score)) : 0, me});
            zeb_free(score);
        }
    }
    // Only the view on show is rebuilt; an answer that arrives while offline just refreshes the
    // arrays.
    if (online.mode == TNET_COMPACT) compact_build();
    else if (full) full_build();
}

namespace {

constexpr unsigned GAME_PAGE_MAX = 200;
// The buffer holds up to 200 characters plus the terminator, matching page_address_ok's length
// cap.
char game_page[GAME_PAGE_MAX + 1];

// An address the game may show: http or https, printable ASCII without
// spaces, quotes or angle brackets, and not longer than the line holds.
bool page_address_ok(const char *url)
{
    if (!url || (std::strncmp(url, "https://", 8) != 0 && std::strncmp(url, "http://", 7) != 0)) return false;
    size_t n = std::strlen(url);
    if (n > GAME_PAGE_MAX) return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void tnet_daily_read(const KeyedTable *f, const char *command)
{
    if (tnet_field(f, "tnet_error") || !command || std::strcmp(command, "XR") != 0) return;
    // Practice is only ever set here, and only while a daily castle is active and "dpr" reads 1.
    if (daily.active && tnet_field_int(f, "dpr") == 1) daily.practice = 1;
    const char *url = tnet_field(f, "pgu");
    // An address that fails the check clears the page to "" rather than keeping the previous one.
    if (page_address_ok(url)) std::snprintf(game_page, sizeof game_page, "%s", url);
    else game_page[0] = 0;
}

const char *online_game_page(void)
{
    return game_page;
}

void tnet_tick(zeb_frame_state *fs)
{
    tnet_client *c = client();
    uint32_t now = fs->time;
    // The last_report_time < now test keeps a clock that has gone back from making the unsigned
    // difference wrap to a huge value and trigger reports.
    bool due = online.report_due ||
               (now - online.last_report_time > REPORT_EVERY_MS && online.last_report_time < now);
    // A replay reports nothing.
    if (c && due && !replay_active() && !(online.full_screen_up && online.mode == TNET_OFF)) {
        // The report carries the most recent played word and its score, or 0 and "xxx" before any
        // word is played.
        const PlayedWord *last = game.played_words.count
                                     ? array_item<PlayedWord>(&game.played_words, game.played_words.count - 1)
                                     : nullptr;
        tnet_request *r = tnet_request_new(c, "XR", TNET_REPLACE | TNET_NEEDS_TOKEN | TNET_PARSE);
        tnet_add_int_field(r, "pcs", last ? long(last->score) : 0);
        tnet_add_field(r, "pcw", last && last->word ? last->word : "xxx");
        // The view is sent as "T" for compact, "M" for full and "0" for off.
        tnet_add_field(r, "Mode", online.mode == TNET_COMPACT ? "T" : online.mode == TNET_FULL ? "M" : "0");
        // The daily castle's day and the game's score (fields an older service ignores).
        if (daily.active) {
            tnet_add_field(r, "dd", daily.date);
            tnet_add_int_field(r, "ds", long(game.score));
        }
        online_plays_add(r);
        // A report of a game that has scored sets saved_extra, which later lets tnet_open_full
        // reconnect without asking for a name and a location.
        if (game.score > 0) game.saved_extra = 1;
        online.last_report_time = now;
        online.report_due = 0;
    }
    // The client is pumped on every tick whether or not a report went out, and at most one
    // response is taken per tick.
    tnet_pump(c);
    if (tnet_response *r = tnet_take_response(c)) {
        if (r->status == 200) {
            tnet_tables_read(&r->fields, r->command);
            tnet_daily_read(&r->fields, r->command);
            // A hello answer restarts the verified record for the new session and asks for a
            // report at once.
            if (std::strcmp(r->command, "H") == 0) {
                online.report_due = 1;
                online_plays_new_session();
            }
            // When the plays code says more moves wait and the service took the last ones, the
            // next tick reports again without waiting.
            if (std::strcmp(r->command, "XR") == 0 && !tnet_field(&r->fields, "tnet_error") &&
                online_plays_answer(&r->fields))
                online.report_due = 1;
        }
        tnet_response_free(r);
    }
    // Only the movies of the current mode are updated, matching what tnet_draw shows.
    switch (online.mode) {
    case TNET_OFF: movie_update(online.icon, fs); break;
    case TNET_FULL: movie_list_update(&online.row_movies, fs); break;
    case TNET_COMPACT:
        movie_update(online.tiny, fs);
        movie_list_update(&online.row_movies, fs);
        break;
    }
}

void tnet_draw(SurfaceEntry *target)
{
    // Drawing follows the same mode switch as the update in tnet_tick, so each mode draws just the
    // movies it updates.
    switch (online.mode) {
    case TNET_OFF: movie_draw(online.icon, target); break;
    case TNET_FULL: movie_list_draw(&online.row_movies, target); break;
    case TNET_COMPACT:
        movie_draw(online.tiny, target);
        movie_list_draw(&online.row_movies, target);
        break;
    }
}
