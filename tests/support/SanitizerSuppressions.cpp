// Reports the sanitizer builds of every test program leave out (compiled into each of them by
// the test functions of tests/CMakeLists.txt); nothing of ours is hidden here.
//  - Fontconfig (under the kit's text, in every program that loads the bundle with its
//    editor) keeps its configuration and font cache for the life of the process and frees
//    none of it at exit.
//  - Pango starts fontconfig on a thread of its own ("[pango] FcInit") the first time text is
//    measured; fontconfig and GLib are not built for ThreadSanitizer, which cannot see how the
//    two threads hand the configuration over.
//  - cairo takes its X11 device lock and its own display-list lock in one order while it draws
//    text and in the other when a display closes; both are cairo's locks, taken on the one UI
//    thread, so the order ThreadSanitizer warns of never meets itself.
//  - Xlib, once its connection is lost, unlocks its display lock on its error path without
//    the lock ThreadSanitizer saw it take (the lost-connection test of the X11 binding).
#ifdef SKINTHUNDER_SANITIZER_BUILD
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "mutex:libX11.so\n"
           "deadlock:libcairo.so\n";
}
#endif
