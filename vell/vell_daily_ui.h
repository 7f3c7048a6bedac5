// vell_daily_ui: the daily castle on the play screen. While the day's game
// is played, a sign over the board names it ("Daily Castle #N", N the day's
// number); once the score service has answered that the game is practice
// (the player's first daily game of the day is the one that counts), the
// sign says so. When the game ends, the game-over scroll shows the address
// of the game's page on the web if the service gave one.
#pragma once

struct SurfaceEntry;
struct zeb_frame_state;

// The sign and the page line follow the game's state: per update and draw
// of the play screen.
void daily_ui_update(zeb_frame_state *fs);
void daily_ui_draw(SurfaceEntry *target);

// What they show (vell-play): the sign's title, or "" while none shows;
// the page line's address, or "" while none shows.
const char *daily_ui_sign_text(void);
const char *daily_ui_page_text(void);
