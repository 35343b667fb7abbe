#include "SaverMaker/SaverKit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "QelScreensaverClass/PathHelpers.h"
#include "QelScreensaverClass/Screensaver.h"
#include "SaverMaker/InstallerScript.h"
#include "SaverMaker/MediaPlan.h"
#include "SaverMaker/SaverNames.h"
#include "SaverMaker/SettingsDraft.h"
#include "SaverMaker/TextFile.h"
#include "base/AsciiText.h"

namespace imagesaver::maker {
namespace {

// These names are reserved before the media is planned, so no picture or song can be placed under
// one of them.
constexpr const char* kMpegLibrary = "mpegdll.dll";
constexpr const char* kUninstaller = "Uninstall.exe";
constexpr const char* kSetupScript = "setup.nsi";
constexpr const char* kSetupIcon = "setup.ico";
// Errors listed one by one before the rest are only counted.
constexpr std::size_t kErrorsShown = 20;
// The saver opens its files by names of at most this many characters.
constexpr std::size_t kMaxPath = 259;
// Room an install folder needs beyond "C:\Program Files (x86)\NAME\": other
// drives and other languages' names for the folder.
constexpr std::size_t kInstallFolderSlack = 16;
// The length of "C:\Program Files (x86)\", its last backslash included.
constexpr std::size_t kProgramFilesLength = 23;

// The saver's registry and system, for reading a made saver as it reads
// itself: no builder's folder, and nothing to show.
class TNoRegistry : public IRegistry {
 public:
  std::optional<std::string> ReadCurrentUserDefault(const std::string&) override { return std::nullopt; }
};
class TNoSaverSystem : public ISaverSystem {
 public:
  void SetScreenSaverRunning(bool) override {}
  void ShowCursor(bool) override {}
  TWindowHandle GetForegroundWindow() override { return 0; }
  void SetForegroundWindow(TWindowHandle) override {}
  std::uint64_t ClockSeed() override { return 0; }
};

// The files as the saver sees them when the system starts it: its current
// folder is not the author's, so no relative name is found there.
class TFilesFromElsewhere : public IFileSystem {
 public:
  // Keeps only a reference, so the wrapped file system must outlive this one.
  explicit TFilesFromElsewhere(IFileSystem& files) : files_(files) {}
  bool FileExists(const std::string& p) override { return !IsRelativePath(p) && files_.FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return !IsRelativePath(p) && files_.DirectoryExists(p); }
  std::vector<std::string> ListFiles(const std::string& f, const std::string& m) override {
    return IsRelativePath(f) ? std::vector<std::string>{} : files_.ListFiles(f, m);
  }
  std::optional<std::string> ReadFile(const std::string& p) override {
    return IsRelativePath(p) ? std::nullopt : files_.ReadFile(p);
  }
  std::optional<std::string> ReadFileUpTo(const std::string& p, std::uint64_t n) override {
    return IsRelativePath(p) ? std::nullopt : files_.ReadFileUpTo(p, n);
  }
  std::optional<std::string> DisplayName(const std::string& p) override { return files_.DisplayName(p); }
  // Changes are refused, so a saver read through this class cannot alter the folder under test or
  // the author's files.
  bool CreateNewFile(const std::string&, const std::string&) override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }
  char PathDelimiter() const override { return files_.PathDelimiter(); }

 private:
  IFileSystem& files_;
};

// A key cannot hold "=": the saver reads "**" in its place.
std::string EntryKey(const std::string& entry) {
  // "a=b.jpg" becomes "a**b.jpg"; other characters pass unchanged.
  std::string key;
  for (char c : entry) key += c == '=' ? std::string("**") : std::string(1, c);
  return key;
}

// Flips every bit of each byte, so 0x4D becomes 0xB2, and a second pass gives the first data back.
// Taking the data by value lets a caller move a whole file in without a copy.
std::string Complemented(std::string data) {
  for (char& c : data) c = static_cast<char>(~static_cast<unsigned char>(c));
  return data;
}

// A 32-bit Windows program: "MZ", and a PE header for the i386.
bool IsWin32Program(const std::string& data) {
  // At least 0x40 bytes must be there, since the four at 0x3C to 0x3F are read next. The same
  // bound keeps the subtraction of 6 below from wrapping around.
  if (data.size() < 0x40 || data.compare(0, 2, "MZ") != 0) return false;
  const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])); };
  // The header's offset is stored lowest byte first: 80 00 00 00 means 0x80. The bytes go through
  // unsigned char so that values from 0x80 up are not sign-extended.
  const std::uint32_t pe = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
  // Six bytes must follow the offset: four of signature and two of machine type. The signature's
  // length is given because a plain literal would end at its first NUL.
  if (pe > data.size() - 6 || data.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
  // The machine type is also stored low byte first, so 4C 01 in the file reads as 0x014C.
  return (byte(pe + 4) | byte(pe + 5) << 8) == 0x014C;
}

std::string PlainCount(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The work of one request, meant for a single call of Make. It holds references to the request,
// host, places and result, which must all outlive it.
class TKit {
 public:
  TKit(const TMakeRequest& request, IMakerHost& host, const TKitPlaces& places, TMakeResult& result)
      : request_(request), host_(host), files_(host.Files()), places_(places), result_(result),
        delimiter_(files_.PathDelimiter()) {}

  // Nothing is written before Build, so a failure in any step up to there leaves the disk as it
  // was. The order matters: planning needs the final encryption setting, and the program check
  // needs to know whether there is music.
  void Make() {
    if (!NameAndPlace() || !Options()) return;
    PlanAll();
    // PlanAll returns nothing and only gathers errors, so they are tested here before going on.
    if (!result_.errors.empty() || !SaverProgram() || !Sections() || !InstallerReady()) return;
    Build();
  }

 private:
  // Returns false so that a step can record its reason and stop in one statement; called without
  // return, it lets the step go on and gather more.
  bool Fail(std::string error) {
    result_.errors.push_back(std::move(error));
    return false;
  }

  // A path of this system for an entry of the saver's folder.
  std::string Inside(const std::string& folder, const std::string& entry) const {
    // With "/" as delimiter, "Beach\Day 1\" becomes "Beach/Day 1" under folder. The delimiter at
    // the end is dropped so that folder entries and file entries can both be passed.
    std::string relative = entry;
    for (char& c : relative)
      if (c == '\\') c = delimiter_;
    if (!relative.empty() && relative.back() == delimiter_) relative.pop_back();
    return JoinPath(folder, relative, delimiter_);
  }

  // Files and folders are listed by separate calls, so a folder holding only subfolders is not
  // taken for empty.
  bool IsEmptyFolder(const std::string& folder) {
    return files_.ListFiles(folder, "*").empty() && host_.ListFolders(folder).empty();
  }

  // A folder with a saver in it: a settings file beside its program.
  bool HoldsSaver(const std::string& folder) {
    // Cuts the four characters of ".002", so "Beach.002" is matched with "Beach.scr".
    for (const std::string& name : files_.ListFiles(folder, "*.002"))
      if (files_.FileExists(JoinPath(folder, name.substr(0, name.size() - 4) + ".scr", delimiter_))) return true;
    return false;
  }

  // Gives the path itself when nothing is there, else the first free one of "X (2)", "X (3)" and
  // so on.
  std::string FreeName(const std::string& path) {
    if (!host_.Exists(path)) return path;
    for (int n = 2;; ++n)
      if (const std::string p = path + " (" + std::to_string(n) + ")"; !host_.Exists(p)) return p;
  }

  // Settles name_, out_ and replacing_. A dropped request gets its name and place from its first
  // folder; any other brings its own.
  bool NameAndPlace() {
    name_ = request_.name;
    if (request_.dropped) {
      for (const std::string& given : request_.pictures)
        if (!files_.DirectoryExists(host_.FullPath(given)))
          return Fail(given + " is no folder: a saver of single pictures needs --name and --out (see --help)");
      // Needs at least one picture entry in a dropped request.
      const std::string first = host_.FullPath(request_.pictures.front());
      name_ = SafeName(LastName(first, delimiter_));
      // CheckSaverName refuses "~", which SafeName lets through. A name still refused after this,
      // such as one holding ".scr", gives way to "Pictures".
      std::replace(name_.begin(), name_.end(), '~', '-');
      if (CheckSaverName(name_)) name_ = "Pictures";
      // A dropped folder "Beach" gives "Beach Saver" beside it, or "Beach Saver (2)" when that is
      // taken, so a dropped request never replaces anything.
      out_ = FreeName(JoinPath(ParentOf(first, delimiter_), name_ + " Saver", delimiter_));
    } else {
      out_ = host_.FullPath(request_.out);
    }
    if (auto problem = CheckSaverName(name_)) return Fail(*problem);
    if (host_.Exists(out_)) {
      if (!files_.DirectoryExists(out_)) return Fail(out_ + " is there, and is no folder");
      if (!IsEmptyFolder(out_)) {
        if (!request_.force) return Fail(out_ + " is not empty (--force replaces a saver made there before)");
        // The old folder is removed whole once the new one is in place, so --force alone is not
        // enough: a saver must be found in it.
        if (!HoldsSaver(out_)) return Fail(out_ + " holds no saver: --force replaces only a saver's folder");
      }
      // Set for an empty folder too, since that also has to be moved aside before the new one can
      // take its name.
      replacing_ = true;
    }
    const std::string parent = ParentOf(out_, delimiter_);
    // Only the last folder of the path is created, and the working folder is made in the same
    // parent, so the parent must be there already.
    if (parent.empty() || !files_.DirectoryExists(parent)) return Fail("there is no folder " + parent + " to make " + out_ + " in");
    // Made again, a saver inside a folder of its own pictures would find itself among them.
    for (const std::vector<std::string>* inputs : {&request_.pictures, &request_.music})
      for (const std::string& given : *inputs) {
        const std::string folder = host_.FullPath(given);
        // Joining an empty name ends the folder with a delimiter, so "Pics" is not taken for the
        // parent of "Pics2".
        if (files_.DirectoryExists(folder) && StartsWithNoCase(out_, JoinPath(folder, "", delimiter_)))
          return Fail(out_ + " lies inside " + given + ", a folder of the saver's own media");
      }
    return true;
  }

  // Goes on after a bad value, so the author sees every wrong option at once; the result is
  // decided at the end.
  bool Options() {
    TSaverSetting& s = draft_.Settings();
    s.ScrName = name_;
    s.BuildName = name_;
    std::string website = request_.website;
    // The dialog opens the address as it is written: without a scheme no browser would take it.
    if (!website.empty() && website.find("://") == std::string::npos) website = "http://" + website;
    std::string email = request_.email;
    // Drops the seven characters of "mailto:", leaving the bare address to be checked and stored.
    if (StartsWithNoCase(email, "mailto:")) email = email.substr(7);
    if (!email.empty() && (email.find('@') == std::string::npos || email.find(' ') != std::string::npos))
      Fail("--email " + request_.email + ": no e-mail address");
    const std::pair<const char*, const std::string*> about[] = {
        {"Author", &request_.author}, {"BuildAuthor", &request_.author}, {"Website", &website},
        {"BuildWebsite", &website},    {"ScrEmail", &email},             {"BuildEmail", &email}};
    // Empty values are skipped, which leaves the draft's own value for that key.
    for (const auto& [key, value] : about)
      if (!value->empty())
        if (auto e = draft_.Set(key, *value)) Fail(*e);
    if (request_.encrypt) s.ImageEncrypt = true;
    if (!request_.background.empty()) s.Back_Mode_UseColor = false;
    // Applied after the options above, so a --set of the same key has the last word.
    for (const auto& [key, value] : request_.sets)
      if (auto e = draft_.Set(key, value)) Fail("--set " + key + ": " + *e);
    return result_.errors.empty();
  }

  // The names must be reserved before PlanMedia hands out any. A picture wanting "setup.ico" then
  // gets "setup (2).ico", since a reserved file name counts as taken in every folder.
  void PlanAll() {
    for (const std::string& reserved : {name_ + ".scr", name_ + ".002", std::string(kMpegLibrary), name_ + " Setup.exe",
                                       std::string(kUninstaller), std::string(kSetupScript), std::string(kSetupIcon)})
      names_.Reserve(reserved);
    plan_ = PlanMedia(request_, host_, names_, draft_.Settings().ImageEncrypt);
    // Said only when there is no other error, as those already tell why the pictures are missing.
    if (plan_.pictures.empty() && plan_.errors.empty()) plan_.errors.push_back("no pictures given");
    PlanCaptions();
    for (std::size_t i = 0; i < plan_.errors.size(); ++i) {
      // With 25 errors, the first 20 are listed and the last line says "and 5 more".
      if (i == kErrorsShown) {
        result_.errors.push_back("and " + std::to_string(plan_.errors.size() - i) + " more");
        break;
      }
      result_.errors.push_back(plan_.errors[i]);
    }
  }

  // Gathers captions from the request and the caption files, ties them to planned pictures and
  // chooses which keys the settings file gets. Its errors go to the plan, so it must run before
  // PlanAll copies them to the result.
  void PlanCaptions() {
    // The files' lines are added after the request's captions, and a later caption for the same
    // picture replaces an earlier one.
    std::vector<TCaptionGiven> given = request_.captions;
    for (const std::string& file : request_.captionFiles) {
      auto text = files_.ReadFile(host_.FullPath(file));
      if (!text) {
        plan_.errors.push_back(file + ": cannot be read");
        continue;
      }
      // A UTF-8 byte order mark would otherwise become part of the first picture's name and keep
      // it from matching.
      if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
      std::size_t lineNumber = 0;
      for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        // For a last line without a line break this goes one past the end, which also ends the
        // loop.
        start = end + 1;
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Splits at the first "=", so "a.jpg=1+1=2" gives "a.jpg" the caption "1+1=2". Blanks
        // around the "=" are kept.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
          plan_.errors.push_back(file + ":" + std::to_string(lineNumber) + ": no PICTURE=TEXT");
          continue;
        }
        given.push_back({line.substr(0, eq), line.substr(eq + 1)});
      }
    }
    if (given.empty()) return;
    std::map<std::string, std::string> byName;  // folded picture name -> caption
    for (const TCaptionGiven& c : given) {
      const std::string full = host_.FullPath(c.picture);
      bool found = false;
      for (const TPlacedFile& p : plan_.pictures) {
        // A caption may name a picture by its full path, its name at the source or its name in the
        // saver. The loop does not stop at a match, so a bare "a.jpg" captions every picture so
        // called, whatever its folder.
        if (p.source == full || SameText(c.picture, LastName(p.source, delimiter_)) || SameText(c.picture, p.name)) {
          byName[FoldedName(p.name)] = c.text;
          found = true;
        }
      }
      if (!found) plan_.errors.push_back("caption for " + c.picture + ": no such picture in the saver");
      if (auto problem = CaptionProblem(c.text)) plan_.errors.push_back("caption for " + c.picture + ": " + *problem);
    }
    // A picture without a caption of its own shows none rather than its file name.
    std::vector<std::pair<std::string, std::string>> all;
    std::vector<std::pair<std::string, std::string>> own;
    for (const TPlacedFile& p : plan_.pictures) {
      const auto it = byName.find(FoldedName(p.name));
      // Gives an uncaptioned picture a key with an empty text, which is what keeps its file name
      // from being shown.
      all.emplace_back(p.name, it == byName.end() ? std::string() : it->second);
      if (it != byName.end()) own.push_back(all.back());
    }
    if (KeyListBytes({"captions", all}) <= kKeyListCapacity) {
      plan_.captions = all;
    } else {
      plan_.captions = own;
      plan_.notes.push_back("pictures without a caption show their file name: the saver reads too few names to list them all");
    }
  }

  // Writes the text to a scratch settings file and reads it back, so a caption that would come out
  // changed is refused instead of being shown wrong.
  static std::optional<std::string> CaptionProblem(const std::string& text) {
    // The cast matters where char is signed: the bytes of accented letters would be negative and
    // count as control characters.
    for (char c : text)
      if (static_cast<unsigned char>(c) < 0x20) return "a caption holds no line break or control character";
    TTextFile file;
    TIniFile ini(file, "scratch");
    ini.WriteString("captions", "x.jpg", text);
    if (const std::string read = ini.ReadString("captions", "x.jpg", ""); read != text)
      return "the saver would read \"" + text + "\" as \"" + read + "\"";
    return std::nullopt;
  }

  // Finds, reads and checks the program file and, when there is music, the library it needs. A
  // program named by --scr is the only one tried; without it, the first existing candidate is
  // taken.
  bool SaverProgram() {
    if (!request_.scr.empty()) {
      scr_ = host_.FullPath(request_.scr);
    } else {
      for (const std::string& candidate : places_.saverPrograms)
        if (files_.FileExists(candidate)) {
          scr_ = candidate;
          break;
        }
      if (scr_.empty()) return Fail("no saver program (ImageSaver.scr) beside this program or in the build: give --scr");
    }
    auto program = files_.ReadFile(scr_);
    if (!program) return Fail(scr_ + ": cannot be read");
    if (!IsWin32Program(*program)) return Fail(scr_ + " is no 32-bit Windows program");
    // The checked bytes are kept and written later, so the program placed in the folder is the
    // very one tested here.
    program_ = std::move(*program);
    if (!plan_.music.empty()) {
      // The path stays empty without music, which Fill takes to mean that no library is to be
      // copied.
      mpeg_ = JoinPath(ParentOf(scr_, delimiter_), kMpegLibrary, delimiter_);
      if (!files_.FileExists(mpeg_)) return Fail(std::string("the saver plays MP3 music through ") + kMpegLibrary +
                                                 ", which is not beside " + scr_);
    }
    return true;
  }

  // Puts root before every picture and song key: an empty root gives "Beach\", relative to the
  // saver. Caption keys are bare picture names and take no root.
  std::vector<TIniSection> MediaSections(const std::string& root) const {
    TIniSection pictures{"Pictures", {}}, music{"Music", {}};
    for (const std::string& entry : plan_.pictureEntries) pictures.keys.emplace_back(root + EntryKey(entry), "1");
    for (const TPlacedFile& song : plan_.music) music.keys.emplace_back(root + EntryKey(song.Entry()), "1");
    std::vector<TIniSection> sections{pictures, music};
    if (!plan_.captions.empty()) sections.push_back({"captions", plan_.captions});
    return sections;
  }

  // The settings as made: the options, and each of the saver's own paths after root.
  TSettingsDraft Final(const std::string& root) const {
    // Works on a copy, so draft_ stays free of paths and the same settings can be made for another
    // root.
    TSettingsDraft draft = draft_;
    TSaverSetting& s = draft.Settings();
    if (plan_.splash) {
      s.SplashImage = root + plan_.splash->Entry();
      // A value the author set is left alone; the splash screen is switched on only when nothing
      // was said about it. The caption position below follows the same rule.
      if (!draft_.WasSet("Set", "ShowSplash")) s.ShowSplash = true;
    }
    if (plan_.background) s.Back_Image_Filename = root + plan_.background->Entry();
    if (!plan_.captions.empty() && !draft_.WasSet("Caption", "Position")) s.Position = kCaptionsAtTheBottom;
    return draft;
  }

  std::string SettingsText(const std::string& root) const { return Final(root).Text(MediaSections(root)); }

  bool Sections() {
    // Made with an empty root, so the entries are relative and the folder can be put anywhere.
    // Fill writes this very text.
    settingsText_ = SettingsText("");
    if (auto problem = CheckKeyLists(settingsText_, MediaSections("")))
      return Fail(*problem + ": give the pictures as folders, which the saver lists as one entry each");
    return true;
  }

  // Every file of the saver's folder but its program, settings and library.
  std::vector<const TPlacedFile*> MediaFiles() const {
    // The pointers lead into plan_, so they hold only while the plan is not changed.
    std::vector<const TPlacedFile*> all;
    for (const TPlacedFile& f : plan_.pictures) all.push_back(&f);
    for (const TPlacedFile& f : plan_.music) all.push_back(&f);
    if (plan_.splash) all.push_back(&*plan_.splash);
    if (plan_.background) all.push_back(&*plan_.background);
    return all;
  }

  // Runs before the build, so a lack of makensis or of room for the install folder is told before
  // anything is written. Does nothing when no installer is asked for.
  bool InstallerReady() {
    if (!request_.installer) return true;
    if (!request_.makensis.empty()) {
      makensis_ = host_.FullPath(request_.makensis);
      if (!files_.FileExists(makensis_)) return Fail(request_.makensis + ": no such program");
    } else if (auto found = host_.FindProgram("makensis")) {
      makensis_ = *found;
    } else {
      return Fail("--installer needs NSIS's makensis, which is not in the search path (or give --makensis)");
    }
    // The setup program puts the install folder before each name in the
    // settings file: the key lists and the paths must still fit.
    std::size_t longest = kMaxPath;
    // Each key grows by the length of the install folder, so the free bytes are shared among the
    // keys: 5000 bytes left and 100 keys allow a folder of 50 characters. Captions take no folder,
    // and skipping empty sections also avoids a division by zero.
    for (const TIniSection& section : MediaSections("")) {
      if (section.name == "captions" || section.keys.empty()) continue;
      const std::size_t bytes = KeyListBytes(section);
      longest = std::min(longest, bytes >= kKeyListCapacity ? 0 : (kKeyListCapacity - bytes) / section.keys.size());
    }
    // The longest entry sets this limit: "Beach\a.jpg" has 11 characters and leaves 259 - 11 = 248
    // for the folder.
    for (const TPlacedFile* f : MediaFiles())
      longest = std::min(longest, f->Entry().size() >= kMaxPath ? 0 : kMaxPath - f->Entry().size());
    // For a saver named "Beach" this is 23 + 5 + 1 + 16 = 45; the 1 is the backslash after the
    // name.
    const std::size_t needed = kProgramFilesLength + name_.size() + 1 + kInstallFolderSlack;
    if (longest < needed)
      return Fail("a setup program would leave no room for an install folder before the saver's " +
                  std::to_string(plan_.pictures.size()) +
                  " picture names: give the pictures as folders, or with shorter names");
    maxInstallFolder_ = longest;
    return true;
  }

  // Counts what is written, for the size handed to the setup program. The script and icon do not
  // go through here, so they are left out of it.
  bool Write(const std::string& path, const std::string& data) {
    if (host_.WriteNewFile(path, data)) {
      bytes_ += data.size();
      return true;
    }
    return Fail("cannot write " + path);
  }

  // Writes the whole saver into folder and stops at the first failure; Build then removes what was
  // written.
  bool Fill(const std::string& folder) {
    if (!Write(JoinPath(folder, name_ + ".scr", delimiter_), program_)) return false;
    if (!mpeg_.empty()) {
      auto library = files_.ReadFile(mpeg_);
      if (!library) return Fail(mpeg_ + ": cannot be read");
      if (!Write(JoinPath(folder, kMpegLibrary, delimiter_), *library)) return false;
    }
    // The plan lists each folder after its parent, so making them in this order works, and all are
    // there before the first media file is written.
    for (const std::string& sub : plan_.folders)
      if (!host_.MakeFolder(Inside(folder, sub))) return Fail("cannot make the folder " + Inside(folder, sub));
    for (const TPlacedFile* f : MediaFiles()) {
      auto data = files_.ReadFile(f->source);
      if (!data) return Fail(f->source + ": cannot be read");
      // The source is read again here, and the data is complemented only for files marked as
      // stored in encrypted form.
      if (!Write(Inside(folder, f->Entry()), f->stored ? Complemented(std::move(*data)) : *data)) return false;
    }
    return Write(JoinPath(folder, name_ + ".002", delimiter_), settingsText_);
  }

  // The saver, started from folder, reads what it should: its settings,
  // every picture and song, the splash picture, the background and the captions.
  bool Verify(const std::string& folder) {
    TNoRegistry registry;
    TNoSaverSystem system;
    TFilesFromElsewhere files(files_);
    // The real files are seen through a view without relative names, so an entry that works only
    // from the author's current folder fails here and not on another computer.
    TScreensaver saver({files, registry, host_.Collation(), system}, JoinPath(folder, name_ + ".scr", delimiter_), {});
    saver.PrepareSaver();
    const std::string& home = saver.ProgramDirectory;
    const TSaverSetting& read = saver.Settings;
    const TSettingsDraft final = Final("");
    const TSaverSetting& s = final.Settings();

    std::vector<std::string> pictures, found = read.PictureList;
    for (const TPlacedFile& p : plan_.pictures) pictures.push_back(home + p.Entry());
    // The order in which a folder's pictures are listed is not part of the check, so both lists
    // are sorted. Comparing them whole catches missing pictures as well as extra ones.
    std::sort(pictures.begin(), pictures.end());
    std::sort(found.begin(), found.end());
    if (found != pictures)
      return Fail("the saver would find " + std::to_string(found.size()) + " of the " +
                  std::to_string(pictures.size()) + " pictures");
    std::vector<std::string> music;
    for (const TPlacedFile& m : plan_.music) music.push_back(home + m.Entry());
    // Not sorted, unlike the pictures: the songs must come in the planned order.
    if (read.MusicList != music) return Fail("the saver would not play the music as listed");
    const auto keys = SettingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The two paths the saver reads into where it found the files, checked below.
      if (SameText(keys[i].name, "SplashImage") || SameText(keys[i].name, "Back_Image_Filename")) continue;
      // Settings are compared in their stored form, key by key, so any option that does not
      // survive writing and reading is named.
      if (StoredValue(read, i) != StoredValue(s, i))
        return Fail(std::string("the saver would read ") + keys[i].name + " as " + StoredValue(read, i));
    }
    if (plan_.splash) {
      // A copy, since resolving replaces the entry with the path found, which is then compared.
      std::string splash = read.SplashImage;
      if (!saver.ResolveMediaEntry(splash) || splash != home + plan_.splash->Entry())
        return Fail("the saver would not find the splash picture");
    }
    if (plan_.background && read.Back_Image_Filename != home + plan_.background->Entry())
      return Fail("the saver would not find the background picture");
    // Asks for the key as well as the text, because a missing caption would read as empty, just
    // like one that is meant to be empty.
    for (const auto& [name, text] : plan_.captions)
      if (!saver.SettingsFile->ValueExists("captions", name) || saver.SettingsFile->ReadString("captions", name, "") != text)
        return Fail("the saver would not find the caption of " + name);
    return true;
  }

  // Runs makensis in the working folder after the saver there has passed its check, so the setup
  // program packs files already verified.
  bool MakeInstaller(const std::string& folder) {
    TInstallerInput in;
    in.name = name_;
    in.author = draft_.Settings().Author;
    in.website = draft_.Settings().Website;
    in.folders = plan_.folders;
    for (const TPlacedFile* f : MediaFiles()) in.files.push_back(f->Entry());
    in.music = !plan_.music.empty();
    // Here the root is a mark standing for the install folder, which is not known until the setup
    // program runs.
    in.settingsText = SettingsText(std::string(1, kInstallFolderMark));
    in.bytes = bytes_;
    in.maxFolderLength = maxInstallFolder_;
    in.setupFile = name_ + " Setup.exe";
    in.iconFile = kSetupIcon;
    const std::string script = JoinPath(folder, kSetupScript, delimiter_);
    const std::string icon = JoinPath(folder, kSetupIcon, delimiter_);
    if (!host_.WriteNewFile(script, InstallerScript(in)) || !host_.WriteNewFile(icon, SetupIcon()))
      return Fail("cannot write the setup program's script in " + folder);
    auto run = host_.RunProgram(makensis_, {"-V2", "-INPUTCHARSET", host_.ScriptCharset(), script});
    // The script and icon are deleted before the outcome is looked at, so neither stays in the
    // saver's folder whether makensis worked or not.
    files_.DeleteFile(script);
    files_.DeleteFile(icon);
    const std::string setup = JoinPath(folder, in.setupFile, delimiter_);
    if (!run) return Fail("cannot start " + makensis_);
    // A good exit code alone is not taken as proof; the setup file must be there too.
    if (run->exitCode != 0 || !files_.FileExists(setup))
      return Fail(makensis_ + " made no setup program:\n" + run->output);
    return true;
  }

  void Build() {
    // A name nothing uses yet, so the cleanup below can only remove what this run made.
    const std::string building = FreeName(out_ + ".making");
    if (!host_.MakeFolder(building)) {
      Fail("cannot make the folder " + building);
      return;
    }
    // The steps run left to right and stop at the first failure, which has already recorded its
    // reason. Putting the folder in place comes last, so out_ is not touched until all else has
    // worked.
    if (!Fill(building) || !Verify(building) || (request_.installer && !MakeInstaller(building)) ||
        !PutInPlace(building)) {
      host_.RemoveTree(building);
      return;
    }
    result_.made = true;
    result_.folder = out_;
    Report();
  }

  // With something already at out_, it is moved aside, the new folder takes its name, and only
  // then is the old one removed.
  bool PutInPlace(const std::string& building) {
    if (!replacing_) return host_.Rename(building, out_) || Fail("cannot rename " + building + " to " + out_);
    const std::string old = FreeName(out_ + ".old");
    if (!host_.Rename(out_, old)) return Fail("cannot move " + out_ + " aside");
    if (!host_.Rename(building, out_)) {
      // Puts the old folder back, so a failed replacement does not leave the author without the
      // saver there was.
      host_.Rename(old, out_);
      return Fail("cannot rename " + building + " to " + out_);
    }
    // Only a note, since the new saver is already in place by now.
    if (!host_.RemoveTree(old)) result_.report.push_back("note: could not remove the old saver, left in " + old);
    return true;
  }

  void Report() {
    std::vector<std::string>& r = result_.report;
    // Put at the front because PutInPlace may have left a note in the report before this.
    r.insert(r.begin(), "Made the screen saver \"" + name_ + "\" in " + out_ + ":");
    // Entries ending in a backslash are folders. back() needs every entry to hold at least one
    // character.
    const std::size_t folders = std::count_if(plan_.pictureEntries.begin(), plan_.pictureEntries.end(),
                                              [](const std::string& e) { return e.back() == '\\'; });
    std::string pictures = "  " + PlainCount(plan_.pictures.size(), "picture", "pictures");
    if (folders) pictures += " (" + PlainCount(folders, "folder", "folders") + " the saver lists itself)";
    if (draft_.Settings().ImageEncrypt) pictures += ", encrypted";
    r.push_back("  " + name_ + ".scr, and its settings " + name_ + ".002");
    r.push_back(pictures);
    if (!plan_.music.empty()) r.push_back("  " + PlainCount(plan_.music.size(), "song", "songs") + ", and " + kMpegLibrary);
    if (plan_.splash) r.push_back("  the splash picture " + plan_.splash->Entry());
    if (plan_.background) r.push_back("  the background picture " + plan_.background->Entry());
    if (!plan_.captions.empty()) r.push_back("  captions for the pictures");
    if (request_.installer) r.push_back("  the setup program " + name_ + " Setup.exe");
    for (const std::string& note : plan_.notes) r.push_back("note: " + note);
  }

  // The caption's place when captions are given and no place: the bottom of the screen.
  static constexpr std::uint8_t kCaptionsAtTheBottom = 3;

  const TMakeRequest& request_;
  IMakerHost& host_;
  IFileSystem& files_;
  const TKitPlaces& places_;
  TMakeResult& result_;
  // Must stay declared after files_: members are initialized in the order of their declaration,
  // and this one is read from files_.
  const char delimiter_;
  std::string name_;
  std::string out_;
  bool replacing_ = false;
  TSettingsDraft draft_;
  TSaverNames names_;
  TMediaPlan plan_;
  std::string scr_;
  std::string program_;
  std::string mpeg_;
  std::string settingsText_;
  std::string makensis_;
  std::size_t maxInstallFolder_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace

TMakeResult MakeSaver(const TMakeRequest& request, IMakerHost& host, const TKitPlaces& places) {
  TMakeResult result;
  // The kit lives only for this statement, so its reference to result is gone before result is
  // returned.
  TKit(request, host, places, result).Make();
  return result;
}

}  // namespace imagesaver::maker
