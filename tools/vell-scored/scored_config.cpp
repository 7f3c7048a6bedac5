// The configuration file read into command-line options (scored_config.h).
#include "scored_config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Newline is absent because getline strips it. Including \r lets files with CRLF line ends parse.
constexpr const char *SPACE = " \t\r";

// "  a b \r" gives "a b"; a line of only spaces gives "".
std::string trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(SPACE);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

// "config" is refused so that a file cannot name another file. Only lower-case letters, digits and
// '-' are allowed, with no leading '-'.
bool setting_name(const std::string &name)
{
    if (name.empty() || name == "config" || name.front() == '-') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

} // namespace

// Each "name = value" line appends "--name" and, when the value is not empty, the value. A bare
// "--name" is left as a flag. On error, options keeps what earlier lines added. number counts
// blank and comment lines too, so it matches the file's line numbers.
int config_parse(const std::string &text, std::vector<std::string> *options, std::string *error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); number++) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        // The split is at the first '=', so a value may itself contain '='.
        size_t equals = line.find('=');
        std::string name = equals == std::string::npos ? line : trimmed(line.substr(0, equals));
        if (equals == std::string::npos || !setting_name(name)) {
            *error = std::to_string(number) + ": expected \"name = value\" with a lower-case option name, got \"" +
                     line + "\"";
            return 0;
        }
        options->push_back("--" + name);
        std::string value = trimmed(line.substr(equals + 1));
        if (!value.empty()) options->push_back(value);
    }
    return 1;
}

// Builds a new argv in this order: the program name, then a leading non-option word such as
// "admin", then the file's options, then the remaining command-line words. Only the last --config
// given is read.
int config_expand(int argc, char **argv, ConfigArgs *out, std::string *error)
{
    std::vector<std::string> given;
    const char *file = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--config") && i + 1 < argc) file = argv[++i];
        else given.push_back(argv[i]);
    }
    out->words.assign(1, argc > 0 ? argv[0] : "vell-scored");
    size_t first_option = !given.empty() && !given.front().empty() && given.front().front() != '-' ? 1 : 0;
    out->words.insert(out->words.end(), given.begin(), given.begin() + long(first_option));
    if (file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            *error = std::string("cannot read ") + file + ": " + std::strerror(errno);
            return 0;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        if (!config_parse(text.str(), &out->words, &why)) {
            *error = std::string(file) + ":" + why;
            return 0;
        }
    }
    out->words.insert(out->words.end(), given.begin() + long(first_option), given.end());
    out->argv.clear();
    // The argv pointers point into the strings in out->words, so words must not change while argv
    // is in use. argc counts the words, not the trailing null.
    for (std::string &word : out->words) out->argv.push_back(word.data());
    out->argv.push_back(nullptr);
    out->argc = int(out->words.size());
    return 1;
}
