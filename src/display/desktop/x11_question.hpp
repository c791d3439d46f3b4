#pragma once
// A question to the X server through a connection of its own, so that nothing of it
// stays behind in SDL's.

#include <X11/Xlib.h>

namespace talvo::x11 {

// Asking about a window gone (a stale property left by a manager gone, say) is
// refused, and the refusal is passed over: the question is then answered without it.
inline int pass_over(Display*, XErrorEvent*) { return 0; }

// Asks through a connection of its own to the display DISPLAY names, closed before
// it returns; `unanswered` when none can be had.
template <class Question, class Answer>
Answer ask_the_server(Question question, Answer unanswered) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return unanswered;
  const auto earlier_handler = XSetErrorHandler(pass_over);
  Answer answer = question(display);
  XSync(display, False);
  XSetErrorHandler(earlier_handler);
  XCloseDisplay(display);
  return answer;
}

}  // namespace talvo::x11
