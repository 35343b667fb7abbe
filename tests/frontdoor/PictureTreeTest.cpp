#include <gtest/gtest.h>

#include <algorithm>

#include "Daskelscreen/PictureFormats.h"
#include "QelScreensaverClass/PictureTree.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::testing {
namespace {

class PictureTree : public ::testing::Test {
 protected:
  std::vector<std::string> List(const std::vector<std::string>& names) {
    std::vector<std::string> list;
    TFileTree tree(fs, collation, IsPictureName, list);
    for (const std::string& name : names) tree.Add(name);
    return list;
  }
  void AddFiles(std::initializer_list<const char*> paths) {
    for (const char* p : paths) fs.AddFile(p, "x");
  }

  headless::MemoryFileSystem fs;
  posix::NativeCollation collation;
};

// Hidden files and folders are left out, a link back up is read once, and
// files the saver cannot show are not listed; the rest comes in the order
// of its paths without regard to case.
TEST_F(PictureTree, NestedAndHiddenFoldersAreListedExactly) {
  AddFiles({"C:\\P\\zebra.JPG", "C:\\P\\notes.txt", "C:\\P\\Apple.png", "C:\\P\\secret.jpg",
            "C:\\P\\2021\\b.gif", "C:\\P\\2021\\A.bmp", "C:\\P\\2021\\Deep\\deeper\\x.jpeg",
            "C:\\P\\.thumbs\\t1.jpg", "C:\\P\\2021\\Private\\p.jpg", "C:\\P\\music.mp3"});
  fs.SetHidden("C:\\P\\secret.jpg");
  fs.SetHidden("C:\\P\\.thumbs");
  fs.SetHidden("C:\\P\\2021\\Private");
  fs.AddFolderLink("C:\\P\\2021\\Deep\\back up", "C:\\P");
  fs.AddFolderLink("C:\\P\\2021\\Deep\\deeper\\loop", "C:\\P\\2021\\Deep");
  EXPECT_EQ(List({"C:\\P"}), (std::vector<std::string>{"C:\\P\\2021\\A.bmp", "C:\\P\\2021\\b.gif",
                                                       "C:\\P\\2021\\Deep\\deeper\\x.jpeg", "C:\\P\\Apple.png",
                                                       "C:\\P\\zebra.JPG"}));
}

// A folder that two links lead to (and that lies in the tree itself) is
// read once, under the path that comes first.
TEST_F(PictureTree, FolderReachedTwiceIsReadOnceWhereItComesFirst) {
  AddFiles({"C:\\P\\Trips\\Rome\\r.jpg", "C:\\P\\a.jpg"});
  fs.AddFolderLink("C:\\P\\Best of Rome", "C:\\P\\Trips\\Rome");
  fs.AddFolderLink("C:\\P\\Trips\\Again", "C:\\P\\Trips\\Rome");
  EXPECT_EQ(List({"C:\\P"}), (std::vector<std::string>{"C:\\P\\a.jpg", "C:\\P\\Best of Rome\\r.jpg"}));
}

// Folders named together, one inside the other, and a picture named as
// well as found: each picture once, in the order the names came.
TEST_F(PictureTree, NamesOverlappingShowEachPictureOnce) {
  AddFiles({"C:\\P\\a.jpg", "C:\\P\\Sub\\s.jpg", "C:\\P\\Sub\\t.gif", "C:\\Q\\q.png"});
  EXPECT_EQ(List({"C:\\P\\Sub\\t.gif", "C:\\P\\Sub", "C:\\Q\\q.png", "C:\\P", "C:\\Nowhere", "C:\\P\\"}),
            (std::vector<std::string>{"C:\\P\\Sub\\t.gif", "C:\\P\\Sub\\s.jpg", "C:\\Q\\q.png", "C:\\P\\a.jpg"}));
}

// A picture named by itself is taken whatever its name says; hidden or not.
TEST_F(PictureTree, NamedFileIsTakenAsWrittenAndNothingIsNoFolder) {
  AddFiles({"C:\\P\\.hidden.jpg"});
  fs.SetHidden("C:\\P\\.hidden.jpg");
  std::vector<std::string> list;
  TFileTree tree(fs, collation, IsPictureName, list);
  EXPECT_TRUE(tree.Add("C:\\P\\.hidden.jpg"));
  EXPECT_FALSE(tree.Add("C:\\P\\none.jpg"));
  EXPECT_FALSE(tree.AddFolder("C:\\P\\.hidden.jpg"));
  EXPECT_EQ(list, std::vector<std::string>{"C:\\P\\.hidden.jpg"});
}

// The order is that of the whole paths compared without regard to case,
// as a sorted listing of the tree gives it, even where a folder's name is
// the start of a file's name or differs from it by a blank.
TEST_F(PictureTree, OrderIsThatOfTheWholePaths) {
  const char* names[] = {"ab",  "ab.jpg", "AB c.jpg", "a b", "a-b", "a_b.jpg", "Ab~.jpg", "b", "B1.gif", "b 2.png"};
  std::vector<std::string> all;
  // Three levels of folders and files named alike.
  for (const char* a : names) {
    if (std::string(a).find('.') != std::string::npos) {
      all.push_back(std::string("C:\\T\\") + a);
      continue;
    }
    for (const char* b : names) {
      if (std::string(b).find('.') != std::string::npos) {
        all.push_back(std::string("C:\\T\\") + a + "\\" + b);
        continue;
      }
      for (const char* c : names)
        if (std::string(c).find('.') != std::string::npos) all.push_back(std::string("C:\\T\\") + a + "\\" + b + "\\" + c);
    }
  }
  // Added in an order of their own, so the listing is in no order at all.
  std::vector<std::string> added = all;
  std::reverse(added.begin(), added.end());
  std::rotate(added.begin(), added.begin() + 17, added.end());
  for (const std::string& p : added) fs.AddFile(p, "x");
  std::vector<std::string> expected = all;
  std::sort(expected.begin(), expected.end(), [this](const std::string& x, const std::string& y) {
    return collation.SortKey(x) < collation.SortKey(y);
  });
  EXPECT_EQ(List({"C:\\T"}), expected);
}

// Every format the saver reads is a picture, in any letter case; other
// names are not. Music is what the native players play.
TEST(PictureNames, EveryFormatTheSaverReadsAndNothingElse) {
  for (const PictureFormat& format : PictureFormats())
    for (std::string_view ext : format.extensions) {
      std::string lower(ext);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(IsPictureName("photo" + std::string(ext))) << ext;
      EXPECT_TRUE(IsPictureName("photo" + lower)) << lower;
    }
  for (const char* name : {"notes.txt", "photo.jpg.part", "jpg", "photo", "song.mp3", ".jpgx"})
    EXPECT_FALSE(IsPictureName(name)) << name;
  for (const char* name : {"a.mp3", "b.WAV", "c.ogg", "d.flac", "e.aiff", "f.oga"}) EXPECT_TRUE(IsMusicName(name)) << name;
  for (const char* name : {"a.jpg", "b.mid", "mp3", "c.mp3.txt"}) EXPECT_FALSE(IsMusicName(name)) << name;
}

}  // namespace
}  // namespace imagesaver::testing
