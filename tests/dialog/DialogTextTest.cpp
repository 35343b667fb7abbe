// Text rules of the dialog's controls: spin edits, links, the read-me, colour names.
#include <gtest/gtest.h>

#include "ImageConfigFormP/ColorNames.h"
#include "ImageConfigFormP/DialogText.h"

namespace imagesaver {
namespace {

// Characters that are not digits are dropped wherever they stand and the rest close up, so "1.5"
// gives "15" and "-5" gives "5", not an error. Text without digits gives an empty string.
TEST(SpinEditDigits, KeepsOnlyDigits) {
  const std::pair<std::string, std::string> cases[] = {
      {"123", "123"}, {"1a2b3", "123"}, {"-5", "5"}, {"", ""}, {" 4 ", "4"}, {"x", ""}, {"1.5", "15"}};
  for (const auto& [typed, kept] : cases) EXPECT_EQ(SpinEditDigits(typed), kept) << typed;
}

// A number outside the range goes to the nearer end, while text that is not wholly an integer
// gives the minimum: "2 " gives 1 because of its trailing space, though "05" reads as 5.
// 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so the expected 5 requires that overflow
// counts as too large.
TEST(SpinEditValue, PullsIntegersIntoRangeAndReadsOtherTextAsTheMinimum) {
  struct Case {
    std::string text;
    TSpinRange range;
    int value;
  };
  const Case cases[] = {
      {"3", IntervalRange, 3},     {"1000", IntervalRange, 1000}, {"1001", IntervalRange, 1000},
      {"0", IntervalRange, 1},     {"", IntervalRange, 1},        {"-", IntervalRange, 1},
      {"+", SpeedRange, 1},        {"x", SpeedRange, 1},          {"9", SpeedRange, 5},
      {"-9", SpeedRange, 1},       {"05", SpeedRange, 5},         {"2 ", SpeedRange, 1},
      {"4294967297", SpeedRange, 5}, {"-99999999999999999999", IntervalRange, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(SpinEditValue(c.text, c.range), c.value) << c.text;
}

// The scheme must be the very first characters, in either case, and an accepted link keeps its
// spelling. A space or quote inside becomes %20 or %22, but CR, LF or NUL refuses the whole link.
// The explicit length 21 keeps the NUL and the x in the string; a bare literal would end after the
// slash.
TEST(OpenableLink, LetsOnlyWebAndMailAddressesThrough) {
  struct Case {
    std::string hint;
    std::optional<std::string> opened;
  };
  const Case cases[] = {
      {"http://www.example.com/", "http://www.example.com/"},
      {"HTTP://WWW.EXAMPLE.COM", "HTTP://WWW.EXAMPLE.COM"},
      {"https://example.com/a?b=c&d=e", "https://example.com/a?b=c&d=e"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"MailTo:ann@example.com", "MailTo:ann@example.com"},
      {"http://example.com/a b\"c", "http://example.com/a%20b%22c"},
      {"http://example.com/\r\nx", std::nullopt},
      {std::string("http://example.com/\0x", 21), std::nullopt},
      {"", std::nullopt},
      {"http:/example.com", std::nullopt},
      {"www.example.com", std::nullopt},
      {"C:\\Windows\\notepad.exe", std::nullopt},
      {"notepad", std::nullopt},
      {"..\\setup.exe", std::nullopt},
      {"\\\\host\\share\\x.exe", std::nullopt},
      {"file:///C:/x.exe", std::nullopt},
      {" http://example.com", std::nullopt},
      {"cmd /c http://example.com", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenableLink(c.hint), c.opened) << c.hint;
}

// CR LF, a lone CR and a lone LF each end one line, so "a\n\r\nb" holds one empty line between a
// and b. A missing final line end is added, except that empty text stays empty.
TEST(MemoTextOf, EndsEveryLineInCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"one", "one\r\n"},
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"one\ntwo", "one\r\ntwo\r\n"},
      {"one\rtwo\r", "one\r\ntwo\r\n"},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
      {"\r\n", "\r\n"},
      {"a\n\r\nb", "a\r\n\r\nb\r\n"},
  };
  for (const auto& [file, memo] : cases) EXPECT_EQ(MemoTextOf(file), memo) << file;
}

TEST(ColorNames, NameTheBasicColoursAndSpellOutTheRest) {
  EXPECT_EQ(NamedColors().size(), 16u);
  EXPECT_EQ(ColorDisplayName(0), "Black");
  EXPECT_EQ(ColorDisplayName(RGB(255, 0, 0)), "Red");
  EXPECT_EQ(ColorDisplayName(RGB(0, 0, 255)), "Blue");
  // 16777215 is 0xFFFFFF, all three channels at 255.
  EXPECT_EQ(ColorDisplayName(16777215), "White");
  // RGB keeps red in the lowest byte, so the value is 0x3C2B1A while the text lists red first.
  EXPECT_EQ(ColorDisplayName(RGB(0x1A, 0x2B, 0x3C)), "#1A2B3C");
  EXPECT_EQ(NamedColorIndex(RGB(1, 2, 3)), -1);
  // Each entry must be found at its own index, which also fails if two entries share a colour.
  for (std::size_t i = 0; i < NamedColors().size(); ++i)
    EXPECT_EQ(NamedColorIndex(NamedColors()[i].Color), static_cast<int>(i)) << NamedColors()[i].Name;
}

}  // namespace
}  // namespace imagesaver
