/*
 * Checks how ParseMakeCommandLine turns arguments into one of two results held in a variant: a
 * filled TMakeRequest, or a text that says what is wrong. Refused lines come from a table with a
 * part of the message each must contain. Accepted lines are compared field by field, together with
 * the flag that marks folders dropped on the program.
 */
#include <gtest/gtest.h>

#include "SaverMaker/MakeRequest.h"

namespace imagesaver::maker {
namespace {

// The error is only a part of the message, so the rest of the wording may change freely.
struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* error;
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhatIsWrong) {
  const auto parsed = ParseMakeCommandLine(GetParam().arguments);
  // Must stop the test here, since std::get on the other alternative throws.
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_NE(std::get<std::string>(parsed).find(GetParam().error), std::string::npos) << std::get<std::string>(parsed);
}

// Some lines lack --name or --out besides the mistake they are named after, as unknown_option
// does; the message still has to name that mistake.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLine,
    ::testing::Values(RefusedCase{"unknown_option", {"--nmae", "x", "a.jpg"}, "unknown option --nmae"},
                      RefusedCase{"no_name", {"--out", "o", "a.jpg"}, "--name is missing"},
                      RefusedCase{"no_out", {"--name", "n", "a.jpg"}, "--out is missing"},
                      RefusedCase{"no_pictures", {"--name", "n", "--out", "o"}, "no pictures"},
                      RefusedCase{"value_missing_at_the_end", {"a.jpg", "--out"}, "--out needs a value"},
                      RefusedCase{"name_twice", {"--name", "a", "--name", "b", "--out", "o", "x"}, "given twice"},
                      RefusedCase{"set_without_equals", {"--set", "ImageInterval", "x"}, "--set needs KEY=VALUE"},
                      RefusedCase{"caption_without_picture", {"--caption", "=text", "x"}, "PICTURE=TEXT"},
                      RefusedCase{"switch_with_value", {"--encrypt=1", "x"}, "--encrypt takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values come both as the next argument and after an equals sign, and --music and --set are given
// once in each form.
TEST(CommandLine, TakesEveryOptionInEitherForm) {
  const auto parsed = ParseMakeCommandLine(
      {"--name", "Sea Views", "--out=/tmp/o", "a.jpg", "--music", "m1.mp3", "--music=Tunes", "--splash", "s.png",
       "--background", "b.bmp", "--caption", "a.jpg=Sun = warm", "--captions", "c.txt", "--author", "Me",
       "--website", "example.com", "--email", "me@example.com", "--encrypt", "--installer", "--force", "--scr",
       "x.scr", "--makensis", "/m", "--set", "Caption.Position=3", "--set=ImageInterval=0x0A", "Beach", "--",
       "--odd.jpg"});
  // The text after << is evaluated only when the check fails, which is when the variant holds the
  // message.
  ASSERT_TRUE(std::holds_alternative<TMakeRequest>(parsed)) << std::get<std::string>(parsed);
  const TMakeRequest& r = std::get<TMakeRequest>(parsed);
  EXPECT_EQ(r.name, "Sea Views");
  EXPECT_EQ(r.out, "/tmp/o");
  // Pictures keep their order though options stand between them. After the bare -- even --odd.jpg
  // is a picture and not an unknown option.
  EXPECT_EQ(r.pictures, (std::vector<std::string>{"a.jpg", "Beach", "--odd.jpg"}));
  EXPECT_EQ(r.music, (std::vector<std::string>{"m1.mp3", "Tunes"}));
  EXPECT_EQ(r.splash, "s.png");
  EXPECT_EQ(r.background, "b.bmp");
  ASSERT_EQ(r.captions.size(), 1u);
  EXPECT_EQ(r.captions[0].picture, "a.jpg");
  // Only the first equals sign divides: a.jpg=Sun = warm gives the picture a.jpg and keeps the
  // second sign in the text.
  EXPECT_EQ(r.captions[0].text, "Sun = warm");
  EXPECT_EQ(r.captionFiles, std::vector<std::string>{"c.txt"});
  EXPECT_EQ(r.author, "Me");
  EXPECT_EQ(r.website, "example.com");
  EXPECT_EQ(r.email, "me@example.com");
  EXPECT_TRUE(r.encrypt);
  EXPECT_TRUE(r.installer);
  EXPECT_TRUE(r.force);
  EXPECT_EQ(r.scr, "x.scr");
  EXPECT_EQ(r.makensis, "/m");
  // Values stay as typed; 0x0A is not turned into 10 here.
  const std::vector<std::pair<std::string, std::string>> sets{{"Caption.Position", "3"}, {"ImageInterval", "0x0A"}};
  EXPECT_EQ(r.sets, sets);
  EXPECT_FALSE(r.dropped);
}

// Plain arguments without any option need neither --name nor --out, whose absence is an error in
// the table above.
TEST(CommandLine, FoldersAloneAreDropped) {
  const auto parsed = ParseMakeCommandLine({"C:\\Photos\\Summer", "D:\\More"});
  ASSERT_TRUE(std::holds_alternative<TMakeRequest>(parsed));
  EXPECT_TRUE(std::get<TMakeRequest>(parsed).dropped);
  EXPECT_EQ(std::get<TMakeRequest>(parsed).pictures.size(), 2u);
  // std::get throws on a refused line, so this also shows that --help is accepted alone.
  EXPECT_FALSE(std::get<TMakeRequest>(ParseMakeCommandLine({"--help"})).dropped);
}

}  // namespace
}  // namespace imagesaver::maker
