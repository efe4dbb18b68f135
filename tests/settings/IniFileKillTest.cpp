/*
 * Kills a separate writer process at random moments, again and again, and checks the settings file
 * after each kill. Each round starts the writer, waits for its first byte on a pipe, sleeps for a
 * random time, kills and reaps it, then compares the file with the two contents it may have. The
 * file carries over from round to round, so a later writer starts from what the killed one left.
 * One last undisturbed write must clear any remaining temporary file.
 */
#include "settings/IniFile.h"

#include "TempFolder.h"
#include "TemporaryFilesIn.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t valueBytes = 64 * 1024;
constexpr int kills = 400;

// The big value sits between two small entries, so damage at either end of the file also shows
// when x and y are read back.
std::string fileWith(const std::string &value)
{
    return "[keep]\r\nx=1\r\n[big]\r\n1=" + value + "\r\n[tail]\r\ny=2\r\n";
}

// A writer killed at any moment leaves the old or the new file whole, never a mix, and at most
// the one temporary file it was writing, which the next write removes.
TEST(KilledWriter, LeavesTheOldOrTheNewFileWhole)
{
    TempFolder folder;
    const std::string file = folder.settingsFile();
    const std::string withA = fileWith(std::string(valueBytes, 'a'));
    // This value differs from the other in both letter and length, so a cut, a mix or an old tail
    // behind new content equals neither file.
    const std::string withB = fileWith(std::string(valueBytes + 1000, 'b'));
    folder.write("s/ss.dat", withA);

    const unsigned seed = std::random_device {}();
    std::mt19937 random(seed);
    // One write of the big file takes a few milliseconds.
    std::uniform_int_distribution<int> pause(0, 8000); // microseconds
    const std::string size = std::to_string(valueBytes);
    char *const argv[]
        = {const_cast<char *>(SETTINGS_KILL_WRITER), const_cast<char *>(file.c_str()),
           const_cast<char *>(size.c_str()), nullptr};

    int failures = 0, killsWithTemporary = 0, changes = 0;
    std::string last = withA;
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, ready[0]);
        pid_t writer = 0;
        const int spawned = ::posix_spawn(&writer, argv[0], &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        ASSERT_EQ(spawned, 0);
        // The parent has closed its own write end by now. If the writer dies before sending its
        // byte, the read therefore returns 0 and the test fails, where it would otherwise wait
        // forever.
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(started) << "the writer did not start";
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(writer, SIGKILL);
        // Once waitpid returns the writer is gone, so nothing changes the file during the checks
        // below.
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        // A writer that ended before the signal would mean this round tested no kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        const std::string now = folder.read("s/ss.dat");
        const TIniFile ini(file);
        const bool whole = (now == withA || now == withB) && ini.ReadString("keep", "x", "") == "1"
            && ini.ReadString("tail", "y", "") == "2";
        if (!whole) {
            ++failures;
            ADD_FAILURE() << "kill " << kill << ": file of " << now.size() << " bytes is neither";
        }
        // Compares with the file after the previous kill, so it counts rounds that ended with a
        // different content, not single writes.
        changes += now != last;
        last = now;
        const int temporaries = temporaryFilesIn(folder.path() + "s");
        killsWithTemporary += temporaries > 0;
        // Leftovers must not pile up: if one survived the next writer's work, a further kill could
        // leave two.
        EXPECT_LE(temporaries, 1) << "kill " << kill;
    }

    // The entry already holds this value, yet the write must still remove what the last kill left
    // behind.
    TIniFile(file).WriteString("keep", "x", "1");
    EXPECT_EQ(temporaryFilesIn(folder.path() + "s"), 0);
    EXPECT_EQ(failures, 0);
    // The seed repeats the same series of pauses, though not the exact moment at which a kill hits
    // the writer.
    std::printf("kills %d (seed %u): %d caught mid-write, %d changed the file, %d failures\n",
                kills, seed, killsWithTemporary, changes, failures);
    RecordProperty("kills", kills);
    RecordProperty("caughtMidWrite", killsWithTemporary);
    RecordProperty("failures", failures);
}

} // namespace
