// The settings dialog as a real window: a borderless 442 x 342 window covered
// by its frame picture, the labels drawn on the picture, a tab control with
// three pages of flat-drawn controls, and OK and Cancel.
#include "ImageConfigFormP/ColorNames.h"
#include "ImageConfigFormP/DialogText.h"
#include "ImageConfigFormP/ImageConfigFormP.h"
#include "SettingsDialogWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <array>
#include <memory>
#include <vector>

#include "SettingsDialogPaint.h"

namespace imagesaver {

namespace {

using C = TConfigControl;

// The window, the frame picture and the paint buffer all use this size. The window has no frame,
// so its client area is just as large.
constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;
constexpr const char* kCaption = "Image Saver Setting";
constexpr const char* kMainClass = "TDistributeConfigForm";
constexpr const char* kPageClass = "ImageSaverConfigPage";
constexpr const char* kSpinClass = "ImageSaverSpinButtons";
// A control's id is this base plus its enumerator, which keeps clear of IDOK and IDCANCEL. Spin
// buttons count from 300 in the same way, so the two ranges stay apart as long as there are no
// more than 200 controls.
constexpr int kControlIdBase = 100;
constexpr int kSpinIdBase = 300;
constexpr int kSpinWidth = 15;

// OK takes the standard id, because Enter in a dialog arrives as IDOK. ControlOfId is the way
// back; change both together.
int IdOf(C c) { return c == C::_BtnOK ? IDOK : kControlIdBase + static_cast<int>(c); }

// A label drawn on the frame picture. Labels are no windows, as in the form
// they come from: the picture shows through them.
struct Label {
  // In the main window's client coordinates. With autoSize only the left and top corner counts for
  // the width: LabelRect measures the text each time.
  RECT rect{};
  bool autoSize = true;
  UINT align = DT_LEFT;
  HFONT font = nullptr;
  COLORREF color = 0;
  std::string text, hint;
  bool visible = true;
  // Makes LinkAt find the label, which gives it the hand cursor and clicks.
  bool link = false;
};

// Painted by PaintPage and not a window. The page number is an index into kPages, as in the two
// structs below.
struct GroupBox {
  int page;
  RECT rect;
  const char* caption;
};

struct PageLabel {
  int page;
  int x, y;
  const char* text;
};

// The rectangle is in page coordinates. The radio flag decides in OnCommand whether a click sets
// the button or toggles it.
struct ItemDef {
  C id;
  int page;
  int x, y, w, h;
  const char* text;
  bool radio;
};

// Pages in tab order and the page each one is.
constexpr TConfigPage kPages[] = {TConfigPage::Options, TConfigPage::ExitConditions, TConfigPage::Readme};
// Same order as kPages, pages_, tabVisible_ and sheetOf in Create: one index serves them all.
constexpr const char* kPageTitles[] = {"Options", "Exit Conditions", "Readme"};

// Positions are the form's, in page coordinates (a group's children are
// placed by adding the group's corner).
constexpr GroupBox kGroups[] = {
    {0, {212, 15, 212 + 167, 15 + 50}, "Image Size"},
    {0, {10, 15, 10 + 191, 15 + 102}, "Transition Setting"},
    {0, {212, 71, 212 + 167, 71 + 46}, "Image Sequence"},
    {1, {18, 11, 18 + 255, 11 + 96}, "Saver Exit Conditions"},
};
// The sums are the group's corner plus the offset inside it: "Effect Speed:" in the group at (10,
// 15) lands at (20, 90).
constexpr PageLabel kPageLabels[] = {
    {0, 10 + 10, 15 + 23, "Background Color: "},
    {0, 10 + 10, 15 + 50, "Image Interval (secs):"},
    {0, 10 + 10, 15 + 75, "Effect Speed:"},
};
// In tab order.
constexpr ItemDef kItems[] = {
    {C::OriginalRadio, 0, 212 + 8, 15 + 24, 81, 17, "Original Size", true},
    {C::StretchRadio, 0, 212 + 92, 15 + 24, 65, 17, "Stretch", true},
    {C::NormalizeRadio, 0, 212 + 8, 71 + 20, 93, 17, "Normalize", true},
    {C::RandomizeRadio, 0, 212 + 92, 71 + 20, 65, 17, "Shuffle", true},
    {C::PlayMusicCheck, 0, 20, 126, 141, 17, "Play background music", false},
    {C::CaptionCheck, 0, 20, 146, 141, 17, "Show Image Caption", false},
    {C::MouseMoveCheck, 1, 18 + 20, 11 + 21, 181, 17, "Mouse Move Event", false},
    {C::MousePressCheck, 1, 18 + 20, 11 + 45, 173, 17, "Mouse Button Press", false},
    {C::KeyboardCheck, 1, 18 + 20, 11 + 69, 173, 17, "Keyboard Button Press", false},
    {C::ShowCursorCheck, 1, 30, 115, 257, 17, "Show mouse cursor && Ignore mouse events", false},
    {C::EscKeyCheck, 1, 30, 136, 257, 17, "Exit only when press ESC key ", false},
};
constexpr RECT kBackcolorRect{10 + 112, 15 + 19, 10 + 112 + 69, 15 + 19 + 22};
// The outer edge of a number field: PaintPage paints its white ground and border, and Create sets
// a borderless edit and a spin window inside. This one runs from (134, 61) to (191, 81).
constexpr RECT kIntervalRect{10 + 124, 15 + 46, 10 + 124 + 57, 15 + 46 + 20};
constexpr RECT kSpeedRect{10 + 124, 15 + 72, 10 + 124 + 57, 15 + 72 + 20};

// The boxes whose clicks are also passed on to the form, after the tick has changed.
bool IsExitBox(C c) {
  return c == C::MouseMoveCheck || c == C::MousePressCheck || c == C::KeyboardCheck || c == C::ShowCursorCheck ||
         c == C::EscKeyCheck;
}

// A negative height asks for the height of the characters without the font's internal leading. The
// caller owns the font; those made in Create are deleted by the destructor.
HFONT MakeFont(const char* face, int height, bool underline = false) {
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// Window and form view in one object. The form reads and writes controls by enumerator, and
// OnCommand and OnMain turn user actions into calls on the form. An enumerator stands for a label
// painted on the picture (isLabel_), a real window (windows_) or just a shown_ flag, and the
// setters choose their way by that. The order of use is Create, AttachForm, ShowAndRun.
class TConfigWindow final : public ISettingsWindow, public IConfigFormView {
 public:
  explicit TConfigWindow(HINSTANCE instance) : instance_(instance) {}
  ~TConfigWindow() override;

  bool Create();
  IConfigFormView& View() override { return *this; }
  void AttachForm(TDistributeConfigForm* form) override { form_ = form; }
  void ShowAndRun() override;

  // IConfigFormView
  void SetActivePage(TConfigPage page) override;
  void SetTabVisible(TConfigPage page, bool visible) override;
  void SetText(C control, const std::string& text) override;
  std::string Text(C control) const override;
  void SetHint(C control, const std::string& hint) override;
  std::string Hint(C control) const override;
  void SetVisible(C control, bool visible) override;
  bool Visible(C control) const override;
  void SetEnabled(C control, bool enabled) override;
  bool Enabled(C control) const override;
  void SetChecked(C control, bool checked) override;
  bool Checked(C control) const override;
  void SetSelectedColor(TColor color) override;
  TColor SelectedColor() const override;
  void SetTop(C control, int top) override;
  int Top(C control) const override;
  void CopyLinkLook(C target, C source) override;
  void SetHintPause(int milliseconds) override;
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowLeft(int left) override;
  void SetWindowTop(int top) override;
  void Close() override;
  void ShowWarning(const std::string& text) override;

 private:
  static LRESULT CALLBACK MainProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK PageProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SpinProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ComboProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnMain(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnPage(HWND, UINT, WPARAM, LPARAM);
  void OnCommand(int id, int code, HWND control);
  void PaintMain(HDC dc);
  void PaintPage(HDC dc, int page);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void PaintCombo(HWND combo);
  void PaintSpin(HWND spin);
  void StepSpin(C edit, int delta);
  void ShowPage(int page);
  void RebuildTabs();
  void UpdateTools();
  void SwitchPage(int step);

  Label* LabelOf(C c);
  const Label* LabelOf(C c) const;
  HWND WindowOf(C c) const;
  RECT LabelRect(const Label& label) const;
  C LinkAt(POINT p) const;
  C ControlOfId(int id) const;
  // Any control other than SpeedEdit gets the interval's range.
  TSpinRange RangeOf(C edit) const { return edit == C::SpeedEdit ? SpeedRange : IntervalRange; }

  HINSTANCE instance_;
  // Not owned, and null until AttachForm. Messages already arrive during Create, so the handlers
  // test it before each use.
  TDistributeConfigForm* form_ = nullptr;
  HWND main_ = nullptr;
  HWND tabs_ = nullptr;
  HWND tooltip_ = nullptr;
  // Child windows of the tab control, indexed like kPages.
  std::array<HWND, 3> pages_{};
  std::array<bool, 3> tabVisible_{true, true, true};
  // A page index, not a tab position: the two differ once a tab is hidden.
  int activePage_ = 0;
  // Null for controls that have no window, such as labels and group boxes.
  std::array<HWND, ConfigControlCount> windows_{};
  // The only record of the ticks: an owner-drawn button keeps no check state of its own.
  std::array<bool, ConfigControlCount> checked_{};
  // What was asked for by SetVisible, kept apart from the window's state because a control on a
  // hidden page does not count as visible to Windows.
  std::array<bool, ConfigControlCount> shown_{};
  std::array<Label, ConfigControlCount> labels_{};
  std::array<bool, ConfigControlCount> isLabel_{};
  HWND spinButtons_[2]{};
  HBITMAP picture_ = nullptr;
  HFONT defaultFont_ = nullptr, titleFont_ = nullptr, linkFont_ = nullptr, makerFont_ = nullptr;
  HBRUSH pageBrush_ = nullptr;
  // The class procedures that EditProc and ComboProc pass messages on to. Both edits are of one
  // class, so one pointer serves them.
  WNDPROC editProc_ = nullptr, comboProc_ = nullptr;
  // The link the left button went down on. Image1 stands for "no link" here, in LinkAt and in
  // ControlOfId.
  C pressedLink_ = C::Image1;
  bool closed_ = false;
  // True while OnCommand itself rewrites an edit, so the change it causes is not filtered again.
  bool filtering_ = false;
  // The step of the spin button being held, 1 or -1; 0 when none is held.
  int spinDelta_ = 0;
  C spinEdit_ = C::IntervalEdit;
  // What PaintCombo last drew. A selection is -1 or higher, so -2 differs from any and makes the
  // first message ask for a repaint.
  int comboPaintedSel_ = -2;
  bool comboPaintedFocus_ = false;
};

// The windows go before the fonts, bitmap and brush they draw with. The IsWindow tests matter
// because Close may already have destroyed the main window, and the tooltip it owns goes with it.
TConfigWindow::~TConfigWindow() {
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
  for (HFONT f : {defaultFont_, titleFont_, linkFont_, makerFont_})
    if (f) DeleteObject(f);
  if (picture_) DeleteObject(picture_);
  if (pageBrush_) DeleteObject(pageBrush_);
}

Label* TConfigWindow::LabelOf(C c) { return isLabel_[static_cast<int>(c)] ? &labels_[static_cast<int>(c)] : nullptr; }
const Label* TConfigWindow::LabelOf(C c) const {
  return isLabel_[static_cast<int>(c)] ? &labels_[static_cast<int>(c)] : nullptr;
}
HWND TConfigWindow::WindowOf(C c) const { return windows_[static_cast<int>(c)]; }

C TConfigWindow::ControlOfId(int id) const {
  if (id == IDOK) return C::_BtnOK;
  const int index = id - kControlIdBase;
  // An id outside the range, such as IDCANCEL (2 - 100 = -98), gives Image1.
  if (index >= 0 && index < ConfigControlCount) return static_cast<C>(index);
  return C::Image1;
}

bool TConfigWindow::Create() {
  // The tab control's class must be loaded before a window of it can be created below.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSEXA main{};
  main.cbSize = sizeof main;
  main.style = CS_DBLCLKS;
  main.lpfnWndProc = MainProc;
  main.hInstance = instance_;
  main.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(1));
  main.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  main.lpszClassName = kMainClass;
  // The results of the registrations are ignored: for a second dialog in the same process they
  // fail because the classes exist, and those are then used.
  RegisterClassExA(&main);
  WNDCLASSEXA page{};
  page.cbSize = sizeof page;
  page.lpfnWndProc = PageProc;
  page.hInstance = instance_;
  page.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  page.lpszClassName = kPageClass;
  RegisterClassExA(&page);
  WNDCLASSEXA spin{};
  spin.cbSize = sizeof spin;
  spin.lpfnWndProc = SpinProc;
  spin.hInstance = instance_;
  spin.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  spin.lpszClassName = kSpinClass;
  RegisterClassExA(&spin);

  // The fonts must exist before the controls, which receive theirs as soon as they are created.
  defaultFont_ = MakeFont("MS Sans Serif", -11);
  titleFont_ = MakeFont("Comic Sans MS", -19);
  linkFont_ = MakeFont("MS Sans Serif", -12, true);
  makerFont_ = MakeFont("MS Sans Serif", -12, true);
  pageBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

  // Centred on the primary screen: at 1920 x 1080 the corner lies at (739, 369).
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kClientWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kClientHeight) / 2;
  // The last argument carries this to MainProc, which stores it at WM_NCCREATE. Until the call
  // returns, main_ is still null, so code reached from creation messages cannot rely on it.
  main_ = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainClass, kCaption,
                          WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, left, top, kClientWidth,
                          kClientHeight, nullptr, nullptr, instance_, this);
  if (!main_) return false;

  HDC screen = GetDC(main_);
  picture_ = flat::MakeFramePicture(screen, kClientWidth, kClientHeight);
  ReleaseDC(main_, screen);

  // Fills in one label and marks its enumerator as a label; from then on LabelOf finds it and the
  // setters no longer look for a window.
  auto label = [&](C c, RECT rect, bool autoSize, UINT align, HFONT font, COLORREF color, std::string text) {
    Label& l = labels_[static_cast<int>(c)];
    isLabel_[static_cast<int>(c)] = true;
    l.rect = rect;
    l.autoSize = autoSize;
    l.align = align;
    l.font = font;
    l.color = color;
    l.text = std::move(text);
  };
  label(C::CaptionLabel, {44, 8, 44, 8}, true, DT_LEFT, defaultFont_, RGB(0, 0, 0),
        "Daskel Image Screensaver Properties");
  label(C::title_label, {40, 36, 40 + 228, 36 + 26}, false, DT_LEFT, titleFont_, RGB(0, 0, 0), "");
  // Both right-aligned labels end at x = 416 (272 + 144 and 140 + 276), so their texts line up on
  // the right.
  label(C::AuthorLabel, {272, 48, 272 + 144, 48 + 13}, false, DT_RIGHT, defaultFont_, RGB(0, 0, 0), "");
  label(C::WebsiteLabel, {140, 63, 140 + 276, 63 + 13}, false, DT_RIGHT, linkFont_, RGB(0x37, 0x37, 0xFF), "");
  label(C::_Textdaskel, {33, 308, 33, 308}, true, DT_LEFT, defaultFont_, RGB(0x80, 0x80, 0x80), "- Powered by");
  label(C::_TextWebsite, {98, 308, 98, 308}, true, DT_LEFT, makerFont_, RGB(0x80, 0x80, 0x80), "");
  // The author label starts without a link; CopyLinkLook can make it one later.
  labels_[static_cast<int>(C::WebsiteLabel)].link = true;
  labels_[static_cast<int>(C::_TextWebsite)].link = true;

  tabs_ = CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "",
                          WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_TABS, 29, 95, 397, 201,
                          main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(C::PageControl1))), instance_,
                          nullptr);
  windows_[static_cast<int>(C::PageControl1)] = tabs_;
  SendMessageA(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont_), FALSE);
  // Tabs and font go in before the display area is asked for, because the height of the tab row is
  // taken off it.
  RebuildTabs();
  RECT display{0, 0, 397, 201};
  // FALSE turns the control's rectangle, 397 x 201 as created above, into the area left for a
  // page.
  SendMessageA(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const C sheetOf[] = {C::TabSheet1, C::TabSheet4, C::TabSheet2};
  for (int i = 0; i < 3; ++i) {
    // Created hidden; ShowPage shows the active one. WS_EX_CONTROLPARENT lets the Tab key walk
    // into the controls on the page.
    pages_[i] = CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, kPageTitles[i], WS_CHILD | WS_CLIPCHILDREN,
                                display.left, display.top, display.right - display.left,
                                display.bottom - display.top, tabs_, nullptr, instance_, this);
    windows_[static_cast<int>(sheetOf[i])] = pages_[i];
  }

  // Creates a control on a page, or on the main window when pageIndex is below 0, and records it.
  // The order of the calls is the tab order among siblings, so moving a call moves the control for
  // keyboard users.
  auto child = [&](C c, int pageIndex, const char* cls, const char* text, DWORD style, DWORD exStyle, RECT r) {
    HWND w = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, pageIndex < 0 ? main_ : pages_[pageIndex],
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(c))), instance_, nullptr);
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont_), FALSE);
    windows_[static_cast<int>(c)] = w;
    shown_[static_cast<int>(c)] = true;
    return w;
  };

  // Options page, in the form's tab order.
  for (int i = 0; i < 4; ++i) {
    const ItemDef& d = kItems[i];
    child(d.id, d.page, "BUTTON", d.text, BS_OWNERDRAW | WS_TABSTOP, 0, {d.x, d.y, d.x + d.w, d.y + d.h});
    // After the two size radios come the colour box and the number fields, so Tab goes from image
    // size through the transition settings to image sequence.
    if (i == 1) {
      // For a combo box the height of 300 includes the dropped-down list; the closed field is
      // sized separately below.
      HWND combo = child(C::BackcolorCb, 0, "COMBOBOX", "",
                         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 0,
                         {kBackcolorRect.left, kBackcolorRect.top, kBackcolorRect.right, kBackcolorRect.top + 300});
      for (const TNamedColor& named : NamedColors()) {
        const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(named.Name));
        // The colour travels as item data, so painting and SelectedColor need not look it up by
        // name.
        SendMessageA(combo, CB_SETITEMDATA, index, named.Color);
      }
      RECT actual;
      GetWindowRect(combo, &actual);
      const int fieldHeight = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
      // Borders take up the difference between the field and the whole box, so the field is
      // corrected by what the box lacks or exceeds. If the field is 16 and the box 24 high, a
      // wanted 22 gives 14.
      SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   fieldHeight + (kBackcolorRect.bottom - kBackcolorRect.top) - (actual.bottom - actual.top));
      // ComboProc needs both the old procedure and the pointer in GWLP_USERDATA, which it uses
      // without a test: set them before the combo can receive another message.
      comboProc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboProc)));
      SetWindowLongPtrA(combo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      int spinIndex = 0;
      for (auto [edit, r] : {std::pair{C::IntervalEdit, kIntervalRect}, std::pair{C::SpeedEdit, kSpeedRect}}) {
        // Inside the interval field from 134 to 191 the edit takes x 137 to 174 and the spin
        // window 175 to 190, which leaves the painted border free on all sides.
        HWND e = child(edit, 0, "EDIT", "", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 0,
                       {r.left + 3, r.top + 3, r.right - kSpinWidth - 2, r.bottom - 2});
        // Nine digits at most, so a typed number fits in an int.
        SendMessageA(e, EM_LIMITTEXT, 9, 0);
        editProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
        SetWindowLongPtrA(e, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The id is the spin base plus the edit's enumerator; SpinProc works out from it which
        // edit to step.
        spinButtons_[spinIndex++] = CreateWindowExA(
            0, kSpinClass, "", WS_CHILD | WS_VISIBLE, r.right - kSpinWidth - 1, r.top + 1, kSpinWidth,
            r.bottom - r.top - 2, pages_[0],
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinIdBase + static_cast<int>(edit))), instance_, this);
      }
    }
  }
  // The remaining check boxes follow, in the order of the table.
  for (int i = 4; i < static_cast<int>(std::size(kItems)); ++i) {
    const ItemDef& d = kItems[i];
    child(d.id, d.page, "BUTTON", d.text, BS_OWNERDRAW | WS_TABSTOP, 0, {d.x, d.y, d.x + d.w, d.y + d.h});
  }
  // "Normalize" is wider than the gap to "Shuffle": it goes behind it.
  SetWindowPos(WindowOf(C::NormalizeRadio), WindowOf(C::RandomizeRadio), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  HWND memo = child(C::Memo1, 2, "EDIT", "",
                    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
                    {0, 0, display.right - display.left, display.bottom - display.top});
  // Zero does not forbid text: it raises the control's limit to the largest it supports.
  SendMessageA(memo, EM_LIMITTEXT, 0, 0);

  // Created after the tab control, so the two buttons come last in the tab order.
  child(C::_BtnOK, -1, "BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {265, 305, 265 + 73, 305 + 25});
  child(C::Button1, -1, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, {349, 305, 349 + 73, 305 + 25});
  // These are painted or are plain containers and do not pass through child, so their flag is set
  // here; otherwise Visible would report them as hidden.
  for (C c : {C::FlatGroupBox1, C::FlatGroupBox2, C::FlatGroupBox5, C::FlatGroupBox6, C::Label5, C::Label6,
              C::Label7, C::Image1, C::Shape1, C::TabSheet1, C::TabSheet2, C::TabSheet4})
    shown_[static_cast<int>(c)] = true;

  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, main_, nullptr, instance_,
                             nullptr);
  for (C c : {C::AuthorLabel, C::WebsiteLabel, C::_TextWebsite}) {
    TOOLINFOA tool{};
    // The size of the oldest structure, which older and newer versions of the common controls both
    // accept.
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    // The tooltip watches the main window's mouse messages itself. The tools start with an empty
    // rectangle and get their place from UpdateTools.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = main_;
    tool.uId = IdOf(c);
    // The text is asked for when a hint is about to show, through TTN_GETDISPINFOA in OnMain, so a
    // changed hint needs no message to the tooltip.
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  ShowPage(0);
  return true;
}

// A modal loop of its own: it runs until WM_DESTROY sets closed_. No quit message is posted for
// that, so a message loop that runs afterwards is not ended by the dialog.
void TConfigWindow::ShowAndRun() {
  ShowWindow(main_, SW_SHOW);
  UpdateWindow(main_);
  SetForegroundWindow(main_);
  if (HWND first = GetNextDlgTabItem(main_, nullptr, FALSE)) SetFocus(first);
  MSG msg;
  while (!closed_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Caught ahead of IsDialogMessageA, which would take Ctrl+Tab as a key of its own. The window
    // test leaves other windows of the thread alone.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
        (msg.hwnd == main_ || IsChild(main_, msg.hwnd))) {
      SwitchPage((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
      continue;
    }
    // Gives the plain window a dialog's keys: Tab, arrows, access keys, Enter through DM_GETDEFID
    // and Escape as IDCANCEL. What it handles must not be dispatched again.
    if (IsDialogMessageA(main_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// --- pages and tabs ------------------------------------------------------------

void TConfigWindow::RebuildTabs() {
  // Starts afresh and leaves no tab selected, so callers follow it with ShowPage.
  SendMessageA(tabs_, TCM_DELETEALLITEMS, 0, 0);
  int item = 0;
  for (int i = 0; i < 3; ++i) {
    if (!tabVisible_[i]) continue;
    TCITEMA tab{};
    tab.mask = TCIF_TEXT | TCIF_PARAM;
    tab.pszText = const_cast<char*>(kPageTitles[i]);
    // Ties the tab to its page. With "Exit Conditions" hidden, the tab at position 1 carries page
    // 2.
    tab.lParam = i;
    SendMessageA(tabs_, TCM_INSERTITEMA, item++, reinterpret_cast<LPARAM>(&tab));
  }
}

void TConfigWindow::ShowPage(int page) {
  activePage_ = page;
  const int count = static_cast<int>(SendMessageA(tabs_, TCM_GETITEMCOUNT, 0, 0));
  // Stays -1 when the page's tab is hidden: the page is then shown with no tab selected.
  int selected = -1;
  for (int item = 0; item < count; ++item) {
    TCITEMA tab{};
    tab.mask = TCIF_PARAM;
    SendMessageA(tabs_, TCM_GETITEMA, item, reinterpret_cast<LPARAM>(&tab));
    if (tab.lParam == page) selected = item;
  }
  // Setting the selection by message sends no TCN_SELCHANGE, so this does not call ShowPage again.
  SendMessageA(tabs_, TCM_SETCURSEL, selected, 0);
  HWND focus = GetFocus();
  bool focusLost = false;
  for (int i = 0; i < 3; ++i) {
    // Tested before the page is hidden, while the focus can still be found in it.
    if (i != page && pages_[i] && (focus == pages_[i] || IsChild(pages_[i], focus))) focusLost = true;
    if (pages_[i]) ShowWindow(pages_[i], i == page ? SW_SHOW : SW_HIDE);
  }
  // Keeps the keyboard from being left on a hidden page. Before the dialog is on screen this is
  // skipped; ShowAndRun sets the first focus.
  if (focusLost && IsWindowVisible(main_))
    if (HWND next = GetNextDlgTabItem(main_, nullptr, FALSE)) SetFocus(next);
}

void TConfigWindow::SwitchPage(int step) {
  std::vector<int> visible;
  for (int i = 0; i < 3; ++i)
    if (tabVisible_[i]) visible.push_back(i);
  // With one visible tab or none there is nowhere to go.
  if (visible.size() < 2) return;
  std::size_t at = 0;
  for (std::size_t i = 0; i < visible.size(); ++i)
    if (visible[i] == activePage_) at = i;
  // Adding the size before the step lets -1 wrap round: from the first of three, (0 + 3 - 1) % 3
  // gives 2. If the active page has no tab, counting starts from the first visible one.
  ShowPage(visible[(at + visible.size() + step) % visible.size()]);
}

void TConfigWindow::SetActivePage(TConfigPage page) {
  for (int i = 0; i < 3; ++i)
    if (kPages[i] == page) ShowPage(i);
}

void TConfigWindow::SetTabVisible(TConfigPage page, bool visible) {
  for (int i = 0; i < 3; ++i)
    if (kPages[i] == page) tabVisible_[i] = visible;
  RebuildTabs();
  // Restores the selection that the rebuild dropped. The active page stays in view even if it is
  // the one whose tab was just hidden.
  ShowPage(activePage_);
}

// --- controls ---------------------------------------------------------------

RECT TConfigWindow::LabelRect(const Label& label) const {
  // Measured anew on each call, as text, font and position can change. A fixed-width label keeps
  // its full width, however short its text; just the height may grow.
  RECT r = label.rect;
  HDC dc = GetDC(main_);
  HGDIOBJ old = SelectObject(dc, label.font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  if (label.autoSize) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, label.text.c_str(), static_cast<int>(label.text.size()), &extent);
    r.right = r.left + extent.cx;
  }
  // A label as tall as its font, so an underline is never cut off.
  if (r.bottom - r.top < metrics.tmHeight) r.bottom = r.top + metrics.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(main_, dc);
  return r;
}

void TConfigWindow::SetText(C control, const std::string& text) {
  if (Label* label = LabelOf(control)) {
    // The old and the new area are both repainted: a shorter text would otherwise leave the end of
    // the longer one on the picture.
    RECT before = LabelRect(*label);
    label->text = text;
    RECT after = LabelRect(*label);
    InvalidateRect(main_, &before, FALSE);
    InvalidateRect(main_, &after, FALSE);
    // The hint's area follows the label's new size.
    UpdateTools();
    return;
  }
  if (HWND w = WindowOf(control)) SetWindowTextA(w, text.c_str());
}

std::string TConfigWindow::Text(C control) const {
  if (const Label* label = LabelOf(control)) return label->text;
  HWND w = WindowOf(control);
  if (!w) return {};
  // One character more for the terminating zero. The reported length may be larger than the text,
  // so the string is cut to what was really copied.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(w)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TConfigWindow::SetHint(C control, const std::string& hint) {
  // Only labels have hints; for other controls the call does nothing.
  if (Label* label = LabelOf(control)) {
    label->hint = hint;
    UpdateTools();
  }
}

std::string TConfigWindow::Hint(C control) const {
  const Label* label = LabelOf(control);
  return label ? label->hint : std::string();
}

void TConfigWindow::SetVisible(C control, bool visible) {
  if (Label* label = LabelOf(control)) {
    label->visible = visible;
    RECT r = LabelRect(*label);
    InvalidateRect(main_, &r, FALSE);
    UpdateTools();
    return;
  }
  // The flag is stored even without a window, so Visible can answer for painted parts too.
  shown_[static_cast<int>(control)] = visible;
  if (HWND w = WindowOf(control)) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
}

bool TConfigWindow::Visible(C control) const {
  if (const Label* label = LabelOf(control)) return label->visible;
  return shown_[static_cast<int>(control)];
}

void TConfigWindow::SetEnabled(C control, bool enabled) {
  // Labels and painted parts have no window: the call does nothing for them, and Enabled reports
  // them as enabled.
  if (HWND w = WindowOf(control)) {
    EnableWindow(w, enabled);
    InvalidateRect(w, nullptr, TRUE);
  }
}

bool TConfigWindow::Enabled(C control) const {
  HWND w = WindowOf(control);
  return w ? IsWindowEnabled(w) != FALSE : true;
}

void TConfigWindow::SetChecked(C control, bool checked) {
  checked_[static_cast<int>(control)] = checked;
  const std::pair<C, C> groups[] = {{C::OriginalRadio, C::StretchRadio}, {C::NormalizeRadio, C::RandomizeRadio}};
  for (auto [a, b] : groups) {
    if (control != a && control != b) continue;
    // Checking one radio clears its partner, but clearing one does not check the other. Checking
    // Stretch, for example, unticks Original and moves the tab stop to Stretch.
    if (checked) checked_[static_cast<int>(control == a ? b : a)] = false;
    // As in a dialog, only the checked button of a group is a tab stop.
    for (C radio : {a, b}) {
      HWND w = WindowOf(radio);
      if (!w) continue;
      LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
      style = checked_[static_cast<int>(radio)] ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
      SetWindowLongPtrA(w, GWL_STYLE, style);
      InvalidateRect(w, nullptr, FALSE);
    }
  }
  if (HWND w = WindowOf(control)) InvalidateRect(w, nullptr, FALSE);
}

bool TConfigWindow::Checked(C control) const { return checked_[static_cast<int>(control)]; }

void TConfigWindow::SetSelectedColor(TColor color) {
  HWND combo = WindowOf(C::BackcolorCb);
  // The index into the named colours is used directly as the list position. That holds because
  // Create added them in that order and the list is not sorted.
  int index = NamedColorIndex(color);
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  if (index < 0) {
    // A colour without a name keeps its own entry, so OK saves it unchanged.
    for (int i = static_cast<int>(NamedColors().size()); i < count; ++i)
      if (static_cast<TColor>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == color) index = i;
    if (index < 0) {
      // Reached if no earlier call has added this colour. The new entry goes behind the named
      // ones, where the search above finds it next time.
      const std::string name = ColorDisplayName(color);
      index = static_cast<int>(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
      SendMessageA(combo, CB_SETITEMDATA, index, color);
    }
  }
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  InvalidateRect(combo, nullptr, FALSE);
}

TColor TConfigWindow::SelectedColor() const {
  HWND combo = WindowOf(C::BackcolorCb);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return 0;
  return static_cast<TColor>(SendMessageA(combo, CB_GETITEMDATA, index, 0));
}

void TConfigWindow::SetTop(C control, int top) {
  if (Label* label = LabelOf(control)) {
    RECT before = LabelRect(*label);
    // The height is taken before the top changes, so the label moves without being stretched.
    // Controls that are not labels stay where they are, and Top gives 0 for them.
    const int height = label->rect.bottom - label->rect.top;
    label->rect.top = top;
    label->rect.bottom = top + height;
    RECT after = LabelRect(*label);
    InvalidateRect(main_, &before, FALSE);
    InvalidateRect(main_, &after, FALSE);
    UpdateTools();
  }
}

int TConfigWindow::Top(C control) const {
  if (const Label* label = LabelOf(control)) return label->rect.top;
  return 0;
}

void TConfigWindow::CopyLinkLook(C target, C source) {
  Label* to = LabelOf(target);
  const Label* from = LabelOf(source);
  if (!to || !from) return;
  // The font handle is shared, not copied, which works because the window owns the fonts and not
  // the label. Text, place and alignment of the target stay as they are.
  to->font = from->font;
  to->color = from->color;
  to->link = from->link;
  RECT r = LabelRect(*to);
  InvalidateRect(main_, &r, FALSE);
  UpdateTools();
}

void TConfigWindow::SetHintPause(int milliseconds) {
  SendMessageA(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(milliseconds, 0));
}

void TConfigWindow::UpdateTools() {
  // The setters call this too, and may do so before the tooltip exists.
  if (!tooltip_) return;
  for (C c : {C::AuthorLabel, C::WebsiteLabel, C::_TextWebsite}) {
    const Label& label = labels_[static_cast<int>(c)];
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.hwnd = main_;
    // Window and id together name the tool, so they must match those used when it was added.
    tool.uId = IdOf(c);
    // Otherwise the rectangle stays empty, and the mouse can never be over it: that is how a
    // hidden label or an empty hint shows nothing.
    if (label.visible && !label.hint.empty()) tool.rect = LabelRect(label);
    SendMessageA(tooltip_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

int TConfigWindow::WindowLeft() const {
  RECT r;
  GetWindowRect(main_, &r);
  return r.left;
}

int TConfigWindow::WindowTop() const {
  RECT r;
  GetWindowRect(main_, &r);
  return r.top;
}

void TConfigWindow::SetWindowLeft(int left) {
  // Windows moves both coordinates at once, so the present top is passed back unchanged.
  SetWindowPos(main_, nullptr, left, WindowTop(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TConfigWindow::SetWindowTop(int top) {
  SetWindowPos(main_, nullptr, WindowLeft(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes the children along and, through WM_DESTROY, ends the loop in ShowAndRun. The object itself
// lives on, so a form handler may call this in the middle of a message, but the window handles are
// dead afterwards.
void TConfigWindow::Close() { DestroyWindow(main_); }

void TConfigWindow::ShowWarning(const std::string& text) {
  char title[256] = {};
  // The box carries the dialog's caption and, owned by the main window, blocks it until answered.
  GetWindowTextA(main_, title, sizeof title);
  MessageBoxA(main_, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

C TConfigWindow::LinkAt(POINT p) const {
  for (C c : {C::AuthorLabel, C::WebsiteLabel, C::_TextWebsite}) {
    const Label& label = labels_[static_cast<int>(c)];
    if (!label.visible || !label.link) continue;
    RECT r = LabelRect(label);
    // A fixed-width link reacts over its whole rectangle: the website label from x 140 to 416,
    // also left of its text.
    if (PtInRect(&r, p)) return c;
  }
  return C::Image1;
}

void TConfigWindow::StepSpin(C edit, int delta) {
  const TSpinRange range = RangeOf(edit);
  // What SpinEditValue makes of the text is the starting point. The sum is formed in long long, so
  // it cannot overflow before it is brought into the range.
  const int value = ClampToRange(static_cast<long long>(SpinEditValue(Text(edit), range)) + delta, range);
  SetText(edit, std::to_string(value));
  HWND w = WindowOf(edit);
  // Selects the whole number, so the next digit typed replaces it.
  SendMessageA(w, EM_SETSEL, 0, -1);
}

// --- painting ----------------------------------------------------------------

void TConfigWindow::PaintMain(HDC dc) {
  // The picture comes first and the outline and labels on top: labels are drawn without a
  // background, so new text over old would show both.
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture_);
  BitBlt(dc, 0, 0, kClientWidth, kClientHeight, source, 0, 0, SRCCOPY);
  // The picture is used again at the next paint, so it must be released from this context before
  // the context goes.
  SelectObject(source, old);
  DeleteDC(source);

  // Shape1: an outline without fill around the title area.
  flat::DrawFrame(dc, {30, 33, 30 + 396, 33 + 51}, RGB(0x40, 0x80, 0x80));

  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < ConfigControlCount; ++i) {
    if (!isLabel_[i] || !labels_[i].visible) continue;
    const Label& label = labels_[i];
    RECT r = LabelRect(label);
    HGDIOBJ oldFont = SelectObject(dc, label.font);
    SetTextColor(dc, label.color);
    // Without prefix handling, an ampersand in a label is shown as it is.
    DrawTextA(dc, label.text.c_str(), static_cast<int>(label.text.size()), &r,
              DT_SINGLELINE | DT_NOPREFIX | DT_TOP | label.align);
    SelectObject(dc, oldFont);
  }
}

void TConfigWindow::PaintPage(HDC dc, int page) {
  HWND w = pages_[page];
  RECT client;
  GetClientRect(w, &client);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Background, groups, labels and fields are laid over each other in this order. The page clips
  // its children, so the controls on it are not painted over.
  flat::FillSolid(dc, client, face);
  for (const GroupBox& g : kGroups)
    if (g.page == page) flat::DrawGroupBox(dc, g.rect, g.caption, defaultFont_, face);
  HGDIOBJ oldFont = SelectObject(dc, defaultFont_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (const PageLabel& l : kPageLabels)
    if (l.page == page) TextOutA(dc, l.x, l.y, l.text, lstrlenA(l.text));
  SelectObject(dc, oldFont);
  if (page == 0) {
    // The white ground and border of the number fields; the edit and spin windows sit inside them.
    for (RECT r : {kIntervalRect, kSpeedRect}) {
      flat::FillSolid(dc, r, RGB(0xFF, 0xFF, 0xFF));
      flat::DrawFrame(dc, r, flat::BorderColor);
    }
  }
}

void TConfigWindow::DrawItem(const DRAWITEMSTRUCT& item) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  if (item.CtlType == ODT_COMBOBOX) {
    // An item number of -1 means an empty combo box, which has nothing to draw.
    if (item.itemID == static_cast<UINT>(-1)) return;
    // The closed field is not highlighted, just rows in the open list. PaintCombo passes
    // ODS_COMBOBOXEDIT for this reason.
    const bool selected = (item.itemState & ODS_SELECTED) && !(item.itemState & ODS_COMBOBOXEDIT);
    flat::FillSolid(item.hDC, item.rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const TColor color = static_cast<TColor>(item.itemData);
    const RECT swatch{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.left + 18, item.rcItem.bottom - 2};
    // Keeps the three colour bytes and drops the top one, which has another meaning in a COLORREF.
    flat::FillSolid(item.hDC, swatch, color & 0xFFFFFF);
    flat::DrawFrame(item.hDC, swatch, RGB(0, 0, 0));
    // CB_GETLBTEXT is told no buffer size, so entry names have to stay below 64 characters.
    char name[64] = "";
    SendMessageA(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
    RECT text = item.rcItem;
    text.left = swatch.right + 4;
    HGDIOBJ oldFont = SelectObject(item.hDC, defaultFont_);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextA(item.hDC, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(item.hDC, oldFont);
    return;
  }
  // From here on the item is a button. The tick comes from checked_, as the draw message knows
  // nothing of it.
  const C control = ControlOfId(static_cast<int>(item.CtlID));
  const std::string text = Text(control);
  const bool enabled = !(item.itemState & ODS_DISABLED);
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool radio = control == C::OriginalRadio || control == C::StretchRadio || control == C::NormalizeRadio ||
                     control == C::RandomizeRadio;
  if (radio)
    flat::DrawRadioButton(item.hDC, item.rcItem, text, Checked(control), enabled, focused, defaultFont_, face);
  else
    flat::DrawCheckBox(item.hDC, item.rcItem, text, Checked(control), enabled, focused, defaultFont_, face);
}

void TConfigWindow::PaintCombo(HWND combo) {
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(combo, &ps);
  RECT client;
  GetClientRect(combo, &client);
  const bool enabled = IsWindowEnabled(combo) != FALSE;
  const bool focused = GetFocus() == combo;
  const int sel = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  flat::FillSolid(dc, client, enabled ? RGB(0xFF, 0xFF, 0xFF) : GetSysColor(COLOR_BTNFACE));
  flat::DrawFrame(dc, client, flat::BorderColor);
  // As wide as a spin button: in a box 69 wide it spans x 53 to 68, and the colour entry ends at
  // 52.
  const RECT button{client.right - kSpinWidth - 1, client.top + 1, client.right - 1, client.bottom - 1};
  flat::FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
  flat::FillSolid(dc, {button.left, button.top, button.left + 1, button.bottom}, flat::BorderColor);
  flat::DrawArrow(dc, (button.left + button.right) / 2, (button.top + button.bottom) / 2, false,
                  enabled ? RGB(0, 0, 0) : flat::BorderColor);
  if (sel >= 0) {
    // Fills in the structure Windows would send with WM_DRAWITEM, so the field and the list rows
    // share one drawing routine.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = static_cast<UINT>(sel);
    item.itemState = ODS_COMBOBOXEDIT;
    item.hwndItem = combo;
    item.hDC = dc;
    item.rcItem = {client.left + 2, client.top + 2, button.left - 1, client.bottom - 2};
    item.itemData = static_cast<ULONG_PTR>(SendMessageA(combo, CB_GETITEMDATA, sel, 0));
    DrawItem(item);
    if (focused) {
      RECT focus = item.rcItem;
      DrawFocusRect(dc, &focus);
    }
  }
  // ComboProc compares against these two to decide whether a message has made the drawing out of
  // date.
  comboPaintedSel_ = sel;
  comboPaintedFocus_ = focused;
  EndPaint(combo, &ps);
}

void TConfigWindow::PaintSpin(HWND spin) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(spin, &ps);
  RECT client;
  GetClientRect(spin, &client);
  // SpinProc splits clicks at the same height. At 18 high the halves meet at 9, with the arrows
  // centred at 4 and 13.
  const int mid = client.bottom / 2;
  flat::FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  flat::FillSolid(dc, {0, 0, 1, client.bottom}, flat::BorderColor);
  flat::FillSolid(dc, {0, mid, client.right, mid + 1}, flat::BorderColor);
  const bool enabled = IsWindowEnabled(spin) != FALSE;
  const COLORREF arrow = enabled ? RGB(0, 0, 0) : flat::BorderColor;
  flat::DrawArrow(dc, (client.right + 1) / 2, mid / 2, true, arrow);
  flat::DrawArrow(dc, (client.right + 1) / 2, mid + (client.bottom - mid) / 2, false, arrow);
  EndPaint(spin, &ps);
}

// --- messages ------------------------------------------------------------------

void TConfigWindow::OnCommand(int id, int code, HWND control) {
  // Controls already send notifications while Create fills them, before a form is attached.
  if (!form_) return;
  if (id == IDOK) {
    form_->_BtnOKClick();
    return;
  }
  // Escape asks for IDCANCEL; the dialog has no cancel key, only its button.
  if (id == IDCANCEL) return;
  const C c = ControlOfId(id);
  if (c == C::Button1 && code == BN_CLICKED) {
    form_->Button1Click();
    return;
  }
  if (c == C::IntervalEdit || c == C::SpeedEdit) {
    if (code == EN_CHANGE && !filtering_) {
      // Filters what ES_NUMBER lets through, such as pasted text. SetText sends EN_CHANGE again
      // before it returns, hence the flag around it.
      const std::string text = Text(c);
      const std::string digits = SpinEditDigits(text);
      if (digits != text) {
        filtering_ = true;
        SetText(c, digits);
        // Setting the text puts the caret at the start; this brings it back behind the last digit.
        SendMessageA(control, EM_SETSEL, digits.size(), digits.size());
        filtering_ = false;
      }
    } else if (code == EN_KILLFOCUS) {
      // The range is applied when the user leaves the field, not while typing, where a number may
      // be incomplete. The text is rewritten only if it differs.
      const std::string value = std::to_string(SpinEditValue(Text(c), RangeOf(c)));
      if (value != Text(c)) SetText(c, value);
    }
    return;
  }
  // An owner-drawn button reports the second of two fast clicks as a double click; counting it as
  // a click keeps the box in step with the mouse.
  if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
  for (const ItemDef& d : kItems) {
    if (d.id != c) continue;
    if (d.radio) {
      SetChecked(c, true);
    } else {
      SetChecked(c, !Checked(c));
      // Called after the tick has changed, so the form reads the new state.
      if (IsExitBox(c)) form_->ShowCursorCheckClick();
    }
  }
}

LRESULT TConfigWindow::OnMain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The paint handler covers the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HDC buffer = CreateCompatibleDC(dc);
      // The picture and labels are put together off screen and copied in one step, so a label is
      // not seen missing between the two.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, kClientWidth, kClientHeight);
      HGDIOBJ old = SelectObject(buffer, bitmap);
      PaintMain(buffer);
      BitBlt(dc, 0, 0, kClientWidth, kClientHeight, buffer, 0, 0, SRCCOPY);
      SelectObject(buffer, old);
      DeleteObject(bitmap);
      DeleteDC(buffer);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      // The message also arrives for child windows, which keep their own cursors.
      if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        if (LinkAt(p) != C::Image1) {
          SetCursor(LoadCursorA(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // With the capture, moves and the release still arrive when the pointer leaves the window
      // during a drag.
      SetCapture(hwnd);
      // Only the left button can press a link. Any other press, also with the right button on a
      // link, goes to the form as one on the picture.
      pressedLink_ = message == WM_LBUTTONDOWN ? LinkAt(p) : C::Image1;
      if (pressedLink_ == C::Image1 && form_) form_->Image1MouseDown(p.x, p.y);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Moves are passed on whether or not a button is down; the form has to know whether it is
      // dragging.
      if (pressedLink_ == C::Image1 && form_) form_->Image1MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Copied before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
      // that handler resets pressedLink_ and calls Image1MouseUp(0, 0). The form therefore gets
      // that call ahead of the one with the real position, and also after a click on a link.
      const C pressed = pressedLink_;
      pressedLink_ = C::Image1;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (pressed != C::Image1) {
        // As with a button, the click counts if it ends on the link where it began; sliding off
        // cancels it.
        if (LinkAt(p) == pressed && form_) form_->_TextWebsiteClick(pressed);
      } else if (form_) {
        form_->Image1MouseUp(p.x, p.y);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture or it was released. The drag ends here too, since the
      // button's release may go elsewhere.
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        pressedLink_ = C::Image1;
        if (form_) form_->Image1MouseUp(0, 0);
      }
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    // IsDialogMessageA asks for the default button when Enter is pressed. A plain window class has
    // no answer of its own, so Enter would not reach OK.
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
        const LRESULT item = SendMessageA(tabs_, TCM_GETCURSEL, 0, 0);
        TCITEMA tab{};
        tab.mask = TCIF_PARAM;
        // The page number comes from the tab's data, because positions shift when a tab is hidden.
        if (SendMessageA(tabs_, TCM_GETITEMA, item, reinterpret_cast<LPARAM>(&tab))) ShowPage(static_cast<int>(tab.lParam));
        return 0;
      }
      if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        const C c = ControlOfId(static_cast<int>(header->idFrom));
        // The tooltip gets a pointer into the label's own string, which outlives the message; a
        // local copy would not.
        info->lpszText = const_cast<char*>(labels_[static_cast<int>(c)].hint.c_str());
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Alt+F4 and the taskbar's Close: like Cancel, nothing is saved.
      if (form_) form_->Button1Click();
      else DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Ends the loop in ShowAndRun at its next test.
      closed_ = true;
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT TConfigWindow::OnPage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // While a page is being created its handle is not yet in pages_, so its first messages count as
  // page 0.
  int page = 0;
  for (int i = 0; i < 3; ++i)
    if (pages_[i] == hwnd) page = i;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPage(dc, page);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DRAWITEM:
      // Owner-drawn controls send their draw requests to their parent, which is the page and not
      // the main window.
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The row height in the colour list and the first height of its field, which Create then
      // corrects.
      measure->itemHeight = 16;
      return TRUE;
    }
    case WM_COMMAND:
      // The controls' notifications join those of the main window's own buttons, so one routine
      // handles both.
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // The read-only read-me sits in the page's colour.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // Windows uses the brush after this returns, so it has to be one that lives as long as the
      // window.
      return reinterpret_cast<LRESULT>(pageBrush_);
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TConfigWindow::MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first chance to tie the window to its object. Messages that come even earlier find no
  // pointer and get the default handling.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TConfigWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TConfigWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return self ? self->OnMain(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TConfigWindow::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The same tie as in MainProc: Create passes this for each page.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TConfigWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TConfigWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return self ? self->OnPage(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TConfigWindow::SpinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TConfigWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TConfigWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The id minus the base is the edit's enumerator, the reverse of what Create did.
  const C edit = static_cast<C>(GetDlgCtrlID(hwnd) - kSpinIdBase);
  switch (message) {
    case WM_PAINT:
      self->PaintSpin(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT client;
      GetClientRect(hwnd, &client);
      self->spinEdit_ = edit;
      // The upper half counts up, the lower half down.
      self->spinDelta_ = GET_Y_LPARAM(lParam) < client.bottom / 2 ? 1 : -1;
      // The focus moves before the step, so a field being left has its number put in range first.
      SetFocus(self->WindowOf(edit));
      self->StepSpin(edit, self->spinDelta_);
      SetCapture(hwnd);
      // The first step is immediate, the next comes after 400 ms and then one every 80 ms: setting
      // the timer again under the same number replaces its period.
      SetTimer(hwnd, 1, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (self->spinDelta_ != 0) {
        self->StepSpin(self->spinEdit_, self->spinDelta_);
        SetTimer(hwnd, 1, 80, nullptr);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Losing the capture stops the repetition like a release does, so the number cannot run on
      // by itself. Releasing the capture brings this code round once more, which changes nothing.
      self->spinDelta_ = 0;
      KillTimer(hwnd, 1);
      if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TConfigWindow::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TConfigWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    // The arrow keys step the number as the spin buttons do, and are kept from the edit, where
    // they would move the caret.
    self->StepSpin(self->ControlOfId(GetDlgCtrlID(hwnd)), wParam == VK_UP ? 1 : -1);
    return 0;
  }
  return CallWindowProcA(self->editProc_, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TConfigWindow::ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TConfigWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_PAINT) {
    self->PaintCombo(hwnd);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  // The box handles the message first, so the comparison below sees the state it leaves behind.
  const LRESULT result = CallWindowProcA(self->comboProc_, hwnd, message, wParam, lParam);
  // The list box draws its field itself on some changes; draw ours over it.
  const int sel = static_cast<int>(CallWindowProcA(self->comboProc_, hwnd, CB_GETCURSEL, 0, 0));
  if (sel != self->comboPaintedSel_ || (GetFocus() == hwnd) != self->comboPaintedFocus_ ||
      message == WM_ENABLE || message == WM_SETFOCUS || message == WM_KILLFOCUS)
    InvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

}  // namespace

std::unique_ptr<ISettingsWindow> NewSettingsWindow(HINSTANCE instance) {
  auto window = std::make_unique<TConfigWindow>(instance);
  // Null means that the main window could not be created. Otherwise the caller owns the dialog,
  // which is still hidden and has no form yet.
  if (!window->Create()) return nullptr;
  return window;
}

}  // namespace imagesaver
