// Plays a profile script (see ProfileScript.h) against the real profile
// functions: profile_replay SCRIPT INIFILE, results on standard output.
#include <windows.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "ProfileScript.h"

namespace {
struct RealProfile {
  std::string file;
  unsigned GetString(const char* section, const char* key, const char* def, unsigned size, std::string& buffer) {
    return GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
  }
  bool PutString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file.c_str()) != 0;
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream script;
  script << in.rdbuf();
  RealProfile profile{argv[2]};
  std::string out = profilescript::Run(script.str(), profile);
  // Make sure the last write reached the file before we end.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, argv[2]);
  std::cout << out;
  return 0;
}
