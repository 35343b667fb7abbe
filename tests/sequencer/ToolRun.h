#pragma once
// Runs the headless tool on real files in a folder of the test's own, and
// reads what it printed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace imagesaver::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seqtest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct ToolResult {
  int status = -1;
  std::string out;
  std::vector<std::string> lines;
};

inline std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// env: extra "NAME=value" settings for the tool's environment. A run that
// takes longer than timeoutSeconds (when not 0) is killed, status 137.
inline ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                          int timeoutSeconds = 0) {
  std::string cmd;
  for (const auto& e : env) cmd += e + " ";
  if (timeoutSeconds > 0) cmd += "timeout -s KILL " + std::to_string(timeoutSeconds) + " ";
  cmd += Quote(IMAGESAVER_HEADLESS_TOOL);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " 2>&1";
  ToolResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream s(r.out);
  for (std::string line; std::getline(s, line);) r.lines.push_back(line);
  return r;
}

// The raw text of one field of a flat JSON object line: a number, true,
// false, or a string without its quotes (escapes left as written).
inline std::string Field(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  auto at = line.find(k);
  if (at == std::string::npos) return "<none>";
  at += k.size();
  if (line[at] == '"') {
    std::string v;
    for (std::size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) v += line[i++];
      v += line[i];
    }
    return v;
  }
  const auto end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

}  // namespace imagesaver::test
