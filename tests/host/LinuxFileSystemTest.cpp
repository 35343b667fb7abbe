#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/PictureTree.h"
#include "platform/posix/LinuxFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::posix {
namespace {

class LinuxFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/imagesaver-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& data) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  LinuxFileSystem fs;
  std::string dir;
};

// The new file keeps the old one's permissions; one that nobody may write
// is left as it is, whoever runs the saver.
// The start of a file for its header: as much as asked for, the whole of
// a shorter file, across the reads of a large one.
TEST_F(LinuxFileSystemTest, ReadsTheStartOfAFile) {
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::string path = Write("big.jpg", big);
  EXPECT_EQ(fs.ReadFileStart(path, 100000), big.substr(0, 100000));
  EXPECT_EQ(fs.ReadFileStart(path, 65536), big.substr(0, 65536));
  EXPECT_EQ(fs.ReadFileStart(path, 1000000), big);
  EXPECT_EQ(fs.ReadFileStart(path, 0), std::string());
  EXPECT_EQ(fs.ReadFileStart(dir + "/none.jpg", 10), std::nullopt);
}

TEST_F(LinuxFileSystemTest, ModifiedDateIsTheLocalDayOfTheLastWrite) {
  const std::string path = Write("a.jpg", "x");
  std::tm noon{};
  noon.tm_year = 2021 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = 31;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t t = std::mktime(&noon);
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(fs.ModifiedDate(path), (TDate{2021, 12, 31}));
  EXPECT_EQ(fs.ModifiedDate(dir), std::nullopt);
  EXPECT_EQ(fs.ModifiedDate(dir + "/none.jpg"), std::nullopt);
}

TEST_F(LinuxFileSystemTest, ReplaceKeepsPermissionsAndLeavesReadOnlyFilesAlone) {
  const struct { mode_t mode; bool replaced; } cases[] = {{0640, true}, {0600, true}, {0444, false}, {0400, false}};
  for (const auto& c : cases) {
    const std::string path = Write("Sea Views.002", "old");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(fs.ReplaceFile(path, "new"), c.replaced) << std::oct << c.mode;
    EXPECT_EQ(*fs.ReadFile(path), c.replaced ? "new" : "old") << std::oct << c.mode;
    EXPECT_EQ(Mode(path), c.mode);
    ::unlink(path.c_str());
  }
}

// Saving as another user, from a child process (the tests run as root in
// CI): true when the replace reported success.
bool ReplaceAs(uid_t uid, gid_t gid, LinuxFileSystem& fs, const std::string& path, const std::string& data) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    ::_exit(fs.ReplaceFile(path, data) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become user " << uid;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr uid_t kNobody = 65534;

TEST_F(LinuxFileSystemTest, ReplaceWritesThroughLinksAndLeavesThemLinks) {
  ASSERT_EQ(::mkdir((dir + "/real").c_str(), 0755), 0);
  const std::string target = Write("real/Sea Views.002", "old");
  ASSERT_EQ(::symlink("real/Sea Views.002", (dir + "/inner.002").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/inner.002").c_str(), (dir + "/outer.002").c_str()), 0);
  for (const char* name : {"inner.002", "outer.002"}) {
    const std::string data = std::string("through ") + name;
    EXPECT_TRUE(fs.ReplaceFile(dir + "/" + name, data)) << name;
    EXPECT_EQ(*fs.ReadFile(target), data);
    struct stat st{};
    ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " was replaced by a file";
  }
  // A link to a file not there yet makes it.
  ASSERT_EQ(::symlink("real/new.002", (dir + "/dangling.002").c_str()), 0);
  EXPECT_TRUE(fs.ReplaceFile(dir + "/dangling.002", "made"));
  EXPECT_EQ(*fs.ReadFile(dir + "/real/new.002"), "made");
  // A loop of links is no file to write.
  ASSERT_EQ(::symlink("loop-b", (dir + "/loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir + "/loop-b").c_str()), 0);
  EXPECT_FALSE(fs.ReplaceFile(dir + "/loop-a", "x"));
}

TEST_F(LinuxFileSystemTest, ReplaceKeepsOwnerGroupAndSpecialBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
  const std::string path = Write("Sea Views.002", "old");
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
  EXPECT_TRUE(fs.ReplaceFile(path, "new"));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  EXPECT_EQ(*fs.ReadFile(path), "new");
}

// Whether a user may write is the system's answer, not the mode bits'; a
// file the user may write but not replace stays where and whose it is.
TEST_F(LinuxFileSystemTest, ReplaceAsAnotherUserDoesWhatThatUserMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir + "/closed").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir + "/closed").c_str(), 0755), 0);
  const struct {
    const char* name;
    mode_t mode;
    bool written;
  } cases[] = {
      {"Sea Views.002", 0644, false},          // root's, not for others: untouched, though the folder is open
      {"Sea Views.002", 0666, true},           // root's, for everyone: written in place, still root's
      {"closed/Sea Views.002", 0666, true},    // in a folder nobody may write to: in place
      {"closed/Sea Views.002", 0644, false},   // neither: a failure, said so
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, "old");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(ReplaceAs(kNobody, kNobody, fs, path, "new"), c.written) << c.name << " " << std::oct << c.mode;
    EXPECT_EQ(*fs.ReadFile(path), c.written ? "new" : "old") << c.name;
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    ::unlink(path.c_str());
  }
}

// Which version of a file the saver holds: a copy that keeps the size and
// the time written, put over the file or renamed over it, is another.
TEST_F(LinuxFileSystemTest, StampTellsAReplacedFileWithTheSameSizeAndTime) {
  const std::string path = Write("a.jpg", "first");
  const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto before = fs.Stamp(path);
  ASSERT_TRUE(before);
  EXPECT_EQ(fs.Stamp(path), before);
  // cp -p: the same file written again, its time put back.
  const std::string copy = Write("copy.jpg", "other");
  ASSERT_EQ(std::system(("cp -p '" + copy + "' '" + path + "'").c_str()), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto overwritten = fs.Stamp(path);
  ASSERT_TRUE(overwritten);
  EXPECT_EQ(overwritten->size, before->size);
  EXPECT_EQ(overwritten->written, before->written);
  EXPECT_NE(overwritten, before);
  // rsync: a new file renamed over it.
  const std::string fresh = Write("fresh.jpg", "third");
  ASSERT_EQ(::utimensat(AT_FDCWD, fresh.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(fresh.c_str(), path.c_str()), 0);
  const auto renamed = fs.Stamp(path);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->written, before->written);
  EXPECT_NE(renamed, overwritten);
}

// Folders list their regular files, whatever the listing says of them: a
// link counts as what it points to.
TEST_F(LinuxFileSystemTest, ListsRegularFilesAndLinksToThem) {
  Write("a.jpg", "x");
  Write("B.JPG", "x");
  Write("c.gif", "x");
  ASSERT_EQ(::mkdir((dir + "/d.jpg").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("a.jpg", (dir + "/e.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("d.jpg", (dir + "/f.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("none.jpg", (dir + "/g.jpg").c_str()), 0);
  auto names = fs.ListFiles(dir, "*.jpg");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.JPG", "a.jpg", "e.jpg"}));
  names = fs.ListFiles(dir, "*");
  EXPECT_EQ(names.size(), 4u);
}

// A folder read at once: its files and subfolders as what they are (a link
// as what it leads to), hidden names marked, pipes, devices and links that
// lead nowhere left out; a link to a folder is that folder.
TEST_F(LinuxFileSystemTest, ListsAFolderAtOnceAndTellsWhichFolderItIs) {
  Write("a.jpg", "x");
  Write(".hidden.jpg", "x");
  ASSERT_EQ(::mkdir((dir + "/Sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/.cache").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "/Sub/up").c_str()), 0);
  ASSERT_EQ(::symlink("a.jpg", (dir + "/b.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("none", (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe.jpg").c_str(), 0644), 0);

  const auto listing = fs.ListFolder(dir);
  ASSERT_TRUE(listing.has_value());
  std::vector<std::string> seen;
  for (const TFolderEntry& e : listing->entries)
    seen.push_back(e.name + (e.folder ? "/" : "") + (e.hidden ? " hidden" : ""));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{".cache/ hidden", ".hidden.jpg hidden", "Sub/", "a.jpg", "b.jpg"}));

  const auto up = fs.ListFolder(dir + "/Sub/up");
  ASSERT_TRUE(up.has_value() && up->identity && listing->identity);
  EXPECT_EQ(*up->identity, *listing->identity);
  EXPECT_NE(*fs.ListFolder(dir + "/Sub")->identity, *listing->identity);
  EXPECT_EQ(fs.ListFolder(dir + "/a.jpg"), std::nullopt);
  EXPECT_EQ(fs.ListFolder(dir + "/none"), std::nullopt);
}

// A photo tree on disk as the show lists it: hidden files and folders left
// out, a link back up read once, other formats and non-pictures left out,
// in the order of the paths without regard to case.
TEST_F(LinuxFileSystemTest, PictureTreeOnDiskIsListedExactly) {
  for (const char* folder : {"/Photos", "/Photos/2020", "/Photos/2020 Summer", "/Photos/.thumbnails", "/Photos/b"})
    ASSERT_EQ(::mkdir((dir + folder).c_str(), 0755), 0);
  for (const char* file : {"Photos/Z.JPG", "Photos/a.png", "Photos/notes.txt", "Photos/.secret.jpg",
                           "Photos/2020/x.jpeg", "Photos/2020 Summer/beach.webp", "Photos/.thumbnails/t.jpg",
                           "Photos/b/c.gif", "Photos/b/C.bmp"})
    Write(file, "x");
  ASSERT_EQ(::symlink((dir + "/Photos").c_str(), (dir + "/Photos/b/loop").c_str()), 0);
  NativeCollation collation;
  std::vector<std::string> list;
  TFileTree tree(fs, collation, IsPictureName, list);
  ASSERT_TRUE(tree.AddFolder(dir + "/Photos"));
  const std::string p = dir + "/Photos/";
  EXPECT_EQ(list, (std::vector<std::string>{p + "2020 Summer/beach.webp", p + "2020/x.jpeg", p + "a.png",
                                            p + "b/C.bmp", p + "b/c.gif", p + "Z.JPG"}));
}

// Things that are no regular file under the names of pictures and settings.
enum class Kind { Pipe, Device, Folder };

struct SpecialCase {
  const char* name;
  Kind kind;
};

class NoRegularFile : public LinuxFileSystemTest, public ::testing::WithParamInterface<SpecialCase> {
 protected:
  std::string Make(const std::string& name) {
    const std::string path = dir + "/" + name;
    switch (GetParam().kind) {
      case Kind::Pipe: EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
      case Kind::Device: EXPECT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
      case Kind::Folder: EXPECT_EQ(::mkdir(path.c_str(), 0755), 0); break;
    }
    return path;
  }
  // Runs f on another thread, so that a read that blocks fails the test
  // instead of hanging it; a writer opened on the pipe then lets it go.
  template <typename F>
  auto Unblocked(const std::string& path, F f) {
    auto result = std::async(std::launch::async, f);
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      ADD_FAILURE() << "blocked on " << path;
    }
    return result.get();
  }
};

TEST_P(NoRegularFile, IsNoFileIsNotReadAndIsNotReplaced) {
  const std::string path = Make("x.jpg");
  Write("a.jpg", "picture");
  EXPECT_FALSE(fs.FileExists(path));
  EXPECT_EQ(Unblocked(path, [&] { return fs.ReadFile(path); }), std::nullopt);
  EXPECT_EQ(Unblocked(path, [&] { return fs.ReadFileUpTo(path, 100); }), std::nullopt);
  EXPECT_EQ(Unblocked(path, [&] { return fs.ReadFileStart(path, 100); }), std::nullopt);
  EXPECT_EQ(fs.ModifiedDate(path), std::nullopt);
  EXPECT_EQ(fs.ListFiles(dir, "*.jpg"), std::vector<std::string>{"a.jpg"});
  EXPECT_FALSE(fs.ReplaceFile(path, "new"));
  struct stat st{};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a regular file";
}

TEST_P(NoRegularFile, AsTheSettingsFileGivesDefaultsAndIsNotWritten) {
  const std::string path = Make("Sea Views.002");
  TIniFile ini(fs, path);
  EXPECT_EQ(Unblocked(path, [&] { return ini.ReadInteger("Set", "ImageInterval", 3); }), 3);
  ini.WriteInteger("Set", "ImageInterval", 5);
  EXPECT_FALSE(Unblocked(path, [&] { return ini.UpdateFile(); }));
  struct stat st{};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_FALSE(S_ISREG(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoRegularFile,
                         ::testing::Values(SpecialCase{"pipe", Kind::Pipe}, SpecialCase{"device", Kind::Device},
                                           SpecialCase{"folder", Kind::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::posix
