#pragma once
// What every Borvane program says about itself on the command line: its
// version, and a usage text made from one table per program, one line per
// command or option, so a new command is one more row.
//
//   const TUsage usage{"borvane-img", "COMMAND ...", {{"info FILE", "..."}}, {{"--image N", "..."}}, ""};
//   if (TStandardOption o = FindStandardOption(argc, argv); o != TStandardOption::None)
//       return AnswerStandardOption(o, usage);   // --help or --version: status 0
//   ...
//   return PrintUsage(usage, stderr);            // a wrong call: status 2
#include <cstdio>
#include <string>
#include <vector>

struct TUsageLine {
    const char *syntax;  // "backup [FOLDER]", "--server HOST[/PORT]:DATABASE"
    const char *meaning; // what it does, in a few words
};

struct TUsage {
    const char *program;              // "borvane-admin"
    const char *synopsis;             // "[--server HOST[/PORT]:DATABASE] COMMAND [FOLDER]"
    std::vector<TUsageLine> commands; // may be empty
    std::vector<TUsageLine> options;  // --help and --version are added
    std::string notes;                // free text after the tables; may be empty
};

// The version of this build ("0.1"), the project's version.
const char *BorvaneVersion();

// The usage text: the synopsis, the commands, the options (with --help and
// --version), the notes.
std::string UsageText(const TUsage &usage);

// Writes the usage text; returns the status for it: 0 on stdout (asked for
// with --help), 2 anywhere else (a wrong call).
int PrintUsage(const TUsage &usage, std::FILE *to);

enum class TStandardOption { None, Help, Version };

// --help or --version anywhere among the arguments (the first one found wins).
TStandardOption FindStandardOption(int argc, char *const *argv);

// Prints the help (stdout) or "PROGRAM VERSION" and returns status 0.
int AnswerStandardOption(TStandardOption option, const TUsage &usage);
