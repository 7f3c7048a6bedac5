// vell_online: the online scores in the game.
//
// A corner of the play screen shows the online icon while offline, or a
// compact table of up to five rows once the player is signed in. A click on
// the icon opens the full online screen ("TNet_Max": the current table and
// the best words ever); a player not yet signed in is first asked for a name
// and a location, then the game connects and says whether it worked. While
// play goes on, the most recent word and its points go to the service every
// 5 seconds and after every word, and each answer refreshes the tables.
#pragma once

#include <cstdint>

#include "zeb_keyed.h"
#include "zeb_util.h"

struct Movie;
struct SurfaceEntry;
struct zeb_frame_state;

enum tnet_mode_kind : int { TNET_OFF = 0, TNET_FULL = 1, TNET_COMPACT = 2 };

constexpr unsigned TNET_NAME_MAX = 10;
constexpr unsigned TNET_LOCATION_MAX = 16;

struct tnet_row {
    int rank;
    char *name;
    char *location;
    char *word;
    int score;
    int me;
};

struct OnlineState {
    tnet_mode_kind mode;
    uint32_t last_report_time;  // frame time of the last report
    int report_due;             // report at the next chance (a word played, a sign-in, a change of view)
    int full_screen_up;
    zeb_array current_rows;     // tnet_row records
    zeb_array best_rows;
    Movie *icon;                // "TNet_Icon"
    Movie *tiny;                // "TNet_Tiny"
    zeb_array row_movies;       // the rows of the view shown
};
extern OnlineState online;

// Commands of the play screen.
void tnet_icon_clicked(void);
void tnet_go_offline(void);
void tnet_open_full(void);
// The icon a new game shows (once per process).
void tnet_icon_show(void);
// Per update and draw of the play screen and of the full screen.
void tnet_tick(zeb_frame_state *fs);
void tnet_draw(SurfaceEntry *target);
// A word was accepted: report it at the next pass.
void tnet_word_played(void);
// The name typed so far in a dialog up, or none (vell-play).
const char *tnet_dialog_text(void);
// The movie name of the dialog up, or none (vell-play).
const char *tnet_dialog_name(void);
// Reads the tables of an answer's fields (a 200 answer to "XR").
void tnet_tables_read(const KeyedTable *fields, const char *command);

// Verified plays (vell_online_plays.cpp): every report of a game with a
// record carries it in the added field "pgr" (the whole record from its seed
// with the rules' and the dictionary's versions the first time in a session,
// then the moves from the "pgn" the service last answered), at most
// ONLINE_RECORD_FIELD_MAX bytes a report: the rest follows in the next
// reports. A service that answers no "pgn" gets no more of them.
constexpr size_t ONLINE_RECORD_FIELD_MAX = 3200;
struct tnet_request;
void online_plays_add(tnet_request *r);
// Reads "pgn" from a report's answer; true when more moves wait
// and the service took the last ones (report again at once).
bool online_plays_answer(const KeyedTable *fields);
// A new sign-in: the next report starts the game again.
void online_plays_new_session(void);

// Reads what an answer to "XR" says of the daily castle: "dpr" "1" (the
// game is practice: daily.practice) and "pgu" (the address of the game's
// page on the web).
void tnet_daily_read(const KeyedTable *fields, const char *command);
// The address of the game's page the last answer gave ("pgu": an http or
// https address of printable characters), "" when none.
const char *online_game_page(void);
