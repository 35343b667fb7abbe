/*
 * Checks how TIniFile reads and writes INI text, with files held in memory, so that every byte can
 * be compared. The reading tests give a text and ask for values, key lists or raw buffers,
 * including what is cut when a buffer is too small. The writing tests call WriteString, which only
 * notes the change, and then UpdateFile, which puts it into the file as it stands at that moment.
 * After that they compare the whole file, so a change to any other line fails too. Files that
 * cannot be read, replaced or are too large must be left as they were.
 */
#include <gtest/gtest.h>

#include <functional>

#include "QelScreensaverClass/IniFile.h"
#include "platform/headless/MemoryFileSystem.h"

namespace imagesaver {
namespace {

const char* kFile = "C:\\Savers\\test.002";

// The file system belongs to the fixture and so outlives the TIniFile made in a test, which still
// needs it for UpdateFile.
class IniFileTest : public ::testing::Test {
 protected:
  headless::MemoryFileSystem fs;
  // Puts the text in place before the object is made. A test that needs the file missing,
  // unreadable or too large makes its TIniFile itself.
  TIniFile Open(const std::string& text) {
    fs.AddFile(kFile, text);
    return TIniFile(fs, kFile);
  }
};

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct ValueCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

class ReadValue : public IniFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReadValue, GivesWhatTheProfileFunctionsGive) {
  const ValueCase& c = GetParam();
  TIniFile ini = Open(c.file);
  // No file in the table holds the value "dflt", so getting it back means that the key was not
  // found.
  EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected);
}

// Only the first section of a name is searched, so a key that stands only in a second [Set] gives
// the default. A header runs to the last bracket of its line: [B]] names the section "B]". A line
// with no closing bracket is an ordinary line, so the keys after [Other still belong to [Set].
// Quotes are dropped only as a matching pair around the value. The UTF-8 mark is skipped at the
// start of the file only; further down it keeps its line from being a header.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadValue,
    ::testing::Values(
        ValueCase{"plain", "[Set]\r\nA=1\r\n", "Set", "A", "1"},
        ValueCase{"case_of_names", "[sEt]\r\naBc=x\r\n", "SET", "ABC", "x"},
        ValueCase{"blanks_trimmed", "[Set]\r\n \t A \t = \t v w \t\r\n", "Set", "A", "v w"},
        ValueCase{"asked_names_trimmed", "[Set]\r\nA=1\r\n", " Set ", " A ", "1"},
        ValueCase{"double_quotes_dropped", "[Set]\r\nA=\"q v\"\r\n", "Set", "A", "q v"},
        ValueCase{"single_quotes_dropped", "[Set]\r\nA='q'\r\n", "Set", "A", "q"},
        ValueCase{"unmatched_quotes_kept", "[Set]\r\nA=\"q'\r\n", "Set", "A", "\"q'"},
        ValueCase{"lone_quote_kept", "[Set]\r\nA=\"\r\n", "Set", "A", "\""},
        ValueCase{"equals_in_value", "[Set]\r\nA=b=c\r\n", "Set", "A", "b=c"},
        ValueCase{"first_duplicate_key", "[Set]\r\nA=1\r\nA=2\r\n", "Set", "A", "1"},
        ValueCase{"first_duplicate_section", "[Set]\r\nA=1\r\n[Set]\r\nA=2\r\nB=3\r\n", "Set", "B", "dflt"},
        ValueCase{"line_without_equals", "[Set]\r\nA\r\n", "Set", "A", "dflt"},
        ValueCase{"comment_key_readable", "[Set]\r\n;A=1\r\n", "Set", ";A", "1"},
        ValueCase{"lf_endings", "[Set]\nA=1\nB=2\n", "Set", "B", "2"},
        ValueCase{"lone_cr_ends_line", "[Set]\rA=1\rB=2", "Set", "B", "2"},
        ValueCase{"no_final_newline", "[Set]\r\nA=last", "Set", "A", "last"},
        ValueCase{"header_to_last_bracket", "[B]]\r\nC=2\r\n", "B]", "C", "2"},
        ValueCase{"header_with_trailing_text", "  [Set]  junk\r\nA=1\r\n", "Set", "A", "1"},
        ValueCase{"unclosed_header_is_a_key", "[Set]\r\nA=1\r\n[Other\r\nB=2\r\n", "Set", "B", "2"},
        ValueCase{"unclosed_header_opens_nothing", "[Other\r\nB=2\r\n", "Other", "B", "dflt"},
        ValueCase{"keys_before_first_section", "A=top\r\n[Set]\r\n", "", "A", "top"},
        ValueCase{"missing_section", "[Set]\r\nA=1\r\n", "Nope", "A", "dflt"},
        ValueCase{"empty_value", "[Set]\r\nA=\r\n", "Set", "A", ""},
        ValueCase{"utf8_mark_before_first_section", "\xEF\xBB\xBF[Set]\r\nA=1\r\n", "Set", "A", "1"},
        ValueCase{"utf8_mark_before_top_level_key", "\xEF\xBB\xBF" "A=top\r\n[Set]\r\n", "", "A", "top"},
        ValueCase{"utf8_mark_only_at_start", "[Set]\r\n\xEF\xBB\xBF[Other]\r\nA=1\r\n", "Other", "A", "dflt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, NulInsideFileDoesNotEndTheFile) {
  // The case table cannot carry a NUL through a C string.
  TIniFile ini = Open(std::string("[Set]\r\nA=ab\0cd\r\nB=2\r\n", 21));
  // The value stops at the NUL, but the line goes on to its own end, and the next line is found.
  // The length 21 is given because the text would otherwise stop at the NUL too.
  EXPECT_EQ(ini.ReadString("Set", "A", "d"), "ab");
  EXPECT_EQ(ini.ReadString("Set", "B", "d"), "2");
}

TEST_F(IniFileTest, DefaultLosesTrailingBlanksOnly) {
  TIniFile ini = Open("");
  // The blanks in front stay, unlike those of a value read from the file, which loses both.
  EXPECT_EQ(ini.ReadString("Set", "A", "  abc  "), "  abc");
}

TEST_F(IniFileTest, ValuesArriveThroughA2048ByteBuffer) {
  std::string longValue(3000, 'L');
  TIniFile ini = Open("[Set]\r\nA=" + longValue + "\r\n");
  // One of the 2048 bytes is the closing zero, so 2047 of the 3000 characters arrive.
  EXPECT_EQ(ini.ReadString("Set", "A", ""), std::string(2047, 'L'));
}

struct IntCase {
  const char* text;
  int expected;  // 3 is the default
};

class ReadInteger : public IniFileTest, public ::testing::WithParamInterface<IntCase> {};

// No row parses to 3, so an expected 3 always means that the text was refused and the default came
// back.
TEST_P(ReadInteger, ParsesDecimalAndHexOrFallsBack) {
  TIniFile ini = Open(std::string("[Set]\r\nN=") + GetParam().text + "\r\n");
  EXPECT_EQ(ini.ReadInteger("Set", "N", 3), GetParam().expected) << GetParam().text;
}

// Hex digits may fill all 32 bits, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and is
// refused. Decimal numbers must fit a signed int: 2147483647 is the last one taken. Anything left
// over after the number, as in 12abc or 1 2, refuses the whole text. The smallest int is written
// as a subtraction because 2147483648 is no int literal.
INSTANTIATE_TEST_SUITE_P(Forms, ReadInteger,
                         ::testing::Values(IntCase{"10", 10}, IntCase{"-7", -7}, IntCase{"+4", 4},
                                           IntCase{"0x0A", 10}, IntCase{"0X1f", 31}, IntCase{"$ff", 255},
                                           IntCase{"x10", 16}, IntCase{"X10", 16}, IntCase{"-$10", -16},
                                           IntCase{"$FFFFFFFF", -1}, IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", 3},
                                           IntCase{"$100000000", 3}, IntCase{"ten", 3}, IntCase{"", 3},
                                           IntCase{"12abc", 3}, IntCase{"0x", 3}, IntCase{"$", 3},
                                           IntCase{"-", 3}, IntCase{"1 2", 3}, IntCase{"0xG", 3}));

TEST_F(IniFileTest, BooleansAreIntegersWithZeroFalse) {
  TIniFile ini = Open("[Set]\r\nA=0\r\nB=2\r\nC=yes\r\nD=\r\nE=$0\r\n");
  EXPECT_FALSE(ini.ReadBool("Set", "A", true));
  EXPECT_TRUE(ini.ReadBool("Set", "B", false));
  // "yes" is not a number, so the answer is whichever default was passed; it is asked with both to
  // show that. The empty value of D falls back in the same way.
  EXPECT_TRUE(ini.ReadBool("Set", "C", true));
  EXPECT_FALSE(ini.ReadBool("Set", "C", false));
  EXPECT_TRUE(ini.ReadBool("Set", "D", true));
  EXPECT_FALSE(ini.ReadBool("Set", "E", true));
  EXPECT_TRUE(ini.ReadBool("Set", "Missing", true));
}

TEST_F(IniFileTest, KeyListSkipsCommentsAndLinesWithoutEquals) {
  TIniFile ini = Open("[Set]\r\nA=1\r\n;B=2\r\nC\r\n\r\nD=\r\nA=dup\r\n[Next]\r\nE=1\r\n");
  // Keys come in file order and a repeated one is listed twice. ;B is left out here, although
  // ReadString does find a key written like that when asked for it by name.
  EXPECT_EQ(ini.ReadSection("Set"), (std::vector<std::string>{"A", "D", "A"}));
  EXPECT_TRUE(ini.ReadSection("Missing").empty());
}

// A key exists as far as the key list shows it, whatever its case; a key
// after a nameless one or on a line without "=" does not.
TEST_F(IniFileTest, ValueExistsFollowsTheKeyList) {
  TIniFile ini = Open("[Captions]\r\nPhoto.JPG=Sea\r\nNoEquals\r\n=v\r\nLate=1\r\n[Other]\r\nx=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    bool exists;
  };
  for (const Case& c : {Case{"Captions", "Photo.JPG", true}, Case{"captions", "photo.jpg", true},
                        Case{"Captions", "NoEquals", false}, Case{"Captions", "Late", false},
                        Case{"Captions", "x", false}, Case{"Missing", "Photo.JPG", false}})
    EXPECT_EQ(ini.ValueExists(c.section, c.key), c.exists) << c.section << " " << c.key;
}

TEST_F(IniFileTest, NamelessKeyEndsTheKeyList) {
  TIniFile ini = Open("[Set]\r\nA=1\r\n=v\r\nB=2\r\n");
  // The list arrives as names that each end in a zero, with an empty name as the end of the list.
  // The nameless key looks just like that end, so B is lost.
  EXPECT_EQ(ini.ReadSection("Set"), (std::vector<std::string>{"A"}));
}

TEST_F(IniFileTest, KeyListStopsAtTheBufferAndCutsTheLastKey) {
  // 1000 keys of 19 bytes each with their zero: 16384 bytes hold 862 of them.
  std::string text = "[Many]\r\n";
  for (int i = 0; i < 1000; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "Key%015d=1\r\n", i);
    text += line;
  }
  TIniFile ini = Open(text);
  auto keys = ini.ReadSection("Many");
  // 862 whole keys and the cut one.
  ASSERT_EQ(keys.size(), 863u);
  EXPECT_EQ(keys[861], "Key000000000000861");
  // 16382 - 862 * 19 = 4 bytes of the next key arrive.
  EXPECT_EQ(keys[862], "Key0");
}

// Asks for the raw key list with ever smaller buffers. The names take 6 bytes with their zeros,
// and the zero that ends the list makes 7. The returned count is the size less 2 in each row: size
// 6 leaves room for 4 bytes, "ab", a zero and "c", and then the zeros that end the list.
TEST_F(IniFileTest, RawBufferTruncationMatchesTheProfileFunction) {
  TIniFile ini = Open("[S]\r\nab=1\r\ncd=2\r\n");
  struct {
    unsigned size, count;
    std::string bytes;
  } cases[] = {{8, 6, std::string("ab\0cd\0\0", 7)},
               {7, 5, std::string("ab\0cd\0", 6)},
               {6, 4, std::string("ab\0c\0", 5)},
               {5, 3, std::string("ab\0\0", 4)},
               {2, 0, std::string("\0", 1)}};
  for (auto& c : cases) {
    // Filled with a byte that is not zero, so that the zeros compared below must have been written
    // by the call.
    std::string buffer(c.size, '\x7F');
    EXPECT_EQ(ini.GetString("S", nullptr, nullptr, c.size, buffer.data()), c.count) << c.size;
    EXPECT_EQ(buffer.substr(0, c.bytes.size()), c.bytes) << c.size;
  }
}

TEST_F(IniFileTest, SectionListAfterAUtf8MarkStartsWithTheFirstSection) {
  TIniFile ini = Open("\xEF\xBB\xBF[A]\r\n[b]\r\n");
  char buffer[64];
  unsigned n = ini.GetString(nullptr, nullptr, nullptr, sizeof buffer, buffer);
  // The count takes in the zero after each name but not the one that ends the list: "A" and "b"
  // with their zeros make 4.
  EXPECT_EQ(std::string(buffer, n), std::string("A\0b\0", 4));
  EXPECT_EQ(ini.ReadSection("A").size(), 0u);
}

TEST_F(IniFileTest, SectionListNamesEverySection) {
  TIniFile ini = Open("top=1\r\n[A]\r\n[]\r\n[b]\r\n[A]\r\n");
  char buffer[64];
  unsigned n = ini.GetString(nullptr, nullptr, nullptr, sizeof buffer, buffer);
  // The section without a name is left out, as an empty name would end the list early. The
  // repeated [A] is listed again, and the key above the first header adds no name.
  EXPECT_EQ(std::string(buffer, n), std::string("A\0b\0A\0", 6));
}

// Here after is the text of the whole file, not only of the line written.
struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class WriteValue : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteValue, ChangesOnlyItsOwnLine) {
  const WriteCase& c = GetParam();
  TIniFile ini = Open(c.before);
  ini.WriteString(c.section, c.key, c.value);
  ASSERT_TRUE(ini.UpdateFile());
  // Read from the file system and not through ini, so this sees what was really stored.
  EXPECT_EQ(*fs.ReadFile(kFile), c.after);
}

// A replaced line is written anew as key=value, in the file's own spelling and without the blanks
// around it, and keeps its line ending. Writing the value already there leaves even the blanks
// alone. A new key goes below the last line of its section that is not blank, so the empty line
// before [Next] stays where it was. Where the last line has no newline, it gets one before
// anything is added. The UTF-8 mark stays first, and a key with no section goes right behind it.
INSTANTIATE_TEST_SUITE_P(
    Rules, WriteValue,
    ::testing::Values(
        WriteCase{"replace_keeps_file_spelling", "[Set]\r\n  imageINTERVAL = 5 \r\nB=1\r\n", "SET", "ImageInterval",
                  "7", "[Set]\r\nimageINTERVAL=7\r\nB=1\r\n"},
        WriteCase{"replace_keeps_lf", "[Set]\nA=1\nB=2\n", "Set", "A", "9", "[Set]\nA=9\nB=2\n"},
        WriteCase{"same_value_changes_nothing", "[Set]\n  A =  7  \n\n", "Set", "A", "7", "[Set]\n  A =  7  \n\n"},
        WriteCase{"new_key_after_last_line_of_section", "[Set]\r\nA=1\r\n\r\n[Next]\r\nC=1\r\n", "Set", "B", "2",
                  "[Set]\r\nA=1\r\nB=2\r\n\r\n[Next]\r\nC=1\r\n"},
        WriteCase{"new_key_after_comment", "[Set]\r\nA=1\r\n; end\r\n", "Set", "B", "2",
                  "[Set]\r\nA=1\r\n; end\r\nB=2\r\n"},
        WriteCase{"new_key_in_empty_last_section", "[Set]", "Set", "B", "2", "[Set]\r\nB=2\r\n"},
        WriteCase{"new_section_at_end", "[Set]\r\nA=1\r\n", "Caption", "X", "1",
                  "[Set]\r\nA=1\r\n[Caption]\r\nX=1\r\n"},
        WriteCase{"new_section_after_missing_newline", "[Set]\r\nA=1", "Caption", "X", "1",
                  "[Set]\r\nA=1\r\n[Caption]\r\nX=1\r\n"},
        WriteCase{"into_empty_file", "", "Set", "A", "1", "[Set]\r\nA=1\r\n"},
        WriteCase{"last_line_without_newline", "[Set]\r\nA=1", "Set", "A", "2", "[Set]\r\nA=2\r\n"},
        WriteCase{"first_of_duplicates", "[Set]\r\nA=1\r\n[set]\r\nA=1\r\n", "Set", "A", "2",
                  "[Set]\r\nA=2\r\n[set]\r\nA=1\r\n"},
        WriteCase{"leading_blanks_of_value_dropped", "[Set]\r\n", "Set", "A", "  v  ", "[Set]\r\nA=v  \r\n"},
        WriteCase{"line_without_equals_gets_value", "[Set]\r\nA\r\n", "Set", "A", "1", "[Set]\r\nA=1\r\n"},
        WriteCase{"utf8_mark_kept", "\xEF\xBB\xBF[Set]\r\nA=1\r\n", "Set", "A", "2", "\xEF\xBB\xBF[Set]\r\nA=2\r\n"},
        WriteCase{"utf8_mark_alone_then_section", "\xEF\xBB\xBF", "Set", "A", "1", "\xEF\xBB\xBF[Set]\r\nA=1\r\n"},
        WriteCase{"utf8_mark_then_top_level_key", "\xEF\xBB\xBF[Set]\r\n", "", "A", "1",
                  "\xEF\xBB\xBF" "A=1\r\n[Set]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingFileIsCreatedOnUpdate) {
  // Only the folder exists, so reads give the defaults and UpdateFile has to make the file.
  fs.AddDirectory("C:\\Savers");
  TIniFile ini(fs, kFile);
  EXPECT_EQ(ini.ReadString("Set", "A", "d"), "d");
  ini.WriteString("Set", "A", "1");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(*fs.ReadFile(kFile), "[Set]\r\nA=1\r\n");
}

TEST_F(IniFileTest, UnreadableFileGivesDefaultsAndIsNeverOverwritten) {
  fs.AddFile(kFile, "[Set]\r\nA=1\r\n");
  fs.SetUnreadable(kFile);
  TIniFile ini(fs, kFile);
  EXPECT_EQ(ini.ReadString("Set", "A", "d"), "d");
  ini.WriteString("Set", "A", "2");
  // Without the old contents, writing would leave a file holding nothing but A=2, so the update is
  // refused and says so.
  EXPECT_FALSE(ini.UpdateFile());
  // Made readable again only so that the test can look at what is stored.
  fs.SetUnreadable(kFile, false);
  EXPECT_EQ(*fs.ReadFile(kFile), "[Set]\r\nA=1\r\n");
}

TEST_F(IniFileTest, FailedReplaceLeavesTheOldFile) {
  TIniFile ini = Open("[Set]\r\nA=1\r\n");
  ini.WriteString("Set", "A", "2");
  // Fails one replace only, so the second UpdateFile below can succeed.
  fs.FailNextReplace();
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(*fs.ReadFile(kFile), "[Set]\r\nA=1\r\n");
  // The write is still waiting after the failure and goes through without another WriteString.
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(*fs.ReadFile(kFile), "[Set]\r\nA=2\r\n");
}

// Another program (the builder, an editor) changes the file between the
// reading and the writing: the writes go into the file as it is then.
TEST_F(IniFileTest, WritesGoIntoTheFileAsItIsWhenUpdated) {
  TIniFile ini = Open("[Set]\r\nA=1\r\nB=1\r\n[Pictures]\r\nC:\\a.jpg=1\r\n");
  EXPECT_EQ(ini.ReadString("Set", "A", ""), "1");
  // Takes the place of the file behind ini's back: B goes from 1 to 5 and a second picture is
  // added.
  fs.AddFile(kFile, "[Set]\r\nA=1\r\nB=5\r\n[Pictures]\r\nC:\\a.jpg=1\r\nC:\\b.jpg=1\r\n");
  ini.WriteString("Set", "A", "2");
  ini.WriteString("Set", "C", "3");
  ASSERT_TRUE(ini.UpdateFile());
  // B stays 5, although ini had seen 1, because only the keys written are changed. Writing back
  // the text as first read would have undone the other program's work.
  EXPECT_EQ(*fs.ReadFile(kFile), "[Set]\r\nA=2\r\nB=5\r\nC=3\r\n[Pictures]\r\nC:\\a.jpg=1\r\nC:\\b.jpg=1\r\n");
  // After the update ini also knows what the other program added.
  EXPECT_EQ(ini.ReadString("Pictures", "C:\\b.jpg", ""), "1");

  // And again for a later write.
  fs.AddFile(kFile, "; edited\r\n" + *fs.ReadFile(kFile));
  // The new first line has moved every other line down by one, so the place of B must be found in
  // the file as it is now.
  ini.WriteString("Set", "B", "6");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(*fs.ReadFile(kFile),
            "; edited\r\n[Set]\r\nA=2\r\nB=6\r\nC=3\r\n[Pictures]\r\nC:\\a.jpg=1\r\nC:\\b.jpg=1\r\n");
}

// What another program may do to the file between the reading and the
// writing, and what the write then does.
struct MeanwhileCase {
  const char* name;
  // Runs after the first read and before the write, on the same file system that ini uses.
  std::function<void(headless::MemoryFileSystem&)> meanwhile;
  const char* value;  // written to [Set] A
  // What UpdateFile must return.
  bool written;
  const char* after;
};

class ChangedMeanwhile : public IniFileTest, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(ChangedMeanwhile, WriteMeetsTheFileAsItIsThen) {
  const MeanwhileCase& c = GetParam();
  TIniFile ini = Open("[Set]\r\nA=1\r\nB=1\r\n");
  // Makes ini read the old text first; without this there would be nothing out of date to test.
  EXPECT_EQ(ini.ReadString("Set", "A", ""), "1");
  c.meanwhile(fs);
  ini.WriteString("Set", "A", c.value);
  EXPECT_EQ(ini.UpdateFile(), c.written);
  // Needed for the case that made the file unreadable, so that its contents can be compared.
  fs.SetUnreadable(kFile, false);
  EXPECT_EQ(*fs.ReadFile(kFile), c.after);
}

// A file removed in between is made again with the written key alone: B=1, read earlier, does not
// come back. An unreadable one is refused and keeps its old text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedMeanwhile,
    ::testing::Values(
        // A value equal to the one read still overrides what was written since.
        MeanwhileCase{"value_changed", [](auto& fs) { fs.AddFile(kFile, "[Set]\r\nA=9\r\nB=1\r\n"); }, "1", true,
                      "[Set]\r\nA=1\r\nB=1\r\n"},
        MeanwhileCase{"made_unreadable", [](auto& fs) { fs.SetUnreadable(kFile); }, "2", false,
                      "[Set]\r\nA=1\r\nB=1\r\n"},
        MeanwhileCase{"removed", [](auto& fs) { fs.DeleteFile(kFile); }, "2", true, "[Set]\r\nA=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, BigSectionsAreIndexedAndStillFirstWins) {
  std::string text = "[Big]\r\n";
  for (int i = 0; i < 100000; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  // The same key as K5 in another case, at the far end of the section, so an index that let later
  // keys replace earlier ones would give "duplicate".
  text += "k5=duplicate\r\n[After]\r\nZ=1\r\n";
  TIniFile ini = Open(text);
  EXPECT_EQ(ini.ReadString("Big", "k5", ""), "5");
  EXPECT_EQ(ini.ReadString("Big", "K99999", ""), "99999");
  EXPECT_EQ(ini.ReadString("Big", "K100000", "none"), "none");
  EXPECT_EQ(ini.ReadString("After", "Z", ""), "1");
  ini.WriteString("Big", "K50000", "x");
  // A written value can be read back before any UpdateFile, and the key next to it is unchanged.
  EXPECT_EQ(ini.ReadString("Big", "K50000", ""), "x");
  EXPECT_EQ(ini.ReadString("Big", "K50001", ""), "50001");
}

TEST_F(IniFileTest, FileOverTheSizeLimitReadsAsDefaultsAndIsKept) {
  // The 12 bytes in front put the file just over the limit. The rest is a single comment line, so
  // the size alone can be the reason for refusing it.
  std::string huge = "[Set]\r\nA=1\r\n" + std::string(TIniFile::kMaxFileSize, ';');
  fs.AddFile(kFile, huge);
  TIniFile ini(fs, kFile);
  // A=1 stands at the very start, yet the default comes back: a file that is too large is not read
  // in part.
  EXPECT_EQ(ini.ReadString("Set", "A", "d"), "d");
  ini.WriteString("Set", "A", "2");
  // Refused for the same reason as an unreadable file: its contents are not known, so they must
  // not be replaced.
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(fs.ReadFile(kFile)->size(), huge.size());
}

}  // namespace
}  // namespace imagesaver
