// scored_config: the configuration file of vell-scored. "--config FILE"
// names a file of "name = value" lines (blank lines and lines starting with
// "#" are skipped); every line becomes the command-line option "--name value"
// ("--name" alone when the value is empty), placed before the options of the
// real command line, so the program parses one argument list and what the
// command line gives wins over the file. A leading command word (an
// argument not starting with "-") stays first.
#pragma once

#include <string>
#include <vector>

struct ConfigArgs {
    std::vector<std::string> words;  // the program name, the settings, the command line
    std::vector<char *> argv;        // pointers into words, then a null
    int argc = 0;
};

// Builds the argument list from argv and the file its "--config FILE" names
// (argv unchanged without one). 0 with *error set when the file cannot be
// read or a line is not a setting.
int config_expand(int argc, char **argv, ConfigArgs *out, std::string *error);

// The settings of a configuration file's text as options, in file order.
// 0 with *error naming the line ("LINE: ...") when a line is not a setting.
int config_parse(const std::string &text, std::vector<std::string> *options, std::string *error);
