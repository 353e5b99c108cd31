// The address sanitizer's settings, built into every program of the
// sanitizer build.
//
// intercept_tls_get_addr=0: the runtime would guess the extent of each
// thread-local block of a library loaded later (the OpenGL driver behind the
// SDL window has one) from the 16 bytes before it, a layout of C libraries
// before 2.25. On this C library the guess can read the allocator's own
// header instead, and the leak check at exit then scans a range that is not
// mapped and dies ("Tracer caught signal 11 ... LeakSanitizer has encountered
// a fatal error"), more often the fewer the cores. Those blocks are ordinary
// heap blocks that the leak checker reaches anyway; without the guess it only
// scans less, so a leak can be reported that was not, never hidden.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
