/*
 * Works out which files a new saver will hold, under which folder and name, and whether each can
 * be used. PlanMedia hands the pictures, then the music, then the splash and background pictures
 * to one TPlanner, which resolves each to a full path, walks folders, gets names from TSaverNames
 * and fills the shared TMediaPlan. A bad input adds a line to the plan's errors and the work goes
 * on, so one run can report several. Pictures are tested by decoding them, music only by its first
 * bytes. Nothing is copied or written here.
 */
#include "SaverMaker/MediaPlan.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Daskelscreen/PictureFormats.h"
#include "base/AsciiText.h"
#include "base/Wildcard.h"

namespace imagesaver::maker {
namespace {

// The saver reads no larger picture file.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{512} << 20;
// Each picture is decoded as the saver decodes it for a screen of this size.
constexpr FitRequest kCheckScreen{1920, 1080, false};
// Folders inside folders are taken this deep.
constexpr int kMaxFolderDepth = 8;
// The notes list at most this many names of one kind.
constexpr std::size_t kNamesInNote = 5;

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The magic is measured with strlen, so it must hold no zero byte. Data too short for it gives
// false.
bool StartsWith(const std::string& data, std::size_t at, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return data.size() >= at + n && data.compare(at, n, magic) == 0;
}

// An MPEG audio frame header at data[at]: sync, and no reserved version,
// layer, bit rate or sample rate.
bool MpegFrameAt(const std::string& data, std::size_t at) {
  // Asks for a whole header of four bytes, though the tests read three. FF FB 90 passes: FB has
  // its top three bits set, FB & 18 is 18 and FB & 06 is 02, while 90 & F0 is 90 and 90 & 0C is 0.
  if (at + 4 > data.size()) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(data[at + i]); };
  return b(0) == 0xFF && (b(1) & 0xE0) == 0xE0 && (b(1) & 0x18) != 0x08 && (b(1) & 0x06) != 0 &&
         (b(2) & 0xF0) != 0xF0 && (b(2) & 0x0C) != 0x0C;
}

// An ID3 tag is accepted at once, since it can be longer than the part of the file read here.
// Otherwise one frame header at any offset is enough, so bytes before the first frame do no harm.
bool LooksLikeMpegAudio(const std::string& head) {
  if (StartsWith(head, 0, "ID3")) return true;
  for (std::size_t at = 0; at + 4 <= head.size(); ++at)
    if (MpegFrameAt(head, at)) return true;
  return false;
}

// The extension is in upper case with its dot, as MusicKindOf compares it. looksRight gets only
// the start of the file, and as a plain function pointer it takes only lambdas that capture
// nothing.
struct TMusicKind {
  const char* extension;
  bool (*looksRight)(const std::string& head);
};
// A RIFF file has its length in bytes 4 to 7, so the kind of its content is tested at byte 8.
const TMusicKind kMusicKinds[] = {
    {".MP3", LooksLikeMpegAudio},
    {".MP2", LooksLikeMpegAudio},
    {".WAV", [](const std::string& h) { return StartsWith(h, 0, "RIFF") && StartsWith(h, 8, "WAVE"); }},
    {".MID", [](const std::string& h) { return StartsWith(h, 0, "MThd"); }},
    {".MIDI", [](const std::string& h) { return StartsWith(h, 0, "MThd"); }},
    {".RMI", [](const std::string& h) { return StartsWith(h, 0, "RIFF") && StartsWith(h, 8, "RMID"); }},
    {".WMA", [](const std::string& h) { return StartsWith(h, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"); }},
    {".OGG", [](const std::string& h) { return StartsWith(h, 0, "OggS"); }},
    {".FLAC", [](const std::string& h) { return StartsWith(h, 0, "fLaC") || StartsWith(h, 0, "ID3"); }},
};

// Null means the name is no music; IsMusicName relies on this.
const TMusicKind* MusicKindOf(const std::string& name) {
  const std::string ext = UpperExtension(name);
  for (const TMusicKind& k : kMusicKinds)
    if (ext == k.extension) return &k;
  return nullptr;
}

bool IsPictureName(const std::string& name) { return FormatOfFile(name) != nullptr; }
bool IsMusicName(const std::string& name) { return MusicKindOf(name) != nullptr; }

// A picture's name in a folder entry: one the saver's folder masks find
// (a photo.jpeg is listed by no "*.jpg"; as photo.jpg it is).
std::string FolderPictureName(const std::string& name) {
  const PictureFormat* format = FormatOfFile(name);
  if (!format || format->folderMasks.empty()) return name;
  for (std::string_view mask : format->folderMasks)
    if (MatchesMask(name, mask)) return name;
  // With "*.jpg" as the first mask, "photo.jpeg" loses ".jpeg" and gains ".jpg". That mask must
  // hold a dot, or substr throws.
  const std::string ext = FileExtension(name);
  std::string_view mask = format->folderMasks.front();
  return name.substr(0, name.size() - ext.size()) + std::string(mask.substr(mask.find('.')));
}

// Names in the same order on every system: ASCII letters without case, then bytes.
void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // The second comparison settles names that differ only in case: "A.jpg" comes before "a.jpg".
    // Without it their order would be up to std::sort and the order the system listed them in.
    const std::string fa = FoldedName(a), fb = FoldedName(b);
    return fa != fb ? fa < fb : a < b;
  });
}

std::string ListOf(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamesInNote; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kNamesInNote) text += ", ...";
  return text;
}

// Holds references to the host, the names and the plan, so all three must outlive it. One planner
// serves a whole request, because seenSources_ has to span all its inputs.
class TPlanner {
 public:
  TPlanner(IMakerHost& host, TSaverNames& names, bool encrypt, TMediaPlan& plan)
      : host_(host), files_(host.Files()), names_(names), encrypt_(encrypt), plan_(plan),
        delimiter_(files_.PathDelimiter()) {}

  // A folder is entered in pictureEntries as a folder, by AddPictureFolder, while a single file
  // gets an entry of its own in the saver's top folder. Both are compared by full path, so "Beach"
  // and "Beach/" count as the same input.
  void AddPictureInput(const std::string& given) {
    const std::string path = host_.FullPath(given);
    if (files_.DirectoryExists(path)) {
      if (!seenSources_.insert(path).second) {
        plan_.notes.push_back(given + " is given twice; the saver lists it once");
        return;
      }
      const std::size_t before = plan_.pictures.size();
      AddPictureFolder(path, "", LastName(path, delimiter_), 0);
      // Pictures found in subfolders count as well; those that failed Check do not.
      if (plan_.pictures.size() == before) plan_.errors.push_back(given + ": no pictures in this folder");
    } else if (files_.FileExists(path)) {
      if (!seenSources_.insert(path).second) {
        plan_.notes.push_back(given + " is given twice; the saver lists it once");
        return;
      }
      if (!IsPictureName(path)) {
        plan_.errors.push_back(given + ": no kind of picture the saver shows (by its name)");
        return;
      }
      TPlacedFile file = Place(path, "", LastName(path, delimiter_), encrypt_);
      if (!Check(file, given)) return;
      plan_.pictureEntries.push_back(file.Entry());
      plan_.pictures.push_back(file);
    } else {
      plan_.errors.push_back(given + ": no such picture or folder");
    }
  }

  void AddMusicInput(const std::string& given) {
    const std::string path = host_.FullPath(given);
    if (files_.DirectoryExists(path)) {
      const std::size_t before = plan_.music.size();
      AddMusicFolder(path, "", LastName(path, delimiter_), 0);
      if (plan_.music.size() == before) plan_.errors.push_back(given + ": no music in this folder");
    } else if (files_.FileExists(path)) {
      AddSong(path, "", given);
    } else {
      plan_.errors.push_back(given + ": no such music file or folder");
    }
  }

  // For a picture outside the list. It is returned instead of added to the plan's pictures and is
  // not entered in seenSources_, so the same file can also be shown in the list. Check also turns
  // away names of no known picture kind.
  std::optional<TPlacedFile> AddSingle(const std::string& given) {
    const std::string path = host_.FullPath(given);
    if (!files_.FileExists(path)) {
      plan_.errors.push_back(given + ": no such picture");
      return std::nullopt;
    }
    TPlacedFile file = Place(path, "", LastName(path, delimiter_), false);
    if (!Check(file, given)) return std::nullopt;
    return file;
  }

 private:
  // Only pairs the source with its target; the file is not opened here. An empty folder means the
  // saver's own folder.
  TPlacedFile Place(const std::string& source, const std::string& folder, const std::string& name, bool stored) {
    TPlacedFile file;
    file.source = source;
    file.folder = folder;
    file.name = names_.File(folder, name);
    file.stored = stored;
    return file;
  }

  // Returns true when the picture can be used. Otherwise the error is recorded under the name in
  // shown, and the caller only has to leave the file out.
  bool Check(const TPlacedFile& file, const std::string& shown) {
    auto problem = PictureProblem(files_, file.source);
    if (problem) plan_.errors.push_back(shown + ": " + *problem);
    return !problem;
  }

  // The folder's own files and subfolders, each list in the same order everywhere.
  void List(const std::string& path, std::vector<std::string>& fileNames, std::vector<std::string>& folderNames) {
    // Asks for every file, not just the wanted kinds, so that NoteSkipped can tell what was left
    // out.
    fileNames = files_.ListFiles(path, "*");
    folderNames = host_.ListFolders(path);
    SortNames(fileNames);
    SortNames(folderNames);
  }

  // Takes one folder and then calls itself for each subfolder, with the saver's folder so far as
  // the parent. If the names are free to use as they are, "Beach" gives "Beach\", and its
  // subfolder "Dune" then gives "Beach\Dune\".
  void AddPictureFolder(const std::string& path, const std::string& parent, const std::string& wanted, int depth) {
    std::vector<std::string> fileNames, folderNames;
    List(path, fileNames, folderNames);
    std::vector<std::string> pictures, skipped;
    for (const std::string& name : fileNames) (IsPictureName(name) ? pictures : skipped).push_back(name);
    // Folders inside the saver end with a backslash on every system; only source paths use
    // delimiter_.
    const std::string folder = parent + names_.Folder(parent, wanted) + "\\";
    // Every folder with pictures directly in it gets its own entry, before those of its
    // subfolders. A folder that holds nothing but subfolders gets none.
    if (!pictures.empty()) plan_.pictureEntries.push_back(folder);
    for (const std::string& name : pictures) {
      TPlacedFile file = Place(JoinPath(path, name, delimiter_), folder, FolderPictureName(name), encrypt_);
      if (Check(file, file.source)) plan_.pictures.push_back(file);
    }
    NoteSkipped(path, skipped, "pictures");
    for (const std::string& name : Subfolders(path, folderNames, depth))
      AddPictureFolder(JoinPath(path, name, delimiter_), folder, name, depth + 1);
  }

  // Walks like AddPictureFolder, but adds no folder entry: each song is placed on its own and
  // keeps its extension.
  void AddMusicFolder(const std::string& path, const std::string& parent, const std::string& wanted, int depth) {
    std::vector<std::string> fileNames, folderNames;
    List(path, fileNames, folderNames);
    std::vector<std::string> songs, skipped;
    for (const std::string& name : fileNames) (IsMusicName(name) ? songs : skipped).push_back(name);
    const std::string folder = parent + names_.Folder(parent, wanted) + "\\";
    for (const std::string& name : songs) {
      const std::string source = JoinPath(path, name, delimiter_);
      AddSong(source, folder, source);
    }
    NoteSkipped(path, skipped, "music");
    for (const std::string& name : Subfolders(path, folderNames, depth))
      AddMusicFolder(JoinPath(path, name, delimiter_), folder, name, depth + 1);
  }

  void NoteSkipped(const std::string& path, const std::vector<std::string>& skipped, const char* what) {
    if (!skipped.empty())
      plan_.notes.push_back(path + ": left out " + std::to_string(skipped.size()) + " file(s) that are no " + what +
                            ": " + ListOf(skipped));
  }

  const std::vector<std::string>& Subfolders(const std::string& path, const std::vector<std::string>& folderNames,
                                             int depth) {
    // Static because a reference to it is returned.
    static const std::vector<std::string> none;
    // The folder given has depth 0, so depths 0 to 7 are read, eight levels in all. The test for
    // an empty list comes first, so a folder at the last level without subfolders causes no note.
    if (folderNames.empty() || depth + 1 < kMaxFolderDepth) return folderNames;
    plan_.notes.push_back(path + ": left out its subfolders, more than " + std::to_string(kMaxFolderDepth) +
                          " folders deep");
    return none;
  }

  // Used both for songs named singly and for songs found in folders, so a song reached both ways
  // is placed once. Music is never marked for the encrypted form.
  void AddSong(const std::string& path, const std::string& folder, const std::string& shown) {
    if (!seenSources_.insert(path).second) {
      plan_.notes.push_back(shown + " is given twice; the saver lists it once");
      return;
    }
    if (auto problem = MusicProblem(files_, path)) {
      plan_.errors.push_back(shown + ": " + *problem);
      return;
    }
    plan_.music.push_back(Place(path, folder, LastName(path, delimiter_), false));
  }

  IMakerHost& host_;
  IFileSystem& files_;
  TSaverNames& names_;
  const bool encrypt_;
  TMediaPlan& plan_;
  // Must stay declared after files_: members are set in the order of their declaration, and this
  // one is read from files_.
  const char delimiter_;
  // Full paths already taken: songs, and the picture files and folders named as inputs. Music
  // folders are not entered, so one folder can be given for both pictures and music.
  std::set<std::string> seenSources_;
};

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name, char delimiter) {
  if (folder.empty()) return name;
  // Avoids a doubled delimiter after the top of a drive: "C:\" and "a.jpg" give "C:\a.jpg".
  if (folder.back() == delimiter || folder.back() == '/') return folder + name;
  return folder + delimiter + name;
}

// Delimiters at the end are ignored, so "/home/Beach/" gives "Beach". With a backslash as
// delimiter, ":" ends a part too, and "C:a.jpg" gives "a.jpg". The top of a drive gives an empty
// name.
std::string LastName(const std::string& path, char delimiter) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == delimiter || p.back() == '/')) p.pop_back();
  const std::size_t at = p.find_last_of(delimiter == '\\' ? std::string("\\/:") : std::string(1, delimiter));
  return at == std::string::npos ? p : p.substr(at + 1);
}

// "C:\Beach\Dune" gives "C:\Beach", "C:\Beach" gives "C:\" and "/Beach" gives "/". A bare name has
// no parent and gives an empty string.
std::string ParentOf(const std::string& path, char delimiter) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == delimiter || p.back() == '/')) p.pop_back();
  const std::size_t at = p.find_last_of(delimiter == '\\' ? std::string("\\/:") : std::string(1, delimiter));
  if (at == std::string::npos) return {};
  // The top of a drive keeps its delimiter.
  if (at == 0 || (delimiter == '\\' && at == 2 && p[1] == ':')) return p.substr(0, at + 1);
  // "C:\" has lost its backslash in the loop above and is now "C:"; it gets it back, so the top of
  // a drive is its own parent.
  if (delimiter == '\\' && p[at] == ':') return p.substr(0, at + 1) + "\\";
  return p.substr(0, at);
}

// Returns what is wrong, to be put after the file's name, or nothing when the picture decodes. The
// name alone picks the decoder, so a file with the wrong extension is reported as not being a
// picture of that kind.
std::optional<std::string> PictureProblem(IFileSystem& files, const std::string& path) {
  const PictureFormat* format = FormatOfFile(path);
  if (!format) return "no kind of picture the saver shows (by its name)";
  const auto data = files.ReadFileUpTo(path, kMaxPictureBytes);
  if (!data) return "cannot be read, or is larger than the saver reads";
  try {
    const DecodeRequest request{0, &kCheckScreen, nullptr};
    const TBitmap picture = format->decode(Bytes(*data), data->size(), request);
    if (picture.Width() <= 0 || picture.Height() <= 0) return std::string("not a ") + std::string(format->name) + " picture";
  } catch (const std::exception& e) {
    // Whatever a decoder throws ends here as text, so one damaged picture does not stop the rest
    // of the plan.
    return std::string("not a ") + std::string(format->name) + " picture the saver can show (" + e.what() + ")";
  } catch (...) {
    return std::string("not a ") + std::string(format->name) + " picture the saver can show";
  }
  return std::nullopt;
}

std::optional<std::string> MusicProblem(IFileSystem& files, const std::string& path) {
  const TMusicKind* kind = MusicKindOf(path);
  if (!kind) return "no kind of music the saver plays (by its name)";
  const auto head = files.ReadFileStart(path, 4096);
  if (!head) return "cannot be read";
  // Adding 1 skips the dot, so ".MP3" is reported as "MP3".
  if (!kind->looksRight(*head)) return std::string("not a ") + (kind->extension + 1) + " file";
  return std::nullopt;
}

// The encrypt argument decides how the pictures are stored; request.encrypt is not read here.
TMediaPlan PlanMedia(const TMakeRequest& request, IMakerHost& host, TSaverNames& names, bool encrypt) {
  TMediaPlan plan;
  TPlanner planner(host, names, encrypt, plan);
  for (const std::string& given : request.pictures) planner.AddPictureInput(given);
  for (const std::string& given : request.music) planner.AddMusicInput(given);
  // Shown before the list, loaded as it is stored: never in the encrypted form.
  if (!request.splash.empty()) plan.splash = planner.AddSingle(request.splash);
  if (!request.background.empty()) plan.background = planner.AddSingle(request.background);
  // Every folder that holds a file, each after its parent.
  std::set<std::string> folders;
  auto addFolders = [&](const TPlacedFile& f) {
    // Adds the folder and all its parents: "A\B\" gives "A\" and "A\B\", even when "A\" holds no
    // file itself. An empty folder adds nothing, which is why the splash and background pictures
    // need no call.
    for (std::size_t at = f.folder.find('\\'); at != std::string::npos; at = f.folder.find('\\', at + 1))
      folders.insert(f.folder.substr(0, at + 1));
  };
  for (const TPlacedFile& f : plan.pictures) addFolders(f);
  for (const TPlacedFile& f : plan.music) addFolders(f);
  // The set is sorted, and a text sorts before any longer text that begins with it, so each parent
  // comes before its subfolders. TInstallerInput asks for the same order.
  plan.folders.assign(folders.begin(), folders.end());
  return plan;
}

}  // namespace imagesaver::maker
