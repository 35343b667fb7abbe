#pragma once
// A saver on the headless port: an in-memory Windows-style file system, a
// registry and a system that record what the saver does.
#include <gtest/gtest.h>

#include <memory>

#include "QelScreensaverClass/Screensaver.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::testing {

class SaverTest : public ::testing::Test {
 protected:
  headless::MemoryFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;

  std::unique_ptr<TScreensaver> MakeSaver(const std::string& program = "C:\\Savers\\Sea Views.scr",
                                          std::vector<std::string> args = {}) {
    return std::make_unique<TScreensaver>(TSaverHost{fs, registry, collation, system}, program, std::move(args));
  }
  // A saver whose settings file holds text, fully prepared.
  std::unique_ptr<TScreensaver> Prepared(const std::string& text) {
    fs.AddFile("C:\\Savers\\Sea Views.002", text);
    auto saver = MakeSaver();
    saver->PrepareSaver();
    return saver;
  }
};

}  // namespace imagesaver::testing
