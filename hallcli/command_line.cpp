/*
 * Gives a CLI11 application its shared options, parses the words and applies the folder changes
 * asked for. set_up must come before parse, which looks up the -C option by name. Parsing ends in
 * an exit status or in permission to run on, and refused values go through the same error text as
 * parse errors.
 */
#include "hallcli/command_line.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "record_io/platform.h"
#include "record_io/record_io.h"

namespace hallcli {

// The statuses are written out as digits here, so they must be kept in step with the status
// constants in the header.
std::string help_footer() {
  return
#ifdef _WIN32
      "Files: the fixed paths, such as c:\\sonwi\\sonw11.txt, are on drive C:, wherever\n"
      "the program is started. A path given on the command line is taken as typed.\n"
#else
      "Files: the fixed paths, such as c:\\sonwi\\sonw11.txt, are on drive C:; on this\n"
      "host the working folder stands for the root of drive C: (c:\\sonwi\\sonw11.txt\n"
      "is sonwi/sonw11.txt there). A path given on the command line is taken as typed.\n"
#endif
      "With -C DIR the program runs as if started in DIR, and DIR stands for the root\n"
      "of drive C: on every host (c:\\sonwi\\sonw11.txt is DIR/sonwi/sonw11.txt), so\n"
      "that a study lives in a folder of its own; relative paths resolve there too.\n"
      "\n"
      "Exit status: 0 when the run is done; 1 after an error, reported on standard\n"
      "error; 2 for a command line that is not understood.";
}

void set_up(CLI::App& app) {
  // One blank line between the description and the usage line, however the
  // description ends.
  std::string description = app.get_description();
  while (!description.empty() && description.back() == '\n') description.pop_back();
  // Exactly one newline is put back: "Text\n\n" becomes "Text\n".
  app.description(description + "\n");
  app.set_help_flag("-h,--help", "Print this help and exit");
  // The name is copied into the version text now, so the app must be named before set_up.
  // HALL_VERSION must be a string literal, as it is joined to the one before it.
  app.set_version_flag("--version", app.get_name() + " " HALL_VERSION, "Print the version and exit");
  // No variable is bound; parse reads the folders back from the option's results.
  app.add_option("-C", "Run as if started in DIR, which stands for the root of drive C: (given more than once, each "
                       "from the one before)")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.footer(help_footer());
}

std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  return parse(app, rio::platform::utf8_arguments(argc, argv));
}

// The words must not include the program's name.
std::optional<int> parse(CLI::App& app, std::vector<std::string> words) {
#ifdef _WIN32
  // What a companion prints keeps its line ends as written, as on every host.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::reverse(words.begin(), words.end());  // CLI11 takes them from the back
  // Help and version requests derive from ParseError in CLI11, so their handlers must come first
  // or they would be reported as errors.
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return status_done;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return status_done;
  } catch (const CLI::ParseError& error) {
    return usage_error(app, error.what());
  }
  // Reached only after a successful parse, so --help changes no folder. With -C a -C b the run
  // ends up in a/b; the first failure stops the loop.
  for (const std::string& folder : app.get_option("-C")->results()) {
    if (const std::string why = rio::run_in_folder(folder); !why.empty()) return usage_error(app, "-C: " + why);
  }
  return std::nullopt;
}

int usage_error(const CLI::App& app, std::string_view message) {
  std::string usage;
  // make_usage belongs to CLI::Formatter, not its base class; with a formatter of another kind the
  // usage line is left out.
  if (const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter()))
    usage = formatter->make_usage(&app, app.get_name());
  // The message is a string_view and may lack a terminating zero, hence the explicit length.
  std::fprintf(stderr, "%s: %.*s\n%sRun with --help for more information.\n", app.get_name().c_str(),
               static_cast<int>(message.size()), message.data(), usage.c_str());
  return status_usage;
}

}  // namespace hallcli
