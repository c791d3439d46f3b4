/*
 * Turns a saver's command line into a mode and, where one is given, a window. The switch letter is
 * read first, then its argument, from behind a colon or from the next word. Whatever does not fit
 * this form gives nullopt.
 */
#include "system/windows/saver_arguments.hpp"

#include <cstdint>
#include <string_view>

#include "system/program_options.hpp"

namespace talvo {
namespace {

std::optional<SaverArguments::Mode> mode_of(char letter) {
  switch (letter) {
    case 's':
    case 'S':
      return SaverArguments::Mode::run;
    case 'p':
    case 'P':
      return SaverArguments::Mode::preview;
    case 'c':
    case 'C':
      return SaverArguments::Mode::configure;
    default:
      return std::nullopt;
  }
}

HWND window_of(std::uint64_t id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

}  // namespace

std::optional<SaverArguments> saver_arguments(int argc, const char* const* argv,
                                              bool named_as_saver, std::string& error) {
  if (argc < 2) {
    if (!named_as_saver) return std::nullopt;
    return SaverArguments{SaverArguments::Mode::configure};
  }
  const std::string_view first = argv[1];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
  const std::optional<SaverArguments::Mode> mode = mode_of(first[1]);
  std::string_view rest = first.substr(2);
  if (!mode || (!rest.empty() && rest[0] != ':')) return std::nullopt;
  // "/p:1234" leaves "1234" here; "/p" leaves nothing, so the next word is taken. "/pace" was
  // turned away above, as no colon follows its letter.
  if (!rest.empty()) rest.remove_prefix(1);
  if (rest.empty() && argc > 2) rest = argv[2];
  const std::optional<std::uint64_t> id = parse_window_id(rest);
  if (*mode == SaverArguments::Mode::preview && !id) {
    // A refusal still returns a mode, with a null window, so the caller has to look at `error` as
    // well.
    error = "/p takes the preview's window handle, in decimal";
    return SaverArguments{*mode};
  }
  return SaverArguments{*mode, id ? window_of(*id) : nullptr};
}

}  // namespace talvo
