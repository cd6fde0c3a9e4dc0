/*
 * Builds the usage text from a TUsage table and answers --help and --version with the exit status
 * the program should end with. FindStandardOption scans the arguments and AnswerStandardOption
 * prints to stdout; PrintUsage also serves a wrong call by writing to another stream and returning
 * status 2.
 */
#include "platform/core/commandline.h"

#include <cstring>

namespace {

// Descriptions start in one column when the syntax leaves room for it.
constexpr std::size_t kMeaningColumn = 34;

// "  SYNTAX    MEANING"; a syntax too long for the column gets a line of its own.
void AppendRows(std::string &text, const std::vector<TUsageLine> &rows)
{
    // A meaning starts in column 34 only when at least two spaces are left after the syntax. "
    // --image N" (11 characters) is padded to 34. A syntax of 31 characters or more makes a line
    // of 33 or more, so its meaning moves to the next line, indented 34.
    for (const TUsageLine &row : rows) {
        std::string line = std::string("  ") + row.syntax;
        if (line.size() + 2 <= kMeaningColumn)
            line.append(kMeaningColumn - line.size(), ' ');
        else
            line += '\n' + std::string(kMeaningColumn, ' ');
        text += line + row.meaning + '\n';
    }
}

} // namespace

const char *BorvaneVersion()
{
    return BORVANE_VERSION;
}

std::string UsageText(const TUsage &usage)
{
    const std::string program = usage.program;
    std::string text = "Usage: " + program + " " + usage.synopsis + "\n";
    text += "   or: " + program + " --help | --version\n";
    if (!usage.commands.empty()) {
        text += "\nCommands:\n";
        AppendRows(text, usage.commands);
    }
    text += "\nOptions:\n";
    // A copy, so the caller's table is left as it is and --help and --version always come last.
    std::vector<TUsageLine> options = usage.options;
    options.push_back({"--help", "print this text and exit"});
    options.push_back({"--version", "print the version and exit"});
    AppendRows(text, options);
    if (!usage.notes.empty()) {
        text += '\n' + usage.notes;
        if (usage.notes.back() != '\n')
            text += '\n';
    }
    return text;
}

int PrintUsage(const TUsage &usage, std::FILE *to)
{
    std::fputs(UsageText(usage).c_str(), to);
    std::fflush(to);
    return to == stdout ? 0 : 2;
}

TStandardOption FindStandardOption(int argc, char *const *argv)
{
    // Starts at 1 to skip the program name; only exact words match, so "--help=x" is not taken.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return TStandardOption::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return TStandardOption::Version;
    }
    return TStandardOption::None;
}

int AnswerStandardOption(TStandardOption option, const TUsage &usage)
{
    if (option == TStandardOption::Version) {
        std::printf("%s %s\n", usage.program, BorvaneVersion());
        std::fflush(stdout);
        return 0;
    }
    // Any option but Version, None included, prints the help with status 0.
    return PrintUsage(usage, stdout);
}
