/*
 * Writes a saver's directories, names and settings to a stream as plain name=value lines.
 * DumpSettings passes each value to a Printer, whose overloads choose the text form by the value's
 * type. The lines come out in the order of the calls.
 */
#include "QelScreensaverClass/DumpSettings.h"

namespace imagesaver {
namespace {

// A setting of a new type may need its own overload here. A bare character pointer would convert
// to bool rather than std::string and print as 1, so pass text as std::string.
struct Printer {
  std::ostream& out;
  void operator()(const char* name, const std::string& v) { out << name << '=' << v << '\n'; }
  void operator()(const char* name, bool v) { out << name << '=' << (v ? 1 : 0) << '\n'; }
  void operator()(const char* name, int v) { out << name << '=' << v << '\n'; }
  void operator()(const char* name, unsigned v) { out << name << '=' << v << '\n'; }
  // Without the cast the stream would write the byte as a character: 65 would appear as A.
  void operator()(const char* name, std::uint8_t v) { out << name << '=' << static_cast<int>(v) << '\n'; }
  void operator()(const char* name, const TStringList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) out << name << '[' << i << "]=" << list[i] << '\n';
    // The count comes after the entries, so an empty list still leaves a trace:
    // PictureList.Count=0.
    out << name << ".Count=" << list.size() << '\n';
  }
  void operator()(const char* name, const TStyleSet& styles) {
    out << name << '=';
    bool first = true;
    // Writes the positions of the set bits: bits 0, 3 and 5 give 0,3,5, and an empty set leaves
    // nothing after the equals sign.
    for (std::size_t s = 0; s < styles.size(); ++s)
      if (styles.test(s)) {
        out << (first ? "" : ",") << s;
        first = false;
      }
    out << '\n';
  }
};

}  // namespace

void DumpSettings(const TScreensaver& saver, std::ostream& out) {
  Printer p{out};
  p("ProgramDirectory", saver.ProgramDirectory);
  p("BaseName", saver.BaseName);
  p("SettingsFileName", saver.SettingsFileName);
  p("BuilderDirectory", saver.BuilderDirectory);
  p("ScratchPictureFile", saver.Settings.ScratchPictureFile);
  const TSaverSetting& s = saver.Settings;
// The member's name becomes the printed label, so renaming a setting also changes the output.
#define FIELD(name) p(#name, s.name)
  // A setting appears only if it is listed here; one added to TSaverSetting needs its own FIELD
  // entry.
  FIELD(PictureList); FIELD(StetchImage); FIELD(RandomImage); FIELD(ShuffleDeck);
  FIELD(AllowReverseTransition); FIELD(ClearOldImage); FIELD(ImageInterval); FIELD(BackgroundColor);
  FIELD(BlurFill); FIELD(ColourManage); FIELD(PicturePath);
  FIELD(MusicList); FIELD(PlayMusic); FIELD(RandomMusic); FIELD(LoopMusic); FIELD(MusicPath);
  FIELD(EffectSpeed2); FIELD(AllowedStyles); FIELD(ForceHide); FIELD(Position); FIELD(X); FIELD(Y);
  FIELD(FontName); FIELD(FontSize); FIELD(FontColor); FIELD(FontBold); FIELD(FontItalic);
  FIELD(FontUnderline); FIELD(FontStrikeout); FIELD(CaptionFormat); FIELD(MouseMove);
  FIELD(MousePress); FIELD(KeyboardPress); FIELD(ShowCursor); FIELD(OnlyEscKeyExit);
  FIELD(AllMonitors); FIELD(Interactive); FIELD(PanZoom); FIELD(PanZoomAmount);
  FIELD(FlashList);
  FIELD(FlashRandom); FIELD(FlashSize); FIELD(FlashQuality); FIELD(FlashColor); FIELD(FlashMute);
  FIELD(FlashStopTime); FIELD(FlashDownloadTime); FIELD(FlashPreview); FIELD(VideoList);
  FIELD(VideoRandom); FIELD(VideoSize); FIELD(VideoMute); FIELD(VideoDownloadTime);
  FIELD(VideoShowStatus); FIELD(VideoPreview); FIELD(WebList); FIELD(WebRandom); FIELD(WebImage);
  FIELD(WebSound); FIELD(WebVideo); FIELD(WebScript); FIELD(WebActiveX); FIELD(WebOffline);
  FIELD(WebHideScrollBar); FIELD(WebFlatBorder); FIELD(WebStopPopup); FIELD(WebInterval);
  FIELD(WebMaxInterval); FIELD(WebShowStatus); FIELD(ScrName); FIELD(RandomPosition);
  FIELD(BuildName); FIELD(BuildAuthor); FIELD(BuildWebsite); FIELD(BuildEmail); FIELD(IconFile);
  FIELD(ImageEncrypt); FIELD(HideDaskelText); FIELD(Build_NotCreateIcons);
  FIELD(Build_DisableSetupPrompt); FIELD(Build_AddPassword); FIELD(NoUserSetting);
  FIELD(ScratchPictureFile); FIELD(Back_Mode_UseColor); FIELD(Back_Image_UseTiled);
  FIELD(Back_Image_Filename); FIELD(Back_Image_Path); FIELD(Author); FIELD(Website);
  FIELD(ScrEmail); FIELD(MediaPlayerMp3); FIELD(TransparentMode); FIELD(TransparentModeColor);
  FIELD(ShowSplash); FIELD(SplashImage);
#undef FIELD
}

}  // namespace imagesaver
