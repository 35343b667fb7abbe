// imagesaver-profile-replay SCRIPT INIFILE: plays a profile script against
// our settings-file engine on the native file system, each write flushed at
// once as the profile functions do; results on standard output.
#include <fstream>
#include <iostream>
#include <sstream>

#include "ProfileScript.h"
#include "QelScreensaverClass/IniFile.h"
#include "platform/posix/LinuxFileSystem.h"

namespace {
struct EngineProfile {
  imagesaver::IFileSystem& fs;
  std::string file;
  unsigned GetString(const char* section, const char* key, const char* def, unsigned size, std::string& buffer) {
    imagesaver::TIniFile ini(fs, file);
    return ini.GetString(section, key, def, size, buffer.data());
  }
  bool PutString(const char* section, const char* key, const char* value) {
    if (!section || !key || !value) return false;  // deleting is not something the saver does
    imagesaver::TIniFile ini(fs, file);
    ini.WriteString(section, key, value);
    return ini.UpdateFile();
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: imagesaver-profile-replay SCRIPT INIFILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream script;
  script << in.rdbuf();
  imagesaver::posix::LinuxFileSystem fs;
  EngineProfile profile{fs, argv[2]};
  std::cout << profilescript::Run(script.str(), profile);
  return 0;
}
