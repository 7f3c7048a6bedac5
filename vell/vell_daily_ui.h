// vell_daily_ui: the daily castle in the game. A game started while the
// daily castle is pending is the day's game; when it is saved at quit, its
// day is kept in "vm.daily" beside the saved game (and deleted with it), so
// that the game resumed later is still the day's. While the day's game
// is played, a sign over the board names it ("Daily Castle #N", N the day's
// number); once the score service has answered that the game is practice
// (the player's first daily game of the day is the one that counts), the
// sign says so. When the game ends, the game-over scroll shows the address
// of the game's page on the web if the service gave one.
#pragma once

struct SurfaceEntry;
struct zeb_frame_state;

// A game starts (resumed: from a saved game): whether it is the day's game
// (daily.active).
void daily_game_begins(int resumed);
// The game in progress was saved: "vm.daily" written for the day's game,
// removed for any other.
void daily_game_saved(void);

// The sign and the page line follow the game's state: per update and draw
// of the play screen.
void daily_ui_update(zeb_frame_state *fs);
void daily_ui_draw(SurfaceEntry *target);

// What they show (vell-play): the sign's title, or "" while none shows;
// the page line's address, or "" while none shows.
const char *daily_ui_sign_text(void);
const char *daily_ui_page_text(void);
