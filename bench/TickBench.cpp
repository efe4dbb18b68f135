// What a tick costs on this machine's disk and on a slow one (every fsync 50 ms), beside the
// plainest durable write; and how long a fast tick's word stays before the next tick's blank
// covers it, beyond the one refresh it is held on purpose. The pauses a tick takes on purpose are
// left out. The slow disk comes from the fsync-delaying library of the tests:
//   LD_PRELOAD=build/bench/bench/libslow_fsync.so build/bench/bench/tick_bench
// Without it the rows with a delay are skipped.
#include "engine/Tick.h"
#include "settings/SettingsPath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class Fixture
{
public:
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirufeza-bench-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        m_folder = pattern + "/";
        std::filesystem::create_directory(m_folder + "s");
        std::string blank;
        for (int i = 0; i < 18; ++i)
            blank += "\x81\x40";
        std::ofstream(m_folder + "s/ss.dat", std::ios::binary)
            << "[iroH]\r\n1=16777215\r\n[moji]\r\n1=\x8f\x57\x92\x86\r\n2=abc\r\n3=xyz\r\n4="
            << blank << "\r\n[jun]\r\n1=3\r\n";
        settings::setExecutableFolderForTests(m_folder);
    }
    ~Fixture()
    {
        settings::setExecutableFolderForTests("");
        std::filesystem::remove_all(m_folder);
    }
    std::string file() const { return m_folder + "s/ss.dat"; }

private:
    std::string m_folder;
};

// Draws nothing; remembers when it was last asked to draw.
struct TimedDisplay : DisplayWindow
{
    Clock::time_point firstDraw, lastDraw;
    bool drawn = false;
    TRect clientRect() const override { return {0, 0, 427, 47}; }
    void drawText(std::string_view, const TRect &) override
    {
        lastDraw = Clock::now();
        if (!drawn)
            firstDraw = lastDraw;
        drawn = true;
    }
    std::uint32_t refreshIntervalMs() const override { return 17; }
    bool waitForShownFrame() override { return false; }
    void setStatusLine(const std::string &) override {}
    void setDisplayFontSize(int) override {}
};

struct Concentration : DisplayModeButtons
{
    bool clockChecked() const override { return false; }
    bool uptimeChecked() const override { return false; }
    bool concentrationChecked() const override { return true; }
};

TickServices withoutPauses()
{
    TickServices services;
    services.sleep = [](std::uint32_t) {};
    return services;
}

// Sets the slow disk's delay for this row; false (row skipped) when the library is not there.
bool diskDelay(benchmark::State &state)
{
    const auto set
        = reinterpret_cast<void (*)(long)>(::dlsym(RTLD_DEFAULT, "mirufezaSetFsyncDelayMs"));
    if (set)
        set(static_cast<long>(state.range(0)));
    else if (state.range(0) != 0) {
        state.SkipWithError("run under LD_PRELOAD=libslow_fsync.so for a slow disk");
        return false;
    }
    return true;
}

void SlowTickCost(benchmark::State &state)
{
    if (!diskDelay(state))
        return;
    Fixture fixture;
    TimedDisplay display;
    const Concentration modes;
    const TickServices services = withoutPauses();
    for (auto _ : state)
        slowTick(display, modes, services);
}

void FastTickCost(benchmark::State &state)
{
    if (!diskDelay(state))
        return;
    Fixture fixture;
    TimedDisplay display;
    const Concentration modes;
    const TickServices services = withoutPauses();
    for (auto _ : state)
        fastTick(display, modes, services);
}

// From the fast word's drawing to the next fast tick's blank, the hold of one refresh left out.
void FastWordToNextBlank(benchmark::State &state)
{
    if (!diskDelay(state))
        return;
    Fixture fixture;
    const Concentration modes;
    const TickServices services = withoutPauses();
    for (auto _ : state) {
        TimedDisplay word, blank;
        fastTick(word, modes, services);
        fastTick(blank, modes, services);
        state.SetIterationTime(
            std::chrono::duration<double>(blank.firstDraw - word.lastDraw).count());
    }
}

// The floor: the plainest write that lands whole and stays: a temporary file, fsync, rename,
// fsync of the folder.
void PlainDurableWrite(benchmark::State &state)
{
    if (!diskDelay(state))
        return;
    Fixture fixture;
    const std::string file = fixture.file();
    const std::string temporary = file + ".new";
    const std::string folder = std::filesystem::path(file).parent_path();
    const std::string bytes = "[jun]\r\n1=3\r\n";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(temporary.c_str(), file.c_str());
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
}

// Argument: each fsync's delay in milliseconds.
BENCHMARK(PlainDurableWrite)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(SlowTickCost)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(FastTickCost)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(FastWordToNextBlank)->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
