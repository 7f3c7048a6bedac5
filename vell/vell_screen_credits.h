// vell_screen_credits: the credits screen ("CREDITS"), closed by its
// "credits-continue" report.
#pragma once

void credits_screen_open(void);
int credits_screen_up(void);
