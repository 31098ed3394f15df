// The kit as each test finds it: reset, with its settings in a scratch folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "discwright/host/UiKit.h"
#include "editor/kit/RsKitHost.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/ScratchFolder_win.h"

// A pixel of the language module's image `imageId` as the image draws it alone, cut into
// `columns` x `rows` cells: (x, y) of cell (column, row). CLR_INVALID without the image.
inline COLORREF ImageCellPixel(int imageId, int columns, int rows, int column, int row, int x, int y) {
  kit::Image* image = kit::Image::FromId(imageId, kit::LanguageModule());
  if (!image) return CLR_INVALID;
  testsupport::DibCanvas canvas(image->Width(), image->Height());
  image->Draw(canvas.Dc(), 0, 0);
  const COLORREF c = canvas.Pixel(column * image->Width() / columns + x, row * image->Height() / rows + y);
  image->Release();
  return c;
}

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
