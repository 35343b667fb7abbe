/*
 * Turns the arguments of imagesaver-make into a TMakeRequest, or into one line of text that says
 * what is wrong. A table pairs each option with a handler, and the loop looks the option up, finds
 * its value and calls the handler, which writes into the request or sets the shared error. Once
 * the loop is done, the request is judged as a whole: help, a bare list of inputs, or a full
 * request that needs a name, a target folder and pictures. Nothing here looks at the disk.
 */
#include "SaverMaker/MakeRequest.h"

#include <functional>
#include <optional>

namespace imagesaver::maker {
namespace {

// PICTURE=TEXT, split at the first "=": a picture's name holds none the
// saver could look up.
std::optional<std::pair<std::string, std::string>> SplitAssignment(const std::string& text) {
  // "a.jpg=x=y" gives "a.jpg" and "x=y". A text without "=" or with nothing before it is refused,
  // but an empty right side is allowed.
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  return std::make_pair(text.substr(0, eq), text.substr(eq + 1));
}

}  // namespace

// Written by hand apart from the table in ParseMakeCommandLine, so a new option has to be added in
// both places.
std::string MakeUsage() {
  return "usage: imagesaver-make --name NAME --out FOLDER [OPTIONS] PICTURE|FOLDER...\n"
         "       imagesaver-make FOLDER...   (a saver named after the first folder, made beside it)\n"
         "Makes a screen saver: FOLDER/NAME.scr, its settings FOLDER/NAME.002 and its pictures\n"
         "and music beside them, ready to be moved anywhere or installed.\n"
         "  --music FILE|FOLDER     background music (repeatable)\n"
         "  --splash FILE           a picture shown before the others\n"
         "  --background FILE       a picture tiled behind pictures that leave the screen uncovered\n"
         "  --caption PICTURE=TEXT  the caption of one picture (repeatable)\n"
         "  --captions FILE         captions from a file, one PICTURE=TEXT a line\n"
         "  --author TEXT, --website ADDRESS, --email ADDRESS\n"
         "                          shown in the saver's settings dialog\n"
         "  --encrypt               store the pictures in the saver's encrypted form\n"
         "  --set KEY=VALUE         any key of the settings file (Caption.KEY for the caption's keys)\n"
         "  --installer             also make FOLDER/NAME Setup.exe (needs makensis)\n"
         "  --scr PATH              the saver program to copy (default: ImageSaver.scr beside this program)\n"
         "  --makensis PATH         the installer compiler (default: makensis from the search path)\n"
         "  --force                 replace a saver already in FOLDER\n";
}

std::variant<TMakeRequest, std::string> ParseMakeCommandLine(const std::vector<std::string>& arguments) {
  TMakeRequest r;
  // Tells a bare list of inputs from a command line with options; "--" does not set it, so "--
  // Beach" still counts as bare.
  bool anyOption = false;
  bool inputsOnly = false;  // after "--"
  std::optional<std::string> error;

  using Handler = std::function<void(const std::string&)>;
  struct Option {
    const char* name;
    bool takesValue;
    Handler handle;
  };
  // Makes the handler of an option that may be given once. The field itself records that the
  // option was seen, which works only because an empty value is refused too. The handler keeps
  // references to the field and to error, so it must not outlive this call.
  auto once = [&](std::string& field, const char* option) {
    return [&field, option, &error](const std::string& v) {
      if (!field.empty()) error = std::string(option) + " is given twice";
      if (v.empty()) error = std::string(option) + " needs a value";
      field = v;
    };
  };
  const Option options[] = {
      {"--name", true, once(r.name, "--name")},
      {"--out", true, once(r.out, "--out")},
      {"--music", true, [&](const std::string& v) { r.music.push_back(v); }},
      {"--splash", true, once(r.splash, "--splash")},
      {"--background", true, once(r.background, "--background")},
      {"--caption", true,
       [&](const std::string& v) {
         auto pair = SplitAssignment(v);
         if (!pair) error = "--caption needs PICTURE=TEXT, not \"" + v + "\"";
         else r.captions.push_back({pair->first, pair->second});
       }},
      {"--captions", true, [&](const std::string& v) { r.captionFiles.push_back(v); }},
      {"--author", true, once(r.author, "--author")},
      {"--website", true, once(r.website, "--website")},
      {"--email", true, once(r.email, "--email")},
      {"--encrypt", false, [&](const std::string&) { r.encrypt = true; }},
      {"--installer", false, [&](const std::string&) { r.installer = true; }},
      {"--force", false, [&](const std::string&) { r.force = true; }},
      {"--scr", true, once(r.scr, "--scr")},
      {"--makensis", true, once(r.makensis, "--makensis")},
      {"--set", true,
       [&](const std::string& v) {
         auto pair = SplitAssignment(v);
         if (!pair) error = "--set needs KEY=VALUE, not \"" + v + "\"";
         else r.sets.push_back(*pair);
       }},
      {"--help", false, [&](const std::string&) { r.help = true; }},
      {"-h", false, [&](const std::string&) { r.help = true; }},
  };

  // An error set by a handler ends the loop at the next test, so the arguments after it are not
  // looked at.
  for (std::size_t i = 0; i < arguments.size() && !error; ++i) {
    const std::string& a = arguments[i];
    if (inputsOnly || a.empty() || a[0] != '-') {
      r.pictures.push_back(a);
      continue;
    }
    if (a == "--") {
      inputsOnly = true;
      continue;
    }
    anyOption = true;
    // --option=value as well as --option value.
    const std::size_t eq = a.find('=');
    // Without "=", eq is npos and the whole argument is the name. Only the first "=" splits, so
    // "--set=A=B" hands "A=B" to the handler.
    const std::string name = a.substr(0, eq);
    const Option* option = nullptr;
    // The whole name must match, which keeps "--caption" and "--captions" apart.
    for (const Option& o : options)
      if (name == o.name) option = &o;
    if (!option) return "unknown option " + name + " (see --help)";
    if (!option->takesValue) {
      // Tests for the "=" and not for a value, so "--force=" is refused as well.
      if (eq != std::string::npos) return name + " takes no value";
      option->handle({});
      continue;
    }
    if (eq != std::string::npos) {
      option->handle(a.substr(eq + 1));
    } else {
      if (i + 1 >= arguments.size()) return name + " needs a value";
      // Takes the next argument as the value even when it begins with "-", and moves i past it so
      // that it is not read again as an input or option.
      option->handle(arguments[++i]);
    }
  }
  // Errors come before help, and help comes before the checks for missing options, so "--help"
  // alone is a valid request.
  if (error) return *error;
  if (r.help) return r;
  // The name and the target folder are still empty in such a request; whoever uses it must derive
  // them when dropped is set. With no arguments at all, the test fails and the missing --name is
  // reported.
  if (!anyOption && !r.pictures.empty()) {
    r.dropped = true;
    return r;
  }
  if (r.name.empty()) return std::string("--name is missing (see --help)");
  if (r.out.empty()) return std::string("--out is missing (see --help)");
  if (r.pictures.empty()) return std::string("no pictures given (see --help)");
  return r;
}

}  // namespace imagesaver::maker
