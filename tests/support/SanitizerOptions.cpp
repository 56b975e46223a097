// Run-time options of the sanitizer builds, compiled into every test and fuzz binary so a
// plain run (ctest, a fuzz target by hand) behaves as CI does: the first report of any kind
// ends the process with an error, and the suppressions for JUCE's own frames apply.
// Compiles to nothing without a sanitizer.

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZARVO_SANITIZED 1
 #endif
#endif

#if defined(ZARVO_SANITIZED) && defined(ZARVO_SANITIZER_SUPPRESSIONS_DIR)

extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" ZARVO_SANITIZER_SUPPRESSIONS_DIR "/lsan.supp";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" ZARVO_SANITIZER_SUPPRESSIONS_DIR "/ubsan.supp";
}

extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" ZARVO_SANITIZER_SUPPRESSIONS_DIR "/tsan.supp";
}

#endif
