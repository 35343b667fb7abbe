// Caption templates: the tokens, text that only looks like one, the date
// asked for once and only when wanted, and templates far longer than any
// caption, which are cut to the longest caption drawn.
#include "FullscreenFormP/CaptionFormat.h"

#include <gtest/gtest.h>

namespace imagesaver {
namespace {

// Expands caption templates through FormatCaption and compares the whole result, then takes folder
// names out of paths with FolderName. The table cases share one set of fields and differ in the
// template alone. The tests after them build their own fields, to count calls of the date function
// or to reach the length limit.
struct TemplateCase {
  const char* name;
  const char* format;
  const char* expected;
};

class CaptionTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(CaptionTemplate, Expands) {
  const TCaptionFields fields{"By the sea", "beach", "Holidays", [] { return std::string("14.07.2019"); }};
  EXPECT_EQ(FormatCaption(GetParam().format, fields), GetParam().expected);
}

// Text that is no known token is copied as it stands, and the scan goes on right behind it: in
// "{{name}}" the first brace stays, "{name}" becomes "beach" and the last brace stays, giving
// "{beach}".
INSTANTIATE_TEST_SUITE_P(
    Templates, CaptionTemplate,
    ::testing::Values(TemplateCase{"EveryToken", "{caption} ({name}, {folder}, {date})",
                                   "By the sea (beach, Holidays, 14.07.2019)"},
                      TemplateCase{"TokensTwice", "{name}{name}", "beachbeach"},
                      TemplateCase{"PlainText", "Summer", "Summer"},
                      TemplateCase{"UnknownTokenStays", "{title} - {name}", "{title} - beach"},
                      TemplateCase{"TokenNamesAreExact", "{Name} {NAME} { name}", "{Name} {NAME} { name}"},
                      TemplateCase{"EmptyBraces", "{}{name}", "{}beach"},
                      TemplateCase{"UnclosedBrace", "{name} {date", "beach {date"},
                      TemplateCase{"BraceInsideAnother", "{{name}}", "{beach}"},
                      TemplateCase{"LoneClosingBrace", "} {folder} }", "} Holidays }"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionTemplate, DateIsAskedForOnceAndOnlyWhenWanted) {
  int asked = 0;
  const TCaptionFields fields{"c", "n", "f", [&] {
                                ++asked;
                                return std::string("d");
                              }};
  EXPECT_EQ(FormatCaption("{name} {caption}", fields), "n c");
  EXPECT_EQ(asked, 0);
  // The count runs on from the call before, so 1 here means that two {date} tokens in one template
  // share one answer.
  EXPECT_EQ(FormatCaption("{date}/{date}", fields), "d/d");
  EXPECT_EQ(asked, 1);
}

TEST(CaptionTemplate, LongTemplatesAndLongValuesAreCutToTheLongestCaption) {
  const std::string longCaption(kMaxCaptionLength, 'c');
  const TCaptionFields fields{longCaption, "n", "f", {}};
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "{caption}";
  const std::string fromTokens = FormatCaption(many, fields);
  EXPECT_EQ(fromTokens.size(), kMaxCaptionLength);
  EXPECT_EQ(fromTokens, longCaption);
  const std::string fromText = FormatCaption(std::string(6000, 'x') + "{name}", fields);
  EXPECT_EQ(fromText, std::string(kMaxCaptionLength, 'x'));
  // Room for one character is left, so the first {name} fills it with "n" and the second adds
  // nothing.
  EXPECT_EQ(FormatCaption(std::string(kMaxCaptionLength - 1, 'x') + "{name}{name}", fields),
            std::string(kMaxCaptionLength - 1, 'x') + "n");
  // As long as a captions entry can be.
  EXPECT_EQ(kMaxCaptionLength, TIniFile::kValueBufferSize - 1);
}

// The folder is the part between the last two separators. A drive or root alone gives an empty
// name, and backslashes still divide the path when '/' is passed.
TEST(CaptionTemplate, FolderNameOfAPicture) {
  EXPECT_EQ(FolderName("C:\\Pics\\Holidays\\a.jpg", '\\'), "Holidays");
  EXPECT_EQ(FolderName("C:\\a.jpg", '\\'), "");
  EXPECT_EQ(FolderName("a.jpg", '\\'), "");
  EXPECT_EQ(FolderName("/home/me/Sea/a.jpg", '/'), "Sea");
  EXPECT_EQ(FolderName("/a.jpg", '/'), "");
  // A settings file's Windows paths in a native port.
  EXPECT_EQ(FolderName("D:\\Fotos\\Rom\\b.jpg", '/'), "Rom");
  EXPECT_EQ(FolderName("D:\\b.jpg", '/'), "");
}

}  // namespace
}  // namespace imagesaver
