/*
 * Moves the saver's options between its settings file and the settings record, driven by the table
 * kKeys. Each entry ties a section and key name to a member of the record, and that member's type
 * selects the conversion through std::visit. LoadSettings and SaveSettings walk the whole table,
 * while the index-based functions expose the same entries one by one. ResolvePaths has to run
 * before LoadSettings, because it creates the settings file object and finds the builder's folder.
 */
#include "QelScreensaverClass/SaverSettings.h"

#include "QelScreensaverClass/PathHelpers.h"
#include "QelScreensaverClass/Screensaver.h"

#include <variant>

namespace imagesaver {
namespace {
constexpr const char* kSet = "Set";
constexpr const char* kCaption = "Caption";
constexpr const char* kTransitions = "Transitions";

using S = TSaverSetting;
// The field a key fills; its type says how the value is read and written.
// A colour is stored as the signed number the builder writes, a caption
// place as a number that counts only from 1 to 5.
using Field = std::variant<bool S::*, int S::*, TColor S::*, std::uint8_t S::*, std::string S::*>;

// A yes/no key reads any number but 0 as yes, a switch knows only 1 and 0.
enum class Reading { Plain, Switch };
// The dialog does not show every key: saving leaves those as they stand.
enum class Saving { Written, Kept };

// A key of the settings file. Its default is the field's own in the record.
struct SettingKey {
  // Both names are string literals, so the pointers stay valid when SettingKeys hands them out.
  const char* section;
  const char* name;
  Field field;
  Saving saving = Saving::Written;
  Reading reading = Reading::Plain;
};

// Each field is named as its key.
#define KEY(section, field, ...) SettingKey{section, #field, &S::field __VA_OPT__(, ) __VA_ARGS__}
// In the order of writing: a key the file lacks is added at the end of its
// section, so this order is a fresh file's layout.
constexpr SettingKey kKeys[] = {
    KEY(kSet, StetchImage),
    KEY(kSet, RandomImage),
    KEY(kSet, ShuffleDeck, Saving::Kept, Reading::Switch),
    KEY(kSet, AllowReverseTransition),
    KEY(kSet, ClearOldImage),
    KEY(kSet, PlayMusic),
    KEY(kSet, RandomMusic),
    KEY(kSet, LoopMusic),
    KEY(kSet, ImageInterval),
    KEY(kSet, BackgroundColor),
    KEY(kSet, BlurFill, Saving::Kept, Reading::Switch),
    KEY(kSet, ColourManage, Saving::Kept, Reading::Switch),
    KEY(kSet, EffectSpeed2),
    KEY(kSet, PicturePath),
    KEY(kSet, MusicPath),
    KEY(kCaption, ForceHide),
    KEY(kCaption, Position),
    KEY(kCaption, X),
    KEY(kCaption, Y),
    KEY(kCaption, FontName),
    KEY(kCaption, FontSize),
    KEY(kCaption, FontColor),
    KEY(kCaption, FontBold),
    KEY(kCaption, FontItalic),
    KEY(kCaption, FontUnderline),
    KEY(kCaption, FontStrikeout),
    KEY(kSet, CaptionFormat, Saving::Kept),
    KEY(kSet, MouseMove),
    KEY(kSet, MousePress),
    KEY(kSet, KeyboardPress),
    KEY(kSet, ShowCursor),
    KEY(kSet, OnlyEscKeyExit),
    KEY(kSet, AllMonitors, Saving::Kept, Reading::Switch),
    KEY(kSet, Interactive, Saving::Kept, Reading::Switch),
    KEY(kSet, PanZoom, Saving::Kept, Reading::Switch),
    KEY(kSet, PanZoomAmount, Saving::Kept),
    KEY(kSet, FlashRandom),
    KEY(kSet, FlashMute),
    KEY(kSet, FlashSize),
    KEY(kSet, FlashQuality),
    KEY(kSet, FlashColor),
    KEY(kSet, FlashStopTime),
    KEY(kSet, FlashDownloadTime),
    KEY(kSet, VideoRandom),
    KEY(kSet, VideoMute),
    KEY(kSet, VideoSize),
    KEY(kSet, VideoDownloadTime),
    KEY(kSet, VideoShowStatus),
    KEY(kSet, VideoPreview),
    KEY(kSet, FlashPreview),
    KEY(kSet, WebRandom),
    KEY(kSet, WebImage),
    KEY(kSet, WebSound),
    KEY(kSet, WebVideo),
    KEY(kSet, WebScript),
    KEY(kSet, WebActiveX),
    KEY(kSet, WebOffline),
    KEY(kSet, WebHideScrollBar),
    KEY(kSet, WebFlatBorder),
    KEY(kSet, WebStopPopup),
    KEY(kSet, WebInterval),
    KEY(kSet, WebMaxInterval),
    KEY(kSet, WebShowStatus),
    KEY(kSet, RandomPosition),
    KEY(kSet, ScrName),
    KEY(kSet, BuildName),
    KEY(kSet, BuildAuthor),
    KEY(kSet, BuildWebsite),
    KEY(kSet, BuildEmail),
    KEY(kSet, IconFile),
    KEY(kSet, ImageEncrypt),
    KEY(kSet, HideDaskelText),
    KEY(kSet, Build_NotCreateIcons),
    KEY(kSet, Build_DisableSetupPrompt),
    KEY(kSet, Build_AddPassword),
    KEY(kSet, NoUserSetting),
    KEY(kSet, Back_Mode_UseColor),
    KEY(kSet, Back_Image_UseTiled),
    KEY(kSet, Back_Image_Filename),
    KEY(kSet, Back_Image_Path),
    KEY(kSet, Author, Saving::Kept),
    KEY(kSet, Website, Saving::Kept),
    KEY(kSet, ScrEmail, Saving::Kept),
    KEY(kSet, MediaPlayerMp3),
    KEY(kSet, TransparentMode),
    KEY(kSet, TransparentModeColor),
    KEY(kSet, ShowSplash),
    KEY(kSet, SplashImage),
};
#undef KEY

// Joins several lambdas into one visitor. Pointers to members of different types do not convert to
// each other, so exactly one lambda fits each alternative of Field, and a type added there without
// a lambda fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Not every compiler deduces an aggregate's arguments by itself yet.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Overwrites the field in s in every case; the fallback comes from defaults, never from what s
// held before.
void ReadKey(TIniFile& f, const SettingKey& k, const S& defaults, S& s) {
  std::visit(Overloaded{
                 [&](bool S::*m) {
                   s.*m = k.reading == Reading::Switch ? f.ReadSwitch(k.section, k.name, defaults.*m)
                                                       : f.ReadBool(k.section, k.name, defaults.*m);
                 },
                 [&](int S::*m) { s.*m = f.ReadInteger(k.section, k.name, defaults.*m); },
                 [&](TColor S::*m) {
                   s.*m = static_cast<TColor>(f.ReadInteger(k.section, k.name, static_cast<int>(defaults.*m)));
                 },
                 [&](std::uint8_t S::*m) {
                   // The range is checked on the int, before narrowing: 258 would become 2 as a
                   // byte and pass for a valid place. Here it gives the default, as 0 and 6 do.
                   const int place = f.ReadInteger(k.section, k.name, defaults.*m);
                   s.*m = place >= 1 && place <= 5 ? static_cast<std::uint8_t>(place) : defaults.*m;
                 },
                 [&](std::string S::*m) { s.*m = f.ReadString(k.section, k.name, defaults.*m); },
             },
             k.field);
}

// Changes only the TIniFile object; the caller has to call UpdateFile afterwards. The Reading of a
// key plays no part here, as both sorts of bool are written alike.
void WriteKey(TIniFile& f, const SettingKey& k, const S& s) {
  std::visit(Overloaded{
                 [&](bool S::*m) { f.WriteBool(k.section, k.name, s.*m); },
                 [&](int S::*m) { f.WriteInteger(k.section, k.name, s.*m); },
                 [&](TColor S::*m) { f.WriteInteger(k.section, k.name, static_cast<int>(s.*m)); },
                 [&](std::uint8_t S::*m) { f.WriteInteger(k.section, k.name, s.*m); },
                 [&](std::string S::*m) { f.WriteString(k.section, k.name, s.*m); },
             },
             k.field);
}

// Five field types give six kinds, because a bool is split by its Reading.
TSettingKind KindOf(const SettingKey& k) {
  return std::visit(Overloaded{
                        [&](bool S::*) {
                          return k.reading == Reading::Switch ? TSettingKind::Switch : TSettingKind::YesNo;
                        },
                        [](int S::*) { return TSettingKind::Number; },
                        [](TColor S::*) { return TSettingKind::Colour; },
                        [](std::uint8_t S::*) { return TSettingKind::Place; },
                        [](std::string S::*) { return TSettingKind::Text; },
                    },
                    k.field);
}

}  // namespace

std::span<const TSettingKeyInfo> SettingKeys() {
  // Built once, on the first call, and not changed afterwards, so the returned span stays valid.
  // Its order is that of kKeys, which lets an index into one serve for the other.
  static const std::vector<TSettingKeyInfo> keys = [] {
    std::vector<TSettingKeyInfo> v;
    for (const SettingKey& k : kKeys) v.push_back({k.section, k.name, KindOf(k), k.saving == Saving::Written});
    return v;
  }();
  return keys;
}

// The index is not checked: it must be below SettingKeys().size().
void ReadSettingKey(TIniFile& f, std::size_t index, const TSaverSetting& defaults, TSaverSetting& s) {
  ReadKey(f, kKeys[index], defaults, s);
}

// Writes the keys marked Kept as well; only SaveSettings leaves them out.
void WriteSettingKey(TIniFile& f, std::size_t index, const TSaverSetting& s) { WriteKey(f, kKeys[index], s); }

// The arguments come without the program's own name, as ParseCommandLine takes its switch from
// element 0.
TScreensaver::TScreensaver(TSaverHost host, std::string programFileName, std::vector<std::string> arguments)
    : host_(host), programFileName_(std::move(programFileName)), arguments_(std::move(arguments)) {}

// File names are appended to this folder directly, so it has to end in a delimiter.
std::string TScreensaver::ProgramDir() const { return ExtractFilePath(programFileName_, PathDelimiter()); }

std::string TScreensaver::LongDisplayName(const std::string& path) {
  return host_.FileSystem.DisplayName(path).value_or(path);
}

void TScreensaver::ListFiles(const std::string& folder, const std::string& mask, TStringList& list) {
  list.clear();
  std::string dir = folder;
  // An empty folder becomes the delimiter alone.
  if (dir.empty() || !IsPathDelimiter(dir.back(), PathDelimiter())) dir += PathDelimiter();
  list = host_.FileSystem.ListFiles(dir, mask);
}

void TScreensaver::ResolvePaths() {
  const char delim = PathDelimiter();
  // PrepareSaver loads the media lists after this call, so clearing them any later would drop what
  // was loaded.
  TransitionKeys.clear();
  Settings.PictureList.clear();
  Settings.MusicList.clear();
  Settings.FlashList.clear();
  Settings.VideoList.clear();
  Settings.WebList.clear();

  ProgramDirectory = ProgramDir();
  std::string fullName = programFileName_;
  // A short 8.3 name would name the wrong settings file.
  if (ExtractFileName(fullName, delim).find('~') != std::string::npos) fullName = LongDisplayName(fullName);
  // Only the name comes from the long form; the folder is still that of the path the program was
  // started with. A program "Sea.scr" thus gets "Sea.002" beside it.
  BaseName = NameWithoutExt(fullName, delim);
  SettingsFileName = ProgramDirectory + BaseName + ".002";

  BuilderDirectory.clear();
  // The key named after this saver comes first, then the one shared by all.
  auto value = host_.Registry.ReadCurrentUserDefault("Software\\Bramwick\\" + BaseName);
  if (!value) value = host_.Registry.ReadCurrentUserDefault("Software\\Bramwick\\DaskelPro");
  if (value) BuilderDirectory = *value + delim;
  // A missing value leaves length 0, and an empty one leaves just the delimiter, length 1. Both
  // are too short for a folder and lead to the fixed paths, of which the second is taken without a
  // check.
  if (BuilderDirectory.size() < 3) {
    const std::string pro = "C:\\Program Files\\daskel\\Screensaver Pro\\";
    BuilderDirectory = host_.FileSystem.DirectoryExists(pro) ? pro : "C:\\Program Files\\daskel\\Screensaver\\";
  }

  Settings.ScratchPictureFile = ProgramDirectory + "tempimagefile";
  // A second call keeps the existing object, together with the file name it was made with.
  if (!SettingsFile) SettingsFile = std::make_unique<TIniFile>(host_.FileSystem, SettingsFileName);
}

void TScreensaver::LoadSettings() {
  TIniFile& f = *SettingsFile;
  TSaverSetting& s = Settings;

  // Starts from the default set, from which the loop below only removes styles.
  s.AllowedStyles = DefaultAllowedStyles();
  TransitionKeys = f.ReadSection(kTransitions);
  for (const std::string& key : TransitionKeys) {
    // The default false makes an unreadable value count as no.
    if (f.ReadBool(kTransitions, key, false)) continue;
    auto number = StrToIntText(key);
    if (!number) continue;
    // Three consecutive numbers share one style: 6, 7 and 8 all give 2, so a single one switched
    // off removes style 2. Keys that are not numbers, or that lie past the last style, are passed
    // over.
    int style = *number / 3;
    if (style >= 0 && style < kStyleCount) s.AllowedStyles.reset(static_cast<std::size_t>(style));
  }

  // The background folder's default lies in the builder's folder, known only now.
  TSaverSetting defaults;
  const char delim = PathDelimiter();
  defaults.Back_Image_Path = BuilderDirectory + "background" + delim;
  // Keys marked Kept are read too; the mark matters only for saving.
  for (const SettingKey& key : kKeys) ReadKey(f, key, defaults, s);

  // A bare name is the builder's; a native absolute path is already whole.
  if (!s.Back_Image_Filename.empty() && s.Back_Image_Filename.find(':') == std::string::npos &&
      !(delim == '/' && s.Back_Image_Filename[0] == '/'))
    s.Back_Image_Filename = BuilderDirectory + s.Back_Image_Filename;
  // A background picture that moved with the saver is found beside it, as
  // its moved media are.
  if (!s.Back_Image_Filename.empty() && !host_.FileSystem.FileExists(s.Back_Image_Filename)) {
    // When the picture is not here either, the stored path stays. The field keeps whatever was
    // resolved, and SaveSettings writes it in that form.
    const std::string beside = ProgramDirectory + ExtractFileName(s.Back_Image_Filename, delim);
    if (host_.FileSystem.FileExists(beside)) s.Back_Image_Filename = beside;
  }
  if (OnMediaPlayerMp3) OnMediaPlayerMp3(s.MediaPlayerMp3);
}

bool TScreensaver::SaveSettings() {
  try {
    if (!SettingsFile) return false;
    TIniFile& f = *SettingsFile;
    const TSaverSetting& s = Settings;
    // A key marked Kept is not touched, so its value in the file survives. The media lists and
    // AllowedStyles have no entry in kKeys and are not written here.
    for (const SettingKey& key : kKeys)
      if (key.saving == Saving::Written) WriteKey(f, key, s);
    return f.UpdateFile();
  } catch (...) {
    // Out of memory or the like: the file on disk is untouched.
    return false;
  }
}

}  // namespace imagesaver
