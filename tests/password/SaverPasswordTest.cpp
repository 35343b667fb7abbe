// The saver-password rules over a fake system: when the system's check is
// asked, with what, what its answer means, the cursor around it, and that
// the libraries come from the system folder and are freed every time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QelScreensaverClass/SaverPassword.h"
#include "platform/headless/FakeSaverSystem.h"

namespace imagesaver {
namespace {

// The system's two password libraries as test doubles: each entry point
// records its arguments and answers what the test says.
struct PasswordSystem : ISystemPasswordHost, IDynamicLibraries {
  // Returned for whatever key and name are asked; readKey and readName record the question, so a
  // test checks it separately.
  TRegistryInteger flag;
  std::string systemFolder = "C:\\WINDOWS\\system32";
  std::map<std::string, std::vector<std::string>> libraries;  // full path -> exports
  bool throwOnRead = false;

  std::vector<std::string> loads;
  int frees = 0;
  std::vector<std::string> symbolLookups;

  // The question is recorded and counted before the throw, so a read that fails still shows in
  // reads.
  TRegistryInteger ReadCurrentUserInteger(const std::string& key, const std::string& name) override {
    readKey = key;
    readName = name;
    ++reads;
    if (throwOnRead) throw std::runtime_error("registry");
    return flag;
  }
  std::string SystemDirectory() override { return systemFolder; }

  // The path is noted before the lookup, so a failed load is recorded too; the system folder cases
  // rely on this and install no library at all.
  LibraryHandle Load(const std::string& name) override {
    loads.push_back(name);
    auto it = libraries.find(name);
    // The handle is the address of the export list inside the map, which Symbol casts back. Map
    // nodes do not move when others are added, so it holds until its entry is erased. An unknown
    // path gives null.
    return it == libraries.end() ? nullptr : &it->second;
  }
  // A name resolves only if the library's list holds it and a double exists for it; a library
  // exporting just "SomethingElse" loads but gives null for the check.
  void* Symbol(LibraryHandle library, const std::string& name) override {
    symbolLookups.push_back(name);
    auto* exports = static_cast<std::vector<std::string>*>(library);
    for (const auto& e : *exports)
      if (e == name) {
        if (name == "VerifyScreenSavePwd") return reinterpret_cast<void*>(&Verify);
        if (name == "PwdChangePasswordA") return reinterpret_cast<void*>(&Change);
      }
    return nullptr;
  }
  // Counts calls without looking at the handle, so tests compare the count with the number of
  // loads that succeeded.
  void Free(LibraryHandle) override { ++frees; }

  // Called through a plain function pointer with no object, hence static, like the state it uses.
  // The window is recorded before the throw, so a failing check still counts as asked.
  static std::int32_t SAVERPWDAPI Verify(void* window) {
    verifyWindows.push_back(window);
    if (verifyThrows) throw std::runtime_error("dialog");
    return verifyAnswer;
  }
  static std::int32_t SAVERPWDAPI Change(const char* provider, void* window, std::uint32_t r1, void* r2) {
    changeCalls.push_back({provider, window, r1, r2});
    return changeAnswer;
  }
  struct ChangeCall {
    // A copy of the text, so the record does not depend on the caller's buffer after the call.
    std::string provider;
    void* window;
    std::uint32_t r1;
    void* r2;
  };
  // These statics outlive each fixture object. SetUp has to reset every one of them, or one test's
  // answers and records would leak into the next.
  static inline std::vector<void*> verifyWindows;
  static inline std::int32_t verifyAnswer = 0;
  static inline bool verifyThrows = false;
  static inline std::vector<ChangeCall> changeCalls;
  static inline std::int32_t changeAnswer = 0;

  std::string readKey, readName;
  int reads = 0;
};

class SaverPassword : public ::testing::Test {
 protected:
  void SetUp() override {
    PasswordSystem::verifyWindows.clear();
    PasswordSystem::changeCalls.clear();
    PasswordSystem::verifyAnswer = 0;
    PasswordSystem::verifyThrows = false;
    PasswordSystem::changeAnswer = 0;
  }
  // The same object serves as registry, system folder and library loader. Records stay in sys and
  // cursor, so counts add up over several calls within one test.
  TPasswordHost Host() { return TPasswordHost{sys, sys, cursor}; }
  void PasswordInForce() { sys.flag = {TRegistryInteger::Found, 1}; }
  // The map is searched by exact text, so this path must match what the code under test builds
  // from the default systemFolder, letter case included.
  void InstallCheck() { sys.libraries["C:\\WINDOWS\\system32\\PASSWORD.CPL"] = {"VerifyScreenSavePwd"}; }
  void InstallChange() { sys.libraries["C:\\WINDOWS\\system32\\MPR.DLL"] = {"PwdChangePasswordA"}; }

  PasswordSystem sys;
  headless::FakeSaverSystem cursor;
};

// ---- verification -----------------------------------------------------------

struct NoPasswordCase {
  const char* name;
  TRegistryInteger flag;
};

// The text case carries a 1 on purpose: only its kind tells it from a password in force, so
// looking at the number alone would fail here.
const NoPasswordCase kNoPassword[] = {
    {"KeyMissing", {TRegistryInteger::NoKey, 0}},
    {"ValueMissing", {TRegistryInteger::NoValue, 0}},
    {"ValueZero", {TRegistryInteger::Found, 0}},
    {"ValueStoredAsText", {TRegistryInteger::NotInteger, 1}},
};

class NoPasswordInForce : public SaverPassword, public ::testing::WithParamInterface<NoPasswordCase> {};

TEST_P(NoPasswordInForce, ClosesAtOnceWithoutLibraryOrCursor) {
  sys.flag = GetParam().flag;
  // The check is installed and would answer 0, a refusal, so a true result also shows that it was
  // not asked.
  InstallCheck();
  EXPECT_TRUE(VerifySaverPassword(Host(), 0, 0x42, true));
  EXPECT_TRUE(sys.loads.empty());
  EXPECT_TRUE(cursor.cursorCalls.empty());
  EXPECT_EQ(sys.readKey, "Control Panel\\desktop");
  EXPECT_EQ(sys.readName, "ScreenSaveUsePassword");
}

INSTANTIATE_TEST_SUITE_P(Password, NoPasswordInForce, ::testing::ValuesIn(kNoPassword),
                         [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
  const char* name;
  std::int32_t answer;
  bool expected;
};

// The -7 catches a comparison with 1 or a test for a positive answer, either of which would refuse
// it.
const CheckCase kChecks[] = {{"Refused", 0, false}, {"Accepted", 1, true}, {"AnyNonzeroAccepts", -7, true}};

class SystemCheck : public SaverPassword, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SystemCheck, TheSystemsAnswerDecidesAndTheCursorIsShownAroundIt) {
  PasswordInForce();
  InstallCheck();
  PasswordSystem::verifyAnswer = GetParam().answer;
  EXPECT_EQ(VerifySaverPassword(Host(), 0, 0x42, true), GetParam().expected);
  ASSERT_EQ(PasswordSystem::verifyWindows.size(), 1u);
  EXPECT_EQ(PasswordSystem::verifyWindows[0], reinterpret_cast<void*>(0x42));
  EXPECT_EQ(sys.loads, std::vector<std::string>{"C:\\WINDOWS\\system32\\PASSWORD.CPL"});
  EXPECT_EQ(sys.frees, 1);
  EXPECT_EQ(cursor.cursorCalls, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Password, SystemCheck, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverPassword, WithoutShowCursorTheCursorIsLeftAlone) {
  PasswordInForce();
  InstallCheck();
  // False can only come from the check's own 0 here, since a missing library or entry point would
  // give true.
  EXPECT_FALSE(VerifySaverPassword(Host(), 0, 0x42, false));
  EXPECT_TRUE(cursor.cursorCalls.empty());
}

TEST_F(SaverPassword, TheLibraryIsLoadedAndFreedOnEveryCall) {
  PasswordInForce();
  InstallCheck();
  for (int i = 0; i < 3; ++i) VerifySaverPassword(Host(), 0, 0x42, true);
  EXPECT_EQ(sys.loads.size(), 3u);
  EXPECT_EQ(sys.frees, 3);
  // The registry is read anew on each call, so a changed setting counts at the next one.
  EXPECT_EQ(sys.reads, 3);
}

TEST_F(SaverPassword, AMissingLibraryOrEntryPointLetsTheSaverClose) {
  PasswordInForce();
  EXPECT_TRUE(VerifySaverPassword(Host(), 0, 0x42, true));
  EXPECT_EQ(cursor.cursorCalls, (std::vector<bool>{true, false}));
  sys.libraries["C:\\WINDOWS\\system32\\PASSWORD.CPL"] = {"SomethingElse"};
  EXPECT_TRUE(VerifySaverPassword(Host(), 0, 0x42, true));
  // One free for two calls: the first load gave null and left nothing to free, the second
  // succeeded but lacked the entry point.
  EXPECT_EQ(sys.frees, 1);
  EXPECT_TRUE(PasswordSystem::verifyWindows.empty());
}

TEST_F(SaverPassword, APreviewOrPasswordChangeIsNeverClosedThroughHere) {
  PasswordInForce();
  InstallCheck();
  // With this answer, and later with no password set, a parent of 0 would give true; so both
  // refusals come from the 4711 alone, before the registry is read.
  PasswordSystem::verifyAnswer = 1;
  EXPECT_FALSE(VerifySaverPassword(Host(), 4711, 0x42, true));
  sys.flag = {TRegistryInteger::NoKey, 0};
  EXPECT_FALSE(VerifySaverPassword(Host(), 4711, 0x42, true));
  EXPECT_EQ(sys.reads, 0);
  EXPECT_TRUE(sys.loads.empty());
}

TEST_F(SaverPassword, ErrorsLetTheSaverCloseAndHideTheCursorAgain) {
  sys.throwOnRead = true;
  EXPECT_TRUE(VerifySaverPassword(Host(), 0, 0x42, true));
  sys.throwOnRead = false;
  PasswordInForce();
  InstallCheck();
  PasswordSystem::verifyThrows = true;
  EXPECT_TRUE(VerifySaverPassword(Host(), 0, 0x42, true));
  EXPECT_EQ(sys.frees, 1);
  // One pair for two calls: the failed read came before the cursor was touched, while the throwing
  // check came after it was shown.
  EXPECT_EQ(cursor.cursorCalls, (std::vector<bool>{true, false}));
}

struct FolderCase {
  const char* folder;
  const char* expected;  // empty: nothing is loaded
};

class SystemFolder : public SaverPassword, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SystemFolder, TheLibraryComesFromTheSystemFolderByFullPath) {
  sys.systemFolder = GetParam().folder;
  PasswordInForce();
  VerifySaverPassword(Host(), 0, 1, false);
  if (*GetParam().expected)
    EXPECT_EQ(sys.loads, std::vector<std::string>{GetParam().expected});
  else
    EXPECT_TRUE(sys.loads.empty()) << "never a bare name through the library search";
}

// "C:\\" already ends in a backslash, so joining must not add a second one.
const FolderCase kFolders[] = {
    {"C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32\\PASSWORD.CPL"},
    {"C:\\", "C:\\PASSWORD.CPL"},
    {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Password, SystemFolder, ::testing::ValuesIn(kFolders));

// ---- the change dialog ------------------------------------------------------------

TEST_F(SaverPassword, ChangeCallsTheSystemDialogForScreenSaversOwnedByTheParent) {
  InstallChange();
  // Neither 0 nor -1, so the 5 returned below can only be the dialog's own answer passed on.
  PasswordSystem::changeAnswer = 5;
  EXPECT_EQ(ChangeSaverPassword(Host(), 4711), 5);
  ASSERT_EQ(PasswordSystem::changeCalls.size(), 1u);
  const auto& call = PasswordSystem::changeCalls[0];
  EXPECT_EQ(call.provider, "SCRSAVE");
  EXPECT_EQ(call.window, reinterpret_cast<void*>(4711));
  EXPECT_EQ(call.r1, 0u);
  EXPECT_EQ(call.r2, nullptr);
  EXPECT_EQ(sys.loads, std::vector<std::string>{"C:\\WINDOWS\\system32\\MPR.DLL"});
  EXPECT_EQ(sys.frees, 1);
}

// The double's answer is 0 here, so -1 cannot come from the dialog. Only the second call gets a
// library, hence the single free.
TEST_F(SaverPassword, ChangeWithoutLibraryOrEntryPointAnswersMinusOne) {
  EXPECT_EQ(ChangeSaverPassword(Host(), 4711), -1);
  sys.libraries["C:\\WINDOWS\\system32\\MPR.DLL"] = {"WNetAddConnectionA"};
  EXPECT_EQ(ChangeSaverPassword(Host(), 4711), -1);
  EXPECT_EQ(sys.frees, 1);
  EXPECT_TRUE(PasswordSystem::changeCalls.empty());
}

}  // namespace
}  // namespace imagesaver
