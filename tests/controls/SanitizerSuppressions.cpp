// Leak reports the sanitizer build of the controls' tests leaves out. Fontconfig (under the
// kit's text) keeps its configuration and font cache for the life of the process and frees
// none of it at exit; nothing of ours is hidden here.
#ifdef SKINTHUNDER_SANITIZER_BUILD
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
