/*
 * Checks that an absent value, passed as null, asks for nothing, while a present one, even empty
 * or blank, asks for software; the notice expected is the text without its outer blanks, ended by
 * a line break.
 */
#include <gtest/gtest.h>

#include "system/startup.hpp"

namespace talvo {
namespace {

TEST(No87, AnyValueAsksForSoftwareAndAValueThatIsNotBlankIsShown) {
  struct Case {
    const char* value;
    bool software;
    const char* notice;
  };
  const Case cases[] = {
      {nullptr, false, ""},
      {"", true, ""},
      {"   ", true, ""},
      {"  no coprocessor ", true, "no coprocessor \r\n"},
      {"\t 8087", true, "8087\r\n"},
  };
  for (const Case& c : cases) {
    const No87Request request = no87_request(c.value);
    const char* shown = c.value == nullptr ? "(absent)" : c.value;
    EXPECT_EQ(request.software, c.software) << shown;
    EXPECT_EQ(request.notice, c.notice) << shown;
  }
}

}  // namespace
}  // namespace talvo
