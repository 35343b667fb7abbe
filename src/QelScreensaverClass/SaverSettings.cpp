#include "QelScreensaverClass/SaverSettings.h"

#include "QelScreensaverClass/PathHelpers.h"
#include "QelScreensaverClass/Screensaver.h"

namespace imagesaver {
namespace {
const char* const kSet = "Set";
const char* const kCaption = "Caption";
const char* const kTransitions = "Transitions";
}  // namespace

TScreensaver::TScreensaver(TSaverHost host, std::string programFileName, std::vector<std::string> arguments)
    : host_(host), programFileName_(std::move(programFileName)), arguments_(std::move(arguments)) {}

std::string TScreensaver::ProgramDir() const { return ExtractFilePath(programFileName_, PathDelimiter()); }

std::string TScreensaver::LongDisplayName(const std::string& path) {
  return host_.FileSystem.DisplayName(path).value_or(path);
}

void TScreensaver::ListFiles(const std::string& folder, const std::string& mask, TStringList& list) {
  list.clear();
  std::string dir = folder;
  if (dir.empty() || !IsPathDelimiter(dir.back(), PathDelimiter())) dir += PathDelimiter();
  list = host_.FileSystem.ListFiles(dir, mask);
}

void TScreensaver::ResolvePaths() {
  const char delim = PathDelimiter();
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
  BaseName = NameWithoutExt(fullName, delim);
  SettingsFileName = ProgramDirectory + BaseName + ".002";

  BuilderDirectory.clear();
  auto value = host_.Registry.ReadCurrentUserDefault("Software\\Bramwick\\" + BaseName);
  if (!value) value = host_.Registry.ReadCurrentUserDefault("Software\\Bramwick\\DaskelPro");
  if (value) BuilderDirectory = *value + delim;
  if (BuilderDirectory.size() < 3) {
    const std::string pro = "C:\\Program Files\\daskel\\Screensaver Pro\\";
    BuilderDirectory = host_.FileSystem.DirectoryExists(pro) ? pro : "C:\\Program Files\\daskel\\Screensaver\\";
  }

  Settings.ScratchPictureFile = ProgramDirectory + "tempimagefile";
  if (!SettingsFile) SettingsFile = std::make_unique<TIniFile>(host_.FileSystem, SettingsFileName);
}

void TScreensaver::LoadSettings() {
  TIniFile& f = *SettingsFile;
  TSaverSetting& s = Settings;

  s.AllowedStyles = DefaultAllowedStyles();
  TransitionKeys = f.ReadSection(kTransitions);
  for (const std::string& key : TransitionKeys) {
    if (f.ReadBool(kTransitions, key, false)) continue;
    auto number = StrToIntText(key);
    if (!number) continue;
    int style = *number / 3;
    if (style >= 0 && style < kStyleCount) s.AllowedStyles.reset(static_cast<std::size_t>(style));
  }

  s.StetchImage = f.ReadBool(kSet, "StetchImage", false);
  s.RandomImage = f.ReadBool(kSet, "RandomImage", true);
  s.ShuffleDeck = f.ReadSwitch(kSet, "ShuffleDeck", false);
  s.AllowReverseTransition = f.ReadBool(kSet, "AllowReverseTransition", false);
  s.ClearOldImage = f.ReadBool(kSet, "ClearOldImage", false);
  s.ImageInterval = f.ReadInteger(kSet, "ImageInterval", 3);
  s.BackgroundColor = static_cast<TColor>(f.ReadInteger(kSet, "BackgroundColor", 0));
  s.BlurFill = f.ReadSwitch(kSet, "BlurFill", false);
  s.PicturePath = f.ReadString(kSet, "PicturePath", "");
  s.PlayMusic = f.ReadBool(kSet, "PlayMusic", true);
  s.RandomMusic = f.ReadBool(kSet, "RandomMusic", false);
  s.LoopMusic = f.ReadBool(kSet, "LoopMusic", true);
  s.MusicPath = f.ReadString(kSet, "MusicPath", "");
  s.EffectSpeed2 = f.ReadInteger(kSet, "EffectSpeed2", 3);

  s.ForceHide = f.ReadBool(kCaption, "ForceHide", false);
  int position = f.ReadInteger(kCaption, "Position", 0);
  s.Position = static_cast<std::uint8_t>(position >= 1 && position <= 5 ? position : 0);
  s.X = f.ReadInteger(kCaption, "X", 10);
  s.Y = f.ReadInteger(kCaption, "Y", 10);
  s.FontName = f.ReadString(kCaption, "FontName", "MS Sans Serif");
  s.FontSize = f.ReadInteger(kCaption, "FontSize", 9);
  s.FontColor = static_cast<TColor>(f.ReadInteger(kCaption, "FontColor", 16777215));
  s.FontBold = f.ReadBool(kCaption, "FontBold", false);
  s.FontItalic = f.ReadBool(kCaption, "FontItalic", false);
  s.FontUnderline = f.ReadBool(kCaption, "FontUnderline", false);
  s.FontStrikeout = f.ReadBool(kCaption, "FontStrikeout", false);
  s.CaptionFormat = f.ReadString(kSet, "CaptionFormat", "");

  s.MouseMove = f.ReadBool(kSet, "MouseMove", false);
  s.MousePress = f.ReadBool(kSet, "MousePress", true);
  s.KeyboardPress = f.ReadBool(kSet, "KeyboardPress", true);
  s.ShowCursor = f.ReadBool(kSet, "ShowCursor", false);
  s.OnlyEscKeyExit = f.ReadBool(kSet, "OnlyEscKeyExit", false);
  s.AllMonitors = f.ReadSwitch(kSet, "AllMonitors", false);
  s.FlashRandom = f.ReadBool(kSet, "FlashRandom", false);
  s.FlashSize = f.ReadInteger(kSet, "FlashSize", 0);
  s.FlashQuality = f.ReadInteger(kSet, "FlashQuality", 1);
  s.FlashColor = f.ReadInteger(kSet, "FlashColor", 0);
  s.FlashMute = f.ReadBool(kSet, "FlashMute", false);
  s.FlashStopTime = f.ReadInteger(kSet, "FlashStopTime", 10);
  s.FlashDownloadTime = f.ReadInteger(kSet, "FlashDownloadTime", 20);
  s.FlashPreview = f.ReadBool(kSet, "FlashPreview", true);
  s.VideoRandom = f.ReadBool(kSet, "VideoRandom", false);
  s.VideoSize = f.ReadInteger(kSet, "VideoSize", 0);
  s.VideoMute = f.ReadBool(kSet, "VideoMute", false);
  s.VideoDownloadTime = f.ReadInteger(kSet, "VideoDownloadTime", 20);
  s.VideoShowStatus = f.ReadBool(kSet, "VideoShowStatus", true);
  s.VideoPreview = f.ReadBool(kSet, "VideoPreview", false);
  s.WebRandom = f.ReadBool(kSet, "WebRandom", true);
  s.WebImage = f.ReadBool(kSet, "WebImage", true);
  s.WebSound = f.ReadBool(kSet, "WebSound", true);
  s.WebVideo = f.ReadBool(kSet, "WebVideo", true);
  s.WebScript = f.ReadBool(kSet, "WebScript", true);
  s.WebActiveX = f.ReadBool(kSet, "WebActiveX", true);
  s.WebOffline = f.ReadBool(kSet, "WebOffline", false);
  s.WebHideScrollBar = f.ReadBool(kSet, "WebHideScrollBar", true);
  s.WebFlatBorder = f.ReadBool(kSet, "WebFlatBorder", true);
  s.WebStopPopup = f.ReadBool(kSet, "WebStopPopup", true);
  s.WebInterval = f.ReadInteger(kSet, "WebInterval", 10);
  s.WebMaxInterval = f.ReadInteger(kSet, "WebMaxInterval", 15);
  s.WebShowStatus = f.ReadBool(kSet, "WebShowStatus", true);
  s.ScrName = f.ReadString(kSet, "ScrName", "Screensaver Setting");
  s.RandomPosition = f.ReadBool(kSet, "RandomPosition", false);
  s.BuildName = f.ReadString(kSet, "BuildName", "");
  s.BuildAuthor = f.ReadString(kSet, "BuildAuthor", "");
  s.BuildWebsite = f.ReadString(kSet, "BuildWebsite", "");
  s.BuildEmail = f.ReadString(kSet, "BuildEmail", "");
  s.IconFile = f.ReadString(kSet, "IconFile", "");
  s.ImageEncrypt = f.ReadBool(kSet, "ImageEncrypt", false);
  s.HideDaskelText = f.ReadBool(kSet, "HideDaskelText", false);
  s.Build_NotCreateIcons = f.ReadBool(kSet, "Build_NotCreateIcons", false);
  s.Build_DisableSetupPrompt = f.ReadBool(kSet, "Build_DisableSetupPrompt", false);
  s.Build_AddPassword = f.ReadBool(kSet, "Build_AddPassword", false);
  s.NoUserSetting = f.ReadBool(kSet, "NoUserSetting", false);
  s.Back_Mode_UseColor = f.ReadBool(kSet, "Back_Mode_UseColor", true);
  s.Back_Image_UseTiled = f.ReadBool(kSet, "Back_Image_UseTiled", true);
  s.Back_Image_Filename = f.ReadString(kSet, "Back_Image_Filename", "");
  // A bare name is the builder's; a native absolute path is already whole.
  const char delim = PathDelimiter();
  if (!s.Back_Image_Filename.empty() && s.Back_Image_Filename.find(':') == std::string::npos &&
      !(delim == '/' && s.Back_Image_Filename[0] == '/'))
    s.Back_Image_Filename = BuilderDirectory + s.Back_Image_Filename;
  s.Back_Image_Path = f.ReadString(kSet, "Back_Image_Path", BuilderDirectory + "background" + delim);
  s.Author = f.ReadString(kSet, "Author", "");
  s.Website = f.ReadString(kSet, "Website", "");
  s.ScrEmail = f.ReadString(kSet, "ScrEmail", "");
  s.MediaPlayerMp3 = f.ReadBool(kSet, "MediaPlayerMp3", false);
  if (OnMediaPlayerMp3) OnMediaPlayerMp3(s.MediaPlayerMp3);
  s.TransparentMode = f.ReadBool(kSet, "TransparentMode", false);
  s.TransparentModeColor = static_cast<TColor>(f.ReadInteger(kSet, "TransparentModeColor", 0));
  s.ShowSplash = f.ReadBool(kSet, "ShowSplash", false);
  s.SplashImage = f.ReadString(kSet, "SplashImage", "");
}

bool TScreensaver::SaveSettings() {
  try {
    if (!SettingsFile) return false;
    TIniFile& f = *SettingsFile;
    const TSaverSetting& s = Settings;
    auto color = [](TColor c) { return static_cast<int>(c); };

    f.WriteBool(kSet, "StetchImage", s.StetchImage);
    f.WriteBool(kSet, "RandomImage", s.RandomImage);
    f.WriteBool(kSet, "AllowReverseTransition", s.AllowReverseTransition);
    f.WriteBool(kSet, "ClearOldImage", s.ClearOldImage);
    f.WriteBool(kSet, "PlayMusic", s.PlayMusic);
    f.WriteBool(kSet, "RandomMusic", s.RandomMusic);
    f.WriteBool(kSet, "LoopMusic", s.LoopMusic);
    f.WriteInteger(kSet, "ImageInterval", s.ImageInterval);
    f.WriteInteger(kSet, "BackgroundColor", color(s.BackgroundColor));
    f.WriteInteger(kSet, "EffectSpeed2", s.EffectSpeed2);
    f.WriteString(kSet, "PicturePath", s.PicturePath);
    f.WriteString(kSet, "MusicPath", s.MusicPath);

    f.WriteBool(kCaption, "ForceHide", s.ForceHide);
    f.WriteInteger(kCaption, "Position", s.Position);
    f.WriteInteger(kCaption, "X", s.X);
    f.WriteInteger(kCaption, "Y", s.Y);
    f.WriteString(kCaption, "FontName", s.FontName);
    f.WriteInteger(kCaption, "FontSize", s.FontSize);
    f.WriteInteger(kCaption, "FontColor", color(s.FontColor));
    f.WriteBool(kCaption, "FontBold", s.FontBold);
    f.WriteBool(kCaption, "FontItalic", s.FontItalic);
    f.WriteBool(kCaption, "FontUnderline", s.FontUnderline);
    f.WriteBool(kCaption, "FontStrikeout", s.FontStrikeout);

    f.WriteBool(kSet, "MouseMove", s.MouseMove);
    f.WriteBool(kSet, "MousePress", s.MousePress);
    f.WriteBool(kSet, "KeyboardPress", s.KeyboardPress);
    f.WriteBool(kSet, "ShowCursor", s.ShowCursor);
    f.WriteBool(kSet, "OnlyEscKeyExit", s.OnlyEscKeyExit);
    f.WriteBool(kSet, "FlashRandom", s.FlashRandom);
    f.WriteBool(kSet, "FlashMute", s.FlashMute);
    f.WriteInteger(kSet, "FlashSize", s.FlashSize);
    f.WriteInteger(kSet, "FlashQuality", s.FlashQuality);
    f.WriteInteger(kSet, "FlashColor", s.FlashColor);
    f.WriteInteger(kSet, "FlashStopTime", s.FlashStopTime);
    f.WriteInteger(kSet, "FlashDownloadTime", s.FlashDownloadTime);
    f.WriteBool(kSet, "VideoRandom", s.VideoRandom);
    f.WriteBool(kSet, "VideoMute", s.VideoMute);
    f.WriteInteger(kSet, "VideoSize", s.VideoSize);
    f.WriteInteger(kSet, "VideoDownloadTime", s.VideoDownloadTime);
    f.WriteBool(kSet, "VideoShowStatus", s.VideoShowStatus);
    f.WriteBool(kSet, "VideoPreview", s.VideoPreview);
    f.WriteBool(kSet, "FlashPreview", s.FlashPreview);
    f.WriteBool(kSet, "WebRandom", s.WebRandom);
    f.WriteBool(kSet, "WebImage", s.WebImage);
    f.WriteBool(kSet, "WebSound", s.WebSound);
    f.WriteBool(kSet, "WebVideo", s.WebVideo);
    f.WriteBool(kSet, "WebScript", s.WebScript);
    f.WriteBool(kSet, "WebActiveX", s.WebActiveX);
    f.WriteBool(kSet, "WebOffline", s.WebOffline);
    f.WriteBool(kSet, "WebHideScrollBar", s.WebHideScrollBar);
    f.WriteBool(kSet, "WebFlatBorder", s.WebFlatBorder);
    f.WriteBool(kSet, "WebStopPopup", s.WebStopPopup);
    f.WriteInteger(kSet, "WebInterval", s.WebInterval);
    f.WriteInteger(kSet, "WebMaxInterval", s.WebMaxInterval);
    f.WriteBool(kSet, "WebShowStatus", s.WebShowStatus);
    f.WriteBool(kSet, "RandomPosition", s.RandomPosition);
    f.WriteString(kSet, "ScrName", s.ScrName);
    f.WriteString(kSet, "BuildName", s.BuildName);
    f.WriteString(kSet, "BuildAuthor", s.BuildAuthor);
    f.WriteString(kSet, "BuildWebsite", s.BuildWebsite);
    f.WriteString(kSet, "BuildEmail", s.BuildEmail);
    f.WriteString(kSet, "IconFile", s.IconFile);
    f.WriteBool(kSet, "ImageEncrypt", s.ImageEncrypt);
    f.WriteBool(kSet, "HideDaskelText", s.HideDaskelText);
    f.WriteBool(kSet, "Build_NotCreateIcons", s.Build_NotCreateIcons);
    f.WriteBool(kSet, "Build_DisableSetupPrompt", s.Build_DisableSetupPrompt);
    f.WriteBool(kSet, "Build_AddPassword", s.Build_AddPassword);
    f.WriteBool(kSet, "NoUserSetting", s.NoUserSetting);
    f.WriteBool(kSet, "Back_Mode_UseColor", s.Back_Mode_UseColor);
    f.WriteBool(kSet, "Back_Image_UseTiled", s.Back_Image_UseTiled);
    f.WriteString(kSet, "Back_Image_Filename", s.Back_Image_Filename);
    f.WriteString(kSet, "Back_Image_Path", s.Back_Image_Path);
    f.WriteBool(kSet, "MediaPlayerMp3", s.MediaPlayerMp3);
    f.WriteBool(kSet, "TransparentMode", s.TransparentMode);
    f.WriteInteger(kSet, "TransparentModeColor", color(s.TransparentModeColor));
    f.WriteBool(kSet, "ShowSplash", s.ShowSplash);
    f.WriteString(kSet, "SplashImage", s.SplashImage);
    return f.UpdateFile();
  } catch (...) {
    // Out of memory or the like: the file on disk is untouched.
    return false;
  }
}

}  // namespace imagesaver
