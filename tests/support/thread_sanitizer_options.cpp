// Built into every program of the ThreadSanitizer build, so that the options hold in
// the processes the tests start with an environment of their own: each report goes
// to a file of its own, which the last test looks for.

extern "C" {
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer calls.
const char* __tsan_default_options() {
  // No pause at the exit: the tests time how soon the program ends.
  return "atexit_sleep_ms=0:log_path=" TALVO_THREAD_REPORTS
         "/race:suppressions=" TALVO_THREAD_SUPPRESSIONS;
}
}
