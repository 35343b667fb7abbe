/*
 * Turns the arguments of a native command line into a TShowRequest and later applies that request
 * to a prepared saver. TakeShowArgument sorts each argument into a name or a flag; a flag's entry
 * in kFlags checks its value and queues a change instead of touching the settings, which are not
 * loaded yet. PrepareShow loads the settings or builds a folder show first and then runs the
 * queued changes in the order they were given, so the later of two conflicting flags wins. The
 * same table supplies the help text and the list of flag names. Errors travel back as text, with
 * an empty string meaning success.
 */
#include "SaverMain/ShowRequest.h"

#include <span>
#include <string_view>

#include "ImageConfigFormP/ColorNames.h"
#include "QelScreensaverClass/IniFile.h"
#include "base/AsciiText.h"

namespace imagesaver {
namespace {

using S = TSaverSetting;
using TChange = std::function<void(S&)>;

// The longest interval a flag takes: a day.
constexpr int kMaxInterval = 86400;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Takes digits only, so a sign, a space or an empty text is refused. The limit of nine digits
// keeps std::stoi within an int: the largest text that gets there is 999999999.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int n = std::stoi(text);
  if (n < low || n > high) return std::nullopt;
  return n;
}

// Tries the known names first, then #RRGGBB and the short form #RGB. The lengths 7 and 4 tested
// below include the '#'.
std::optional<TColor> Colour(const std::string& text) {
  for (const TNamedColor& c : NamedColors())
    if (SameText(text, c.Name)) return c.Color;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (text.size() != 7 && text.size() != 4) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  int digits[6];
  const std::size_t n = text.size() - 1;
  for (std::size_t i = 0; i < n; ++i)
    if ((digits[i] = hex(text[i + 1])) < 0) return std::nullopt;
  // Times 17 doubles a hex digit: #f80 gives 15 * 17 = 255, 8 * 17 = 136 and 0, the same as
  // #ff8800.
  if (n == 3) return RGB(digits[0] * 17, digits[1] * 17, digits[2] * 17);
  return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

// Reads a list such as "1-3, 7", which sets 1, 2, 3 and 7. One bad part refuses the whole list, so
// a mistyped list never takes effect in part.
std::optional<TStyleSet> Styles(const std::string& text) {
  TStyleSet styles;
  bool any = false;
  std::size_t start = 0;
  // The test is <= so that the empty part after a trailing comma is still looked at and refused;
  // an empty text is refused the same way.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    // Without a dash, substr takes the whole part and last equals first, so "7" is the range 7 to
    // 7. Spaces are trimmed only at the ends of a part, so "1 - 3" is refused.
    const std::size_t dash = part.find('-');
    const auto first = WholeNumber(part.substr(0, dash), 0, kStyleCount - 1);
    const auto last = dash == std::string::npos ? first : WholeNumber(part.substr(dash + 1), 0, kStyleCount - 1);
    // A range written backwards, such as "9-3", is an error and not an empty range.
    if (!first || !last || *last < *first) return std::nullopt;
    for (int s = *first; s <= *last; ++s) styles.set(static_cast<std::size_t>(s));
    any = true;
    start = end + 1;
  }
  if (!any) return std::nullopt;
  return styles;
}

// Captions on: where the settings place none, at the bottom of the screen.
void CaptionsOn(S& s) {
  // Also undoes a --no-captions given earlier.
  s.ForceHide = false;
  if (s.Position == 0) s.Position = 3;
}

// What --set reads its values from: a settings file of its own, nowhere on disk.
class TNoFiles : public IFileSystem {
 public:
  // Every query finds nothing and every write reports failure, so a TIniFile built on this reads
  // and changes no real file.
  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return false; }
  std::vector<std::string> ListFiles(const std::string&, const std::string&) override { return {}; }
  std::optional<std::string> ReadFile(const std::string&) override { return std::nullopt; }
  bool CreateNewFile(const std::string&, const std::string&) override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }
};

// A yes/no value as a settings file writes it; people also write words.
std::optional<std::string> OnOff(const std::string& value, bool anyNumber) {
  for (const char* yes : {"yes", "true", "on"})
    if (SameText(value, yes)) return "1";
  for (const char* no : {"no", "false", "off"})
    if (SameText(value, no)) return "0";
  if (value == "0" || value == "1") return value;
  // Only YesNo keys come here with anyNumber set: they keep any whole number as written, while a
  // Switch key takes nothing but 0, 1 and the words above.
  if (anyNumber && StrToIntText(value)) return value;
  return std::nullopt;
}

// The value of --set KEY=VALUE as the settings file would hold it, or why not.
std::string SetKey(const std::string& assignment, TShowRequest& r) {
  // Splits at the first '=', so the value may hold more of them: KEY=a=b gives the value "a=b". An
  // empty value is left for the key's kind to judge.
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return "--set needs KEY=VALUE, not " + Quoted(assignment);
  const std::string key = assignment.substr(0, equals);
  std::string value = assignment.substr(equals + 1);
  const auto keys = SettingKeys();
  // One past the last key stands for "not found".
  std::size_t index = keys.size();
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (SameText(key, keys[k].name)) index = k;
  if (index == keys.size()) return "--set: no settings key is named " + Quoted(key);
  const TSettingKeyInfo& info = keys[index];
  const std::string flag = "--set " + std::string(info.name) + ": ";
  std::optional<std::string> stored;
  // Each case either fills stored or returns a reason; the dereference after the switch relies on
  // that.
  switch (info.kind) {
    case TSettingKind::YesNo:
      if (!(stored = OnOff(value, true))) return flag + "takes 1 (yes) or 0 (no), not " + Quoted(value);
      break;
    case TSettingKind::Switch:
      if (!(stored = OnOff(value, false))) return flag + "takes 1 (on) or 0 (off), not " + Quoted(value);
      break;
    case TSettingKind::Number:
      if (StrToIntText(value)) stored = value;
      else return flag + "takes a whole number, not " + Quoted(value);
      break;
    case TSettingKind::Colour:
      // A name or # form is stored as a decimal number, while a value that is already a number is
      // kept as typed.
      if (auto c = Colour(value)) stored = std::to_string(static_cast<int>(*c));
      else if (StrToIntText(value)) stored = value;
      else return flag + "takes a colour (#RRGGBB, a name or a number), not " + Quoted(value);
      break;
    case TSettingKind::Place:
      if (WholeNumber(value, 0, 5)) stored = value;
      else return flag + "takes a caption place from 0 to 5, not " + Quoted(value);
      break;
    case TSettingKind::Text:
      stored = value;
      break;
  }
  // Runs later, from ApplyShowChanges, so it owns copies of its texts. It writes the one key to an
  // ini file in memory and lets ReadSettingKey read it back, so a value from --set is read by the
  // same code as one from a settings file.
  r.changes.push_back([index, section = std::string(info.section), name = std::string(info.name),
                       text = *stored](S& s) {
    TNoFiles nowhere;
    TIniFile file(nowhere, "");
    file.WriteString(section, name, text);
    ReadSettingKey(file, index, s, s);
  });
  return {};
}

// One flag of a show. A flag without a value is a switch; one marked
// negatable is also written "--no-NAME", which turns it off.
struct TFlag {
  // Without the leading dashes, which TakeShowArgument strips before it compares.
  std::string_view name;
  // The placeholder shown in the help and in the "needs" message. Empty marks a switch, which
  // refuses a value.
  std::string_view value;
  bool negatable;
  std::string_view help;
  // Takes the value (or the switch's state) into the request; the reason
  // when it cannot.
  std::string (*take)(TShowRequest& r, bool on, const std::string& value);
};

// Declared ahead because the --folder entry in the table below calls it.
TArgumentUse AddName(const std::string& name, TShowRequest& r, std::string& error);

// The order here is the order of the help. The functions capture nothing, as a plain function
// pointer requires; whatever a change needs later is copied into the change itself.
const TFlag kFlags[] = {
    {"folder", "FOLDER", false, "the same as naming FOLDER (xscreensaver's settings dialog writes it so)",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       std::string error;
       // The result can be dropped, since a failure also leaves its text in error.
       AddName(v, r, error);
       return error;
     }},
    {"interval", "SECONDS", false, "how long each picture stays after its transition, 1 to 86400 (3)",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       const auto n = WholeNumber(v, 1, kMaxInterval);
       if (!n) return "--interval takes whole seconds from 1 to 86400, not " + Quoted(v);
       r.changes.push_back([n = *n](S& s) { s.ImageInterval = n; });
       return {};
     }},
    {"speed", "1..5", false, "how fast transitions run: 1 fastest, 5 slowest (3)",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       const auto n = WholeNumber(v, 1, 5);
       if (!n) return "--speed takes 1, 2, 3, 4 or 5, not " + Quoted(v);
       r.changes.push_back([n = *n](S& s) { s.EffectSpeed2 = n; });
       return {};
     }},
    {"random", "", true, "pictures in random order, or in the order of their paths (random)",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) { s.RandomImage = on; });
       return {};
     }},
    {"shuffle", "", true, "random order, every picture once before any again",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) {
         s.ShuffleDeck = on;
         // Shuffling implies random order, but --no-shuffle leaves RandomImage as it was. A
         // --no-random after --shuffle still clears RandomImage and leaves ShuffleDeck set.
         if (on) s.RandomImage = true;
       });
       return {};
     }},
    {"captions", "", true, "each picture's name (its caption) on the screen, at the bottom\n"
                           "unless the settings place it elsewhere",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) {
         if (on) CaptionsOn(s);
         else s.ForceHide = true;
       });
       return {};
     }},
    {"caption-format", "TEXT", false, "captions made from TEXT: {caption}, {name}, {folder} and {date}\n"
                                      "stand for the picture's; turns captions on",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       r.changes.push_back([v](S& s) {
         s.CaptionFormat = v;
         // An empty TEXT clears the format without turning captions on or off.
         if (!v.empty()) CaptionsOn(s);
       });
       return {};
     }},
    {"blur-fill", "", true, "the bars beside a picture show a blurred copy of it",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) { s.BlurFill = on; });
       return {};
     }},
    {"all-monitors", "", true, "a show on every monitor (else on the primary one)",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) { s.AllMonitors = on; });
       return {};
     }},
    {"fit-small", "", true, "enlarge pictures smaller than the screen to fit it",
     [](TShowRequest& r, bool on, const std::string&) -> std::string {
       r.changes.push_back([on](S& s) { s.StetchImage = on; });
       return {};
     }},
    {"background", "COLOUR", false, "the colour around pictures: #RRGGBB or a name (black, white,\n"
                                    "gray, silver, navy, ...) (black)",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       // Unlike a colour key under --set, this takes no plain number.
       const auto c = Colour(v);
       if (!c) return "--background takes #RRGGBB or a colour name, not " + Quoted(v);
       r.changes.push_back([c = *c](S& s) { s.BackgroundColor = c; });
       return {};
     }},
    {"styles", "LIST", false, "the transitions to choose from, numbers and ranges from 0 to 127\n"
                              "(\"1-118,123-127\"); 0 alone: each picture at once",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       const auto styles = Styles(v);
       if (!styles) return "--styles takes numbers and ranges from 0 to 127 (\"1-20,40\"), not " + Quoted(v);
       // Replaces the whole set, so of two --styles only the last counts.
       r.changes.push_back([styles = *styles](S& s) { s.AllowedStyles = styles; });
       return {};
     }},
    {"music", "FILE|FOLDER", false, "music to play, in place of the settings' (may be given again):\n"
                                    "MP3, WAV, OGG, FLAC and AIFF files, folders with their subfolders",
     [](TShowRequest& r, bool, const std::string& v) -> std::string {
       if (v.empty()) return "--music takes a file or folder";
       // The names are collected apart from the changes, so a later --no-music keeps them but
       // clears PlayMusic, and a still later --music sets it again.
       r.music.push_back(v);
       r.changes.push_back([](S& s) { s.PlayMusic = true; });
       return {};
     }},
    {"no-music", "", false, "no music",
     [](TShowRequest& r, bool, const std::string&) -> std::string {
       // An entry of its own, because --music needs a value and so cannot be a negatable switch.
       r.changes.push_back([](S& s) { s.PlayMusic = false; });
       return {};
     }},
    {"set", "KEY=VALUE", false, "any other key of a settings file's sections [Set] and [Caption],\n"
                                "as that file would hold it (FontSize=24, MouseMove=1, ...)",
     [](TShowRequest& r, bool, const std::string& v) { return SetKey(v, r); }},
};

bool IsSettingsFileName(const std::string& name) { return UpperExtension(name) == ".002"; }

// Keeps the rule that a request holds either one settings file or pictures and folders, whichever
// is named first. On an error the request is left unchanged.
TArgumentUse AddName(const std::string& name, TShowRequest& r, std::string& error) {
  const bool settings = IsSettingsFileName(name);
  if (settings && !r.settingsFile.empty()) {
    error = "one settings file only: " + Quoted(r.settingsFile) + " and " + Quoted(name);
    return TArgumentUse::Error;
  }
  if ((settings && !r.pictures.empty()) || (!settings && !r.settingsFile.empty())) {
    error = "a settings file shows its own pictures: name it or pictures and folders, not both";
    return TArgumentUse::Error;
  }
  if (settings)
    r.settingsFile = name;
  else
    r.pictures.push_back(name);
  return TArgumentUse::Taken;
}

}  // namespace

// Moves i only when a flag's value is the next argument, so that i ends on the last argument used
// and the caller steps on from there. NotOurs leaves request and error untouched, so the caller
// can try the argument elsewhere.
TArgumentUse TakeShowArgument(const std::vector<std::string>& args, std::size_t& i, TShowRequest& request,
                              std::string& error) {
  const std::string& a = args[i];
  // A lone "-" counts as a name, and after "--" everything does, so a file whose name starts with
  // a dash can still be given.
  if (request.namesOnly || a.empty() || a[0] != '-' || a == "-") return AddName(a, request, error);
  if (a == "--") {
    request.namesOnly = true;
    return TArgumentUse::Taken;
  }
  // One dash works like two: -speed=2 and --speed=2 both give the name "speed" and the value "2".
  std::string name = a.substr(a.compare(0, 2, "--") == 0 ? 2 : 1);
  std::optional<std::string> value;
  if (const std::size_t equals = name.find('='); equals != std::string::npos) {
    value = name.substr(equals + 1);
    name.resize(equals);
  }
  bool on = true;
  const TFlag* flag = nullptr;
  for (const TFlag& f : kFlags) {
    if (name == f.name) flag = &f;
    // The 3 is the length of "no-": "no-random" has 9 characters, 6 + 3, and matches "random" with
    // on set to false.
    if (f.negatable && name.size() == f.name.size() + 3 && name.compare(0, 3, "no-") == 0 &&
        name.compare(3, std::string::npos, f.name) == 0) {
      flag = &f;
      on = false;
    }
  }
  if (!flag) return TArgumentUse::NotOurs;
  const std::string written = "--" + name;
  if (flag->value.empty()) {
    // Tests whether a value was given, not whether it has text, so "--random=" is refused as well.
    if (value) {
      error = written + " takes no value";
      return TArgumentUse::Error;
    }
  } else if (!value) {
    if (i + 1 >= args.size()) {
      error = written + " needs " + std::string(flag->value);
      return TArgumentUse::Error;
    }
    // The next argument is taken whatever it looks like: in "--speed --random" the value is
    // "--random", which the flag's own check then refuses.
    value = args[++i];
  }
  error = flag->take(request, on, value.value_or(std::string()));
  return error.empty() ? TArgumentUse::Taken : TArgumentUse::Error;
}

void ApplyShowChanges(const TShowRequest& request, TSaverSetting& settings) {
  for (const auto& change : request.changes) change(settings);
}

void PrepareShow(TScreensaver& saver, const TShowRequest& request, const TUserFolders& user) {
  if (!request.settingsFile.empty())
    saver.PrepareSaver();
  else
    saver.PrepareFolderShow(request.pictures, user);
  // Has to follow the preparation above, which fills the settings that these changes override.
  ApplyShowChanges(request, saver.Settings);
  if (!request.music.empty()) saver.SetMusicFiles(request.music, user);
}

std::string ShowHelp() {
  std::string help =
      "  FOLDER|PICTURE ...       the pictures named, and every picture in the folders named and their\n"
      "                           subfolders (hidden ones left out); none: the image folder of\n"
      "                           xscreensaver's settings, else the desktop's pictures folder, else\n"
      "                           ~/Pictures\n"
      "  SETTINGS.002             a saver's settings file instead: its pictures, music and options\n";
  for (const TFlag& f : kFlags) {
    std::string left = "  --" + std::string(f.name);
    if (!f.value.empty()) left += " " + std::string(f.value);
    if (f.negatable) left += ", --no-" + std::string(f.name);
    std::string text(f.help);
    // Indents each continuation line to the help column, 27 characters in. The search resumes
    // behind the newline just handled.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.insert(at + 1, std::string(27, ' '));
    // "  --interval SECONDS" has 20 characters and gets 7 spaces. "  --blur-fill, --no-blur-fill"
    // has 29, so its text starts on the next line.
    if (left.size() < 27) {
      help += left + std::string(27 - left.size(), ' ') + text + "\n";
    } else {
      help += left + "\n" + std::string(27, ' ') + text + "\n";
    }
  }
  return help;
}

std::vector<std::string> ShowFlagNames() {
  std::vector<std::string> names;
  for (const TFlag& f : kFlags) {
    names.push_back("--" + std::string(f.name));
    // "random" yields --random and --no-random, while --no-music comes from its own entry.
    if (f.negatable) names.push_back("--no-" + std::string(f.name));
  }
  return names;
}

}  // namespace imagesaver
