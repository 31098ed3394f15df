// The kit as each test finds it: reset, with its settings in a scratch folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "discwright/host/UiKit.h"
#include "editor/kit/RsKitHost.h"
#include "editor/kit/kit_test.h"
#include "testing/support/ScratchFolder_win.h"

class KitTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    KitTest_SetSettingsFolder(settings_.Path().c_str());
  }
  void TearDown() override {
    EXPECT_EQ(KitTest_ModalDepth(), 0) << "a modal bracket was left open";
    RsKit_SetMainWindow(nullptr);
    KitTest_Reset();
  }

  // A module built for these tests, beside the test program.
  static std::string TestModule(const char* name) {
    return testsupport::TestBinaryFolder() + "\\" + name;
  }
  void WriteSettings(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(settings_ / "EditorSettings.ini", text));
  }

  testsupport::ScratchFolder settings_;
};
