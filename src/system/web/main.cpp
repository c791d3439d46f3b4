// The page's program: the address's options, then the driver on the page's services
// until they end it. Software arithmetic, as long double here is not the x87 format.

#include <string_view>
#include <type_traits>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/driver.hpp"
#include "system/web/page_options.hpp"
#include "system/web/web_services.hpp"

int main(int argc, char** argv) {
  using namespace talvo;
  const std::vector<std::string_view> parameters(argv + 1, argv + argc);
  const PageRequest request = read_page_options(parameters);
  if (!request.refusal.empty()) Page::refuse(request.refusal);
  // Never returns: the services end the program, normally or with an error report.
  with_arith(choose_arith(false), [&](auto& arith) {
    WebServices<std::remove_cvref_t<decltype(arith)>> services(arith, request.options,
                                                               request.keep_screen_on);
    ProgramState state;
    RandomState random;
    run_program(state, random, arith, services);
  });
}
