/*
 * Checks which key and value pairs a settings draft takes, whether the text it makes equals the
 * file the saver writes, and whether the key names of a section fit the saver's buffer. Set
 * answers with an empty optional when it takes a value and with the error text when it refuses,
 * and a value that was taken is judged by the line it leaves in Text. The comparison with the
 * saver needs an order: the saver saves into the fixture's file system first, then its file is
 * read and compared with the draft's text.
 */
#include <gtest/gtest.h>

#include <optional>

#include "SaverMaker/SettingsDraft.h"
#include "settings/SaverFixture.h"

namespace imagesaver::maker {
namespace {

// Exactly one of error and stored is set in each row; the test chooses its branch by whether error
// is null.
struct SetCase {
  const char* name;
  const char* key;
  const char* value;
  const char* error;   // a part of the error, or null when the value is taken
  const char* stored;  // the value as written, when taken
};

class SetKey : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetKey, TakesWhatTheSaverReadsAsGivenAndRefusesTheRest) {
  const SetCase& c = GetParam();
  TSettingsDraft draft;
  const auto error = draft.Set(c.key, c.value);
  if (c.error) {
    ASSERT_TRUE(error) << c.key;
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    // A refused row has no stored text, so it must not reach the string concatenation below, which
    // needs a non-null pointer.
    return;
  }
  ASSERT_FALSE(error) << *error;
  const std::string text = draft.Text({});
  // The line breaks on both sides make this a match of a whole line: "ImageInterval=10" would not
  // be found in "ImageInterval=100". It also means the line cannot be the first of the text.
  EXPECT_NE(text.find(std::string("\r\n") + c.stored + "\r\n"), std::string::npos) << text;
}

// Numbers are stored in decimal, so 0x0A becomes 10. A colour is stored with red in the lowest
// byte: #102030 gives 0x30 * 65536 + 0x20 * 256 + 0x10 = 3145728 + 8192 + 16 = 3153936. Keys match
// in any case but are written with their own spelling, and a section prefix is dropped from the
// written line.
INSTANTIATE_TEST_SUITE_P(
    Keys, SetKey,
    ::testing::Values(
        SetCase{"number", "ImageInterval", "0x0A", nullptr, "ImageInterval=10"},
        SetCase{"any_case", "imageinterval", "12", nullptr, "ImageInterval=12"},
        SetCase{"caption_section", "caption.position", "3", nullptr, "Position=3"},
        SetCase{"set_section_named", "Set.RandomImage", "0", nullptr, "RandomImage=0"},
        SetCase{"html_colour", "BackgroundColor", "#102030", nullptr, "BackgroundColor=3153936"},
        SetCase{"colour_number", "Caption.FontColor", "255", nullptr, "FontColor=255"},
        SetCase{"switch", "ShuffleDeck", "1", nullptr, "ShuffleDeck=1"},
        SetCase{"text", "CaptionFormat", "{caption} - {date}", nullptr, "CaptionFormat={caption} - {date}"},
        SetCase{"text_with_equals", "ScrName", "a=b", nullptr, "ScrName=a=b"},
        SetCase{"unknown", "ImageIntervall", "3", "the nearest are ImageInterval", nullptr},
        SetCase{"caption_key_without_section", "Position", "3", "Caption.Position", nullptr},
        SetCase{"unknown_section", "Pictures.a", "1", "unknown settings key", nullptr},
        SetCase{"switch_two", "RandomImage", "2", "is a switch: 1 or 0", nullptr},
        SetCase{"switch_word", "ShowCursor", "yes", "is a switch", nullptr},
        SetCase{"number_word", "ImageInterval", "ten", "takes a whole number", nullptr},
        SetCase{"interval_zero", "ImageInterval", "0", "from 1 to 1000", nullptr},
        SetCase{"speed_beyond", "EffectSpeed2", "9", "from 1 to 5", nullptr},
        SetCase{"place_beyond", "Caption.Position", "7", "from 0 to 5", nullptr},
        SetCase{"colour_beyond", "BackgroundColor", "-1", "takes a colour", nullptr},
        SetCase{"colour_bad", "BackgroundColor", "#12345", "takes a colour", nullptr},
        SetCase{"text_leading_blank", "ScrName", " Sea", "would read \" Sea\" as \"Sea\"", nullptr},
        SetCase{"text_quoted", "ScrName", "\"Sea\"", "as \"Sea\"", nullptr},
        SetCase{"text_empty", "CaptionFormat", "", nullptr, "CaptionFormat="},
        SetCase{"text_line_break", "Author", "a\nb", "line break", nullptr},
        SetCase{"file_key", "SplashImage", "x.jpg", "--splash", nullptr},
        SetCase{"background_file_key", "Back_Image_Filename", "x.jpg", "--background", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit lies between the two lengths: 2047 characters are taken and 2048 are refused, with the
// same "would read" wording as a value whose blanks or quotes would be lost.
TEST(SetKeyText, LongerThanTheSaverReadsIsRefused) {
  TSettingsDraft draft;
  EXPECT_FALSE(draft.Set("CaptionFormat", std::string(2047, 'x')));
  const auto error = draft.Set("CaptionFormat", std::string(2048, 'x'));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("would read"), std::string::npos);
}

// The kit writes every key where the saver itself would write it: without
// the keys the dialog leaves alone, the file is the one the saver writes
// into an empty settings file.
class DraftText : public testing::SaverTest {};

TEST_F(DraftText, IsTheSaversOwnFileWithEveryKey) {
  auto saver = Prepared("");
  ASSERT_TRUE(saver->SaveSettings());
  const std::string saverText = *fs.ReadFile("C:\\Savers\\Sea Views.002");

  TSettingsDraft draft;
  // The draft gets the saver's own path, so that this key holds the same value in both texts.
  ASSERT_FALSE(draft.Set("Back_Image_Path", saver->Settings.Back_Image_Path));
  const std::string text = draft.Text({});
  std::string withoutKept;
  std::size_t keptLines = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Steps over the line break as well, so each line keeps its "\r\n" and the pieces can be
    // joined again byte for byte. The loop relies on every line of the text, the last included,
    // ending in "\r\n".
    const std::size_t end = text.find("\r\n", start) + 2;
    const std::string line = text.substr(start, end - start);
    start = end;
    bool kept = false;
    // The "=" belongs to the compared prefix: without it a line "PanZoomAmount=..." would also
    // match the key PanZoom.
    for (const TSettingKeyInfo& k : SettingKeys())
      if (!k.savedBySaver && line.rfind(std::string(k.name) + "=", 0) == 0) kept = true;
    if (kept) ++keptLines;
    else withoutKept += line;
  }
  EXPECT_EQ(withoutKept, saverText);
  // The keys the settings dialog leaves as they stand: ShuffleDeck, BlurFill,
  // CaptionFormat, AllMonitors, Interactive, PanZoom, PanZoomAmount, ColourManage, Author, Website, ScrEmail.
  EXPECT_EQ(keptLines, 11u);
}

TEST_F(DraftText, MediaSectionsAndCaptionsFollowInOrder) {
  TSettingsDraft draft;
  const std::string text =
      draft.Text({{"Pictures", {{"a.jpg", "1"}, {"Beach\\", "1"}}}, {"Music", {}}, {"captions", {{"a.jpg", "Sun"}}}});
  // The empty Music section leaves no trace, not even its header: [captions] follows straight
  // after the last picture.
  EXPECT_NE(text.find("FontStrikeout=0\r\n[Pictures]\r\na.jpg=1\r\nBeach\\=1\r\n[captions]\r\na.jpg=Sun\r\n"),
            std::string::npos);
  // "a.jpg=Sun" and its line break are 11 characters, so nothing may follow the last caption.
  EXPECT_EQ(text.substr(text.size() - 11), "a.jpg=Sun\r\n");
}

// A section of keys names, each nameLength characters long, with an optional last name to reach an
// exact size.
struct ListCase {
  const char* name;
  std::size_t keys, nameLength;
  std::size_t lastLength;  // one more name of this length; 0: none
  bool fits;
};

class KeyList : public ::testing::TestWithParam<ListCase> {};

// Each name and its zero: 16383 bytes fit the saver's buffer, one more does not.
TEST_P(KeyList, FitsTheSaversBufferOrSaysItDoesNot) {
  const ListCase& c = GetParam();
  TIniSection section{"Pictures", {}};
  for (std::size_t i = 0; i < c.keys; ++i) {
    std::string name = std::to_string(i) + ".jpg";
    // Pads in front of the index, so the names stay distinct and have equal length. nameLength
    // must not be below the unpadded length, as the subtraction is unsigned; "4999.jpg" needs all
    // 8 characters of the many_short case.
    name.insert(0, c.nameLength - name.size(), 'p');
    section.keys.emplace_back(name, "1");
  }
  if (c.lastLength) section.keys.emplace_back(std::string(c.lastLength, 'z'), "1");
  TSettingsDraft draft;
  const auto problem = CheckKeyLists(draft.Text({section}), {section});
  EXPECT_EQ(!problem, c.fits) << (problem ? *problem : "") << " " << KeyListBytes(section);
  if (problem) EXPECT_NE(problem->find("16383"), std::string::npos);
}

// 1260 names of 12 characters take 1260 * 13 = 16380 bytes with their zeros. A last name of 2 adds
// 3 and gives 16383, which fits; one of 3 gives 16384, which does not. Ten names of 1000 take only
// 10010 bytes, while 5000 names of 8 take 45000, so the total decides and not the length of one
// name.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyList,
                         ::testing::Values(ListCase{"exactly_full", 1260, 12, 2, true},
                                           ListCase{"one_byte_more", 1260, 12, 3, false},
                                           ListCase{"few_long", 10, 1000, 0, true},
                                           ListCase{"many_short", 5000, 8, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::maker
