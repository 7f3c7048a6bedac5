// play_replay: vell-play's "replay FILE": a game record played through the
// real game on the virtual clock (vell_replay makes each move as a player
// does; this waits for the game to come to it, answering tips and the
// castle-complete scroll as a player would).
#pragma once

void play_replay(unsigned line, const char *path);
