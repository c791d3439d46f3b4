#include "system/startup.hpp"

#include <CLI/CLI.hpp>
#include <string_view>

namespace talvo {

std::optional<int> answer_command_line(int argc, char** argv) {
  CLI::App app{
      "Draws orbits of the Gumowski-Mira map, one figure every five minutes, "
      "until a key is pressed.",
      "talvo"};
  app.set_help_flag("--help", "Show this text and exit");
  app.set_version_flag("--version", TALVO_VERSION);
  // Every other argument is passed over, as if there were none.
  app.allow_extras();
  app.footer("Set NO87 in the environment to compute in software rather than on the x87 unit.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& answered) {
    return app.exit(answered);
  }
  return std::nullopt;
}

No87Request no87_request(const char* value) {
  if (value == nullptr) return {};
  std::string_view text = value;
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {true, {}};
  text.remove_prefix(first);
  return {true, std::string(text) + "\r\n"};
}

}  // namespace talvo
