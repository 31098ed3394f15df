// Folder tests, folder creation and free space, on real folders of a scratch tree.
#include "KitFixture.h"

namespace {

// Adds a second scratch tree beside the settings folder, holding one folder and one file that the
// paths of the tests are built on.
class KitFoldersTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(CreateDirectoryA((tree_ / "exists").c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(tree_ / "file.txt", "x"));
  }
  testsupport::ScratchFolder tree_;
};

// The answers are 1 for a folder that exists, 2 for one that could be made and 0 for neither. A
// trailing slash of either kind makes no difference.
TEST_F(KitFoldersTest, TheFolderTestTellsExistingMakeableAndImpossibleFolders) {
  struct Case {
    std::string path;
    int expected;
  } const cases[] = {
      {tree_.Path(), 1},
      {tree_ / "exists", 1},
      {tree_ / "exists\\", 1},
      {tree_ / "exists/", 1},
      {tree_ / "new", 2},
      {tree_ / "new\\deeper\\still", 2},
      {tree_ / "file.txt", 0},             // a file is no folder
      {tree_ / "file.txt\\sub", 0},        // nor can one be made under it
      {tree_ / "bad?name", 0},
      {tree_ / "bad|name\\x", 0},
      {"Q:\\no\\such\\drive", 0},
      {"", 0},
      {std::string(300, 'a'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(kit::TestFolder(c.path.c_str()), c.expected);
  }
  // Null stands outside the table because a std::string cannot be built from it.
  EXPECT_EQ(kit::TestFolder(nullptr), 0);
}

TEST_F(KitFoldersTest, FoldersAreMadeWithTheirMissingParents) {
  EXPECT_TRUE(kit::CreateFolder((tree_ / "a\\b\\c").c_str()));
  EXPECT_EQ(kit::TestFolder((tree_ / "a\\b\\c").c_str()), 1);
  // An existing folder counts as success, so callers need not test for it first.
  EXPECT_TRUE(kit::CreateFolder((tree_ / "exists").c_str()));  // already there
  EXPECT_FALSE(kit::CreateFolder((tree_ / "file.txt\\sub").c_str()));
  EXPECT_FALSE(kit::CreateFolder("Q:\\no\\such\\drive"));
  EXPECT_FALSE(kit::CreateFolder(""));
}

TEST_F(KitFoldersTest, FreeSpaceIsTheDrivesOfTheNearestExistingFolder) {
  ULARGE_INTEGER available;
  ASSERT_TRUE(GetDiskFreeSpaceExA(tree_.Path().c_str(), &available, nullptr, nullptr));
  const int64_t real = kit::FreeSpace(tree_.Path().c_str());
  // This figure is the reference for the paths below, which lie on the same drive.
  EXPECT_GT(real, 0);
  // Other writers share the drive: compare within a margin.
  const int64_t margin = 64 << 20;
  // A missing file, a missing folder above it and a plain file are all measured by way of the
  // folder that does exist.
  for (const std::string& path : {tree_ / "exists", tree_ / "missing\\file.mpg", tree_ / "file.txt"}) {
    SCOPED_TRACE(path);
    const int64_t space = kit::FreeSpace(path.c_str());
    EXPECT_GT(space, 0);
    // Free space may move either way between the two calls, so the larger figure is reduced by the
    // smaller before it is held against the 64 MiB margin.
    EXPECT_LT(space > real ? space - real : real - space, margin);
  }
  EXPECT_LT(static_cast<int64_t>(available.QuadPart) - real, margin);
  for (const char* unknown : {"Q:\\no\\such\\drive\\out.mpg", "Q:\\", "", "relative"}) {
    SCOPED_TRACE(unknown);
    // An unknown drive gives -1, which cannot be mistaken for the 0 of a full one. A relative path
    // counts as unknown too.
    EXPECT_EQ(kit::FreeSpace(unknown), -1);
  }
  EXPECT_EQ(kit::FreeSpace(nullptr), -1);
}

}  // namespace
