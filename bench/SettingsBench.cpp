// What the settings file's rules and its atomic replace cost, beside the plainest way to do the
// same: read the whole file and search it, or write it with one write(). Runs on the disk that
// holds $TMPDIR, so the writes include real fsync calls.
#include "settings/IniFile.h"
#include "settings/SettingsEntries.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::string exampleFile()
{
    std::string blank;
    for (int i = 0; i < 18; ++i)
        blank += "\x81\x40";
    return "[iroH]\r\n1=16777215\r\n[moji]\r\n1=\x8f\x57\x92\x86\r\n2=abc\r\n3=xyz\r\n4=" + blank
        + "\r\n[jun]\r\n1=3\r\n";
}

// About 1 MiB of other sections, with the entry asked for at the very end.
std::string bigFile()
{
    std::string file;
    for (int i = 0; file.size() < 1024 * 1024; ++i)
        file += "[sec" + std::to_string(i) + "]\r\n1=" + std::string(100, 'v') + "\r\n";
    return file + "[jun]\r\n1=3\r\n";
}

class Fixture
{
public:
    explicit Fixture(const std::string &bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirufeza-bench-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        m_folder = pattern;
        m_file = m_folder + "/ss.dat";
        std::ofstream(m_file, std::ios::binary) << bytes;
    }
    ~Fixture() { std::filesystem::remove_all(m_folder); }
    const std::string &file() const { return m_file; }

private:
    std::string m_folder;
    std::string m_file;
};

std::string contents(int which)
{
    return which == 0 ? exampleFile() : bigFile();
}

std::string readWhole(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

// The plainest reading: find "[jun]", then the next "\n1=", up to the line's end.
std::string plainRead(const std::string &path)
{
    const std::string bytes = readWhole(path);
    const std::size_t section = bytes.find("[jun]");
    const std::size_t entry = bytes.find("\n1=", section) + 3;
    return bytes.substr(entry, bytes.find('\r', entry) - entry);
}

void plainWrite(const std::string &path, const std::string &value)
{
    std::string bytes = readWhole(path);
    const std::size_t entry = bytes.find("\n1=", bytes.find("[jun]")) + 3;
    bytes.replace(entry, bytes.find('\r', entry) - entry, value);
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
}

void ReadString(benchmark::State &state)
{
    Fixture fixture(contents(static_cast<int>(state.range(0))));
    const TIniFile ini(fixture.file());
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadString(settings::positionSection, settings::positionKey,
                                                settings::entryDefault));
}

void PlainRead(benchmark::State &state)
{
    Fixture fixture(contents(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(fixture.file()));
}

void WriteString(benchmark::State &state)
{
    Fixture fixture(contents(static_cast<int>(state.range(0))));
    TIniFile ini(fixture.file());
    int round = 0;
    for (auto _ : state)
        ini.WriteString(settings::positionSection, settings::positionKey, ++round % 2 ? "1" : "2");
}

void PlainWrite(benchmark::State &state)
{
    Fixture fixture(contents(static_cast<int>(state.range(0))));
    int round = 0;
    for (auto _ : state)
        plainWrite(fixture.file(), ++round % 2 ? "1" : "2");
}

// Argument 0: the nine-line file of a first run; 1: a file of 1 MiB.
BENCHMARK(ReadString)->Arg(0)->Arg(1);
BENCHMARK(PlainRead)->Arg(0)->Arg(1);
BENCHMARK(WriteString)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
