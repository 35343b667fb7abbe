#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/posix/LinuxFileSystem.h"

namespace imagesaver::posix {
namespace {

class LinuxFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/imagesaver-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& data) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  LinuxFileSystem fs;
  std::string dir;
};

TEST_F(LinuxFileSystemTest, ReplaceKeepsThePermissionsOfTheOldFile) {
  const std::string path = Write("Sea Views.002", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(fs.ReplaceFile(path, "new"));
  EXPECT_EQ(*fs.ReadFile(path), "new");
  EXPECT_EQ(Mode(path), 0640u);
}

TEST_F(LinuxFileSystemTest, ReadOnlyFileIsNotReplaced) {
  const std::string path = Write("Sea Views.002", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(fs.ReplaceFile(path, "new"));
  EXPECT_EQ(*fs.ReadFile(path), "old");
  EXPECT_EQ(Mode(path), 0444u);
}

}  // namespace
}  // namespace imagesaver::posix
