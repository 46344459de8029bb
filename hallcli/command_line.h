// The command line of treatplan and the tools: CLI11 with what they share, so
// that --help, --version and a command line that is not understood answer
// the same way in every one of them.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hallcli {

// The exit statuses of every companion.
inline constexpr int status_done = 0;
inline constexpr int status_error = 1;
inline constexpr int status_usage = 2;

// The footer of every help text: where the fixed paths are, and the exit statuses.
std::string help_footer();

// Gives `app` (named after its program, described by its help text) the
// companions' -h/--help, --version, which prints "<name> <version>", and the
// help footer.
void set_up(CLI::App& app);

// Parses the command line into `app`'s options, the arguments as UTF-8 (on
// Windows from the wide command line, so that a path of any characters
// arrives as typed). std::nullopt when the program
// runs on; else the exit status to end with: status_done after --help or
// --version (printed on standard output), status_usage after a command line
// that is not understood (reported on standard error).
std::optional<int> parse(CLI::App& app, int argc, char** argv);
std::optional<int> parse(CLI::App& app, std::vector<std::string> arguments);

// A value that the parser took but the program refuses, reported as the
// parser's own are: "<name>: <message>", the usage line and the hint to
// --help on standard error. Returns status_usage.
int usage_error(const CLI::App& app, std::string_view message);

}  // namespace hallcli
