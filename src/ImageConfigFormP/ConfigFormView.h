#pragma once
// The settings dialog as its logic sees it: named controls with text, hint,
// visibility, enabled state, check mark and position, plus the few things
// that belong to the window as a whole. The Windows port implements it with
// real controls; tests implement it with plain fields.
#include <string>

#include "graphics/Geometry.h"

namespace imagesaver {

// Every control of the dialog, in declaration order.
enum class TConfigControl {
  PageControl1,
  TabSheet1,
  TabSheet2,
  FlatGroupBox1,
  OriginalRadio,
  StretchRadio,
  FlatGroupBox5,
  Label5,
  Label6,
  Label7,
  BackcolorCb,
  IntervalEdit,
  SpeedEdit,
  FlatGroupBox2,
  NormalizeRadio,
  RandomizeRadio,
  PlayMusicCheck,
  CaptionCheck,
  Memo1,
  TabSheet4,
  FlatGroupBox6,
  MouseMoveCheck,
  MousePressCheck,
  KeyboardCheck,
  ShowCursorCheck,
  _BtnOK,
  Button1,
  Image1,
  Shape1,
  AuthorLabel,
  WebsiteLabel,
  title_label,
  _TextWebsite,
  _Textdaskel,
  CaptionLabel,
  EscKeyCheck,
};
inline constexpr int ConfigControlCount = static_cast<int>(TConfigControl::EscKeyCheck) + 1;

// The pages of PageControl1, in tab order.
enum class TConfigPage { Options, ExitConditions, Readme };

class IConfigFormView {
 public:
  virtual ~IConfigFormView() = default;

  virtual void SetActivePage(TConfigPage page) = 0;
  // A page whose tab is hidden cannot be chosen by the user.
  virtual void SetTabVisible(TConfigPage page, bool visible) = 0;

  // Labels, edits (a spin edit's text is its value) and the read-me memo.
  virtual void SetText(TConfigControl control, const std::string& text) = 0;
  virtual std::string Text(TConfigControl control) const = 0;
  virtual void SetHint(TConfigControl control, const std::string& hint) = 0;
  virtual std::string Hint(TConfigControl control) const = 0;
  virtual void SetVisible(TConfigControl control, bool visible) = 0;
  virtual bool Visible(TConfigControl control) const = 0;
  virtual void SetEnabled(TConfigControl control, bool enabled) = 0;
  virtual bool Enabled(TConfigControl control) const = 0;
  // Check boxes and radio buttons. Checking a radio button unchecks the
  // others of its group.
  virtual void SetChecked(TConfigControl control, bool checked) = 0;
  virtual bool Checked(TConfigControl control) const = 0;
  // The colour drop-down.
  virtual void SetSelectedColor(TColor color) = 0;
  virtual TColor SelectedColor() const = 0;
  // Top edge of a control in its parent, pixels.
  virtual void SetTop(TConfigControl control, int top) = 0;
  virtual int Top(TConfigControl control) const = 0;
  // Gives a label the font, cursor and click handler of another label, so
  // that it looks and acts as a link.
  virtual void CopyLinkLook(TConfigControl target, TConfigControl source) = 0;
  // How long the pointer rests on a control before its hint shows.
  virtual void SetHintPause(int milliseconds) = 0;

  // The window's top-left corner on the desktop.
  virtual int WindowLeft() const = 0;
  virtual int WindowTop() const = 0;
  virtual void SetWindowLeft(int left) = 0;
  virtual void SetWindowTop(int top) = 0;
  virtual void Close() = 0;
  // A message the user must acknowledge, over the dialog.
  virtual void ShowWarning(const std::string& text) = 0;
};

class TDistributeConfigForm;

// The dialog's window as a port makes it: the view, and the form whose
// handlers its controls call.
class ISettingsWindow {
 public:
  virtual ~ISettingsWindow() = default;
  virtual IConfigFormView& View() = 0;
  virtual void AttachForm(TDistributeConfigForm* form) = 0;
  // Shows the dialog and runs its messages until it closes.
  virtual void ShowAndRun() = 0;
};

}  // namespace imagesaver
