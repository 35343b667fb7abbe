/*
 * Checks how command-line flags become the settings of a show. Parse feeds the arguments one by
 * one to TakeShowArgument, which collects them in a TShowRequest; Dump goes on to build a saver,
 * apply the request with PrepareShow and return the text of DumpSettings. Most value checks
 * therefore look at the settings the saver ends up with, while the tests for errors, foreign flags
 * and bare names stop at Parse. Settings files, the table of setting keys and the help text are
 * checked against the same flags.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "QelScreensaverClass/DumpSettings.h"
#include "SaverMain/ShowRequest.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::testing {
namespace {

using Args = std::vector<std::string>;

// Reads a command line as the port hands it over; what the core does not
// take comes back as the error "not ours: ARG".
TArgumentUse Parse(const Args& args, TShowRequest& request, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // TakeShowArgument moves i over a value that belongs to the flag: for "--interval", "3" it
    // uses both, and the loop goes on behind the 3.
    const TArgumentUse use = TakeShowArgument(args, i, request, error);
    if (use == TArgumentUse::NotOurs) error = "not ours: " + args[i];
    // The first argument that is not taken ends the reading; request then holds only what came
    // before it.
    if (use != TArgumentUse::Taken) return use;
  }
  return TArgumentUse::Taken;
}

class ShowFlags : public ::testing::Test {
 protected:
  ShowFlags() {
    fs.AddFile("C:\\Pics\\a.jpg", "x");
  }
  // What the saver will use after the command line, as --dump-settings prints it.
  std::string Dump(const Args& args) {
    TShowRequest request;
    std::string error;
    // An ASSERT can't be used in a function that returns a value, so after a failed parse the dump
    // is still made and the message tells why.
    EXPECT_EQ(Parse(args, request, error), TArgumentUse::Taken) << error;
    // The settings file goes to the constructor; the flags are applied by PrepareShow afterwards,
    // which is how they come to override it.
    TScreensaver saver(TSaverHost{fs, registry, collation, system}, request.settingsFile, {});
    PrepareShow(saver, request, TUserFolders{"C:\\Home", ""});
    std::ostringstream out;
    DumpSettings(saver, out);
    // The leading newline lets Has find the first line in the same way as the others.
    return "\n" + out.str();
  }
  static bool Has(const std::string& dump, const std::string& line) {
    // The newlines on both sides make it a whole-line match: "ImageInterval=1" is not found in
    // "ImageInterval=12".
    return dump.find("\n" + line + "\n") != std::string::npos;
  }

  headless::MemoryFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;
};

struct FlagCase {
  // Must not be empty, since the failure message prints the first argument.
  Args args;
  std::vector<std::string> lines;
};

TEST_F(ShowFlags, ReachTheSettings) {
  // A value may follow as the next argument or after "=", and one dash does as well as two. Later
  // flags win over earlier ones, whether given by name or through --set. Some flags move a second
  // setting: --no-random also clears ShuffleDeck, --shuffle turns RandomImage back on, and PanZoom
  // and Interactive are not on together. Style ranges are written out, so "1-3, 127" becomes
  // 1,2,3,127, and #fff doubles its digits to FFFFFF, which is 16777215.
  const FlagCase cases[] = {
      {{"--interval", "9"}, {"ImageInterval=9"}},
      {{"--interval=12"}, {"ImageInterval=12"}},
      {{"-speed", "5"}, {"EffectSpeed2=5"}},
      {{"--no-random"}, {"RandomImage=0", "ShuffleDeck=0"}},
      {{"--no-random", "--shuffle"}, {"RandomImage=1", "ShuffleDeck=1"}},
      {{"--shuffle", "--no-shuffle"}, {"RandomImage=1", "ShuffleDeck=0"}},
      {{"--captions"}, {"Position=3", "ForceHide=0"}},
      {{"--no-captions"}, {"Position=0", "ForceHide=1"}},
      {{"--caption-format", "{name} - {date}"}, {"CaptionFormat={name} - {date}", "Position=3"}},
      {{"--blur-fill"}, {"BlurFill=1"}},
      {{"--all-monitors", "--no-all-monitors", "--all-monitors"}, {"AllMonitors=1"}},
      {{"--fit-small"}, {"StetchImage=1"}},
      {{"--background", "#FF8000"}, {"BackgroundColor=" + std::to_string(RGB(255, 128, 0))}},
      {{"--background", "Navy"}, {"BackgroundColor=" + std::to_string(RGB(0, 0, 128))}},
      {{"--background=#fff"}, {"BackgroundColor=16777215"}},
      {{"--styles", "1-3, 127"}, {"AllowedStyles=1,2,3,127"}},
      {{"--styles", "0"}, {"AllowedStyles=0"}},
      {{"--no-music"}, {"PlayMusic=0"}},
      {{"--set", "FontName=DejaVu Serif"}, {"FontName=DejaVu Serif"}},
      {{"--set", "mousemove=yes"}, {"MouseMove=1"}},
      {{"--set=Position=5"}, {"Position=5"}},
      {{"--set", "FontColor=#00FF00"}, {"FontColor=" + std::to_string(RGB(0, 255, 0))}},
      {{"--set", "ImageInterval=0x0A"}, {"ImageInterval=10"}},
      {{"--set", "PanZoom=1", "--set", "PanZoomAmount=30"}, {"PanZoom=1", "PanZoomAmount=30", "Interactive=0"}},
      {{"--set", "Interactive=1"}, {"Interactive=1", "PanZoom=0", "PanZoomAmount=15"}},
      {{"--interval", "5", "--interval", "7"}, {"ImageInterval=7"}},
      {{"--set", "ImageInterval=20", "--interval", "4"}, {"ImageInterval=4"}},
      {{"--interval", "4", "--set", "ImageInterval=20"}, {"ImageInterval=20"}},
  };
  for (const FlagCase& c : cases) {
    const std::string dump = Dump(c.args);
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(dump, line)) << c.args[0] << ": " << line;
  }
}

struct ErrorCase {
  Args args;
  // A part of the message, not all of it; the least asked is that it names the flag.
  std::string says;
};

TEST_F(ShowFlags, BadValueIsAnErrorNamingTheFlag) {
  // The rows sit just outside what is accepted: 0 and 86401 for the interval, 6 for the speed, 128
  // for a style, 6 for Position, five digits for a colour. A style list may not be empty, run
  // backwards or have a gap. The last three rows combine arguments that are fine alone, so the
  // error comes only with the second name, whichever kind came first.
  const ErrorCase cases[] = {
      {{"--interval"}, "--interval needs SECONDS"},
      {{"--interval", "0"}, "--interval"},
      {{"--interval", "86401"}, "--interval"},
      {{"--interval", "2.5"}, "--interval"},
      {{"--interval", "-3"}, "--interval"},
      {{"--speed", "6"}, "--speed"},
      {{"--speed", "fast"}, "--speed"},
      {{"--background", "mauve"}, "--background"},
      {{"--background", "#12345"}, "--background"},
      {{"--styles", "128"}, "--styles"},
      {{"--styles", ""}, "--styles"},
      {{"--styles", "3-1"}, "--styles"},
      {{"--styles", "1,,2"}, "--styles"},
      {{"--set", "NoSuchKey=1"}, "--set"},
      {{"--set", "FontSize"}, "--set"},
      {{"--set", "FontSize=big"}, "--set FontSize"},
      {{"--set", "Position=6"}, "--set Position"},
      {{"--set", "AllMonitors=2"}, "--set AllMonitors"},
      {{"--set", "BackgroundColor=mauve"}, "--set BackgroundColor"},
      {{"--random=1"}, "--random takes no value"},
      {{"--music"}, "--music needs FILE|FOLDER"},
      {{"--music", ""}, "--music"},
      {{"a.002", "b.002"}, "one settings file"},
      {{"a.002", "C:\\Pics"}, "not both"},
      {{"--folder", "C:\\Pics", "a.002"}, "not both"},
  };
  for (const ErrorCase& c : cases) {
    TShowRequest request;
    std::string error;
    EXPECT_EQ(Parse(c.args, request, error), TArgumentUse::Error) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(ShowFlags, OthersAreTheOtherProgramsToTake) {
  // The "no" form exists for switches only, so --no-interval is unknown and not a bad value.
  // NotOurs differs from Error because the calling program may still know the flag.
  for (const char* arg : {"--root", "--frobnicate", "--no-interval", "--no-speed", "-no-set"}) {
    TShowRequest request;
    std::string error;
    EXPECT_EQ(Parse({arg}, request, error), TArgumentUse::NotOurs) << arg;
  }
}

TEST_F(ShowFlags, NamesArePicturesOrASettingsFileAndAfterTwoDashesEverythingIs) {
  TShowRequest request;
  std::string error;
  // Behind "--" even "--interval" and "-" are names, and names given with --folder keep their
  // place among the bare ones.
  ASSERT_EQ(Parse({"C:\\Pics", "--folder", "D:\\More", "--", "--interval", "-"}, request, error), TArgumentUse::Taken);
  EXPECT_EQ(request.pictures, (Args{"C:\\Pics", "D:\\More", "--interval", "-"}));
  TShowRequest saver;
  ASSERT_EQ(Parse({"--interval", "3", "Sea Views.002"}, saver, error), TArgumentUse::Taken);
  EXPECT_EQ(saver.settingsFile, "Sea Views.002");
  // The 3 went to --interval and the .002 name became the settings file, so nothing is left over
  // as a picture.
  EXPECT_TRUE(saver.pictures.empty());
}

// A show of the pictures named, or of a settings file's: the flags are the
// same, and override what the file says; what they leave alone stays.
TEST_F(ShowFlags, OverrideTheSettingsFile) {
  fs.AddFile("C:\\Savers\\Sea Views.002",
             "[Set]\r\nImageInterval=4\r\nRandomImage=0\r\nPlayMusic=1\r\nBackgroundColor=255\r\n"
             "[Caption]\r\nPosition=1\r\n[Pictures]\r\nC:\\Pics\\a.jpg=1\r\n[Music]\r\nC:\\Old\\song.mp3=1\r\n");
  fs.AddFile("C:\\Old\\song.mp3", "x");
  fs.AddFile("C:\\Tunes\\b.ogg", "x");
  fs.AddFile("C:\\Tunes\\Live\\a.mp3", "x");
  // Not music, so it must not be listed; together with the replaced old song this is what
  // MusicList.Count=2 proves.
  fs.AddFile("C:\\Tunes\\cover.jpg", "x");
  // --captions keeps the file's Position=1, whereas without a file it gives Position=3: it picks a
  // place only when there is none yet.
  const std::string dump = Dump({"--interval", "8", "--captions", "--music", "C:\\Tunes", "C:\\Savers\\Sea Views.002"});
  for (const char* line : {"ImageInterval=8", "RandomImage=0", "BackgroundColor=255", "Position=1", "ForceHide=0",
                           "PictureList[0]=C:\\Pics\\a.jpg", "MusicList[0]=C:\\Tunes\\b.ogg",
                           "MusicList[1]=C:\\Tunes\\Live\\a.mp3", "MusicList.Count=2", "PlayMusic=1"})
    EXPECT_TRUE(Has(dump, line)) << line;
  EXPECT_TRUE(Has(Dump({"C:\\Savers\\Sea Views.002", "--no-music"}), "PlayMusic=0"));
  // Without --music the file's own list stays.
  EXPECT_TRUE(Has(Dump({"C:\\Savers\\Sea Views.002"}), "MusicList[0]=C:\\Old\\song.mp3"));
}

// --set reaches every key of the table, each read as the settings file
// would read it.
TEST_F(ShowFlags, SetReachesEveryKey) {
  // The dump with no arguments serves as the base from which the switches below are flipped.
  const std::string defaults = Dump({});
  for (const TSettingKeyInfo& key : SettingKeys()) {
    std::string value;
    switch (key.kind) {
      case TSettingKind::YesNo:
      case TSettingKind::Switch: {
        // The opposite of the default.
        value = Has(defaults, std::string(key.name) + "=1") ? "0" : "1";
        break;
      }
      case TSettingKind::Number: value = "12345"; break;
      // Written as a decimal number because the dump prints colours that way; the same text is
      // both the argument and the line looked for.
      case TSettingKind::Colour: value = std::to_string(RGB(1, 2, 3)); break;
      // Has to be a valid place: 5 is still accepted and 6 is refused.
      case TSettingKind::Place: value = "4"; break;
      case TSettingKind::Text: value = "some text"; break;
    }
    const std::string line = std::string(key.name) + "=" + value;
    EXPECT_TRUE(Has(Dump({"--set", line}), line)) << line;
  }
}

TEST(ShowHelp, DescribesEveryFlag) {
  const std::string help = ShowHelp();
  // The names come from ShowFlagNames, so a flag added there fails this test until the help
  // mentions it.
  for (const std::string& flag : ShowFlagNames()) EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace
}  // namespace imagesaver::testing
