# The x87 backend exists only where long double is the x87 80-bit format.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384
#error "no x87 extended format"
#endif
int main() { return 0; }
]=] TALVO_HAVE_X87)
