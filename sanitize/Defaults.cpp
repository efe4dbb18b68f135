// Options of the address, leak and undefined-behaviour checkers, built into every program of a
// sanitized build so that they hold wherever it runs: under CTest, in test discovery, and for the
// real program that the end-to-end tests and scripts start. The environment (ASAN_OPTIONS, ...)
// still overrides them.
extern "C" {

const char *__asan_default_options()
{
    // Stop at the first error, with the non-zero exit status every test runner sees. (Strict
    // string checks stay off: system libraries hand strndup buffers without a terminating zero,
    // which strndup allows.)
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1";
}

const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Leaks inside the system's libraries, which are not built with the checker: only such libraries
// are named here, never our own code. fontconfig's font patterns, which Qt's font database keeps
// for the life of the process, show as leaked when the process ends without taking Qt down (a
// fuzzer's application object lives until exit). libdbus keeps a buffer of its connection to a
// session bus, where the desktop has one (Qt's accessibility and theme look for it on xcb).
const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libwayland-client.so\n";
}
}
