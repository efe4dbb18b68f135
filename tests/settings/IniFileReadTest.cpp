/*
 * Pins down how TIniFile finds and trims an entry. A table gives raw file bytes, the names asked
 * for and the expected value; one parameterised test writes the bytes to a temporary file and
 * reads through ReadString. The tests after it cover a path with no readable file, where the
 * default comes back and nothing is created, and a file that changes between two reads of the same
 * object.
 */
#include "settings/IniFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

struct ReadCase
{
    const char *what;
    // The whole file as raw bytes, line ends included; text outside ASCII is in CP932.
    std::string file;
    std::string section;
    std::string key;
    std::string expected; // "<default>" stands for the default
};

// 18 ideographic spaces of two bytes each, 36 bytes in all. This and longValue must stay above
// readCases, which copies them while the globals are initialised in order of definition.
const std::string blankSlot = [] {
    std::string spaces;
    for (int i = 0; i < 18; ++i)
        spaces += "\x81\x40";
    return spaces;
}();

// 3000 letters running from a to z over and over, so a value cut at the wrong place or shifted by
// a byte does not match. The last letter kept of 2047 has index 2046, and 2046 % 26 is 18, an s.
const std::string longValue = [] {
    std::string value;
    for (int i = 0; i < 3000; ++i)
        value += static_cast<char>('a' + i % 26);
    return value;
}();

// The rows fix an order of steps: blanks and tabs go first, then one pair of matching quotes, then
// the cut to 2047 bytes. So a value of "3" between blanks gives 3, and 3000 quoted letters still
// give 2047, not 2046. Only the first header of a name counts, and within it the first entry of a
// key. The NUL row passes its length of 15, since std::string would otherwise stop at the NUL. The
// row on case folding uses the CP932 bytes of a fullwidth A and a, which must stay different.
const ReadCase readCases[] = {
    {"plain entry", "[jun]\r\n1=3\r\n", "jun", "1", "3"},
    {"blanks around the value", "[jun]\r\n1= 3 \r\n", "jun", "1", "3"},
    {"tabs around key and value", "[jun]\r\n\t1 \t=\t3\t\r\n", "jun", "1", "3"},
    {"single quotes", "[jun]\r\n1='3'\r\n", "jun", "1", "3"},
    {"double quotes inside blanks", "[jun]\r\n1= \"3\" \r\n", "jun", "1", "3"},
    {"only one pair of quotes goes", "[s]\r\nk=''x''\r\n", "s", "k", "'x'"},
    {"quotes that differ stay", "[s]\r\nk='x\"\r\n", "s", "k", "'x\""},
    {"a lone quote stays", "[s]\r\nk='\r\n", "s", "k", "'"},
    {"a quoted empty text", "[s]\r\nk=''\r\n", "s", "k", ""},
    {"leading zero kept", "[jun]\r\n1=03\r\n", "jun", "1", "03"},
    {"empty value is not the default", "[jun]\r\n1=\r\n", "jun", "1", ""},
    {"blank-only value is empty", "[jun]\r\n1=  \t\r\n", "jun", "1", ""},
    {"value keeps later equals signs", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
    {"a NUL is read as it stands", std::string("[s]\r\nk=App\0le\r\n", 15), "s", "k",
     std::string("App\0le", 6)},
    {"ideographic spaces are text", "[moji]\r\n4=" + blankSlot + "\r\n", "moji", "4", blankSlot},
    {"ideographic space beside blanks", "[s]\r\nk= \x81\x40x\x81\x40 \r\n", "s", "k",
     "\x81\x40x\x81\x40"},
    {"long value cut after 2047 bytes", "[s]\r\nk=" + longValue + "\r\n", "s", "k",
     longValue.substr(0, 2047)},
    {"quotes removed before the cut", "[s]\r\nk=\"" + longValue + "\"\r\n", "s", "k",
     longValue.substr(0, 2047)},
    {"2047 bytes read whole", "[s]\r\nk=" + longValue.substr(0, 2047), "s", "k",
     longValue.substr(0, 2047)},
    {"section name in capitals", "[MOJI]\r\n1=w\r\n", "moji", "1", "w"},
    {"section name mixed case", "[Jun]\r\n1=2\r\n", "jun", "1", "2"},
    {"key in another case", "[s]\r\nAbC=1\r\n", "s", "aBc", "1"},
    {"case folding is ASCII only", "[s]\r\n\x82\x60=1\r\n", "s", "\x82\x81", "<default>"},
    {"missing section", "[moji]\r\n1=w\r\n", "jun", "1", "<default>"},
    {"missing key", "[jun]\r\n2=1\r\n", "jun", "1", "<default>"},
    {"key of another section", "[a]\r\n1=x\r\n[b]\r\n2=y\r\n", "b", "1", "<default>"},
    {"second section's own entry", "[a]\r\n1=x\r\n[b]\r\n1=y\r\n", "b", "1", "y"},
    {"first entry of a key wins", "[s]\r\nk=a\r\nk=b\r\n", "s", "k", "a"},
    {"only the first header counts", "[s]\r\nx=1\r\n[t]\r\n[s]\r\nk=b\r\n", "s", "k", "<default>"},
    {"comment line", "[s]\r\n;k=a\r\nk=b\r\n", "s", "k", "b"},
    {"indented comment line", "[s]\r\n \t;k=a\r\nk=b\r\n", "s", "k", "b"},
    {"semicolon inside a key is no comment", "[s]\r\nk;=a\r\n", "s", "k;", "a"},
    {"line without equals is no entry", "[s]\r\nk\r\nk=b\r\n", "s", "k", "b"},
    {"header name trimmed", "[ \ts \t]\r\nk=1\r\n", "s", "k", "1"},
    {"indented header", "  \t[s]\r\nk=1\r\n", "s", "k", "1"},
    {"text after the bracket ignored", "[s] ; old\r\nk=1\r\n", "s", "k", "1"},
    {"header name ends at the first bracket", "[s]t]\r\nk=1\r\n", "s", "k", "1"},
    {"header without a closing bracket", "[s\r\nk=1\r\n", "s", "k", "1"},
    {"header ends the previous section", "[s]\r\n[t\r\nk=1\r\n", "s", "k", "<default>"},
    {"entries above the first header", "k=1\r\n[s]\r\n", "s", "k", "<default>"},
    {"entries above the first header, empty name", "k=1\r\n[s]\r\n", "", "k", "<default>"},
    {"empty section name", "[]\r\nk=1\r\n", "", "k", "1"},
    {"blanks around the asked names", "[s]\r\nk=1\r\n", " s\t", "\tk ", "1"},
    {"LF line ends", "[s]\nk=1\n", "s", "k", "1"},
    {"CR line ends", "[s]\rk=1\rj=2\r", "s", "j", "2"},
    {"mixed line ends", "[a]\rk=1\n[s]\r\nj=2\n", "s", "j", "2"},
    {"no final line end", "[s]\r\nk=1", "s", "k", "1"},
    {"value before a lone CR", "[s]\r\nk=1 \rj=2", "s", "k", "1"},
    {"byte-order mark hides a header", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "<default>"},
    {"byte-order mark, later header", "\xEF\xBB\xBF; x\r\n[s]\r\nk=1\r\n", "s", "k", "1"},
    {"empty file", "", "s", "k", "<default>"},
};

// Holds no state; it exists to give TEST_P its parameter type.
class ReadString : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadString, FollowsTheProfileFileRules)
{
    const ReadCase &c = GetParam();
    TempFolder folder;
    folder.write("s/ss.dat", c.file);
    // The default passed in is a text that no row expects as a value, so a missing entry cannot be
    // confused with one that is present but empty.
    const std::string expected = c.expected == "<default>" ? "def" : c.expected;
    EXPECT_EQ(TIniFile(folder.settingsFile()).ReadString(c.section, c.key, "def"), expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadString, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase> &info) {
                             // The descriptions hold blanks and punctuation that a test name may
                             // not have, so the rows are numbered from case0 and a failure prints
                             // the description instead.
                             return "case" + std::to_string(info.index);
                         });

TEST(ReadStringWithoutFile, GivesTheDefaultAndCreatesNothing)
{
    TempFolder folder;
    EXPECT_EQ(TIniFile(folder.settingsFile()).ReadString("jun", "1", "0"), "0");
    EXPECT_FALSE(folder.exists("s/ss.dat"));

    // Without the folder "s" as well.
    const std::string noFolder = folder.path() + "missing/ss.dat";
    EXPECT_EQ(TIniFile(noFolder).ReadString("jun", "1", "0"), "0");
    EXPECT_FALSE(folder.exists("missing"));
}

TEST(ReadStringWithoutFile, DirectoryInPlaceOfTheFileGivesTheDefault)
{
    TempFolder folder;
    // Something exists at the path but has no content to read; the result is the default, not an
    // exception.
    ASSERT_EQ(::mkdir(folder.settingsFile().c_str(), 0755), 0);
    EXPECT_EQ(TIniFile(folder.settingsFile()).ReadString("jun", "1", "0"), "0");
}

TEST(ReadStringAfterChange, SeesWhatTheFileHoldsNow)
{
    TempFolder folder;
    // The object is made before the file exists and is used for both reads, so neither its
    // construction nor its first read may fix the content.
    const TIniFile ini(folder.settingsFile());
    folder.write("s/ss.dat", "[jun]\r\n1=1\r\n");
    EXPECT_EQ(ini.ReadString("jun", "1", "0"), "1");
    folder.write("s/ss.dat", "[jun]\r\n1=2\r\n");
    EXPECT_EQ(ini.ReadString("jun", "1", "0"), "2");
}

} // namespace
