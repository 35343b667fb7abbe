/*
 * Moves the saver's settings into the dialog's controls and back. The constructor puts defaults in
 * the view, FormShow overwrites them from the settings record, and _BtnOKClick copies the controls
 * into the same record before saving it. FormShow has to run before OK is handled, or the defaults
 * would be stored as the user's choices. The remaining handlers keep the exit boxes consistent,
 * open links and drag the window.
 */
#include "ImageConfigFormP/ImageConfigFormP.h"

#include <utility>

#include "ImageConfigFormP/DialogText.h"

namespace imagesaver {

using C = TConfigControl;

// The view, settings, file system and shell are kept as references, so they must outlive the form.
TDistributeConfigForm::TDistributeConfigForm(IConfigFormView& view, TSaverSetting& settings,
                                             std::function<bool()> saveSettings, std::string builderDirectory,
                                             IFileSystem& files, IShell& shell)
    : view_(view),
      settings_(settings),
      saveSettings_(std::move(saveSettings)),
      builderDirectory_(std::move(builderDirectory)),
      files_(files),
      shell_(shell) {
  view_.SetChecked(C::OriginalRadio, true);
  view_.SetChecked(C::NormalizeRadio, true);
  view_.SetChecked(C::PlayMusicCheck, false);
  view_.SetChecked(C::CaptionCheck, false);
  view_.SetSelectedColor(0);
  view_.SetText(C::IntervalEdit, "3");
  view_.SetText(C::SpeedEdit, "4");
  const std::string maker = MakerWebsite;
  const std::size_t scheme = maker.find("://");
  // The label shows the address without its scheme, while the hint keeps it whole because a click
  // opens the hint.
  view_.SetText(C::_TextWebsite, scheme == std::string::npos ? maker : maker.substr(scheme + 3));
  view_.SetHint(C::_TextWebsite, maker);
}

void TDistributeConfigForm::FormShow() {
  view_.SetActivePage(TConfigPage::Options);

  view_.SetText(C::AuthorLabel, settings_.Author);
  view_.SetText(C::WebsiteLabel, settings_.Website);
  view_.SetText(C::title_label, settings_.ScrName);

  const std::string readme = builderDirectory_ + ReadmeFileName;
  if (files_.FileExists(readme)) {
    if (auto contents = files_.ReadFile(readme)) view_.SetText(C::Memo1, MemoTextOf(*contents));
  }

  // Checking one button of the pair is enough, as the view unchecks the others in its group.
  view_.SetChecked(settings_.StetchImage ? C::StretchRadio : C::OriginalRadio, true);
  view_.SetChecked(settings_.RandomImage ? C::RandomizeRadio : C::NormalizeRadio, true);
  view_.SetSelectedColor(settings_.BackgroundColor);
  // A stored value outside the edit's range is shown at the nearest bound: an interval of 5000
  // appears as 1000, and OK then stores 1000.
  view_.SetText(C::IntervalEdit, std::to_string(ClampToRange(settings_.ImageInterval, IntervalRange)));
  view_.SetText(C::SpeedEdit, std::to_string(ClampToRange(settings_.EffectSpeed2, SpeedRange)));

  view_.SetVisible(C::PlayMusicCheck, !settings_.MusicList.empty());
  view_.SetVisible(C::CaptionCheck, settings_.Position != 0);
  // A box hidden above is not loaded from the settings and keeps the state it already had. The
  // caption box shows the opposite of ForceHide, and OK inverts it again.
  if (view_.Visible(C::CaptionCheck)) view_.SetChecked(C::CaptionCheck, !settings_.ForceHide);
  if (view_.Visible(C::PlayMusicCheck)) view_.SetChecked(C::PlayMusicCheck, settings_.PlayMusic);

  view_.SetChecked(C::MouseMoveCheck, settings_.MouseMove);
  view_.SetChecked(C::MousePressCheck, settings_.MousePress);
  view_.SetChecked(C::KeyboardCheck, settings_.KeyboardPress);
  view_.SetChecked(C::ShowCursorCheck, settings_.ShowCursor);
  view_.SetChecked(C::EscKeyCheck, settings_.OnlyEscKeyExit);

  // Has to follow the loading of the check boxes, since it works out the enabled states from them.
  ShowCursorCheckClick();

  view_.SetVisible(C::_TextWebsite, !settings_.HideDaskelText);
  view_.SetVisible(C::_Textdaskel, !settings_.HideDaskelText);

  if (settings_.NoUserSetting) {
    view_.SetTabVisible(TConfigPage::Options, false);
    view_.SetTabVisible(TConfigPage::ExitConditions, false);
    // Reads the memo, so the read-me must already have been loaded.
    if (view_.Text(C::Memo1).empty()) view_.SetTabVisible(TConfigPage::Readme, false);
    view_.SetActivePage(TConfigPage::Readme);
  }

  view_.SetHintPause(100);
  view_.SetVisible(C::CaptionLabel, !settings_.HideDaskelText);

  // The hint takes the full address before the label loses its first seven characters, so the link
  // still opens with its scheme.
  view_.SetHint(C::WebsiteLabel, view_.Text(C::WebsiteLabel));
  if (StartsWithNoCase(view_.Text(C::WebsiteLabel), "http://"))
    view_.SetText(C::WebsiteLabel, view_.Text(C::WebsiteLabel).substr(7, 100));
  const bool hasEmail = !settings_.ScrEmail.empty();
  const bool hasWebsite = !settings_.Website.empty();
  // With both an address and an email, the author's name becomes the mail link. With only an
  // email, the website label carries it instead. With neither, the author label moves to the
  // website label's height.
  if (hasEmail && hasWebsite) {
    view_.CopyLinkLook(C::AuthorLabel, C::WebsiteLabel);
    view_.SetHint(C::AuthorLabel, "mailto:" + settings_.ScrEmail);
  }
  if (hasEmail && !hasWebsite) {
    view_.SetHint(C::WebsiteLabel, "mailto:" + settings_.ScrEmail);
    view_.SetText(C::WebsiteLabel, settings_.ScrEmail);
  }
  if (!hasEmail && !hasWebsite) view_.SetTop(C::AuthorLabel, view_.Top(C::WebsiteLabel));
}

// The whole record is updated first because saveSettings_ takes no arguments and can only be told
// of the choices through it.
void TDistributeConfigForm::_BtnOKClick() {
  settings_.MouseMove = view_.Checked(C::MouseMoveCheck);
  settings_.MousePress = view_.Checked(C::MousePressCheck);
  settings_.KeyboardPress = view_.Checked(C::KeyboardCheck);
  settings_.ShowCursor = view_.Checked(C::ShowCursorCheck);
  settings_.OnlyEscKeyExit = view_.Checked(C::EscKeyCheck);
  settings_.BackgroundColor = view_.SelectedColor();
  settings_.ImageInterval = SpinEditValue(view_.Text(C::IntervalEdit), IntervalRange);
  settings_.StetchImage = view_.Checked(C::StretchRadio);
  settings_.RandomImage = view_.Checked(C::RandomizeRadio);
  settings_.EffectSpeed2 = SpinEditValue(view_.Text(C::SpeedEdit), SpeedRange);
  settings_.PlayMusic = view_.Checked(C::PlayMusicCheck);
  settings_.ForceHide = !view_.Checked(C::CaptionCheck);
  // A save that failed is said, and the dialog stays, so the user can try
  // again or cancel knowing the settings are as they were.
  if (saveSettings_ && !saveSettings_()) {
    view_.ShowWarning(kSaveFailedText);
    return;
  }
  view_.Close();
}

void TDistributeConfigForm::Button1Click() { view_.Close(); }

void TDistributeConfigForm::ShowCursorCheckClick() {
  // The three input boxes can be changed only while both the cursor box and the Esc box are clear.
  // Their check marks stay as they are when disabled.
  const bool enabled = !view_.Checked(C::ShowCursorCheck) && !view_.Checked(C::EscKeyCheck);
  view_.SetEnabled(C::MouseMoveCheck, enabled);
  view_.SetEnabled(C::MousePressCheck, view_.Enabled(C::MouseMoveCheck));
  view_.SetEnabled(C::KeyboardCheck, view_.Enabled(C::MouseMoveCheck));
}

void TDistributeConfigForm::_TextWebsiteClick(TConfigControl sender) {
  // The address comes from the clicked label's hint, not its text; a hint that OpenableLink
  // rejects does nothing.
  if (auto address = OpenableLink(view_.Hint(sender))) shell_.Open(*address);
}

void TDistributeConfigForm::Image1MouseDown(int x, int y) {
  Dragging = true;
  DragStartX = x;
  DragStartY = y;
}

void TDistributeConfigForm::Image1MouseMove(int x, int y) {
  if (!Dragging) return;
  // The start point stays fixed during a drag, which needs x and y measured from something that
  // moves with the window. Pressed at x 10 and moved to 15, the window shifts by 5 and the pointer
  // is at 10 again.
  view_.SetWindowLeft(view_.WindowLeft() + x - DragStartX);
  view_.SetWindowTop(view_.WindowTop() + y - DragStartY);
}

void TDistributeConfigForm::Image1MouseUp(int, int) { Dragging = false; }

}  // namespace imagesaver
