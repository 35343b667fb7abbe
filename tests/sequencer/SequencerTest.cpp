// The slideshow's cycle on the headless port: pacing on the virtual clock,
// picture order, styles and direction, splash, captions, restored copies of
// stored pictures, and what happens when pictures go missing or break.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "SlideshowRig.h"
#include "pictures/FixedTextRenderer.h"
#include "pictures/PictureFixtures.h"

namespace imagesaver::test {
namespace {

// Flat colours that differ from each other let a single pixel at the centre tell which picture, or
// the bare background, is on the screen.
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                 kGrey = RGB(128, 128, 128), kYellow = RGB(255, 255, 0);

// The extra text goes after the picture list and must bring its own section headings, otherwise
// its lines would be read as part of [Pictures].
std::string Settings(const std::string& set, const std::string& pictures,
                     const std::string& extra = {}) {
  return "[Set]\n" + set + "\n[Pictures]\n" + pictures + "\n" + extra;
}

const std::string kThreePictures = "C:\\Pics\\1.bmp=1\nC:\\Pics\\2.bmp=1\nC:\\Pics\\3.bmp=1\n";

// The colours follow the order of kThreePictures, so a show in list order reads red, green, blue
// at the centre.
void AddThree(SlideshowRig& rig) {
  rig.AddPicture("C:\\Pics\\1.bmp", kRed);
  rig.AddPicture("C:\\Pics\\2.bmp", kGreen);
  rig.AddPicture("C:\\Pics\\3.bmp", kBlue);
}

// Lists the files in the order of their Load events. A picture that does not decode is included
// too, so this is the order of attempts and not of pictures shown.
std::vector<std::string> LoadedFiles(const SlideshowRig& rig) {
  std::vector<std::string> files;
  for (const auto& e : rig.Of(TSlideshowEvent::Load)) files.push_back(e.e.file);
  return files;
}

// ---- pacing ---------------------------------------------------------------

TEST(SlideshowPacing, FirstTransitionAt100msThenIntervalAfterEachCompletion) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=3\nEffectSpeed2=3", kThreePictures));
  rig.Start();
  // One cycle takes 720 ms of frames and 3000 ms of pause. Transitions therefore start at 100,
  // 3820, 7540, 11260 ms and so on, and 20 seconds hold more than the four asked for.
  ASSERT_TRUE(rig.RunFor(20000));

  const auto starts = rig.Of(TSlideshowEvent::Transition);
  const auto ends = rig.Of(TSlideshowEvent::Complete);
  ASSERT_GE(starts.size(), 4u);
  ASSERT_GE(ends.size(), 4u);
  EXPECT_EQ(starts[0].t, 100u);
  // The run may stop inside a transition or a pause, so each index is checked against both lists
  // before the next start is read.
  for (std::size_t i = 0; i + 1 < starts.size() && i < ends.size(); ++i) {
    // 25 frames at least 30 ms apart: the last frame comes 24 delays after the first.
    EXPECT_EQ(ends[i].t - starts[i].t, 24u * 30u) << "transition " << i;
    EXPECT_EQ(starts[i + 1].t - ends[i].t, 3000u) << "pause after transition " << i;
  }
}

// The frame count is 100 divided by the step, rounded up: step 6 gives 17 frames and step 4 gives
// 25. The delay lies between frames, so 17 frames at 20 ms last 16 * 20 = 320 ms.
struct SpeedCase {
  int speed;
  int step, delay, frames;
};

class SlideshowSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SlideshowSpeed, SpeedSetsStepDelayAndFrameCount) {
  const SpeedCase c = GetParam();
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=5\nEffectSpeed2=" + std::to_string(c.speed),
                             kThreePictures));
  rig.Start();
  // Step and delay are in place as soon as the show has started, before the first tick at 100 ms.
  EXPECT_EQ(rig.Display().Step(), c.step);
  EXPECT_EQ(rig.Display().Delay(), c.delay);
  ASSERT_TRUE(rig.RunFor(100));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 1u);
  // At 4000 ms in all, even the slowest case is done: 99 delays of 30 ms end at 3070 ms. The
  // fastest ends at 109 ms and its next transition is due at 5109 ms, so the frame count covers
  // exactly one transition in each case.
  ASSERT_TRUE(rig.RunFor(3900));
  const auto ends = rig.Of(TSlideshowEvent::Complete);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(rig.frames, c.frames);
  EXPECT_EQ(ends[0].t - 100u, static_cast<std::uint32_t>((c.frames - 1) * c.delay));
}

INSTANTIATE_TEST_SUITE_P(SpeedTable, SlideshowSpeed,
                         ::testing::Values(SpeedCase{1, 10, 1, 10}, SpeedCase{2, 6, 20, 17},
                                           SpeedCase{3, 4, 30, 25}, SpeedCase{4, 2, 30, 50},
                                           SpeedCase{5, 1, 30, 100},
                                           // any other value keeps the display's 4 and 30
                                           SpeedCase{0, 4, 30, 25}, SpeedCase{6, 4, 30, 25},
                                           SpeedCase{-1, 4, 30, 25}));

TEST(SlideshowPacing, IntervalZeroStopsAfterTheFirstTransition) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=0\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  // Ten minutes of virtual time without a second transition show that an interval of 0 means no
  // further tick, not ticks without a pause.
  ASSERT_TRUE(rig.RunFor(600000));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 1u);
  EXPECT_EQ(rig.Of(TSlideshowEvent::Complete).size(), 1u);
  EXPECT_EQ(rig.Centre(), kRed);
}

TEST(SlideshowPacing, EmptyListShowsNothingNotEvenTheSplash) {
  SlideshowRig rig;
  // The splash file exists and is switched on, so the empty picture list is the only reason for it
  // to stay away.
  rig.AddPicture("C:\\Pics\\splash.bmp", kYellow);
  rig.WriteSettings("[Set]\nBackgroundColor=" + std::to_string(kGrey) +
                    "\nShowSplash=1\nSplashImage=C:\\Pics\\splash.bmp\n");
  rig.Start();
  ASSERT_TRUE(rig.RunFor(60000));
  EXPECT_TRUE(rig.Of(TSlideshowEvent::Transition).empty());
  EXPECT_FALSE(rig.runner->FTimer->Enabled());
  // No transition has painted anything, so a repaint is forced before the centre is read.
  rig.control.Invalidate();
  rig.control.Update();
  EXPECT_EQ(rig.Centre(), kGrey);
}

// A show that found no picture says so in a line across the middle of the
// screen, once, in the caption colour, or in black or white where that is
// the background's.
TEST(SlideshowPacing, EmptyShowWithAMessageSaysSoAcrossTheMiddle) {
  struct Case {
    TColor background, font, text;
  };
  // The second and third cases use one colour for both background and font, where the text would
  // vanish. Dark blue then gets white text and yellow gets black.
  for (const Case& c : {Case{kGrey, kYellow, kYellow}, Case{RGB(0, 0, 96), RGB(0, 0, 96), RGB(255, 255, 255)},
                        Case{kYellow, kYellow, RGB(0, 0, 0)}}) {
    SlideshowRig rig;
    fixtures::FixedTextRenderer text;
    rig.text = &text;
    rig.emptyMessage = "No pictures";
    rig.WriteSettings("[Set]\nBackgroundColor=" + std::to_string(c.background) + "\n[Caption]\nFontColor=" +
                      std::to_string(c.font) + "\n");
    rig.Start();
    ASSERT_TRUE(rig.RunFor(60000));
    // Counted before the forced repaint below, so it covers only what the show did by itself in a
    // minute.
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0].text, "No pictures");
    EXPECT_FALSE(rig.runner->FTimer->Enabled());
    rig.control.Invalidate();
    rig.control.Update();
    const TBitmap& screen = rig.control.Surface();
    EXPECT_EQ(rig.Centre(), c.text);
    // The line is whole and its ends lie on the screen.
    EXPECT_EQ(screen.Pixel(SlideshowRig::W / 8, SlideshowRig::H / 2), c.text);
    EXPECT_EQ(screen.Pixel(SlideshowRig::W * 7 / 8, SlideshowRig::H / 2), c.text);
    // Two opposite corners and the middle of the top and bottom edges keep the background colour,
    // so the message is a band across the middle and not a filled screen.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{SlideshowRig::W - 1, SlideshowRig::H - 1},
                               std::pair{SlideshowRig::W / 2, 2}, std::pair{SlideshowRig::W / 2, SlideshowRig::H - 3}})
      EXPECT_EQ(screen.Pixel(x, y), c.background) << x << "," << y;
  }
}

TEST(SlideshowPacing, InlineDisplayRunsTheSameCycle) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  // Switched after Start but before the first tick, so every transition of this run is drawn
  // inline.
  rig.Display().SetThreaded(false);
  std::vector<TColor> shown;
  // The capture copies the present handler before the assignment replaces it. Calling it at the
  // end keeps whatever depended on it working; the colour is taken first, while the finished frame
  // is still on the screen.
  rig.Display().OnComplete = [&, inner = rig.Display().OnComplete](TCustomDaskelscreen& d) {
    shown.push_back(rig.Centre());
    inner(d);
  };
  // Speed 1 draws ten frames 1 ms apart, so transitions start at 100, 1109, 2118 and 3127 ms and
  // four of them end within this run.
  ASSERT_TRUE(rig.RunFor(3500));
  // No frame thread; the pictures are prepared ahead on threads of their own,
  // below the frame thread's priority.
  const auto started = rig.threads.StartedPriorities();
  EXPECT_EQ(std::count(started.begin(), started.end(), rig.Display().ThreadPriority()), 0);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<TColor>(shown.begin(), shown.begin() + 3), (std::vector<TColor>{kRed, kGreen, kBlue}));
  const auto starts = rig.Of(TSlideshowEvent::Transition);
  const auto ends = rig.Of(TSlideshowEvent::Complete);
  ASSERT_GE(ends.size(), 2u);
  EXPECT_EQ(starts[0].t, 100u);
  // The tick returned only when its transition had ended; the pause still
  // counts from the end.
  EXPECT_EQ(starts[1].t - ends[0].t, 1000u);
}

// ---- order ----------------------------------------------------------------

TEST(SlideshowOrder, ListOrderStartsAtTheFirstEntryAndWraps) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  std::vector<TColor> shown;
  rig.Display().OnComplete = [&, inner = rig.Display().OnComplete](TCustomDaskelscreen& d) {
    shown.push_back(rig.Centre());
    inner(d);
  };
  // A cycle at speed 1 with a one second interval is 9 ms of drawing and 1000 ms of pause, 1009 ms
  // together. The fifth transition starts at 100 + 4 * 1009 = 4136 ms and its last frame comes 9
  // ms later, so exactly five pictures are complete. Other tests count their cycles with the same
  // 1009.
  ASSERT_TRUE(rig.RunFor(100 + 4 * 1009 + 9));
  const std::vector<std::string> expected = {"C:\\Pics\\1.bmp", "C:\\Pics\\2.bmp", "C:\\Pics\\3.bmp",
                                             "C:\\Pics\\1.bmp", "C:\\Pics\\2.bmp"};
  EXPECT_EQ(LoadedFiles(rig), expected);
  EXPECT_EQ(shown, (std::vector<TColor>{kRed, kGreen, kBlue, kRed, kGreen}));
}

// Without ShuffleDeck each picture is drawn independently of the one before. A repeat is therefore
// expected here, while the shuffled order rules it out.
TEST(SlideshowOrder, RandomOrderPicksEveryEntryAndMayRepeat) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=1\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(300 * 1009));
  const auto files = LoadedFiles(rig);
  ASSERT_GE(files.size(), 290u);
  std::map<std::string, int> count;
  int repeats = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    ++count[files[i]];
    if (i > 0 && files[i] == files[i - 1]) ++repeats;
  }
  ASSERT_EQ(count.size(), 3u);
  // A fair draw gives each picture about 100 of 300 loads. The limit of one fifth, about 60,
  // leaves room for chance but catches an entry that is hardly ever picked.
  for (const auto& [file, n] : count) EXPECT_GT(n, static_cast<int>(files.size()) / 5) << file;
  EXPECT_GT(repeats, 0);
}

// Shows side by side (one a monitor) start the list in order at places
// spread over it, so they do not show the same picture at the same time.
TEST(SlideshowOrder, ShowsSideBySideStartTheListAtTheirOwnPlaces) {
  // The expected first entry is show * 3 / shows, rounded down: show 1 of 2 starts at 3 / 2 = 1,
  // show 2 of 3 at 6 / 3 = 2. A single show starts at 0.
  for (const auto& [show, shows, first] : {std::tuple{0, 1, 0}, std::tuple{0, 2, 0}, std::tuple{1, 2, 1},
                                           std::tuple{2, 3, 2}, std::tuple{1, 3, 1}}) {
    SlideshowRig rig;
    AddThree(rig);
    rig.show = show;
    rig.shows = shows;
    rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
    rig.Start();
    ASSERT_TRUE(rig.RunFor(100 + 2 * 1009));
    const auto files = LoadedFiles(rig);
    ASSERT_GE(files.size(), 2u);
    const std::string names[] = {"C:\\Pics\\1.bmp", "C:\\Pics\\2.bmp", "C:\\Pics\\3.bmp"};
    EXPECT_EQ(files[0], names[first]) << show << " of " << shows;
    // The remainder covers the show that starts on the last entry: its second picture is (2 + 1) %
    // 3 = 0, the first of the list.
    EXPECT_EQ(files[1], names[(first + 1) % 3]) << show << " of " << shows;
  }
}

TEST(SlideshowOrder, ShuffledOrderShowsRoundsAndIsKnownAheadAcrossTheirBorders) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=1\nShuffleDeck=1\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  const int readsBefore = rig.fs.ReadCount();
  // Loads fall at 100 + k * 1009 ms for k from 0 to 12, so the run holds four whole rounds of
  // three and the first picture of a fifth.
  ASSERT_TRUE(rig.RunFor(100 + 12 * 1009));
  const auto files = LoadedFiles(rig);
  ASSERT_GE(files.size(), 12u);
  // Only whole rounds are checked; the bound leaves out pictures of a round that the run cut
  // short. The set drops duplicates, so a size of three means that each picture came once.
  for (std::size_t round = 0; round + 3 <= files.size(); round += 3) {
    EXPECT_EQ(std::set<std::string>(files.begin() + round, files.begin() + round + 3).size(), 3u) << round;
    if (round > 0) {
      EXPECT_NE(files[round], files[round - 1]) << round;
    }
  }
  // Each picture was read once, ahead of its tick (the first may have been
  // read before the count began, the next may be read now): a wrong guess
  // at each round's border would read three more.
  const int reads = rig.fs.ReadCount() - readsBefore;
  EXPECT_GE(reads, static_cast<int>(files.size()) - 1);
  EXPECT_LE(reads, static_cast<int>(files.size()) + 1);
}

// ---- style and direction ----------------------------------------------------

std::string TransitionsOff(int fromStyle, int toStyle) {
  std::string s = "[Transitions]\n";
  // The key of a style is its number times three: style 1 is written as 3=0 and style 127 as
  // 381=0. Styles outside the range get no line and keep their default.
  for (int style = fromStyle; style <= toStyle; ++style) s += std::to_string(style * 3) + "=0\n";
  return s;
}

// Runs a fresh show for as many cycles as transitions are wanted and returns the styles used. The
// multiset keeps repeats, so callers can compare the count of one style with the total.
std::multiset<int> StylesOfRun(const std::string& extra, int transitions) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures, extra));
  rig.Start();
  // EXPECT is used because a Google Test ASSERT cannot stand in a function that returns a value.
  // The first transition comes at 100 ms, so n cycles of 1009 ms hold n starts.
  EXPECT_TRUE(rig.RunFor(transitions * 1009u));
  std::multiset<int> styles;
  for (const auto& e : rig.Of(TSlideshowEvent::Transition)) styles.insert(e.e.style);
  return styles;
}

TEST(SlideshowStyle, AllStylesOffGivesStyleZeroShownAtOnce) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(
      Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=5", kThreePictures, TransitionsOff(1, 127)));
  rig.Start();
  // Speed 5 would normally spread a transition over 100 frames, almost three seconds. Stopping on
  // the very tick that starts it shows that style 0 needs none of that time.
  ASSERT_TRUE(rig.RunFor(100));
  const auto starts = rig.Of(TSlideshowEvent::Transition);
  const auto ends = rig.Of(TSlideshowEvent::Complete);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].e.style, 0);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].t, 100u);  // one frame, even at the slowest speed
  EXPECT_EQ(rig.Centre(), kRed);
}

TEST(SlideshowStyle, OnlyAllowedStylesFromOneTo127AreDrawn) {
  // Styles 1..126 off: only 127 is left among the drawn ones.
  const auto styles = StylesOfRun(TransitionsOff(1, 126), 40);
  ASSERT_GE(styles.size(), 39u);
  // Equal counts mean that no other style occurred, style 0 included.
  EXPECT_EQ(styles.count(127), styles.size());
}

TEST(SlideshowStyle, StyleZeroIsNeverDrawnAtRandom) {
  // Bit 0 can only come from the record itself; it must not be chosen.
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  // The record is changed while the show runs and before the first tick, which works because the
  // allowed styles are consulted for each transition. With bits 0 and 64 set, a draw that admitted
  // 0 would show up among the sixty transitions.
  rig.Settings().AllowedStyles.reset();
  rig.Settings().AllowedStyles.set(0);
  rig.Settings().AllowedStyles.set(64);
  ASSERT_TRUE(rig.RunFor(60 * 1009));
  for (const auto& e : rig.Of(TSlideshowEvent::Transition)) EXPECT_EQ(e.e.style, 64);

  // A set holding style 0 alone gives style 0 rather than an endless draw.
  rig.Settings().AllowedStyles.reset();
  rig.Settings().AllowedStyles.set(0);
  // Transitions from the first half carry style 64, so the check below starts after them.
  const std::size_t before = rig.Of(TSlideshowEvent::Transition).size();
  ASSERT_TRUE(rig.RunFor(5 * 1009));
  const auto after = rig.Of(TSlideshowEvent::Transition);
  ASSERT_GT(after.size(), before);
  for (std::size_t i = before; i < after.size(); ++i) EXPECT_EQ(after[i].e.style, 0);
}

TEST(SlideshowStyle, DefaultStylesCoverTheWholeAllowedRange) {
  // 1500 transitions over 123 styles give about twelve draws a style, enough for each to turn up
  // at least once.
  const auto styles = StylesOfRun("", 1500);
  ASSERT_GE(styles.size(), 1490u);
  EXPECT_EQ(styles.count(0), 0u);
  for (int s = 119; s <= 122; ++s) EXPECT_EQ(styles.count(s), 0u) << s;
  std::set<int> distinct(styles.begin(), styles.end());
  EXPECT_EQ(distinct.size(), 123u);  // 1..118 and 123..127, each drawn at some point
}

TEST(SlideshowDirection, AboutOneTransitionInThreeRunsInReverse) {
  SlideshowRig rig;
  // Set before Start so that the show draws its chances from this seed and the share comes out the
  // same on each run.
  rig.seed = 20261213;
  AddThree(rig);
  rig.WriteSettings(
      Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1\nAllowReverseTransition=1", kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(900 * 1009));
  const auto starts = rig.Of(TSlideshowEvent::Transition);
  ASSERT_GE(starts.size(), 890u);
  const auto reversed = std::count_if(starts.begin(), starts.end(), [](auto& e) { return e.e.reverse; });
  const double share = static_cast<double>(reversed) / static_cast<double>(starts.size());
  // One third of 900 transitions is 300, with a standard deviation of about 0.016 in the share.
  // The limits lie roughly three and a half of these to either side, so a share of one half or one
  // quarter fails.
  EXPECT_GT(share, 0.28);
  EXPECT_LT(share, 0.39);
}

TEST(SlideshowDirection, WithoutReverseEveryTransitionRunsForward) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(50 * 1009));
  for (const auto& e : rig.Of(TSlideshowEvent::Transition)) EXPECT_FALSE(e.e.reverse);
}

TEST(SlideshowDirection, AReverseTransitionEndsOnTheOutgoingPicture) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  // The first transition ends at 109 ms. Starting from 110 ms, each later run of 1009 ms holds
  // exactly one whole transition and stops 1 ms after its last frame.
  ASSERT_TRUE(rig.RunFor(110));
  ASSERT_EQ(rig.Centre(), kRed);
  // From the next transition on every one runs in reverse.
  rig.Settings().AllowReverseTransition = true;
  // Style 1 alone is left, so no draw can bring a different style into the comparison of first and
  // last frame.
  rig.Settings().AllowedStyles.reset();
  rig.Settings().AllowedStyles.set(1);
  std::vector<TColor> seen;
  rig.Display().OnProgress = [&](TCustomDaskelscreen&) { seen.push_back(rig.Centre()); };
  // Random(3) == 0 for a third of the draws; look for the first reverse one.
  for (int i = 0; i < 30; ++i) {
    // Cleared for each cycle, so that the front is the first frame of this transition and not of
    // an earlier one. The outgoing colour is read before the run, while the previous picture still
    // stands.
    seen.clear();
    const std::size_t before = rig.Of(TSlideshowEvent::Transition).size();
    const TColor outgoing = rig.Centre();
    ASSERT_TRUE(rig.RunFor(1009));
    const auto starts = rig.Of(TSlideshowEvent::Transition);
    ASSERT_EQ(starts.size(), before + 1);
    // A forward transition proves nothing here and is passed over. With one chance in three,
    // thirty forward ones in a row happen about five times in a million.
    if (!starts.back().e.reverse) continue;
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front(), outgoing);  // starts from the newly loaded picture
    EXPECT_EQ(rig.Centre(), outgoing);  // and ends on the previous one
    return;
  }
  FAIL() << "no reverse transition in 30 draws";
}

struct ClearCase {
  const char* name;
  bool clearOldImage;
  TColor outgoingCentre;
};

class SlideshowClearOldImage : public ::testing::TestWithParam<ClearCase> {};

// With ClearOldImage off, the second transition leaves from the red first picture; with it on,
// from the grey background. Both must still arrive at the green one.
TEST_P(SlideshowClearOldImage, OutgoingPictureOfTheNextTransition) {
  const ClearCase c = GetParam();
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings(std::string("RandomImage=0\nImageInterval=1\nEffectSpeed2=1\nBackgroundColor=") +
                                 std::to_string(kGrey) + "\nClearOldImage=" + (c.clearOldImage ? "1" : "0"),
                             kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(110));
  ASSERT_EQ(rig.Centre(), kRed);
  std::vector<TColor> outgoing;
  // OldBitmap can be null, so it is tested before the pixel is read. The first entry belongs to
  // the first frame of the second transition, because the handler is set after the first has
  // ended.
  rig.Display().OnProgress = [&](TCustomDaskelscreen& d) {
    if (d.OldBitmap()) outgoing.push_back(d.OldBitmap()->Pixel(SlideshowRig::W / 2, SlideshowRig::H / 2));
  };
  ASSERT_TRUE(rig.RunFor(1009));
  ASSERT_FALSE(outgoing.empty());
  EXPECT_EQ(outgoing.front(), c.outgoingCentre);
  EXPECT_EQ(rig.Centre(), kGreen);
}

INSTANTIATE_TEST_SUITE_P(ClearOldImage, SlideshowClearOldImage,
                         ::testing::Values(ClearCase{"Off", false, kRed}, ClearCase{"On", true, kGrey}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SlideshowPlacement, RandomPlacementStartsWithTheSecondPicture) {
  SlideshowRig rig;
  // At 10 by 8 the pictures leave room to be placed elsewhere. A blue centre then tells where the
  // picture stands, not merely that it was drawn.
  for (int i = 1; i <= 3; ++i) rig.AddPicture("C:\\Pics\\" + std::to_string(i) + ".bmp", kBlue, 10, 8);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1\nRandomPosition=1", kThreePictures));
  rig.Start();
  // The flag is still off after Start even though the settings ask for random placement; it comes
  // on once the first picture has been loaded.
  EXPECT_FALSE(rig.Display().FRandomPlace);
  ASSERT_TRUE(rig.RunFor(110));
  // The first picture was loaded before the flag was set: centred.
  EXPECT_EQ(rig.Centre(), kBlue);
  EXPECT_TRUE(rig.Display().FRandomPlace);
}

// ---- splash ---------------------------------------------------------------

TEST(SlideshowSplash, SplashComesFirstWithoutCaptionAsStyleZeroOnAClearedScreen) {
  SlideshowRig rig;
  AddThree(rig);
  // The splash is smaller than the screen, so the corner pixel can show whether the area around it
  // was cleared.
  rig.AddPicture("C:\\Pics\\splash.bmp", kYellow, 32, 24);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=2\nEffectSpeed2=3\nShowSplash=1\n"
                             "SplashImage=C:\\Pics\\splash.bmp\nBackgroundColor=" +
                                 std::to_string(kGrey),
                             kThreePictures, "[Caption]\nPosition=3\n"));
  rig.Start();
  // Speed 3 would take 720 ms for another style. The splash is complete on its own tick because it
  // is shown with style 0, and that is why the next load comes at 100 + 2000 = 2100 ms.
  ASSERT_TRUE(rig.RunFor(100));
  auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].e.file, "C:\\Pics\\splash.bmp");
  EXPECT_EQ(loads[0].e.caption, "");
  auto starts = rig.Of(TSlideshowEvent::Transition);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].e.style, 0);
  EXPECT_FALSE(starts[0].e.reverse);
  EXPECT_EQ(rig.Centre(), kYellow);
  EXPECT_EQ(rig.control.Surface().Pixel(0, 0), kGrey);  // a small splash on the cleared screen

  // The first list picture follows the interval after the splash, captioned.
  ASSERT_TRUE(rig.RunFor(2000));
  loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1].t, 2100u);
  EXPECT_EQ(loads[1].e.file, "C:\\Pics\\1.bmp");
  EXPECT_EQ(loads[1].e.caption, "1");
  starts = rig.Of(TSlideshowEvent::Transition);
  ASSERT_EQ(starts.size(), 2u);
}

TEST(SlideshowSplash, SplashFoundInTheProgramFolderIsUsedAndRemembered) {
  SlideshowRig rig;
  AddThree(rig);
  // The settings point to a folder that does not exist, while a file of the same name lies beside
  // the program. Its path must also replace the old one in the settings record.
  rig.AddPicture("C:\\Saver\\splash.bmp", kYellow);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=2\nShowSplash=1\n"
                             "SplashImage=D:\\Gone\\splash.bmp",
                             kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(100));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].e.file, "C:\\Saver\\splash.bmp");
  EXPECT_EQ(rig.Settings().SplashImage, "C:\\Saver\\splash.bmp");
}

TEST(SlideshowSplash, MissingSplashStartsWithTheFirstPicture) {
  SlideshowRig rig;
  AddThree(rig);
  // No file of this name exists beside the program either, so the search for a replacement fails
  // and the list starts at once, on the same first tick at 100 ms.
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=2\nShowSplash=1\nSplashImage=C:\\Pics\\none.bmp",
                             kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(100));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].e.file, "C:\\Pics\\1.bmp");
}

// ---- captions -------------------------------------------------------------

struct CaptionCase {
  const char* name;
  const char* picture;  // file name in C:\Pics\ and in the list
  const char* caption;  // "Caption" section
  const char* captions; // "captions" section
  bool preview;
  const char* expected;
};

class SlideshowCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(SlideshowCaption, CaptionOfTheLoadedPicture) {
  const CaptionCase c = GetParam();
  SlideshowRig rig;
  const std::string path = std::string("C:\\Pics\\") + c.picture;
  // The picture is stored and listed under the same path, so the captions section alone decides
  // whether an entry matches.
  rig.AddPicture(path, kRed);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=2", path + "=1",
                             std::string("[Caption]\n") + c.caption + "\n[captions]\n" + c.captions + "\n"));
  rig.Start(c.preview);
  ASSERT_TRUE(rig.RunFor(100));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 1u);
  // The caption is checked twice: as reported with the load and as held by the display, which
  // would differ if the text were lost on the way.
  EXPECT_EQ(loads[0].e.caption, c.expected);
  EXPECT_EQ(rig.Display().FCaption, c.expected);
}

// The name a.bmp.bmp gives "a" because the cut is made where the extension first occurs, not at
// the last dot, which would give "a.bmp". The first field becomes part of the test's name, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Captions, SlideshowCaption,
    ::testing::Values(
        CaptionCase{"FromSection", "holiday.jpg.bmp", "Position=1", "holiday.jpg.bmp=By the sea", false,
                    "By the sea"},
        CaptionCase{"KeyIgnoresCase", "Holiday.bmp", "Position=1", "HOLIDAY.BMP=Sea", false, "Sea"},
        CaptionCase{"FromFileName", "holiday.bmp", "Position=3", "other.bmp=x", false, "holiday"},
        CaptionCase{"NameWithDotsCutAtItsExtension", "a.bmp.bmp", "Position=3", "", false, "a"},
        CaptionCase{"EmptyValueGivesNone", "holiday.bmp", "Position=3", "holiday.bmp=", false, ""},
        CaptionCase{"PositionZeroGivesNone", "holiday.bmp", "Position=0", "holiday.bmp=Sea", false, ""},
        CaptionCase{"ForceHideGivesNone", "holiday.bmp", "Position=3\nForceHide=1", "holiday.bmp=Sea",
                    false, ""},
        CaptionCase{"NoneInThePreview", "holiday.bmp", "Position=3", "holiday.bmp=Sea", true, ""},
        CaptionCase{"NoneInThePreviewFromName", "holiday.bmp", "Position=3", "", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlideshowCaption, SameNameInAnotherFolderGetsTheSameCaption) {
  SlideshowRig rig;
  rig.AddPicture("C:\\Pics\\holiday.bmp", kRed);
  rig.AddPicture("C:\\Other\\holiday.bmp", kGreen);
  // The captions entry has no folder, so it serves both files. The second load comes at 1109 ms,
  // inside the 1200 ms of the run.
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1",
                             "C:\\Pics\\holiday.bmp=1\nC:\\Other\\holiday.bmp=1\n",
                             "[Caption]\nPosition=2\n[captions]\nholiday.bmp=Summer\n"));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(1200));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].e.caption, "Summer");
  EXPECT_EQ(loads[1].e.caption, "Summer");
}

// A caption template over what the captions entry or the file name gives.
struct TemplateCase {
  const char* name;
  const char* picture;   // in C:\Pics\Holidays\; .jpg files carry an EXIF date
  const char* set;       // more lines of section "Set"
  const char* captions;  // "captions" section
  bool dated;            // the file system knows the file's modification day
  const char* expected;
};

class SlideshowCaptionTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(SlideshowCaptionTemplate, CaptionOfTheLoadedPicture) {
  const TemplateCase c = GetParam();
  SlideshowRig rig;
  const std::string path = std::string("C:\\Pics\\Holidays\\") + c.picture;
  // A .jpg name gets a real JPEG with a date taken in 2019; any other name gets a plain bitmap
  // without EXIF. The file's own day, set below, is in 2020, so the caption shows which of the two
  // dates was used.
  std::string bytes = std::string(c.picture).ends_with(".jpg")
                          ? fixtures::EncodeJpeg(fixtures::PhotoLike(32, 24, 1), {.dateTaken = "2019:07:14 10:30:00"})
                          : SlideshowRig::PictureBytes(kRed);
  // With ImageEncrypt=1 the show expects each byte of the file complemented. The fixture is stored
  // that way, so the EXIF date can be read only after the bytes are restored.
  if (std::string(c.set).find("ImageEncrypt=1") != std::string::npos)
    for (char& b : bytes) b = static_cast<char>(~static_cast<unsigned char>(b));
  rig.fs.AddFile(path, bytes);
  if (c.dated) rig.fs.SetModifiedDate(path, TDate{2020, 5, 6});
  rig.WriteSettings(Settings(std::string("RandomImage=0\nImageInterval=2\n") + c.set, path + "=1",
                             std::string("[Caption]\nPosition=3\n[captions]\n") + c.captions + "\n"));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(100));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].e.caption, c.expected);
}

// An absent date leaves an empty text but the characters around it stay, hence the trailing space
// in "harbour ". An unknown token stays as written, and an empty captions entry wins over the
// template.
INSTANTIATE_TEST_SUITE_P(
    Templates, SlideshowCaptionTemplate,
    ::testing::Values(
        TemplateCase{"EveryTokenWithTheExifDate", "beach.jpg", "CaptionFormat={caption} ({name}, {folder}, {date})",
                     "beach.jpg=By the sea", true, "By the sea (beach, Holidays, 2019-07-14)"},
        TemplateCase{"ModificationDayWithoutExif", "harbour.bmp", "CaptionFormat={name}: {date}", "", true,
                     "harbour: 2020-05-06"},
        TemplateCase{"NoDateAtAll", "harbour.bmp", "CaptionFormat={name} {date}", "", false, "harbour "},
        TemplateCase{"ExifOfAStoredPicture", "beach.jpg", "ImageEncrypt=1\nCaptionFormat={date}", "", false,
                     "2019-07-14"},
        TemplateCase{"EmptyTemplateIsTodaysCaption", "beach.jpg", "CaptionFormat=", "beach.jpg=Sea", true, "Sea"},
        TemplateCase{"EmptyEntryStillHidesTheCaption", "beach.jpg", "CaptionFormat={name}", "beach.jpg=", true, ""},
        TemplateCase{"UnknownTokenKept", "beach.jpg", "CaptionFormat={name} {place}", "", true, "beach {place}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The template has fixed text besides its token, so an empty caption means that the preview
// skipped the caption altogether and not that the token came out empty.
TEST(SlideshowCaptionTemplate, PreviewStillDrawsNone) {
  SlideshowRig rig;
  rig.AddPicture("C:\\Pics\\a.bmp", kRed);
  rig.WriteSettings(Settings("ImageInterval=2\nCaptionFormat=always {name}", "C:\\Pics\\a.bmp=1", "[Caption]\nPosition=3\n"));
  rig.Start(true);
  ASSERT_TRUE(rig.RunFor(100));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Load).size(), 1u);
  EXPECT_EQ(rig.Of(TSlideshowEvent::Load)[0].e.caption, "");
}

// ---- settings applied to the display ----------------------------------------

TEST(SlideshowSettings, DisplayIsBuiltAndConfiguredFromTheSettings) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("StetchImage=1\nBackgroundColor=255\nTransparentMode=1\nTransparentModeColor=65280",
                             kThreePictures,
                             "[Caption]\nPosition=5\nX=12\nY=34\nFontName=Serif\nFontSize=20\n"
                             "FontColor=255\nFontBold=1\nFontUnderline=1\n"));
  // Nothing runs after Start here: the values below are those before the first tick, when the
  // display is configured but no picture has been chosen.
  rig.Start();
  TDaskelscreen& d = rig.Display();
  EXPECT_FALSE(d.AutoSize());
  EXPECT_EQ(d.BgMode(), bmNone);
  EXPECT_TRUE(d.Center());
  EXPECT_FALSE(d.Stretch());
  EXPECT_FALSE(d.StretchFine());
  EXPECT_TRUE(d.Threaded());
  EXPECT_TRUE(d.FFitToScreen);
  EXPECT_FALSE(d.FPadToClient);
  EXPECT_TRUE(d.FEnlargeSmall);
  EXPECT_EQ(d.Color(), 255u);
  EXPECT_EQ(d.FCaptionPosition, 5);
  EXPECT_EQ(d.FCaptionLeft, 12);
  EXPECT_EQ(d.FCaptionTop, 34);
  EXPECT_EQ(d.FCaptionFont.Name, "Serif");
  EXPECT_EQ(d.FCaptionFont.Size, 20);
  EXPECT_EQ(d.FCaptionFont.Color, 255u);
  EXPECT_TRUE(d.FCaptionFont.Bold);
  EXPECT_FALSE(d.FCaptionFont.Italic);
  EXPECT_TRUE(d.FCaptionFont.Underline);
  EXPECT_FALSE(d.FCaptionFont.StrikeOut);
  EXPECT_TRUE(d.FTransparent);
  EXPECT_EQ(d.FTransparentColor, 65280u);
  // The index stands before the first entry, so that the first step in list order lands on entry
  // 0. The timer holds the opening delay of 100 ms, not yet the interval from the settings.
  EXPECT_EQ(rig.runner->FIndex, -1);
  EXPECT_TRUE(rig.runner->FFileName.empty());
  EXPECT_TRUE(rig.runner->FFirst);
  EXPECT_EQ(rig.runner->FTimer->Interval(), 100u);
  EXPECT_TRUE(rig.runner->FTimer->Enabled());
}

TEST(SlideshowSettings, PreviewPadsToTheWindow) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("", kThreePictures));
  // The same settings as for a full screen would give no padding; the preview argument alone turns
  // it on.
  rig.Start(true);
  EXPECT_TRUE(rig.Display().FPadToClient);
  EXPECT_TRUE(rig.runner->FPreview);
}

// The expected mode is 0 for no image, 1 for tiled and 2 for stretched. A file that is absent or
// does not decode gives 0 as well, so the background colour remains.
struct BackCase {
  const char* name;
  const char* set;
  bool preview;
  bool fileExists;
  bool fileLoads;
  int expectedMode;
};

class SlideshowBackground : public ::testing::TestWithParam<BackCase> {};

TEST_P(SlideshowBackground, BackgroundImageMode) {
  const BackCase c = GetParam();
  SlideshowRig rig;
  AddThree(rig);
  if (c.fileExists) {
    if (c.fileLoads)
      rig.AddPicture("C:\\Pics\\back.bmp", kGrey, 8, 8);
    else
      rig.fs.AddFile("C:\\Pics\\back.bmp", "not a picture");
  }
  rig.WriteSettings(Settings(std::string(c.set) + "\nBack_Image_Filename=C:\\Pics\\back.bmp", kThreePictures));
  rig.Start(c.preview);
  EXPECT_EQ(rig.Display().FBackImageMode, c.expectedMode);
  if (c.expectedMode != 0) {
    // The background is 8 pixels wide, so this width shows that the image itself was loaded and
    // not just the mode set.
    EXPECT_EQ(rig.Display().FBackImage.Width(), 8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Background, SlideshowBackground,
    ::testing::Values(BackCase{"Tiled", "Back_Mode_UseColor=0\nBack_Image_UseTiled=1", false, true, true, 1},
                      BackCase{"Stretched", "Back_Mode_UseColor=0\nBack_Image_UseTiled=0", false, true, true, 2},
                      BackCase{"ColourChosen", "Back_Mode_UseColor=1", false, true, true, 0},
                      BackCase{"NoneInThePreview", "Back_Mode_UseColor=0", true, true, true, 0},
                      BackCase{"MissingFile", "Back_Mode_UseColor=0", false, false, false, 0},
                      BackCase{"UnreadableFile", "Back_Mode_UseColor=0", false, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stored pictures ----------------------------------------------------------

std::string Complemented(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
  return bytes;
}

class StoredPicture : public ::testing::Test {
 protected:
  // Starts the show, so a test must arrange folders and files that are in the way before calling
  // it. Both pictures are stored complemented, to match ImageEncrypt=1.
  void SetUpRig(const std::string& extraSet = {}) {
    rig.fs.AddFile("C:\\Pics\\1.bmp", Complemented(SlideshowRig::PictureBytes(kRed)));
    rig.fs.AddFile("C:\\Pics\\2.bmp", Complemented(SlideshowRig::PictureBytes(kGreen)));
    rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1\nImageEncrypt=1\n" + extraSet,
                               "C:\\Pics\\1.bmp=1\nC:\\Pics\\2.bmp=1\n"));
    rig.Start();
  }
  SlideshowRig rig;
};

TEST_F(StoredPicture, ShowsCorrectlyThroughACopyBesideTheProgramThatIsRemoved) {
  SetUpRig();
  ASSERT_TRUE(rig.RunFor(110));
  EXPECT_EQ(rig.Centre(), kRed);
  ASSERT_TRUE(rig.RunFor(1009));
  EXPECT_EQ(rig.Centre(), kGreen);
  // Two pictures used the same scratch name. The second could have it only because the first copy
  // was already gone, and the temporary folder was not needed.
  EXPECT_EQ(rig.fs.created,
            (std::vector<std::string>{"C:\\Saver\\tempimagefile.bmp", "C:\\Saver\\tempimagefile.bmp"}));
  EXPECT_TRUE(rig.fs.ListFiles("C:\\Saver\\", "tempimagefile*").empty());
  EXPECT_TRUE(rig.fs.ListFiles("C:\\Temp\\", "*").empty());
  // The stored files themselves are untouched.
  EXPECT_EQ(*rig.fs.ReadFile("C:\\Pics\\1.bmp"), Complemented(SlideshowRig::PictureBytes(kRed)));
}

TEST_F(StoredPicture, ReadOnlyProgramFolderUsesTheTemporaryFolder) {
  // Refused before the show starts, so the first attempt beside the program already fails and the
  // copy goes to the temporary folder under the same name.
  rig.fs.refusedFolder = "C:\\Saver\\";
  SetUpRig();
  ASSERT_TRUE(rig.RunFor(110));
  EXPECT_EQ(rig.Centre(), kRed);
  ASSERT_EQ(rig.fs.created.size(), 1u);
  EXPECT_EQ(rig.fs.created[0], "C:\\Temp\\tempimagefile.bmp");
  EXPECT_TRUE(rig.fs.ListFiles("C:\\Temp\\", "*").empty());
}

TEST_F(StoredPicture, AnExistingFileOfTheScratchNameIsNeverWrittenThrough) {
  // The name is taken in both folders. The copy then gets a longer name in the temporary folder,
  // and both existing files must keep their content and survive the clean-up.
  rig.fs.AddFile("C:\\Saver\\tempimagefile.bmp", "someone else's");
  rig.fs.AddFile("C:\\Temp\\tempimagefile.bmp", "another one");
  SetUpRig();
  ASSERT_TRUE(rig.RunFor(110));
  EXPECT_EQ(rig.Centre(), kRed);
  EXPECT_EQ(*rig.fs.ReadFile("C:\\Saver\\tempimagefile.bmp"), "someone else's");
  EXPECT_EQ(*rig.fs.ReadFile("C:\\Temp\\tempimagefile.bmp"), "another one");
  ASSERT_EQ(rig.fs.created.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // and leaves the rest of the name open.
  EXPECT_EQ(rig.fs.created[0].rfind("C:\\Temp\\tempimagefile-", 0), 0u) << rig.fs.created[0];
  EXPECT_EQ(rig.fs.ListFiles("C:\\Temp\\", "*").size(), 1u);  // only the other one
  EXPECT_EQ(rig.fs.ListFiles("C:\\Saver\\", "tempimagefile*").size(), 1u);
}

TEST_F(StoredPicture, CopyIsRemovedAlsoWhenThePictureDoesNotLoad) {
  // Only this entry is listed. Its bytes can be restored and written out, but they are no picture,
  // so the failure comes after the copy exists.
  rig.fs.AddFile("C:\\Pics\\3.bmp", Complemented("this is no picture at all"));
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1\nImageEncrypt=1",
                             "C:\\Pics\\3.bmp=1\n"));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(100));
  ASSERT_EQ(rig.fs.created.size(), 1u);
  // Equal lists mean that the very file that was created was deleted, and nothing else, the stored
  // picture included.
  EXPECT_EQ(rig.fs.deleted, rig.fs.created);
  EXPECT_TRUE(rig.fs.ListFiles("C:\\Saver\\", "tempimagefile*").empty());
}

TEST_F(StoredPicture, NowhereToWriteShowsNothingForThatCycleButTheShowGoesOn) {
  // Both the program folder and the temporary folder lie under this path, so no place is left for
  // a copy.
  rig.fs.refusedFolder = "C:\\";
  SetUpRig();
  // A cycle that shows nothing takes no drawing time, so ticks come at 100, 1100, 2100 and 3100
  // ms. Once writing is allowed again, the tick at 4100 ms shows a picture, and the one after it
  // lies beyond the run.
  ASSERT_TRUE(rig.RunFor(100 + 3 * 1009));
  EXPECT_TRUE(rig.Of(TSlideshowEvent::Transition).empty());
  rig.fs.refusedFolder.clear();
  ASSERT_TRUE(rig.RunFor(1009));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 1u);
}

// ---- failures ---------------------------------------------------------------

TEST(SlideshowFailure, VanishedFileShowsThePreviousPictureAgain) {
  SlideshowRig rig;
  AddThree(rig);
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(110));
  ASSERT_EQ(rig.Centre(), kRed);
  // Deleted once the first picture stands, after the list was made, so the entry is still taken in
  // its turn and found gone.
  rig.fs.DeleteFile("C:\\Pics\\2.bmp");
  ASSERT_TRUE(rig.RunFor(1009));
  const auto missing = rig.Of(TSlideshowEvent::Missing);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].e.file, "C:\\Pics\\2.bmp");
  // The failed cycle still counts as a transition, from red to red. The list moves on all the
  // same, and the third picture follows one cycle later.
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 2u);
  EXPECT_EQ(rig.Centre(), kRed);
  ASSERT_TRUE(rig.RunFor(1009));
  EXPECT_EQ(rig.Centre(), kBlue);
}

TEST(SlideshowFailure, UndecodablePictureShowsThePreviousPictureAgain) {
  SlideshowRig rig;
  AddThree(rig);
  // The bytes begin like a bitmap but hold no usable header. The file exists, so the failure lies
  // in decoding and not in finding it.
  rig.fs.AddFile("C:\\Pics\\2.bmp", "BM broken");
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nEffectSpeed2=1", kThreePictures));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(100 + 1009));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 2u);
  EXPECT_EQ(rig.Centre(), kRed);
}

// The first attempt comes at 100 ms and the next after the interval: 100 + 2000 = 2100. With an
// interval of 0 the retry comes after another 100 ms instead, at 200.
struct FirstFailureCase {
  const char* name;
  const char* interval;
  bool missing;  // the first entry's file is gone (else it does not decode)
  std::uint32_t firstShownAt;
};

class UnloadableFirstPicture : public ::testing::TestWithParam<FirstFailureCase> {};

TEST_P(UnloadableFirstPicture, ShowGoesOnWithTheNextPictureAfterTheInterval) {
  const FirstFailureCase c = GetParam();
  SlideshowRig rig;
  AddThree(rig);
  if (!c.missing) rig.fs.AddFile("C:\\Pics\\1.bmp", "GIF89a nothing here");
  rig.WriteSettings(Settings(std::string("RandomImage=0\nEffectSpeed2=1\nImageInterval=") + c.interval,
                             kThreePictures));
  rig.Start();
  // Gone after the list was made.
  if (c.missing) rig.fs.DeleteFile("C:\\Pics\\1.bmp");
  // Stopping 1 ms early and then stepping over the moment pins the start exactly: nothing before
  // it, one transition on it.
  ASSERT_TRUE(rig.RunFor(c.firstShownAt - 1));
  EXPECT_TRUE(rig.Of(TSlideshowEvent::Transition).empty());
  ASSERT_TRUE(rig.RunFor(1));
  const auto starts = rig.Of(TSlideshowEvent::Transition);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].t, c.firstShownAt);
  // The ten frames of speed 1 take 9 ms, so by now the second picture is complete. There was no
  // earlier picture to fall back on.
  ASSERT_TRUE(rig.RunFor(100));
  EXPECT_EQ(rig.Centre(), kGreen);
}

INSTANTIATE_TEST_SUITE_P(
    FirstPicture, UnloadableFirstPicture,
    ::testing::Values(FirstFailureCase{"MissingThenInterval", "2", true, 2100},
                      FirstFailureCase{"UndecodableThenInterval", "2", false, 2100},
                      // an interval of 0 would end the show before it began
                      FirstFailureCase{"UndecodableIntervalZero", "0", false, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlideshowFailure, RunOfUnloadableEntriesNeverEndsTheShowWhileOneLoads) {
  SlideshowRig rig;
  rig.seed = 7;
  std::string list;
  // Nine entries in ten do not decode, so long runs of failures are certain to occur among some
  // 400 random draws.
  for (int i = 0; i < 9; ++i) {
    const std::string path = "C:\\Pics\\broken" + std::to_string(i) + ".bmp";
    rig.fs.AddFile(path, "broken");
    list += path + "=1\n";
  }
  rig.AddPicture("C:\\Pics\\good.bmp", kBlue);
  list += "C:\\Pics\\good.bmp=1\n";
  rig.WriteSettings(Settings("RandomImage=1\nImageInterval=1\nEffectSpeed2=1", list));
  rig.Start();
  ASSERT_TRUE(rig.RunFor(400 * 1009));
  const auto loads = LoadedFiles(rig);
  ASSERT_GE(loads.size(), 390u);
  const auto good = std::count(loads.begin(), loads.end(), "C:\\Pics\\good.bmp");
  // About 40 loads of the good picture are expected; more than 10 leaves a wide margin. The centre
  // stays blue at the end because a failed entry shows the previous picture again.
  EXPECT_GT(good, 10);
  EXPECT_EQ(rig.Centre(), kBlue);
}

TEST(SlideshowFailure, EveryEntryUnloadableKeepsTryingWithoutShowing) {
  SlideshowRig rig;
  rig.fs.AddFile("C:\\Pics\\a.bmp", "broken");
  rig.WriteSettings(Settings("RandomImage=0\nImageInterval=1\nBackgroundColor=" + std::to_string(kGrey),
                             "C:\\Pics\\a.bmp=1\n"));
  rig.Start();
  // Ticks come at 100 ms and then every 1000 ms up to 10100, which makes eleven loads. No time
  // goes into drawing, so the cycle is 1000 ms and not 1009.
  ASSERT_TRUE(rig.RunFor(100 + 10 * 1000));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Load).size(), 11u);
  EXPECT_TRUE(rig.Of(TSlideshowEvent::Transition).empty());
  // The timer is still running, so a picture that becomes readable later would get its turn.
  EXPECT_TRUE(rig.runner->FTimer->Enabled());
}

}  // namespace
}  // namespace imagesaver::test
