#pragma once
// The registry as the saver needs it: read-only look-ups of default values.
#include <optional>
#include <string>

namespace imagesaver {

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // The default (unnamed) value of a key under HKEY_CURRENT_USER (path
  // without a leading backslash). Nothing when the key does not exist (it
  // is never created) or its default value is not a string; an empty text
  // when the key exists without a default value.
  virtual std::optional<std::string> ReadCurrentUserDefault(const std::string& keyPath) = 0;
};

}  // namespace imagesaver
