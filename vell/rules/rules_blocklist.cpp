// The block-list: offensive words and their inflections that never count as
// words, whatever the word list holds. Lower case, 3 to 13 letters, ending
// with an empty entry.
#include "rules_dict.h"

#include <iterator>

extern const char *const word_blocklist[] = {
    // Profanity
    "fuck", "fucks", "fucked", "fucker", "fuckers", "fucking", "fuckhead", "fuckheads",
    "fuckup", "fuckups", "fuckwit", "fuckwits", "fucktard", "fucktards",
    "motherfucker", "motherfuckers", "motherfucking",
    "shit", "shits", "shitted", "shitting", "shitty", "shittier", "shithead", "shitheads",
    "shitload", "shitloads", "bullshit", "bullshits", "bullshitter", "bullshitters",
    "horseshit", "dipshit", "dipshits",
    "piss", "pisses", "pissed", "pissing",
    "cunt", "cunts", "twat", "twats",
    "cocksucker", "cocksuckers", "cocksucking",
    "asshole", "assholes", "arsehole", "arseholes",
    "bitch", "bitches", "bitching", "bitchy", "bastard", "bastards",
    "dickhead", "dickheads", "wanker", "wankers", "wanking",
    // Sexual vulgarities and insults
    "slut", "sluts", "slutty", "whore", "whores", "whored", "skank", "skanks", "skanky",
    "jizz", "clit", "clits", "dildo", "dildos", "blowjob", "blowjobs", "handjob", "handjobs",
    // Slurs
    "nigger", "niggers", "nigga", "niggas", "faggot", "faggots", "fag", "fags",
    "dyke", "dykes", "tranny", "trannies", "kike", "kikes", "spic", "spics",
    "gook", "gooks", "wetback", "wetbacks", "raghead", "ragheads", "towelhead", "towelheads",
    "darkie", "darkies", "beaner", "beaners", "wop", "wops", "dago", "dagos", "dagoes",
    "honky", "honkies", "jigaboo", "jigaboos", "pickaninny", "pickaninnies",
    "",
};

static_assert(std::size(word_blocklist) == RULES_BLOCKLIST_SIZE + 1);
