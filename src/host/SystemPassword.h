#pragma once
// What the saver-password rules need of the system besides loading
// libraries: an integer value of the current user's registry, and the
// system folder the password libraries live in.
#include <cstdint>
#include <string>

namespace imagesaver {

struct TRegistryInteger {
  enum Status : std::uint8_t { NoKey, NoValue, NotInteger, Found };
  Status status = NoKey;
  std::uint32_t value = 0;
};

class ISystemPasswordHost {
 public:
  virtual ~ISystemPasswordHost() = default;
  // A value under a key of HKEY_CURRENT_USER, opened for reading and never created.
  virtual TRegistryInteger ReadCurrentUserInteger(const std::string& keyPath, const std::string& valueName) = 0;
  // The system folder (GetSystemDirectoryA); empty when the system gives none.
  virtual std::string SystemDirectory() = 0;
};

}  // namespace imagesaver
