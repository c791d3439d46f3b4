// The screen saver's command line as Windows and users write it: the three modes in
// both forms, and every word the mode does not take refused with the reason.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/windows/saver_arguments.hpp"

namespace talvo {
namespace {

using Mode = SaverArguments::Mode;

struct Case {
  std::vector<const char*> words;  // after the program's name
  // Compared in refused cases too: the mode is known from the first word even when what follows is
  // wrong.
  Mode mode;
  std::uintptr_t window;  // when taken
  const char* refusal;    // empty when taken
};

TEST(SaverArguments, TakesTheModesAndRefusesWhatTheyDoNotTake) {
  // A handle may follow the mode after a colon or as the next word, and the letter's case does not
  // matter. Preview needs a handle, while configure can go without and then has window 0. A
  // missing handle and an empty one differ: "/p" ends its refusal at "in decimal", while "/p:"
  // adds "not ''".
  const std::vector<Case> cases{
      {{"/s"}, Mode::run, 0, ""},
      {{"-S"}, Mode::run, 0, ""},
      {{"/p", "1234"}, Mode::preview, 1234, ""},
      {{"/P:1234"}, Mode::preview, 1234, ""},
      {{"/c"}, Mode::configure, 0, ""},
      {{"/c:5678"}, Mode::configure, 5678, ""},
      {{"-c", "5678"}, Mode::configure, 5678, ""},
      {{"/s", "extra"}, Mode::run, 0, "/s takes nothing more, not 'extra'"},
      {{"/s:1"}, Mode::run, 0, "/s takes nothing after it, not '1'"},
      {{"/c", "extra"},
       Mode::configure,
       0,
       "/c takes the owner window's handle, in decimal, not 'extra'"},
      {{"/c:1", "2"}, Mode::configure, 0, "/c takes nothing more, not '2'"},
      {{"/p"}, Mode::preview, 0, "/p takes the preview's window handle, in decimal"},
      {{"/p:"}, Mode::preview, 0, "/p takes the preview's window handle, in decimal, not ''"},
      {{"/p", "0x10"},
       Mode::preview,
       0,
       "/p takes the preview's window handle, in decimal, not '0x10'"},
      {{"/p", "0"}, Mode::preview, 0, "/p takes the preview's window handle, in decimal, not '0'"},
      {{"/p", "-5"},
       Mode::preview,
       0,
       "/p takes the preview's window handle, in decimal, not '-5'"},
      {{"/p", "12", "13"}, Mode::preview, 0, "/p takes nothing more, not '13'"},
  };
  for (const Case& c : cases) {
    // The program's name takes the first place, as in main's argv, so the words under test start
    // at index 1.
    std::vector<const char*> argv{"talvo.scr"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.words, " ")));
    std::string error;
    const std::optional<SaverArguments> saver =
        saver_arguments(static_cast<int>(argv.size()), argv.data(), true, error);
    // A refused line still gives a value, with the reason in error; an empty optional means that
    // the line is not a saver's at all.
    ASSERT_TRUE(saver.has_value());
    EXPECT_EQ(saver->mode, c.mode);
    EXPECT_EQ(error, c.refusal);
    // The window counts only when the line was taken, so the 0 in refused rows is a filler.
    if (error.empty()) {
      EXPECT_EQ(saver->window, c.window);
    }
  }
}

// The program's own options, and no argument at all unless the name is a saver's.
TEST(SaverArguments, LeavesOtherCommandLinesToTheProgram) {
  // With false for the saver's name, a lone program name gives nothing, and neither do words that
  // only resemble a mode, such as "/sx" or "s" without its slash. The error must stay empty, as
  // these lines are not refused here.
  for (const std::vector<const char*>& argv :
       std::vector<std::vector<const char*>>{{"talvo.exe"},
                                             {"talvo.exe", "--window"},
                                             {"talvo.exe", "/x"},
                                             {"talvo.exe", "/sx"},
                                             {"talvo.exe", "s"}}) {
    std::string error;
    EXPECT_FALSE(saver_arguments(static_cast<int>(argv.size()), argv.data(), false, error))
        << argv.back();
    EXPECT_EQ(error, "");
  }
  // The same lone name with true means configure.
  const char* no_argument[] = {"talvo.scr"};
  std::string error;
  EXPECT_EQ(saver_arguments(1, no_argument, true, error)->mode, Mode::configure);
}

}  // namespace
}  // namespace talvo
