#pragma once
// How the program and its tools answer a command line, as users of a Linux program
// expect: --help and --version on standard output with status 0; a command line
// that is not understood refused on standard error with status 2, before anything
// else is done.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/version.hpp"

namespace talvo {

inline constexpr int refused_status = 2;
// Output that could not be written.
inline constexpr int write_failed_status = 1;
inline constexpr const char* licence_line =
    "Copyright (c) 2026 The talvo developers. MIT License: free to use, change and share; "
    "no warranty.";

// The help in the usual order: the usage line, what the program does, the options,
// then `after_options` (keys, input, environment, exit statuses).
class ConventionalHelp : public CLI::Formatter {
 public:
  explicit ConventionalHelp(std::string usage) : usage_(std::move(usage)) { column_width(26); }
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    return fmt::format("Usage: {}\n{}\n{}{}\n", usage_, app->get_description(),
                       make_groups(app, CLI::AppFormatMode::Normal), make_footer(app));
  }

 private:
  std::string usage_;
};

// Gives `app` --help and --version with the layout and texts above. `version_name`
// is what --version names before the number: talvo, or a tool and its package.
inline void follow_conventions(CLI::App& app, const std::string& usage,
                               const std::string& version_name, const std::string& after_options) {
  app.formatter(std::make_shared<ConventionalHelp>(usage));
  app.set_help_flag("--help", "Show this help and exit");
  app.set_version_flag("--version",
                       fmt::format("{} {}\n{}", version_name, TALVO_VERSION, licence_line));
  app.get_option("--version")->description("Show the version and the licence and exit");
  app.footer(after_options);
  // Left over arguments are refused by name below rather than by CLI11's wording.
  app.allow_extras();
}

// Through C's streams, which never throw: a write error stays on the stream for
// finish_standard_output to report.
inline void write_text(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
}

// One line on standard error for output that could not be written (`error` is an
// errno value); gives the status to exit with.
inline int report_write_error(const std::string& program, int error) {
  write_text(stderr, fmt::format("{}: write error: {}\n", program, std::strerror(error)));
  return write_failed_status;
}

// The last thing before exiting with `status`: standard output flushed and closed, so
// that a write error anywhere in it, its last buffer and its close included, fails
// the run. A standard output closed by the caller fails only if written to.
inline int finish_standard_output(const std::string& program, int status) {
  const bool failed_earlier = std::ferror(stdout) != 0;
  if (std::fflush(stdout) != 0) return report_write_error(program, errno);
  if (failed_earlier) return report_write_error(program, EIO);
  if (std::fclose(stdout) != 0 && errno != EBADF) return report_write_error(program, errno);
  return status;
}

// The two lines of a refusal, on standard error; gives the status to exit with.
inline int refuse(const std::string& program, const std::string& reason) {
  write_text(stderr, fmt::format("{}: {}\nTry '{} --help' for more information.\n", program, reason,
                                 program));
  return refused_status;
}

// A flag named with a value (--window=false): CLI11 would take the value, where a
// flag takes none. Gives the flag's name.
inline std::optional<std::string> flag_given_a_value(const CLI::App& app, int argc,
                                                     const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") break;
    const std::size_t equals = word.find('=');
    if (!word.starts_with("--") || equals == std::string_view::npos) continue;
    const std::string name(word.substr(0, equals));
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option != nullptr && option->get_expected_max() == 0) return name;
  }
  return std::nullopt;
}

// An option of one value (or a flag) given more than once, which each program takes
// at most once. An option of several values counts each of them, so it is left to
// its own checks.
inline std::optional<std::string> repeated_option(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_expected_max() <= 1 && option->count() > 1) return option->get_name();
  }
  return std::nullopt;
}

// What is left over once the options are read: an option not known, or an operand,
// which none of the programs takes. After "--" every word is an operand.
inline std::optional<std::string> left_over(std::vector<std::string> rest) {
  if (rest.empty()) return std::nullopt;
  const bool after_end_of_options = rest.front() == "--";
  if (after_end_of_options) rest.erase(rest.begin());
  if (rest.empty()) return std::nullopt;
  const std::string& first = rest.front();
  return !after_end_of_options && first.starts_with('-')
             ? fmt::format("unrecognized option '{}'", first)
             : fmt::format("extra operand '{}'", first);
}

// Parses the command line. Gives the exit status when it was answered (--help,
// --version) or refused, and nothing when the program is to run.
inline std::optional<int> parse_conventionally(CLI::App& app, int argc, const char* const* argv) {
  const std::string program = app.get_name();
  if (const std::optional<std::string> flag = flag_given_a_value(app, argc, argv)) {
    return refuse(program, fmt::format("option '{}' doesn't allow an argument", *flag));
  }
  std::optional<std::string> not_understood;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    write_text(stdout, app.help());
    return finish_standard_output(program, 0);
  } catch (const CLI::CallForVersion& version) {
    write_text(stdout, fmt::format("{}\n", version.what()));
    return finish_standard_output(program, 0);
  } catch (const CLI::ParseError& error) {
    not_understood = error.what();
  }
  // Before CLI11's own words for it ("At Most 1 required but received 2").
  if (const std::optional<std::string> name = repeated_option(app)) {
    return refuse(program, fmt::format("option '{}' was given more than once", *name));
  }
  if (not_understood) return refuse(program, *not_understood);
  if (const std::optional<std::string> reason = left_over(app.remaining())) {
    return refuse(program, *reason);
  }
  return std::nullopt;
}

// Parses `app`; after --help, --version or a refusal the tool ends with its status.
inline void parse_or_exit(CLI::App& app, int argc, const char* const* argv) {
  if (const std::optional<int> status = parse_conventionally(app, argc, argv)) std::exit(*status);
}

}  // namespace talvo
