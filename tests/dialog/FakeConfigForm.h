/*
 * Lets the dialog's logic run in a test that fills in fields, calls the code and then reads the
 * fields back. Setters and getters of the view share one array slot per control, so a value
 * written by the code is what it reads next. Calls with an outside effect are merely recorded:
 * closes are counted, warnings and opened targets are kept in call order. File reads come from a
 * map the test fills, and attempts to create, replace or delete a file report failure.
 */
#pragma once
// A settings dialog without a window: every control is a record of fields,
// radio buttons keep to their groups, and the window's position, the shell
// and the read-me folder are in memory.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ImageConfigFormP/ConfigFormView.h"
#include "host/FileSystem.h"
#include "host/Shell.h"

namespace imagesaver::testing {

class FakeConfigFormView : public IConfigFormView {
 public:
  // A control starts visible, enabled and unchecked, with empty text and hint.
  struct Control {
    std::string text, hint;
    bool visible = true, enabled = true, checked = false, linkLook = false;
    int top = 0;
  };

  // Gives the two labels different tops and marks the two website controls as links, so a later
  // move or change of look can be seen. All other controls keep the defaults.
  FakeConfigFormView() {
    at(TConfigControl::AuthorLabel).top = 48;
    at(TConfigControl::WebsiteLabel).top = 63;
    at(TConfigControl::WebsiteLabel).linkLook = true;
    at(TConfigControl::_TextWebsite).linkLook = true;
  }

  // The enum value is the index, so it must be at least 0 and below ConfigControlCount.
  Control& at(TConfigControl c) { return controls[static_cast<int>(c)]; }
  const Control& at(TConfigControl c) const { return controls[static_cast<int>(c)]; }

  void SetActivePage(TConfigPage page) override { activePage = page; }
  void SetTabVisible(TConfigPage page, bool visible) override { tabVisible[static_cast<int>(page)] = visible; }
  void SetText(TConfigControl c, const std::string& text) override { at(c).text = text; }
  std::string Text(TConfigControl c) const override { return at(c).text; }
  void SetHint(TConfigControl c, const std::string& hint) override { at(c).hint = hint; }
  std::string Hint(TConfigControl c) const override { return at(c).hint; }
  void SetVisible(TConfigControl c, bool visible) override { at(c).visible = visible; }
  bool Visible(TConfigControl c) const override { return at(c).visible; }
  void SetEnabled(TConfigControl c, bool enabled) override { at(c).enabled = enabled; }
  bool Enabled(TConfigControl c) const override { return at(c).enabled; }
  void SetChecked(TConfigControl c, bool checked) override {
    at(c).checked = checked;
    // Unchecking leaves the partner alone, so both buttons of a pair can be off; only checking one
    // clears the other.
    if (!checked) return;
    using C = TConfigControl;
    // Both groups are pairs. Checking StretchRadio clears OriginalRadio and leaves the second pair
    // as it was.
    const std::pair<C, C> groups[] = {{C::OriginalRadio, C::StretchRadio}, {C::NormalizeRadio, C::RandomizeRadio}};
    for (auto [a, b] : groups) {
      if (c == a) at(b).checked = false;
      if (c == b) at(a).checked = false;
    }
  }
  bool Checked(TConfigControl c) const override { return at(c).checked; }
  void SetSelectedColor(TColor color) override { selectedColor = color; }
  TColor SelectedColor() const override { return selectedColor; }
  void SetTop(TConfigControl c, int top) override { at(c).top = top; }
  int Top(TConfigControl c) const override { return at(c).top; }
  // Copies the flag in either state, so a plain source takes the link look away from the target.
  void CopyLinkLook(TConfigControl target, TConfigControl source) override { at(target).linkLook = at(source).linkLook; }
  void SetHintPause(int ms) override { hintPause = ms; }
  int WindowLeft() const override { return left; }
  int WindowTop() const override { return top; }
  void SetWindowLeft(int v) override { left = v; }
  void SetWindowTop(int v) override { top = v; }
  void Close() override { ++closed; }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;

  bool TabVisible(TConfigPage page) const { return tabVisible[static_cast<int>(page)]; }

  std::array<Control, ConfigControlCount> controls{};
  // Indexed by the page's enum value, which must therefore be below 3.
  std::array<bool, 3> tabVisible{true, true, true};
  // Stays empty until SetActivePage is called, so a test can tell "never set" from any page.
  std::optional<TConfigPage> activePage;
  // RGB values use the low 24 bits, so this start value cannot be mistaken for a colour made by
  // RGB.
  TColor selectedColor = 0xFFFFFFFF;
  int hintPause = 0;
  int left = 291, top = 213;
  int closed = 0;
};

class FakeShell : public IShell {
 public:
  void Open(const std::string& target) override { opened.push_back(target); }
  void ShowInFolder(const std::string&) override {}
  std::vector<std::string> opened;
};

// Paths are plain map keys: they match exactly, with no folding of case or slashes. Folders are
// not modelled, so DirectoryExists is false even for the folder of a stored file.
class MemoryFiles : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  bool DirectoryExists(const std::string&) override { return false; }
  std::vector<std::string> ListFiles(const std::string&, const std::string&) override { return {}; }
  std::optional<std::string> ReadFile(const std::string& path) override {
    auto it = files.find(path);
    // A missing file gives no value, which differs from a stored empty file, whose value is an
    // empty string.
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool CreateNewFile(const std::string&, const std::string&) override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }
  std::map<std::string, std::string> files;
};

}  // namespace imagesaver::testing
