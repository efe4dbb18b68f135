/*
 * Checks that writing one entry changes the settings file no more than needed, byte for byte. A
 * table of files before and after covers replacing a value, adding a key and adding a section.
 * Longer sequences build a file over several writes and read it back through the same class. A
 * last table holds names and values that would break the file's line structure, which must be
 * refused with a reason and leave the file as it was, or absent.
 */
#include "settings/IniFile.h"

#include "TempFolder.h"
#include "TemporaryFilesIn.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct WriteCase
{
    const char *what;
    // An empty string here is different from no value: it makes an existing file of zero bytes.
    std::optional<std::string> before; // no file when empty
    std::string section;
    std::string key;
    std::string value;
    // The complete file expected, so a change to any other line fails the row too.
    std::string after;
};

// A replaced line keeps its text up to the equals sign and its own line end; if it had none, it
// gains CR LF. A new line ends in CR LF whatever the lines around it use, so a=1 ended by CR is
// followed by b=2 ended by CR LF. A new key goes behind the last entry under the first matching
// header, or right below that header if it has no entries. Where no header matches, the section is
// added at the end, after any blank lines. Blanks around a value are written as given, although a
// read would trim them.
const WriteCase writeCases[] = {
    {"creates the file", std::nullopt, "jun", "1", "3", "[jun]\r\n1=3\r\n"},
    {"empty file", "", "jun", "1", "3", "[jun]\r\n1=3\r\n"},
    {"replaces in place, keeping the line up to its equals sign",
     "[s]\r\n  k \t= old  \r\nnext=1\n", "s", "k", "new", "[s]\r\n  k \t=new\r\nnext=1\n"},
    {"other lines keep their own line ends", "[s]\nk=old\n[t]\rx=1", "s", "k", "new",
     "[s]\nk=new\n[t]\rx=1"},
    {"replaced last line gains its line end", "[s]\r\nk=old", "s", "k", "new", "[s]\r\nk=new\r\n"},
    {"replaces the whole value, later equals signs included", "[s]\r\nk=a=b\r\n", "s", "k", "c",
     "[s]\r\nk=c\r\n"},
    {"names compared in any case", "[MOJI]\r\nK=old\r\n", "moji", "k", "new",
     "[MOJI]\r\nK=new\r\n"},
    {"first of two entries replaced", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
     "[s]\r\nk=3\r\nk=2\r\n"},
    {"new key after the section's last entry, before blanks and comments",
     "[s]\r\na=1\r\n\r\n; c\r\n[t]\r\n", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n\r\n; c\r\n[t]\r\n"},
    {"new key past lines that are no entries", "[s]\r\na=1\r\njunk\r\nc=3\r\n\r\n", "s", "b", "2",
     "[s]\r\na=1\r\njunk\r\nc=3\r\nb=2\r\n\r\n"},
    {"new key in a section without entries", "[s]\r\n\r\n[t]\r\n", "s", "b", "2",
     "[s]\r\nb=2\r\n\r\n[t]\r\n"},
    {"new key after a last line without line end", "[s]\r\na=1", "s", "b", "2",
     "[s]\r\na=1\r\nb=2\r\n"},
    {"new key after a header without line end", "[s]", "s", "b", "2", "[s]\r\nb=2\r\n"},
    {"new key after a CR-only line", "[s]\ra=1\r[t]\r", "s", "b", "2", "[s]\ra=1\rb=2\r\n[t]\r"},
    {"new key goes to the first header of the section", "[s]\r\na=1\r\n[s]\r\nb=2\r\n", "s", "b",
     "3", "[s]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
    {"commented-out key is not replaced", "[s]\r\n;k=1\r\n", "s", "k", "2",
     "[s]\r\nk=2\r\n;k=1\r\n"},
    {"new section at the end", "[s]\r\na=1\r\n", "t", "b", "2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"new section after a last line without line end", "[s]\r\na=1", "t", "b", "2",
     "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"new section after a CR-only last line", "a=1\r", "t", "b", "2", "a=1\r[t]\r\nb=2\r\n"},
    {"new section after trailing blank lines", "[s]\r\na=1\r\n\r\n", "t", "b", "2",
     "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n"},
    {"entries above the first header are in no section", "k=1\r\n", "s", "k", "2",
     "k=1\r\n[s]\r\nk=2\r\n"},
    {"a byte-order mark hides the header on its line", "\xEF\xBB\xBF[s]\r\na=1\r\n", "s", "a", "2",
     "\xEF\xBB\xBF[s]\r\na=1\r\n[s]\r\na=2\r\n"},
    {"value written byte for byte", std::nullopt, "s", "k", " 'x' \t\x81\x40",
     "[s]\r\nk= 'x' \t\x81\x40\r\n"},
    {"empty value", "[s]\r\nk=old\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
    {"names written without surrounding blanks", std::nullopt, " s ", "\tk ", "v",
     "[s]\r\nk=v\r\n"},
};

class WriteString : public testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteString, ChangesOnlyWhatItMust)
{
    const WriteCase &c = GetParam();
    TempFolder folder;
    // Without this check the row that creates the file would start from one that already exists.
    if (c.before)
        folder.write("s/ss.dat", *c.before);
    TIniFile(folder.settingsFile()).WriteString(c.section, c.key, c.value);
    EXPECT_EQ(folder.read("s/ss.dat"), c.after) << c.what;
    // A successful write must not leave its temporary file behind.
    EXPECT_EQ(temporaryFilesIn(folder.path() + "s"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteString, testing::ValuesIn(writeCases),
                         [](const testing::TestParamInfo<WriteCase> &info) {
                             // Numbers the rows, since their descriptions are no valid test names;
                             // the number is the index in writeCases.
                             return "case" + std::to_string(info.index);
                         });

// 18 ideographic spaces in CP932, 36 bytes: a slot that looks blank but is text to the reader and
// must not be trimmed.
std::string blankSlot()
{
    std::string spaces;
    for (int i = 0; i < 18; ++i)
        spaces += "\x81\x40";
    return spaces;
}

// The file after a first run: a white background chosen, then "設定完了" pressed.
TEST(WriteStringSequence, BuildsTheFirstRunFile)
{
    TempFolder folder;
    const std::string word1 = "\x8f\x57\x92\x86"; // 集中
    const std::string word2 = "abc";
    const std::string word3 = "\x83\x5c\x83\x74\x83\x67"; // ソフト: 0x5C as second byte
    {
        TIniFile ini(folder.settingsFile());
        ini.WriteString("iroH", "1", "16777215");
    }
    {
        // A new object on the same path must go on from what the first one stored. Sections end up
        // in the order of their first write: iroH, moji, jun.
        TIniFile ini(folder.settingsFile());
        ini.WriteString("moji", "1", word1);
        ini.WriteString("moji", "2", word2);
        ini.WriteString("moji", "3", word3);
        ini.WriteString("moji", "4", blankSlot());
        ini.WriteString("jun", "1", "3");
    }
    const std::string firstRun = "[iroH]\r\n1=16777215\r\n[moji]\r\n1=" + word1 + "\r\n2=" + word2
        + "\r\n3=" + word3 + "\r\n4=" + blankSlot() + "\r\n[jun]\r\n1=3\r\n";
    EXPECT_EQ(folder.read("s/ss.dat"), firstRun);

    TIniFile ini(folder.settingsFile());
    // Reading back shows that neither the wide spaces nor a backslash byte inside a character is
    // treated as something special.
    EXPECT_EQ(ini.ReadString("moji", "4", "0"), blankSlot());
    EXPECT_EQ(ini.ReadString("moji", "3", "0"), word3);

    // The first tick moves the cycle on: only the last line changes.
    ini.WriteString("jun", "1", "1");
    // The last line, 1=3 with CR LF, is 5 bytes long. Cutting those off and adding the new line
    // gives the expected file, and also shows that the key was replaced and not added again.
    EXPECT_EQ(folder.read("s/ss.dat"), firstRun.substr(0, firstRun.size() - 5) + "1=1\r\n");
}

TEST(WriteStringSequence, LongValueIsStoredWholeAndReadCut)
{
    TempFolder folder;
    TIniFile ini(folder.settingsFile());
    const std::string value(3000, 'x');
    ini.WriteString("moji", "1", value);
    EXPECT_EQ(folder.read("s/ss.dat"), "[moji]\r\n1=" + value + "\r\n");
    // The limit lies in reading, not in storing: the file keeps all 3000 bytes, and ReadString
    // returns the first 2047.
    EXPECT_EQ(ini.ReadString("moji", "1", "0"), value.substr(0, 2047));
}

struct RefusalCase
{
    const char *what;
    std::string section;
    std::string key;
    std::string value;
    // Compared as a part of the text because the message begins with the path.
    std::string reason; // part of the message
};

// Each row would be read back as something else if it were written. A section a]b gives the header
// [a]b], which ends at its first bracket and names a. A key a=b gives the line a=b=v, which is key
// a with value b=v. A key with a blank before its bracket still reads as a header, because leading
// blanks are skipped. The NUL value needs its length of 3, or the string would end after the a.
const RefusalCase refusalCases[] = {
    {"CR in a value", "s", "k", "a\rb", "値に改行"},
    {"LF in a value", "s", "k", "a\nb", "値に改行"},
    {"NUL in a value", "s", "k", std::string("a\0b", 3), "NUL"},
    {"LF in a section", "s\n[t", "k", "v", "セクション名に改行"},
    {"CR in a key", "s", "k\r", "v", "キー名に改行"},
    {"bracket in a section", "a]b", "k", "v", "「]」"},
    {"equals sign in a key", "s", "a=b", "v", "「=」"},
    {"key that would read as a header", "s", " [k", "v", "「[」"},
    {"key that would read as a comment", "s", ";k", "v", "「;」"},
};

class WriteStringRefuses : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(WriteStringRefuses, WhatWouldChangeTheFilesStructure)
{
    const RefusalCase &c = GetParam();
    TempFolder folder;
    // Holds the entry s and k that several rows aim at, so a write that went through in spite of
    // the error would change these bytes.
    const std::string before = "[s]\r\nk=old\r\n";
    folder.write("s/ss.dat", before);
    TIniFile ini(folder.settingsFile());
    try {
        ini.WriteString(c.section, c.key, c.value);
        // Reached only if WriteString returns normally; FAIL also leaves the test at once.
        FAIL() << c.what << ": no error";
    } catch (const EIniFileException &e) {
        // The path and the general text come first, then the reason, so the user learns both which
        // file and what was wrong with the entry.
        EXPECT_TRUE(e.Message().starts_with(folder.settingsFile() + " に書き込めません"))
            << e.Message();
        EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.what << ": " << e.Message();
    }
    EXPECT_EQ(folder.read("s/ss.dat"), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteStringRefuses, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase> &info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(WriteStringRefusesToCreate, AFileForAnEntryItRefuses)
{
    TempFolder folder;
    // Here no file exists beforehand, so a refusal must not leave even an empty one.
    EXPECT_THROW(TIniFile(folder.settingsFile()).WriteString("s", "k", "a\nb"), EIniFileException);
    EXPECT_FALSE(folder.exists("s/ss.dat"));
}

} // namespace
