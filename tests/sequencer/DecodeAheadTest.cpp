// Pictures prepared on a worker while the interval runs, on real threads
// (run under ThreadSanitizer too): the show is the one a tick that loads its
// own picture gives, a file changed or deleted after it was prepared is
// taken as it is at the tick, and a tick whose picture is not ready waits
// with the loop running.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "SlideshowRig.h"

namespace imagesaver::test {
namespace {

constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                 kWhite = RGB(255, 255, 255);

std::string Settings(const std::string& set) {
  return "[Set]\n" + set + "\n[Pictures]\nC:\\Pics\\1.bmp=1\nC:\\Pics\\2.bmp=1\nC:\\Pics\\3.bmp=1\n";
}

void AddThree(SlideshowRig& rig) {
  rig.AddPicture("C:\\Pics\\1.bmp", kRed);
  rig.AddPicture("C:\\Pics\\2.bmp", kGreen, 40, 30);
  rig.AddPicture("C:\\Pics\\3.bmp", kBlue);
}

// What a run showed: every event with its time, and the centre of the
// window at the end of every transition.
struct Shown {
  std::vector<std::string> events;
  std::vector<TColor> centres;
};

Shown RunShow(bool decodeAhead, const std::string& set, std::uint32_t ms) {
  SlideshowRig rig;
  rig.seed = 5;
  rig.decodeAhead = decodeAhead;
  AddThree(rig);
  rig.WriteSettings(Settings(set));
  rig.Start();
  Shown shown;
  rig.Display().OnComplete = [&, inner = rig.Display().OnComplete](TCustomDaskelscreen& d) {
    shown.centres.push_back(rig.Centre());
    inner(d);
  };
  EXPECT_TRUE(rig.RunFor(ms));
  for (const auto& e : rig.events)
    shown.events.push_back(std::to_string(e.t) + " " + std::to_string(e.e.kind) + " " + e.e.file + " " +
                           std::to_string(e.e.style) + " " + std::to_string(e.e.reverse));
  return shown;
}

TEST(DecodeAhead, ShowsWhatATickThatLoadsItsOwnPictureShows) {
  for (const char* set : {"RandomImage=0\nImageInterval=1\nEffectSpeed2=1",
                          "RandomImage=1\nImageInterval=1\nEffectSpeed2=2\nAllowReverseTransition=1\nRandomPosition=1"}) {
    SCOPED_TRACE(set);
    const Shown ahead = RunShow(true, set, 30000), atTick = RunShow(false, set, 30000);
    EXPECT_GE(ahead.centres.size(), 20u);
    EXPECT_EQ(ahead.events, atTick.events);
    EXPECT_EQ(ahead.centres, atTick.centres);
  }
}

// The music reseeds the program's generator whenever it starts a random
// track (and once as the show starts); the picture prepared ahead in random
// order is still the one shown, so each picture is read once.
TEST(DecodeAhead, RandomOrderKeepsWhatItPreparedWhenTheMusicReseeds) {
  for (const bool shuffle : {false, true}) {
    SCOPED_TRACE(shuffle ? "shuffled" : "random picks");
    SlideshowRig rig;
    AddThree(rig);
    rig.WriteSettings(Settings(std::string("RandomImage=1\nImageInterval=1\nEffectSpeed2=1\nShuffleDeck=") +
                               (shuffle ? "1" : "0")));
    rig.Start();
    Randomize(rig.clock.GetTickCount() + 17);
    const int readsBefore = rig.fs.ReadCount();
    rig.Display().OnComplete = [&, inner = rig.Display().OnComplete](TCustomDaskelscreen& d) {
      inner(d);
      Randomize(rig.clock.GetTickCount());
    };
    ASSERT_TRUE(rig.RunFor(20000));
    const std::size_t loads = rig.Of(TSlideshowEvent::Load).size();
    EXPECT_GE(loads, 8u);
    EXPECT_LE(static_cast<std::size_t>(rig.fs.ReadCount() - readsBefore), loads + 1);
  }
}

class DecodeAheadRig : public ::testing::Test {
 protected:
  void SetUp() override {
    AddThree(rig);
    rig.WriteSettings(Settings("RandomImage=0\nImageInterval=2\nEffectSpeed2=1"));
    rig.Start();
    // The first picture's transition has ended (at 100 + 10 frames), and
    // the second has been prepared meanwhile.
    ASSERT_TRUE(rig.RunFor(1000));
    ASSERT_EQ(rig.Centre(), kRed);
  }
  SlideshowRig rig;
};

TEST_F(DecodeAheadRig, AFileChangedSinceItWasPreparedShowsAsItIsNow) {
  rig.AddPicture("C:\\Pics\\2.bmp", kWhite);
  ASSERT_TRUE(rig.RunFor(2000));
  EXPECT_EQ(rig.Centre(), kWhite);
}

TEST_F(DecodeAheadRig, AFileRewrittenFasterThanItIsPreparedIsShownAsItWasReadForItsTick) {
  rig.fs.rewrittenOnRead = "C:\\Pics\\2.bmp";
  rig.AddPicture("C:\\Pics\\2.bmp", kWhite);
  ASSERT_TRUE(rig.RunFor(2000));
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 2u);
  EXPECT_EQ(rig.Centre(), kWhite);
}

TEST_F(DecodeAheadRig, AFileDeletedSinceItWasPreparedIsMissingAndThePreviousPictureStays) {
  rig.fs.DeleteFile("C:\\Pics\\2.bmp");
  ASSERT_TRUE(rig.RunFor(2000));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Missing).size(), 1u);
  EXPECT_EQ(rig.Of(TSlideshowEvent::Missing)[0].e.file, "C:\\Pics\\2.bmp");
  EXPECT_EQ(rig.Centre(), kRed);
  // The show goes on with the next picture.
  ASSERT_TRUE(rig.RunFor(3000));
  EXPECT_EQ(rig.Centre(), kBlue);
}

// The second picture changes after it was prepared, so its tick prepares it
// again, and that read is held. From another thread, once the read has
// begun, a message is posted to the main thread, as input would be: it runs
// while the tick waits (the picture was announced, its transition has not
// started).
class WaitingTick : public DecodeAheadRig {
 protected:
  void HoldAndPost(std::function<void()> message) {
    rig.fs.Hold("C:\\Pics\\2.bmp");
    rig.AddPicture("C:\\Pics\\2.bmp", kWhite);
    poster = std::thread([this, message = std::move(message)] {
      rig.fs.WaitForHeldRead();
      rig.threads.Post(message);
    });
  }
  void TearDown() override {
    rig.fs.LetGo();
    if (poster.joinable()) poster.join();
  }
  bool Waiting() const {
    const auto loads = rig.Of(TSlideshowEvent::Load);
    return !loads.empty() && loads.back().e.file == "C:\\Pics\\2.bmp" &&
           rig.Of(TSlideshowEvent::Transition).size() == 1;
  }
  std::thread poster;
};

TEST_F(WaitingTick, LeavesTheLoopRunningAndGoesOnOnceThePictureIsReady) {
  bool servedWhileWaiting = false;
  HoldAndPost([&] {
    servedWhileWaiting = Waiting();
    rig.fs.LetGo();
  });
  ASSERT_TRUE(rig.RunFor(2500));
  EXPECT_TRUE(servedWhileWaiting);
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 2u);
  EXPECT_EQ(rig.Centre(), kWhite);
}

TEST_F(WaitingTick, HaltedWhileWaitingShowsNothingMore) {
  bool servedWhileWaiting = false;
  HoldAndPost([&] {
    servedWhileWaiting = Waiting();
    rig.runner->Halt();
    rig.fs.LetGo();
  });
  ASSERT_TRUE(rig.RunFor(10000));
  EXPECT_TRUE(servedWhileWaiting);
  EXPECT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 1u);
  EXPECT_EQ(rig.Centre(), kRed);
}

}  // namespace
}  // namespace imagesaver::test
