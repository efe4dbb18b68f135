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
// Qt 6.8's services object asks the desktop portal for its version at start-up with a
// QDBusPendingCallWatcher that it deletes only when the answer comes; where the portal is still
// starting (or never answers) when the program ends, the watcher, its private part and its
// connection are left, 344 bytes (Debian 13, Qt 6.8.2):
//   Indirect leak of 24 byte(s): operator new <- QGenericUnixServices::QGenericUnixServices()
//   Indirect leak of 120 byte(s): operator new <- QObject::QObject(QObject*)   (libQt6Core)
//   Indirect leak of 40 and 160 byte(s): operator new, malloc <- libQt6Core.so.6 (no symbol)
// Naming the constructor suppresses the watcher and, with it, the rest it holds.
const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libwayland-client.so\n"
           "leak:QGenericUnixServices::QGenericUnixServices\n";
}
}
