// scored_admin: "vell-scored admin --db PATH|URL COMMAND ...", the operator's
// moderation of a service's database: listing plays and sessions, deleting a
// play, banning and unbanning names and addresses, pruning old records, and
// an online copy of an SQLite database. Works beside a running service.
#pragma once

// argv[0] is "admin"; returns the exit status.
int admin_main(int argc, char **argv);
