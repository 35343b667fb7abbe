#include "QelScreensaverClass/IniFile.h"

#include <algorithm>
#include <cstring>

#include "base/AsciiText.h"

namespace imagesaver {
namespace {

constexpr std::size_t npos = std::string::npos;
// Sections up to this size are searched line by line; larger ones get an index.
constexpr std::size_t kIndexThreshold = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::uint32_t HashNoCase(const char* s, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(AsciiLower(s[i]))) * 16777619u;
  return h;
}

// Names asked for are trimmed as names in the file are.
std::string TrimmedName(const std::string& name) {
  std::size_t b = 0, e = name.size();
  while (b < e && IsBlank(name[b])) ++b;
  while (e > b && IsBlank(name[e - 1])) --e;
  return name.substr(b, e - b);
}

std::string LowerText(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

void Trim(const std::string& d, std::size_t& b, std::size_t& e) {
  while (b < e && IsBlank(d[b])) ++b;
  while (e > b && IsBlank(d[e - 1])) --e;
}

// Copies text into a buffer of size bytes the way the profile functions do:
// at most size-1 characters and a zero.
unsigned CopyValue(const char* text, std::size_t n, unsigned size, char* buffer) {
  if (size == 0) return 0;
  std::size_t len = std::min<std::size_t>(n, size - 1);
  std::memcpy(buffer, text, len);
  buffer[len] = '\0';
  return static_cast<unsigned>(len);
}

// A list of zero-ended names: when it does not fit with room for the
// closing zero, the list is cut at size-2 bytes and closed by one zero.
unsigned CopyList(const std::string& names, unsigned size, char* buffer) {
  if (size == 0) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  if (names.size() <= size - 2) {
    std::memcpy(buffer, names.data(), names.size());
    buffer[names.size()] = '\0';
    return static_cast<unsigned>(names.size());
  }
  std::memcpy(buffer, names.data(), size - 2);
  buffer[size - 2] = '\0';
  return size - 2;
}

}  // namespace

std::optional<int> StrToIntText(const std::string& text) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 10) {
    if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    return static_cast<int>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
  }
  // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<int>(bits);
}

TIniFile::TIniFile(IFileSystem& fs, std::string fileName) : fs_(fs), fileName_(std::move(fileName)) {}

void TIniFile::Load() {
  if (loaded_) return;
  loaded_ = true;
  auto data = fs_.ReadFileUpTo(fileName_, kMaxFileSize);
  if (data) {
    data_ = std::move(*data);
  } else {
    data_.clear();
    // A file that exists but cannot be read must never be overwritten.
    writable_ = !fs_.FileExists(fileName_);
  }
  base_ = data_;
  Changed();
}

TIniFile::Line TIniFile::LineAt(std::size_t pos) const {
  Line line;
  line.start = pos;
  const char* d = data_.data();
  std::size_t n = data_.size();
  std::size_t e = pos;
  while (e < n && d[e] != '\n' && d[e] != '\r') ++e;
  line.end = e;
  if (e < n) {
    line.end = e + 1;
    if (d[e] == '\r' && e + 1 < n && d[e + 1] == '\n') line.end = e + 2;
  }
  const void* nul = std::memchr(d + pos, '\0', e - pos);
  line.textEnd = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - d) : e;
  return line;
}

// The name of the section a line opens, when it opens one.
static bool SectionName(const std::string& d, std::size_t b, std::size_t e, std::size_t& nb, std::size_t& ne) {
  while (b < e && IsBlank(d[b])) ++b;
  if (b >= e || d[b] != '[') return false;
  std::size_t close = e;
  while (close > b + 1 && d[close - 1] != ']') --close;
  if (close <= b + 1) return false;
  nb = b + 1;
  ne = close - 1;
  Trim(d, nb, ne);
  return true;
}

std::optional<TIniFile::SectionSpan> TIniFile::FindSection(const std::string& name) {
  Load();
  std::string lowered = LowerText(name);
  if (auto it = sectionCache_.find(lowered); it != sectionCache_.end()) return it->second;
  std::optional<SectionSpan> found;
  bool inside = name.empty();  // text before the first section is section ""
  std::size_t bodyStart = textStart_;
  std::size_t pos = textStart_;
  while (pos < data_.size()) {
    Line line = LineAt(pos);
    std::size_t nb, ne;
    if (SectionName(data_, line.start, line.textEnd, nb, ne)) {
      if (inside) {
        found = SectionSpan{bodyStart, line.start};
        break;
      }
      if (SameText({data_.data() + nb, ne - nb}, name)) {
        inside = true;
        bodyStart = line.end;
      }
    }
    pos = line.end;
  }
  if (inside && !found) found = SectionSpan{bodyStart, data_.size()};
  sectionCache_.emplace(std::move(lowered), found);
  return found;
}

bool TIniFile::ParseKey(const Line& line, KeyHit& hit) const {
  std::size_t b = line.start, e = line.textEnd;
  Trim(data_, b, e);
  if (b == e) return false;  // a blank line is no key
  hit.line = line;
  const void* eq = std::memchr(data_.data() + b, '=', e - b);
  if (!eq) {
    hit.nameStart = b;
    hit.nameEnd = e;
    hit.valueStart = hit.valueEnd = npos;
    return true;
  }
  std::size_t at = static_cast<std::size_t>(static_cast<const char*>(eq) - data_.data());
  hit.nameStart = b;
  hit.nameEnd = at;
  Trim(data_, hit.nameStart, hit.nameEnd);
  hit.valueStart = at + 1;
  hit.valueEnd = e;
  Trim(data_, hit.valueStart, hit.valueEnd);
  return true;
}

std::optional<TIniFile::KeyHit> TIniFile::FindKey(const SectionSpan& span, const std::string& key) {
  KeyHit hit;
  if (span.bodyEnd - span.bodyStart <= kIndexThreshold) {
    for (std::size_t pos = span.bodyStart; pos < span.bodyEnd;) {
      Line line = LineAt(pos);
      if (ParseKey(line, hit) &&
          SameText({data_.data() + hit.nameStart, hit.nameEnd - hit.nameStart}, key))
        return hit;
      pos = line.end;
    }
    return std::nullopt;
  }
  if (indexedBody_ != span.bodyStart) {
    keyIndex_.clear();
    for (std::size_t pos = span.bodyStart; pos < span.bodyEnd;) {
      Line line = LineAt(pos);
      if (ParseKey(line, hit)) {
        std::uint64_t h = HashNoCase(data_.data() + hit.nameStart, hit.nameEnd - hit.nameStart);
        keyIndex_.push_back(h << 32 | line.start);
      }
      pos = line.end;
    }
    // Stable, so among equal hashes the earlier line comes first.
    std::stable_sort(keyIndex_.begin(), keyIndex_.end(),
                     [](std::uint64_t a, std::uint64_t b) { return (a >> 32) < (b >> 32); });
    indexedBody_ = span.bodyStart;
  }
  std::uint64_t h = HashNoCase(key.data(), key.size());
  auto it = std::lower_bound(keyIndex_.begin(), keyIndex_.end(), h,
                             [](std::uint64_t entry, std::uint64_t hash) { return (entry >> 32) < hash; });
  for (; it != keyIndex_.end() && (*it >> 32) == h; ++it) {
    Line line = LineAt(static_cast<std::size_t>(*it & 0xFFFFFFFFu));
    if (ParseKey(line, hit) &&
        SameText({data_.data() + hit.nameStart, hit.nameEnd - hit.nameStart}, key))
      return hit;
  }
  return std::nullopt;
}

std::string TIniFile::ListKeys(const SectionSpan& span, std::size_t limit) const {
  std::string names;
  KeyHit hit;
  for (std::size_t pos = span.bodyStart; pos < span.bodyEnd;) {
    Line line = LineAt(pos);
    pos = line.end;
    if (!ParseKey(line, hit) || hit.valueStart == npos || data_[hit.nameStart] == ';') continue;
    names.append(data_, hit.nameStart, hit.nameEnd - hit.nameStart);
    names += '\0';
    // Nothing past the buffer is ever looked at.
    if (names.size() > limit) break;
  }
  return names;
}

std::string TIniFile::ListSections() const {
  std::string names;
  for (std::size_t pos = textStart_; pos < data_.size();) {
    Line line = LineAt(pos);
    pos = line.end;
    std::size_t nb, ne;
    if (SectionName(data_, line.start, line.textEnd, nb, ne) && ne > nb) {
      names.append(data_, nb, ne - nb);
      names += '\0';
    }
  }
  return names;
}

unsigned TIniFile::GetString(const char* section, const char* key, const char* def, unsigned size, char* buffer) {
  Load();
  if (!section) return CopyList(ListSections(), size, buffer);
  auto span = FindSection(TrimmedName(section));
  if (!key) {
    std::string names = span ? ListKeys(*span, size) : std::string();
    // A list that opens with a nameless key ("=value") reads as empty.
    if (!names.empty() && names[0] == '\0') names.clear();
    return CopyList(names, size, buffer);
  }
  if (span) {
    if (auto hit = FindKey(*span, TrimmedName(key)); hit && hit->valueStart != npos) {
      std::size_t b = hit->valueStart, e = hit->valueEnd;
      if (e - b >= 2 && (data_[b] == '"' || data_[b] == '\'') && data_[e - 1] == data_[b]) {
        ++b;
        --e;
      }
      return CopyValue(data_.data() + b, e - b, size, buffer);
    }
  }
  std::string fallback = def ? def : "";
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.pop_back();
  return CopyValue(fallback.data(), fallback.size(), size, buffer);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) {
  char buffer[kValueBufferSize];
  unsigned n = GetString(section.c_str(), key.c_str(), def.c_str(), sizeof buffer, buffer);
  return std::string(buffer, n);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) {
  return StrToIntText(ReadString(section, key, "")).value_or(def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ReadSwitch(const std::string& section, const std::string& key, bool def) {
  const std::optional<int> value = StrToIntText(ReadString(section, key, ""));
  if (value == 1) return true;
  if (value == 0) return false;
  return def;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) {
  std::vector<char> buffer(kKeyListBufferSize);
  unsigned n = GetString(section.c_str(), nullptr, nullptr, kKeyListBufferSize, buffer.data());
  std::vector<std::string> keys;
  for (std::size_t p = 0; p < n && buffer[p] != '\0';) {
    std::size_t len = std::strlen(buffer.data() + p);
    keys.emplace_back(buffer.data() + p, len);
    p += len + 1;
  }
  return keys;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) {
  for (const std::string& k : ReadSection(section))
    if (SameText(k, key)) return true;
  return false;
}

void TIniFile::Changed() {
  textStart_ = data_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  sectionCache_.clear();
  indexedBody_ = npos;
  keyIndex_.clear();
}

void TIniFile::WriteString(const std::string& rawSection, const std::string& rawKey, const std::string& value) {
  Load();
  if (!writable_) return;
  // The profile functions store a value without its leading blanks.
  std::size_t skip = 0;
  while (skip < value.size() && IsBlank(value[skip])) ++skip;
  pending_.push_back(PendingWrite{TrimmedName(rawSection), TrimmedName(rawKey), value.substr(skip)});
  Apply(pending_.back());
}

void TIniFile::Apply(const PendingWrite& w) {
  const std::string& section = w.section;
  const std::string& key = w.key;
  const std::string& stored = w.value;
  auto span = FindSection(section);
  if (span) {
    if (auto hit = FindKey(*span, key)) {
      if (hit->valueStart != npos && data_.compare(hit->valueStart, hit->valueEnd - hit->valueStart, stored) == 0)
        return;
      std::string line = data_.substr(hit->nameStart, hit->nameEnd - hit->nameStart) + "=" + stored;
      std::size_t breakStart = hit->line.textEnd;
      while (breakStart < hit->line.end && data_[breakStart] != '\r' && data_[breakStart] != '\n') ++breakStart;
      std::string lineBreak = data_.substr(breakStart, hit->line.end - breakStart);
      if (lineBreak.empty()) lineBreak = "\r\n";
      data_.replace(hit->line.start, hit->line.end - hit->line.start, line + lineBreak);
      Changed();
      return;
    }
    // After the section's last non-blank line, so blank lines that part it
    // from the next section stay where they are.
    std::size_t insertAt = span->bodyStart;
    KeyHit hit;
    for (std::size_t pos = span->bodyStart; pos < span->bodyEnd;) {
      Line line = LineAt(pos);
      std::size_t b = line.start, e = line.textEnd;
      Trim(data_, b, e);
      if (b < e) insertAt = line.end;
      pos = line.end;
    }
    std::string text = key + "=" + stored + "\r\n";
    if (insertAt > textStart_ && data_[insertAt - 1] != '\n' && data_[insertAt - 1] != '\r') text.insert(0, "\r\n");
    data_.insert(insertAt, text);
    Changed();
    return;
  }
  std::string text;
  if (data_.size() > textStart_ && data_.back() != '\n' && data_.back() != '\r') text = "\r\n";
  text += "[" + section + "]\r\n" + key + "=" + stored + "\r\n";
  data_ += text;
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::UpdateFile() {
  Load();
  if (!writable_) return false;
  if (pending_.empty()) return true;
  // Another program (the builder, an editor) may have changed the file since
  // it was read: the writes go into the file as it is now.
  std::optional<std::string> current = fs_.ReadFileUpTo(fileName_, kMaxFileSize);
  if (!current) {
    if (fs_.FileExists(fileName_)) return false;
    current.emplace();
  }
  if (*current != base_) {
    data_ = *current;
    base_ = std::move(*current);
    Changed();
    for (const PendingWrite& w : pending_) Apply(w);
  }
  if (data_ != base_ && !fs_.ReplaceFile(fileName_, data_)) return false;
  base_ = data_;
  pending_.clear();
  return true;
}

}  // namespace imagesaver
