// Mesa's driver allocates one-time state during EGL start-up and loses track of it when SDL
// terminates its display and unloads the driver; that is not ours to free. Matching it needs
// full stacks, since the driver is gone by the time leaks are reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libEGL_mesa.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
