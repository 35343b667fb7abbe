/*
 * Runs MakeSaver from a request to the finished folder on two hosts: the real disk through
 * PosixMakerHost, and a Windows-style file system in memory through MemoryMakerHost. Inputs gives
 * both the same files and Request the same choices, with only the path delimiter changed, so the
 * settings files can be compared byte for byte. KitOnDisk lays a stand-alone product and the
 * inputs in a fresh temporary folder, and its tests look at the made folder, the report and the
 * errors. The refusal tests reuse it, each spoiling the good request in its own way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "Daskelscreen/BmpReader.h"
#include "SaverMaker/SaverKit.h"
#include "pictures/PictureFixtures.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"
#include "platform/posix/maker/PosixMakerHost.h"

namespace imagesaver::maker {
namespace {

namespace fs = std::filesystem;
using namespace imagesaver::fixtures;

// A 32-bit Windows program as far as the kit looks: its header.
std::string FakeSaverProgram() {
  // The 2 bytes of MZ and 58 zeros fill the 60 bytes before offset 0x3C, where a program holds the
  // position of its PE header. That is 0x40, or 64, just after these four bytes. The machine word
  // 0x014C means 32-bit x86. The explicit lengths keep the zero bytes of the literals.
  std::string program = "MZ" + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + std::string("PE\0\0\x4c\x01", 6);
  return program + std::string(100, '\0');
}
// An MPEG audio frame's header and silence.
std::string FakeSong() { return std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0'); }

// The kit on a Windows-style file system held in memory: backslashes,
// drive letters, names without regard to case.
class MemoryMakerHost : public IMakerHost {
 public:
  // Public, so that a test can set the current directory and read back what the kit wrote.
  headless::MemoryFileSystem files;
  posix::NativeCollation collation;

  // Puts a file in place and records its folder and those above it. The path must hold a
  // backslash; without one the whole path would be recorded as a folder.
  void Add(const std::string& path, const std::string& data) {
    files.AddFile(path, data);
    Track(path.substr(0, path.find_last_of('\\')));
  }

  IFileSystem& Files() override { return files; }
  ICollation& Collation() override { return collation; }
  // Goes through all recorded folders and keeps the direct children: for C:\In the folder
  // C:\In\Beach is listed, C:\In\Beach\Sub Folder is not. Names come back as they were spelled, in
  // the order of their lower-case keys.
  std::vector<std::string> ListFolders(const std::string& folder) override {
    std::vector<std::string> names;
    const std::string parent = Key(files.Normalize(folder));
    for (const auto& [key, path] : folders_) {
      const std::size_t at = key.find_last_of('\\');
      if (at != std::string::npos && key.substr(0, at) == parent) names.push_back(path.substr(at + 1));
    }
    return names;
  }
  bool Exists(const std::string& p) override { return files.FileExists(p) || files.DirectoryExists(p); }
  std::string FullPath(const std::string& p) override { return files.Normalize(p); }
  // A name already taken by a file or a folder gives false, so the caller can tell a new folder
  // from one that was there.
  bool MakeFolder(const std::string& p) override {
    if (Exists(p)) return false;
    files.AddDirectory(p);
    Track(p);
    return true;
  }
  bool WriteNewFile(const std::string& p, const std::string& data) override { return files.CreateNewFile(p, data); }
  // Moves a folder by making each folder of its tree anew under the target, copying its files
  // there and deleting the old ones. An existing target is refused, whether file or folder.
  bool Rename(const std::string& from, const std::string& to) override {
    if (Exists(to)) return false;
    const std::string source = Key(files.Normalize(from));
    // A copy, because the loop changes folders_: MakeFolder adds the new entries and erase takes
    // out the old ones.
    const std::map<std::string, std::string> all = folders_;
    for (const auto& [key, path] : all) {
      // The backslash keeps neighbours out: with the source d:\out\made, the folder d:\out\made2
      // does not belong to the tree.
      if (key != source && key.rfind(source + "\\", 0) != 0) continue;
      // Lower-casing works byte by byte and keeps the length, so the size of the key also cuts the
      // original spelling. With the source D:\Out\Tmp, the path D:\Out\Tmp\Beach leaves \Beach to
      // put behind the target.
      const std::string moved = files.Normalize(to) + path.substr(source.size());
      MakeFolder(moved);
      for (const std::string& name : files.ListFiles(path, "*")) {
        files.AddFile(moved + "\\" + name, *files.ReadFile(path + "\\" + name));
        files.DeleteFile(path + "\\" + name);
      }
      folders_.erase(key);
    }
    return true;
  }
  // Deletes the files of the folder and of every recorded folder below it. As in Rename, the loop
  // runs over a copy because it erases from folders_.
  bool RemoveTree(const std::string& p) override {
    const std::string source = Key(files.Normalize(p));
    const std::map<std::string, std::string> all = folders_;
    for (const auto& [key, path] : all)
      if (key == source || key.rfind(source + "\\", 0) == 0) {
        for (const std::string& name : files.ListFiles(path, "*")) files.DeleteFile(path + "\\" + name);
        folders_.erase(key);
      }
    return true;
  }
  // No program can be found or run on this host, so it serves only requests that need none, such
  // as those without an installer.
  std::optional<std::string> FindProgram(const std::string&) override { return std::nullopt; }
  std::optional<TProgramRun> RunProgram(const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  std::string ScriptCharset() const override { return "ACP"; }

 private:
  static std::string Key(std::string path) {
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values that bytes above 127 can have as char.
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
  }
  // Records a folder and each one above it. C:\In\Beach adds itself and C:\In; what remains then
  // is C:, too short for the loop, so the drive has no entry.
  void Track(const std::string& folder) {
    std::string n = files.Normalize(folder);
    while (n.size() > 3) {
      folders_[Key(n)] = n;
      n = n.substr(0, n.find_last_of('\\'));
    }
  }
  // Lower-case full path to the path as spelled. ListFolders, Rename and RemoveTree see only what
  // is recorded here, so whatever adds a folder must call Track.
  std::map<std::string, std::string> folders_;
};

// The inputs of one saver, each a relative path and its bytes.
std::vector<std::pair<std::string, std::string>> Inputs() {
  // The set is chosen for its hard cases: harbour.jpg in two folders, the ending .jpeg, names with
  // an equals sign or a leading bracket, a folder without pictures, songs out of order, and a
  // caption file with a byte order mark, mixed line ends and an empty line.
  const TBitmap photo = PhotoLike(40, 30, 3);
  return {
      {"Beach/harbour.jpg", EncodeJpeg(photo)},
      {"Beach/cliffs.jpeg", EncodeJpeg(PhotoLike(30, 40, 4))},
      {"Beach/notes.txt", "not a picture"},
      {"Beach/Sub Folder/a=b.png", EncodePng(photo)},
      {"Beach/Empty/readme.txt", "nothing"},
      {"single/harbour.jpg", EncodeJpeg(PhotoLike(20, 20, 5))},
      {"single/[odd] boats.bmp", WriteBmp(photo)},
      {"splash.webp", EncodeWebp(photo)},
      {"Tunes/b.mp3", FakeSong()},
      {"Tunes/a.mp3", FakeSong()},
      {"captions.txt", "\xEF\xBB\xBF" "harbour.jpg=Evening\r\n\r\n[odd] boats.bmp=Boats\n"},
  };
}

// Builds the same request for either host: in is the folder of the inputs, and relative paths are
// written with slashes that become the given delimiter.
TMakeRequest Request(const std::string& in, const std::string& out, char delimiter) {
  const auto path = [&](std::string relative) {
    for (char& c : relative)
      if (c == '/') c = delimiter;
    return in + delimiter + relative;
  };
  TMakeRequest r;
  r.name = "Sea Views";
  r.out = out;
  // The single harbour.jpg comes first and so keeps its name; the one in Beach, met later, becomes
  // harbour (2).jpg.
  r.pictures = {path("single/harbour.jpg"), path("Beach"), path("single/[odd] boats.bmp")};
  r.music = {path("Tunes")};
  r.splash = path("splash.webp");
  r.captionFiles = {path("captions.txt")};
  r.author = "Ann";
  r.sets = {{"ImageInterval", "9"}};
  return r;
}

void Write(const fs::path& file, const std::string& data) {
  // Makes the folders on the way, so a test can name a file in a folder that does not exist yet.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << data;
}

std::string Read(const fs::path& file) {
  // Binary mode keeps the line ends as they are, which the byte comparisons need. A file that
  // cannot be opened reads as empty.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own tree: product with the saver program and a library, and in with the
// inputs. The folder made does not exist at the start. TearDown removes the tree even when an
// ASSERT has ended the test early.
class KitOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    root = fs::temp_directory_path() / ("imagesaver-maker-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root / "product");
    Write(root / "product" / "ImageSaver.scr", FakeSaverProgram());
    Write(root / "product" / "mpegdll.dll", "library");
    for (const auto& [path, data] : Inputs()) Write(root / "in" / path, data);
    // Only the program is named. The library next to it is found from there, as the list of files
    // in the finished saver shows.
    places.saverPrograms = {(root / "product" / "ImageSaver.scr").string()};
  }
  void TearDown() override { fs::remove_all(root); }
  // Names of the files and folders directly inside, without their paths and not going deeper.
  std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path root;
  posix::PosixMakerHost host;
  TKitPlaces places;
};

// The settings file holds no path of the system that made it, and names are
// chosen alike everywhere: a Windows file system (in memory here, the real
// one under Wine) gives the same bytes as the native one.
TEST_F(KitOnDisk, MakesTheSameSettingsFileAsOnWindows) {
  const TMakeResult native = MakeSaver(Request((root / "in").string(), (root / "made").string(), '/'), host, places);
  ASSERT_TRUE(native.made) << (native.errors.empty() ? "" : native.errors[0]);

  MemoryMakerHost windows;
  // Gives the relative output path Out\Made something to start from; the full path checked below
  // is D:\Work\Out\Made.
  windows.files.SetCurrentDirectory("D:\\Work");
  windows.MakeFolder("D:\\Work\\Out");
  for (const auto& [path, data] : Inputs()) {
    // Turns a relative input path into a Windows one: Beach/harbour.jpg becomes
    // C:\In\Beach\harbour.jpg.
    std::string p = "C:\\In\\" + path;
    for (char& c : p)
      if (c == '/') c = '\\';
    windows.Add(p, data);
  }
  windows.Add("C:\\Kit\\ImageSaver.scr", FakeSaverProgram());
  windows.Add("C:\\Kit\\mpegdll.dll", "library");
  const TMakeResult made = MakeSaver(Request("C:\\In", "Out\\Made", '\\'), windows, {{"C:\\Kit\\ImageSaver.scr"}});
  ASSERT_TRUE(made.made) << (made.errors.empty() ? "" : made.errors[0]);
  EXPECT_EQ(made.folder, "D:\\Work\\Out\\Made");

  const std::string text = Read(root / "made" / "Sea Views.002");
  // Every byte must agree, though one saver was made from paths with slashes and the other from
  // drive letters and backslashes.
  EXPECT_EQ(*windows.files.ReadFile("D:\\Work\\Out\\Made\\Sea Views.002"), text);
  // Equal files could still both be wrong, so the main parts are spelled out. Beach\Empty has no
  // entry, the songs are sorted though b.mp3 was added first, and the one caption for harbour.jpg
  // reaches both pictures of that name, the renamed one included.
  const char* const lines[] = {
      "[Pictures]\r\nharbour.jpg=1\r\nBeach\\=1\r\nBeach\\Sub Folder\\=1\r\n_odd] boats.bmp=1\r\n",
      "[Music]\r\nTunes\\a.mp3=1\r\nTunes\\b.mp3=1\r\n",
      "[captions]\r\nharbour.jpg=Evening\r\ncliffs.jpg=\r\nharbour (2).jpg=Evening\r\na_b.png=\r\n"
      "_odd] boats.bmp=Boats\r\n",
      "SplashImage=splash.webp\r\n", "ShowSplash=1\r\n", "ImageInterval=9\r\n", "Author=Ann\r\n", "Position=3\r\n"};
  for (const char* part : lines) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// A folder becomes a folder entry: the saver lists it, every picture in it
// by a name its masks find, nothing else copied; a folder without pictures
// is left out.
TEST_F(KitOnDisk, FoldersHoldTheirPicturesOnly) {
  const TMakeResult made = MakeSaver(Request((root / "in").string(), (root / "made").string(), '/'), host, places);
  ASSERT_TRUE(made.made);
  const fs::path saver = root / "made";
  // The list is complete, so it also shows what must not be there: captions.txt was read for its
  // texts but not copied.
  EXPECT_EQ(Entries(saver), (std::set<std::string>{"Sea Views.scr", "Sea Views.002", "mpegdll.dll", "harbour.jpg",
                                                   "Beach", "_odd] boats.bmp", "splash.webp", "Tunes"}));
  // Neither notes.txt nor the folder Empty is here. The number in harbour (2).jpg comes from the
  // picture of that name one folder up, since file names are unique in the whole saver.
  EXPECT_EQ(Entries(saver / "Beach"), (std::set<std::string>{"harbour (2).jpg", "cliffs.jpg", "Sub Folder"}));
  EXPECT_EQ(Entries(saver / "Beach" / "Sub Folder"), std::set<std::string>{"a_b.png"});
  // Only the ending changes from .jpeg to .jpg; the picture is copied without being encoded again.
  EXPECT_EQ(Read(saver / "Beach" / "cliffs.jpg"), Read(root / "in" / "Beach" / "cliffs.jpeg"));
  EXPECT_EQ(Read(saver / "Sea Views.scr"), FakeSaverProgram());
  // A file that was left out has to be named in the report, so the author learns of it.
  const auto note = std::find_if(made.report.begin(), made.report.end(),
                                 [](const std::string& l) { return l.find("notes.txt") != std::string::npos; });
  EXPECT_NE(note, made.report.end());
}

// The change is a plain function pointer, which a lambda fits only without captures; hence the
// root is handed over as an argument.
struct RefusalCase {
  const char* name;
  void (*change)(TMakeRequest& r, const fs::path& root);
  const char* error;
};

// KitOnDisk is already a test class, so only the parameter part is added; TestWithParam would
// bring in a second testing::Test.
class Refusal : public KitOnDisk, public ::testing::WithParamInterface<RefusalCase> {};

// Whatever is wrong is found before anything is written: no folder, and no
// work of the kit's left beside it.
TEST_P(Refusal, NamesTheProblemAndLeavesNothing) {
  TMakeRequest r = Request((root / "in").string(), (root / "made").string(), '/');
  GetParam().change(r, root);
  // Taken after the change, which may itself create files such as made/mine.txt. Only the top of
  // the tree is compared, which is where the output folder and anything beside it would appear.
  const auto before = Entries(root);
  const TMakeResult result = MakeSaver(r, host, places);
  EXPECT_FALSE(result.made);
  ASSERT_FALSE(result.errors.empty());
  // The kit may report several errors, so the expected one is sought in all of them together.
  std::string all;
  for (const std::string& e : result.errors) all += e + "\n";
  EXPECT_NE(all.find(GetParam().error), std::string::npos) << all;
  EXPECT_EQ(Entries(root), before);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, Refusal,
    ::testing::Values(
        RefusalCase{"text_named_jpg",
                    [](TMakeRequest& r, const fs::path& root) {
                      // The name promises a JPEG and the content is text, so the check has to look
                      // into the file.
                      Write(root / "in" / "notes.jpg", "Dear diary");
                      r.pictures.push_back((root / "in" / "notes.jpg").string());
                    },
                    "notes.jpg: not a JPEG picture"},
        RefusalCase{"missing_picture",
                    [](TMakeRequest& r, const fs::path& root) { r.pictures.push_back((root / "gone.jpg").string()); },
                    "gone.jpg: no such picture or folder"},
        RefusalCase{"unknown_key", [](TMakeRequest& r, const fs::path&) { r.sets.push_back({"ImageIntervl", "3"}); },
                    "the nearest are ImageInterval"},
        RefusalCase{"song_that_is_no_song",
                    [](TMakeRequest& r, const fs::path& root) {
                      // Starts almost like an ID3 tag but is neither a tag nor an audio frame.
                      Write(root / "in" / "fake.mp3", "ID4 nothing");
                      r.music.push_back((root / "in" / "fake.mp3").string());
                    },
                    "fake.mp3: not a MP3 file"},
        RefusalCase{"caption_for_no_picture",
                    [](TMakeRequest& r, const fs::path&) { r.captions.push_back({"nothere.jpg", "x"}); },
                    "caption for nothere.jpg: no such picture"},
        RefusalCase{"bad_name", [](TMakeRequest& r, const fs::path&) { r.name = "Sea=Views"; }, "try \"Sea_Views\""},
        RefusalCase{"not_empty",
                    [](TMakeRequest& r, const fs::path& root) {
                      Write(root / "made" / "mine.txt", "x");
                    },
                    "is not empty"},
        RefusalCase{"force_on_no_saver",
                    [](TMakeRequest& r, const fs::path& root) {
                      Write(root / "made" / "mine.txt", "x");
                      // Force does not open just any folder: one that holds no saver is refused,
                      // so the stranger's file in it stays.
                      r.force = true;
                    },
                    "holds no saver"},
        RefusalCase{"inside_its_own_pictures",
                    [](TMakeRequest& r, const fs::path& root) { r.out = (root / "in" / "Beach" / "Saver").string(); },
                    "lies inside"},
        RefusalCase{"no_compiler",
                    [](TMakeRequest& r, const fs::path& root) {
                      r.installer = true;
                      // A compiler named in the request must exist, and its absence is found
                      // before the saver is made.
                      r.makensis = (root / "no-makensis").string();
                    },
                    "no-makensis: no such program"},
        RefusalCase{"no_program", [](TMakeRequest& r, const fs::path& root) { r.scr = (root / "in" / "Beach" / "harbour.jpg").string(); },
                    "is no 32-bit Windows program"}),
    [](const auto& info) { return std::string(info.param.name); });

// Folders dropped on the program: a saver named after the first, in a
// folder beside it; dropped again, it goes beside the first one.
TEST_F(KitOnDisk, DroppedFoldersMakeASaverBesideThem) {
  // Neither name nor output folder is set; with dropped the kit derives both from the first
  // folder, Beach.
  TMakeRequest r;
  r.dropped = true;
  r.pictures = {(root / "in" / "Beach").string(), (root / "in" / "single").string()};
  const TMakeResult first = MakeSaver(r, host, places);
  ASSERT_TRUE(first.made) << (first.errors.empty() ? "" : first.errors[0]);
  EXPECT_EQ(first.folder, (root / "in" / "Beach Saver").string());
  EXPECT_TRUE(fs::exists(root / "in" / "Beach Saver" / "Beach.scr"));
  EXPECT_NE(first.report.front().find("Beach Saver"), std::string::npos);
  // The same request again: the first saver stays as it is and the new one gets the next free
  // name.
  const TMakeResult second = MakeSaver(r, host, places);
  ASSERT_TRUE(second.made);
  EXPECT_EQ(second.folder, (root / "in" / "Beach Saver (2)").string());

  // The request still counts as dropped, but now it holds a file among the folders, and that
  // refuses the whole request.
  r.pictures.push_back((root / "in" / "splash.webp").string());
  const TMakeResult file = MakeSaver(r, host, places);
  EXPECT_FALSE(file.made);
}

}  // namespace
}  // namespace imagesaver::maker
