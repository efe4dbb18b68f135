/*
 * Makes writes to a settings file fail or meet unusual files, and checks what is left on disk
 * afterwards. Each case prepares a real temporary folder, writes one entry through TIniFile, then
 * looks at the file's bytes, its mode or link, and the temporary files beside it. A refused write
 * must throw EIniFileException and leave the old content alone. A successful one must keep
 * permission bits and symbolic links, and clear away a dead writer's temporary file but not one
 * that is locked.
 */
#include "settings/IniFile.h"

#include "TempFolder.h"
#include "TemporaryFilesIn.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The content that a failed write must leave byte for byte. The writes below set the same key to
// another value, so a partial change would show.
const std::string before = "[jun]\r\n1=3\r\n";

// Uses lstat, so for a symbolic link it gives the link's own mode and not its target's. The mask
// drops the file type and keeps the permission, set-id and sticky bits.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The write fails with exactly the message the error box shows.
void expectWriteFails(const std::string &path)
{
    try {
        TIniFile(path).WriteString("jun", "1", "1");
        ADD_FAILURE() << "no error writing " << path;
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.Message(), path + " に書き込めません");
    }
}

// The members are initialised in the order they are declared, so folder must stay first: the two
// paths are built from it.
class WriteFault : public testing::Test
{
protected:
    TempFolder folder;
    std::string file = folder.settingsFile();
    std::string s = folder.path() + "s";
};

TEST_F(WriteFault, MissingFolderIsNotCreated)
{
    // This works while the folder is empty; fs::remove throws for a directory that still holds
    // something.
    fs::remove(s);
    expectWriteFails(file);
    EXPECT_FALSE(folder.exists("s"));
}

// The tests run as root, who passes every permission check: read-only means no write bit at all.
TEST_F(WriteFault, ReadOnlyFileStaysAsItWas)
{
    folder.write("s/ss.dat", before);
    ::chmod(file.c_str(), 0444);
    expectWriteFails(file);
    EXPECT_EQ(folder.read("s/ss.dat"), before);
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(temporaryFilesIn(s), 0);
}

TEST_F(WriteFault, ReadOnlyFolderRefusesChangesAndNewFiles)
{
    folder.write("s/ss.dat", before);
    ::chmod(s.c_str(), 0555);
    expectWriteFails(file);
    EXPECT_EQ(folder.read("s/ss.dat"), before);

    // With the file gone, the second write would have to create it instead of replacing it, and
    // the folder's mode 0555 must stop that too.
    fs::remove(file);
    expectWriteFails(file);
    EXPECT_FALSE(folder.exists("s/ss.dat"));
    EXPECT_EQ(temporaryFilesIn(s), 0);
}

TEST_F(WriteFault, DirectoryInPlaceOfTheFile)
{
    fs::create_directory(file);
    expectWriteFails(file);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(temporaryFilesIn(s), 0);
}

TEST_F(WriteFault, FullDiskLeavesTheFileAsItWas)
{
    folder.write("s/ss.dat", before);
    // A child process whose files may not grow past 4 KiB stands for a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The value written below has 20000 bytes, well past this limit of 4096. With SIGXFSZ
        // ignored, the system call that crosses the limit fails with an error instead of killing
        // the child.
        const rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Each way out of the child is _exit, so it neither returns into GoogleTest nor runs the
        // destructor of the folder that the parent still has to look at.
        try {
            TIniFile(file).WriteString("moji", "1", std::string(20000, 'x'));
            ::_exit(1);
        } catch (const EIniFileException &e) {
            ::_exit(e.Message() == file + " に書き込めません" ? 0 : 2);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only if the child exited by itself, so a death by signal must end
    // the test first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong message, 3: other error";
    EXPECT_EQ(folder.read("s/ss.dat"), before);
    EXPECT_EQ(temporaryFilesIn(s), 0);
}

TEST(WriteKeeps, PermissionBits)
{
    TempFolder folder;
    const std::string file = folder.settingsFile();
    folder.write("s/ss.dat", before);
    ::chmod(file.c_str(), 0640);
    TIniFile(file).WriteString("jun", "1", "1");
    EXPECT_EQ(modeOf(file), 0640u);
    // Any one write bit makes the file writable.
    ::chmod(file.c_str(), 0404 | S_IWOTH);
    // 0404 with S_IWOTH added is 0406: neither the owner nor the group may write, only others, and
    // the write still goes through.
    TIniFile(file).WriteString("jun", "1", "2");
    EXPECT_EQ(modeOf(file), 0406u);
    EXPECT_EQ(folder.read("s/ss.dat"), "[jun]\r\n1=2\r\n");
}

TEST(WriteKeeps, NewFileGetsTheUsualMode)
{
    TempFolder folder;
    // Fixes the mask so the result does not depend on the shell that started the tests: 0666
    // without the bits of 022 is 0644. The old mask is put back because it belongs to the whole
    // process.
    const mode_t mask = ::umask(022);
    TIniFile(folder.settingsFile()).WriteString("jun", "1", "3");
    ::umask(mask);
    EXPECT_EQ(modeOf(folder.settingsFile()), 0644u);
}

TEST(WriteKeeps, SymbolicLinkAndWritesItsTarget)
{
    TempFolder folder;
    fs::create_directory(folder.path() + "elsewhere");
    folder.write("elsewhere/real.dat", before);
    // A relative target is resolved from the folder that holds the link, so this leads from s up
    // to its sibling elsewhere.
    fs::create_symlink("../elsewhere/real.dat", folder.settingsFile());

    TIniFile(folder.settingsFile()).WriteString("jun", "1", "1");
    EXPECT_TRUE(fs::is_symlink(folder.settingsFile()));
    EXPECT_EQ(folder.read("elsewhere/real.dat"), "[jun]\r\n1=1\r\n");
    // The target lies in another folder than the link, so leftovers are looked for in both.
    EXPECT_EQ(temporaryFilesIn(folder.path() + "s"), 0);
    EXPECT_EQ(temporaryFilesIn(folder.path() + "elsewhere", "real.dat"), 0);
}

// A link to a missing file may point anywhere; the write creates nothing there.
TEST(WriteRefuses, DanglingSymbolicLink)
{
    TempFolder folder;
    fs::create_symlink(folder.path() + "new.dat", folder.settingsFile());
    EXPECT_THROW(TIniFile(folder.settingsFile()).WriteString("jun", "1", "3"), EIniFileException);
    EXPECT_TRUE(fs::is_symlink(folder.settingsFile()));
    EXPECT_FALSE(folder.exists("new.dat"));
    EXPECT_EQ(temporaryFilesIn(folder.path() + "s"), 0);
}

TEST(TemporaryFiles, StaleOneFromADeadWriterIsRemoved)
{
    TempFolder folder;
    folder.write("s/ss.dat", before);
    // Nobody holds a lock on this file, which is what tells it apart from the one in the next
    // test.
    folder.write("s/.ss.dat.Ab12Cd", "[jun]\r\n1=half");
    folder.write("s/.ss.dat.other", "not ours"); // not a name the writer makes
    TIniFile(folder.settingsFile()).WriteString("jun", "1", "1");
    EXPECT_FALSE(folder.exists("s/.ss.dat.Ab12Cd"));
    EXPECT_TRUE(folder.exists("s/.ss.dat.other"));
    EXPECT_EQ(folder.read("s/ss.dat"), "[jun]\r\n1=1\r\n");
}

TEST(TemporaryFiles, OneThatAnotherWriterHoldsIsLeftAlone)
{
    TempFolder folder;
    folder.write("s/.ss.dat.Ab12Cd", "in progress");
    const int held = ::open((folder.path() + "s/.ss.dat.Ab12Cd").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, not to the process. The writer opens the
    // file separately, so this lock blocks it even though both run in one process. Closing the
    // descriptor at the end releases it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    TIniFile(folder.settingsFile()).WriteString("jun", "1", "1");
    EXPECT_TRUE(folder.exists("s/.ss.dat.Ab12Cd"));
    ::close(held);
}

} // namespace
