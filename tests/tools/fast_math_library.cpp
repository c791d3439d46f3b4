// Built with -ffast-math: loading it sets the loading thread's unit to flush
// denormals to zero, as such a library does for every program it enters.
extern "C" int talvo_test_fast_math(float a) { return a * a > 0.0F ? 1 : 0; }
