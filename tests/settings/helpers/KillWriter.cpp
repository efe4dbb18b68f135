// Writes one entry of a settings file over and over, switching between two big values, until it
// is killed. Used by the kill test: usage  settings_kill_writer <file> <bytes>
#include "settings/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::size_t size = std::strtoul(argv[2], nullptr, 10);
    const std::string values[] = {std::string(size + 1000, 'b'), std::string(size, 'a')};
    TIniFile ini(argv[1]);
    // Tell the test that writing starts now, so that its kills land among the writes.
    std::fputc('r', stdout);
    std::fflush(stdout);
    try {
        for (unsigned long round = 0;; ++round)
            ini.WriteString("big", "1", values[round % 2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
