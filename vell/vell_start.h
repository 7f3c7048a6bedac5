// vell_start: starting a new game or resuming a saved one.
#pragma once

struct SavedGame;

// Starts a new game (saved none) or resumes the saved one, which it frees.
void game_start(SavedGame *saved);
