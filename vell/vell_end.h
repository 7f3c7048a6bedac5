// vell_end: how a game ends.
//
// The game never ends by itself: the data reports "game-over" once the four
// iron bars stand. A game with points then shows the game-over dialog with
// the whole game's statistics; its Continue offers the score to the
// high-score table (a rank below five opens the name entry over the board)
// or starts a new game. The New Game button asks first; confirming ends the
// game the same way.
#pragma once

// "game-over": while a dialog or a pause is up the report waits, and
// game_over_resume (each update of the game screen) handles it once play
// runs again, so a game always reaches its game-over scroll.
void game_over(void);
void game_over_resume(void);
// flag 1: after a new-game request, 0: at the end of a game.
void game_over_dialog_show(int after_request);
void game_over_continue(void);
// Refused while the iron bars are full or one is forming (the game is ending).
void new_game_ask(void);
void new_game_confirm(void);
void new_game_cancel(void);
