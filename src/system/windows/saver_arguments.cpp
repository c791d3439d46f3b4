/*
 * Sorts a screen saver's command line from the program's own: a result means the first word chose
 * a saver mode, and no result leaves the words to the ordinary options. What is wrong after a
 * recognised mode goes into `error`, yet a result still comes back, so the caller must look at
 * `error` before using it.
 */
#include "system/windows/saver_arguments.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

#include "system/whole_number.hpp"

namespace talvo {
namespace {

using Mode = SaverArguments::Mode;

std::optional<Mode> mode_of(char letter) {
  switch (letter) {
    case 's':
    case 'S':
      return Mode::run;
    case 'p':
    case 'P':
      return Mode::preview;
    case 'c':
    case 'C':
      return Mode::configure;
    default:
      return std::nullopt;
  }
}

// What the mode's handle stands for, as a refusal names it; nothing when it takes none.
const char* handle_meaning(Mode mode) {
  switch (mode) {
    case Mode::preview:
      return "the preview's window handle";
    case Mode::configure:
      return "the owner window's handle";
    case Mode::run:
      break;
  }
  return nullptr;
}

// Windows writes a handle in decimal; 0 is no window.
std::optional<std::uintptr_t> decimal_handle(std::string_view text) {
  const std::optional<std::uint64_t> handle = whole_number(text);
  // The upper limit matters where a pointer is narrower than 64 bits: the cast would cut the
  // number down to some other handle.
  if (!handle || *handle < 1 || *handle > UINTPTR_MAX) return std::nullopt;
  return static_cast<std::uintptr_t>(*handle);
}

}  // namespace

std::optional<SaverArguments> saver_arguments(int argc, const char* const* argv,
                                              bool named_as_saver, std::string& error) {
  if (argc < 2) {
    if (!named_as_saver) return std::nullopt;
    return SaverArguments{Mode::configure};
  }
  const std::string_view first = argv[1];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
  const std::optional<Mode> mode = mode_of(first[1]);
  const std::string_view rest = first.substr(2);
  // "/p:123" passes, but "-pace" leaves "ace", which has no ':', and so goes to the ordinary
  // options.
  if (!mode || (!rest.empty() && rest[0] != ':')) return std::nullopt;

  const std::string_view option = first.substr(0, 2);
  const char* meaning = handle_meaning(*mode);
  const bool joined = !rest.empty();
  int words = 2;
  std::optional<std::string_view> handle_word;
  if (joined) {
    // "/c:" gives an empty word, not a missing one, and is refused as no decimal number.
    handle_word = rest.substr(1);
  } else if (meaning != nullptr && argc > 2) {
    // "/p 123" moves `words` to 3, past the handle; "/s 123" leaves it at 2, so 123 is refused as
    // extra.
    handle_word = argv[words++];
  }
  const std::optional<std::uintptr_t> handle =
      handle_word ? decimal_handle(*handle_word) : std::nullopt;
  // Tested first, so that a null `meaning` never reaches the messages below that print it.
  if (meaning == nullptr && joined) {
    error = fmt::format("{} takes nothing after it, not '{}'", option, *handle_word);
  } else if (argc > words) {
    error = fmt::format("{} takes nothing more, not '{}'", option, argv[words]);
  } else if (handle_word && !handle) {
    error = fmt::format("{} takes {}, in decimal, not '{}'", option, meaning, *handle_word);
  } else if (*mode == Mode::preview && !handle_word) {
    error = fmt::format("{} takes {}, in decimal", option, meaning);
  }
  // 0 stands for no handle, which only the preview refuses.
  return SaverArguments{*mode, handle.value_or(0)};
}

}  // namespace talvo
