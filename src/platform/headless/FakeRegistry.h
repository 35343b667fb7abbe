#pragma once
// A registry that holds what a test puts in it. A key can exist with a
// default value that is not a string.
#include <map>
#include <optional>
#include <string>

#include "host/Registry.h"

namespace imagesaver::headless {

class FakeRegistry : public IRegistry {
 public:
  std::optional<std::string> ReadCurrentUserDefault(const std::string& keyPath) override {
    ++reads;
    auto it = keys_.find(Lower(keyPath));
    if (it == keys_.end()) return std::nullopt;
    return it->second;
  }
  void SetDefault(const std::string& keyPath, std::optional<std::string> value) { keys_[Lower(keyPath)] = value; }
  int reads = 0;

 private:
  static std::string Lower(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  std::map<std::string, std::optional<std::string>> keys_;
};

}  // namespace imagesaver::headless
