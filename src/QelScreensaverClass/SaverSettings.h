#pragma once
// Every option of the saver, the five media lists and the derived scratch
// path, in one record. Each option field is named exactly as its key in the
// settings file (misspellings included: the builder writes them that way),
// and its initial value is the key's default.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Daskelscreen/TransitionStyles.h"
#include "graphics/Geometry.h"

namespace imagesaver {

using TStringList = std::vector<std::string>;
struct TSaverSetting {
  TStringList PictureList;
  bool StetchImage = false;
  bool RandomImage = true;
  // With RandomImage: every picture once, in random order, before any again.
  bool ShuffleDeck = false;
  bool AllowReverseTransition = false;
  bool ClearOldImage = false;
  int ImageInterval = 3;
  TColor BackgroundColor = 0;
  // Bars beside a fitted picture show a blurred, darkened copy of it.
  bool BlurFill = false;
  // Pictures whose files describe their colours (an ICC profile, or
  // primaries and gamma) are shown in the display's colours.
  bool ColourManage = true;
  std::string PicturePath;
  TStringList MusicList;
  bool PlayMusic = true;
  bool RandomMusic = false;
  bool LoopMusic = true;
  std::string MusicPath;
  int EffectSpeed2 = 3;
  TStyleSet AllowedStyles = DefaultAllowedStyles();
  bool ForceHide = false;
  std::uint8_t Position = 0;  // caption placement 0..5, 0 = no caption
  int X = 10;
  int Y = 10;
  std::string FontName = "MS Sans Serif";
  int FontSize = 9;
  TColor FontColor = 16777215;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStrikeout = false;
  // Key of section "Set": the caption's template ({caption}, {name},
  // {folder}, {date}); empty captions as the captions entry or file name.
  std::string CaptionFormat;
  bool MouseMove = false;
  bool MousePress = true;
  bool KeyboardPress = true;
  bool ShowCursor = false;
  bool OnlyEscKeyExit = false;
  // Full screen: a slideshow of its own on every monitor.
  bool AllMonitors = false;
  // With OnlyEscKeyExit: keys step through the show, pause it, show the
  // picture's details or open its folder.
  bool Interactive = false;
  // A standing picture drifts and zooms slowly, by up to PanZoomAmount
  // percent (held within 5..50).
  bool PanZoom = false;
  int PanZoomAmount = 15;
  TStringList FlashList;
  bool FlashRandom = false;
  int FlashSize = 0;
  int FlashQuality = 1;
  int FlashColor = 0;
  bool FlashMute = false;
  int FlashStopTime = 10;
  int FlashDownloadTime = 20;
  bool FlashPreview = true;
  TStringList VideoList;
  bool VideoRandom = false;
  int VideoSize = 0;
  bool VideoMute = false;
  int VideoDownloadTime = 20;
  bool VideoShowStatus = true;
  bool VideoPreview = false;
  TStringList WebList;
  bool WebRandom = true;
  bool WebImage = true;
  bool WebSound = true;
  bool WebVideo = true;
  bool WebScript = true;
  bool WebActiveX = true;
  bool WebOffline = false;
  bool WebHideScrollBar = true;
  bool WebFlatBorder = true;
  bool WebStopPopup = true;
  int WebInterval = 10;
  int WebMaxInterval = 15;
  bool WebShowStatus = true;
  std::string ScrName = "Screensaver Setting";
  bool RandomPosition = false;
  std::string BuildName;
  std::string BuildAuthor;
  std::string BuildWebsite;
  std::string BuildEmail;
  std::string IconFile;
  bool ImageEncrypt = false;
  bool HideDaskelText = false;
  bool Build_NotCreateIcons = false;
  bool Build_DisableSetupPrompt = false;
  bool Build_AddPassword = false;
  bool NoUserSetting = false;
  std::string ScratchPictureFile;  // ProgramDirectory + "tempimagefile"
  bool Back_Mode_UseColor = true;
  bool Back_Image_UseTiled = true;
  std::string Back_Image_Filename;
  std::string Back_Image_Path;  // default BuilderDirectory + "background\"
  std::string Author;
  std::string Website;
  std::string ScrEmail;
  bool MediaPlayerMp3 = false;
  bool TransparentMode = false;
  TColor TransparentModeColor = 0;
  bool ShowSplash = false;
  std::string SplashImage;
};

class TIniFile;

// The keys of sections "Set" and "Caption" as the saver reads and writes
// them, for programs that write a settings file the saver will read (the
// author's kit). Each key fills one field of the record; its kind says how
// its value is read.
enum class TSettingKind {
  YesNo,   // any number but 0 is yes
  Switch,  // 1 is on, 0 is off, anything else the default
  Number,
  Colour,  // a number, red in the lowest byte
  Place,   // the caption's place: 1 to 5, anything else 0
  Text,
};
struct TSettingKeyInfo {
  const char* section;
  const char* name;
  TSettingKind kind;
  // The settings dialog writes it back; the others it leaves as they stand.
  bool savedBySaver;
};
// Every key, in the order a fresh settings file holds them.
std::span<const TSettingKeyInfo> SettingKeys();
// Reads key number index of SettingKeys() from the file into s, as the
// saver reads it (a missing or unreadable value gives the default's field).
void ReadSettingKey(TIniFile& f, std::size_t index, const TSaverSetting& defaults, TSaverSetting& s);
// Writes key number index from s into the file, as the saver writes it.
void WriteSettingKey(TIniFile& f, std::size_t index, const TSaverSetting& s);

}  // namespace imagesaver
