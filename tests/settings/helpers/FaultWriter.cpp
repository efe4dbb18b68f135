// One operation of the settings store, for the fault-injection run (scripts/faults) that makes one
// of its system calls fail under strace. usage  settings_fault_writer write|prepared|read <file>
// write: WriteString of [jun] 1=1; prepared: prepareWriteString and commit of the same, after
// which the folder of the committed rename reaches the disk, as at the program's end; read:
// ReadString of [moji] 1. Prints "ok", "error <message>" or "value <text>". The operation's
// system calls lie between two getppid calls, which nothing else here makes, so that the run can
// tell that a failed call belonged to it.
#include "platform/core/Exceptions.h"
#include "settings/FileReplacement.h"
#include "settings/IniFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void mark()
{
    (void)::syscall(SYS_getppid);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string operation = argv[1];
    TIniFile ini(argv[2]);
    std::string said = "ok";
    mark();
    try {
        if (operation == "write") {
            ini.WriteString("jun", "1", "1");
        } else if (operation == "prepared") {
            TIniFile::PreparedWrite write = ini.prepareWriteString("jun", "1", "1");
            write.commit();
            settings::syncCommittedReplacements(); // as the program does on its way out
        } else if (operation == "read") {
            said = "value " + ini.ReadString("moji", "1", "0");
        } else {
            return 2;
        }
    } catch (const EIniFileException &e) {
        said = "error " + e.Message();
    }
    mark();
    std::printf("%s\n", said.c_str());
    return 0;
}
