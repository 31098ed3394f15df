// The copying window of install mode: the real dialog run modally on the test
// thread in a scratch installation, with helper threads playing the user, the
// running editor and the message box; and Patchling.exe /U as a real process.
#include "updater/installer/CopyDialog_win.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "updater/tests/win/TestSupport.h"
#include "testing/support/DialogDriver_win.h"
#include "updater/engine/Texts_win.h"
#include "updater/framework/Handle.h"
#include "updater/installer/StageRecord.h"
#include "updater/transfer/Md5.h"
#include "updater/resources/resource.h"

using namespace patchling;

namespace {

constexpr char kCopyCaption[] = "Reelsmith copying updated files...";
constexpr DWORD kExitTimeoutMs = 30000;

std::string FileText(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, bytes) ? bytes : std::string("<missing>");
}

using testsupport::FindProcessDialog;
using testsupport::MessageBoxText;

// A visible dialog (the copying window or a message box) of a process by caption.
HWND FindDialog(DWORD processId, const char* caption) { return FindProcessDialog(processId, caption); }

// Watches this process for the installer's message box and presses a button on
// it, as the user would, recording what it saw and when.
class BoxWatcher : public testsupport::BoxWatcher {
public:
  explicit BoxWatcher(int button)
      : testsupport::BoxWatcher(GetCurrentProcessId(), LoadText(IDS_INSTALL_FAILED_CAPTION), button) {}
};

// Holds a file open as another program would, until released.
class FileHolder {
public:
  FileHolder(const std::string& path, DWORD share)
      : file_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool IsHeld() const { return file_.IsValid(); }
  void Release() { file_.Close(); }

private:
  UniqueHandle file_;
};

// A staged file under a name that Windows paths cannot express (a device name,
// a trailing dot); made and removed through the "\\?\" form, which skips the
// translation of such names.
class OddlyNamedFile {
public:
  OddlyNamedFile(const std::string& path, const std::string& bytes) : raw_("\\\\?\\" + path) {
    UniqueHandle file(CreateFileA(raw_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    made_ = file.IsValid() &&
            WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  ~OddlyNamedFile() { DeleteFileA(raw_.c_str()); }
  bool Made() const { return made_; }
  bool StillThere() const { return GetFileAttributesA(raw_.c_str()) != INVALID_FILE_ATTRIBUTES; }

private:
  std::string raw_;
  bool made_ = false;
};

// Whether the installer leaves a staged name alone: a segment starting with '.', or
// the completion marker's name in a folder.
bool SkippedByTheInstaller(const std::string& relative) {
  std::string lower;
  for (char c : relative) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return relative[0] == '.' || relative.find("/.") != std::string::npos ||
         lower.find("@update@.log") != std::string::npos;
}

// The marker text for staged files (relative name -> bytes).
std::string StageRecordOf(const std::map<std::string, std::string>& staged) {
  std::vector<StagedFileRecord> records;
  for (const auto& file : staged) {
    if (SkippedByTheInstaller(file.first)) continue;
    StagedFileRecord record;
    record.name = file.first;
    for (char& c : record.name) {
      if (c == '/') c = '\\';
    }
    record.size = static_cast<int64_t>(file.second.size());
    char md5[33];
    Md5Hex(file.second.data(), file.second.size(), md5);
    record.md5 = md5;
    records.push_back(record);
  }
  return FormatStageRecord(records);
}

class CopyDialogTest : public testing::Test {
protected:
  std::string Staged(const std::string& relative) const { return install_ / ("dvd/" + relative); }
  std::string Installed(const std::string& relative) const { return install_ / relative; }
  std::string Marker() const { return Staged("@update@.log"); }

  void Stage(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(Staged(relative), bytes)) << relative;
    staged_[relative] = bytes;
  }
  void Install(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(Installed(relative), bytes)) << relative;
  }
  // The completion marker as a finished download writes it: the record of every
  // staged file the installer installs.
  void MarkComplete() { ASSERT_TRUE(WriteFileBytes(Marker(), StageRecordOf(staged_))); }

  // Runs the copying window to its end, answering a message box with the button.
  INT_PTR RunDialog(BoxWatcher& watcher) {
    CopyDialog dialog;
    const DWORD start = GetTickCount();
    const INT_PTR result = dialog.DoModal(GetModuleHandleA(nullptr), IDD_COPY, nullptr);
    elapsedMs_ = GetTickCount() - start;
    watcher.Stop();
    return result;
  }
  INT_PTR RunDialog() {
    BoxWatcher watcher(IDCANCEL);
    const INT_PTR result = RunDialog(watcher);
    EXPECT_FALSE(watcher.Seen()) << "unexpected message box";
    return result;
  }

  ScratchInstallation install_;
  DWORD elapsedMs_ = 0;
  std::map<std::string, std::string> staged_;  // relative name ('/' allowed) -> bytes
};

TEST_F(CopyDialogTest, WithoutAMarkerItEndsAtOnceWithOkAndInstallsNothing) {
  Stage("Reelsmith.ini", "new");
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_TRUE(FileIsThere(Staged("Reelsmith.ini")));
  EXPECT_FALSE(FileIsThere(Installed("Reelsmith.ini")));
}

TEST_F(CopyDialogTest, AMarkerWithoutFilesIsDeletedWithTheStagingFolder) {
  MarkComplete();
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_FALSE(FileIsThere(Marker()));
  EXPECT_FALSE(FolderIsThere(install_ / "dvd"));
}

TEST_F(CopyDialogTest, InstallsEveryStagedFileByteForByteAndCleansUp) {
  const struct {
    const char* relative;
    size_t size;
    size_t installedBefore;  // 0: not installed yet
  } files[] = {
      {"Reelsmith.exe", 10000, 20000},  // a longer old file is replaced, not overwritten
      {"ReadMe.txt", 0, 5},
      {"Whole.bin", 8192, 0},
      {"Plugins/effect.dll", 4095, 100},
      {"Language/English.ini", 4097, 0},
      {"a/b/c/deep.dat", 1, 0},  // none of these folders exists yet
      {"a/b/wide.dat", 70000, 0},
      {"Help/chap00.htm", 300, 300},
  };
  unsigned seed = 1;
  std::map<std::string, std::string> contents;
  for (const auto& file : files) {
    contents[file.relative] = PatternBytes(file.size, seed++);
    Stage(file.relative, contents[file.relative]);
    if (file.installedBefore) Install(file.relative, PatternBytes(file.installedBefore, 100 + seed));
  }
  // Left alone: names beginning with '.', and markers in any case and folder.
  Stage(".hidden", "not for the installation");
  Stage(".svn/entries", "not for the installation");
  Stage("Help/@UPDATE@.LOG", "");
  MarkComplete();

  EXPECT_EQ(RunDialog(), IDOK);

  for (const auto& file : files) {
    SCOPED_TRACE(file.relative);
    EXPECT_TRUE(FileText(Installed(file.relative)) == contents[file.relative]);
    EXPECT_FALSE(FileIsThere(Staged(file.relative)));
  }
  EXPECT_FALSE(FileIsThere(Marker()));
  EXPECT_FALSE(FolderIsThere(Staged("Language")));
  // Other folders stay behind empty, and so does the staging folder with them.
  EXPECT_TRUE(FolderIsThere(Staged("Plugins")));
  EXPECT_TRUE(FolderIsThere(Staged("a/b/c")));
  EXPECT_TRUE(FolderIsThere(install_ / "dvd"));
  EXPECT_TRUE(FileIsThere(Staged(".hidden")));
  EXPECT_TRUE(FileIsThere(Staged(".svn/entries")));
  EXPECT_TRUE(FileIsThere(Staged("Help/@UPDATE@.LOG")));
  EXPECT_FALSE(FileIsThere(Installed(".hidden")));
  EXPECT_FALSE(FolderIsThere(Installed(".svn")));
  EXPECT_FALSE(FileIsThere(Installed("Help/@UPDATE@.LOG")));
}

TEST_F(CopyDialogTest, EnumerationListsFullPathsFolderByFolderWithTheLow32BitsOfSizes) {
  Stage("b.txt", std::string(10, 'b'));
  Stage("Sub/x.dat", std::string(20, 'x'));
  Stage("Sub/Deeper/y.dat", std::string(30, 'y'));
  Stage("Sub/z.dat", std::string(40, 'z'));
  Stage(".git/config", std::string(1000, 'g'));
  Stage("..dots", std::string(1000, 'd'));
  MarkComplete();
  // A file past 4 GiB counts with the low 32 bits of its size only (a sparse file:
  // nothing is written).
  {
    UniqueHandle huge(CreateFileA(Staged("Huge.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(huge.IsValid());
    LARGE_INTEGER size;
    size.QuadPart = 0x100000005LL;
    ASSERT_TRUE(SetFilePointerEx(huge.Get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(huge.Get()));
  }

  CopyDialog dialog;
  dialog.Enumerate((install_ / "dvd").c_str());

  std::vector<std::string> listed;
  for (int32_t i = 0; i < dialog.FileCount(); ++i) listed.push_back(dialog.StagedFileAt(i));
  std::vector<std::string> expected = {Staged("b.txt"), Staged("Huge.bin"), Staged("Sub/x.dat"),
                                       Staged("Sub/Deeper/y.dat"), Staged("Sub/z.dat")};
  EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()),
            std::multiset<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(dialog.Total(), 10 + 5 + 20 + 30 + 40);
  // A folder's files are listed where the folder is met, not at the end.
  std::vector<size_t> positions;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].find("\\Sub\\") != std::string::npos) positions.push_back(i);
  }
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions.back() - positions.front(), 2u);
}

TEST_F(CopyDialogTest, EachStepCopiesOnePieceAndWholePiecesTakeOneMoreEmptyStep) {
  const struct {
    size_t size;
    int steps;
  } cases[] = {{0, 1}, {1, 1}, {4095, 1}, {4096, 2}, {4097, 2}, {8192, 3}, {3 * 4096 + 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string bytes = PatternBytes(c.size, static_cast<unsigned>(c.size));
    Stage("piece.bin", bytes);
    CopyDialog dialog;
    dialog.Enumerate((install_ / "dvd").c_str());
    ASSERT_EQ(dialog.FileCount(), 1);

    int steps = 1;
    while (dialog.CopyStep()) {
      ASSERT_LT(steps, 10);
      // Not done yet: still the same file, still staged.
      EXPECT_EQ(dialog.Index(), 0);
      EXPECT_EQ(dialog.Copied(), static_cast<int32_t>(steps * CopyDialog::kPieceSize));
      EXPECT_TRUE(FileIsThere(Staged("piece.bin")));
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(dialog.Index(), 1);
    EXPECT_EQ(dialog.Copied(), static_cast<int32_t>(c.size));
    EXPECT_FALSE(FileIsThere(Staged("piece.bin")));
    EXPECT_TRUE(FileText(Installed("piece.bin")) == bytes);
  }
  // Nothing listed: the first step ends the copy.
  CopyDialog empty;
  EXPECT_FALSE(empty.CopyStep());
  EXPECT_EQ(empty.Copied(), 0);
}

TEST_F(CopyDialogTest, EmptyFilesAtTheEndOfTheListAreInstalledToo) {
  // Listed folder by folder, so the empty file comes last, after the byte count
  // is already complete.
  Stage("First/data.bin", PatternBytes(100, 1));
  Stage("Second/empty.txt", "");
  Install("Second/empty.txt", "old contents");
  CopyDialog dialog;
  dialog.Enumerate(Staged("First").c_str());
  dialog.Enumerate(Staged("Second").c_str());
  ASSERT_EQ(dialog.FileCount(), 2);
  ASSERT_EQ(std::string(dialog.StagedFileAt(1)), Staged("Second/empty.txt"));

  int steps = 1;
  while (dialog.CopyStep()) ASSERT_LT(++steps, 10);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(dialog.Copied(), dialog.Total());
  EXPECT_EQ(FileText(Installed("Second/empty.txt")), "");
  EXPECT_FALSE(FileIsThere(Staged("Second/empty.txt")));
}

TEST_F(CopyDialogTest, AFileThatChangedSizeSinceTheListingEndsTheCopyIncomplete) {
  for (size_t newSize : {size_t{100}, size_t{9000}}) {
    SCOPED_TRACE("grew or shrank to " + std::to_string(newSize));
    Stage("a.bin", PatternBytes(5000, 1));
    Stage("b.bin", PatternBytes(5000, 2));
    CopyDialog dialog;
    dialog.Enumerate((install_ / "dvd").c_str());
    ASSERT_EQ(dialog.Total(), 10000);
    Stage("a.bin", PatternBytes(newSize, 3));

    int steps = 1;
    while (dialog.CopyStep()) ASSERT_LT(++steps, 20);
    EXPECT_EQ(dialog.Index(), 2);
    EXPECT_EQ(dialog.Copied(), static_cast<int32_t>(5000 + newSize));
    EXPECT_NE(dialog.Copied(), dialog.Total());
  }
}

TEST_F(CopyDialogTest, APreflightFailureShowsTheMessageAndEndsWithTheButtonPressed) {
  // A destination the user can release keeps the stage for the next start; one that
  // can never be written discards it, so that the next check downloads afresh.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int button;
    bool discarded;
    const char* untouched;  // an installed file that must keep its contents, or none
  };
  std::vector<std::unique_ptr<OddlyNamedFile>> oddFiles;
  auto stageOddly = [&](const std::string& relative) {
    oddFiles.push_back(std::make_unique<OddlyNamedFile>(Staged(relative), "odd"));
    ASSERT_TRUE(oddFiles.back()->Made()) << relative;
  };
  const Case cases[] = {
      {"a read-only destination, OK",
       [&] {
         Install("Reelsmith.ini", "old");
         SetFileAttributesA(Installed("Reelsmith.ini").c_str(), FILE_ATTRIBUTE_READONLY);
         Stage("Reelsmith.ini", "new");
       },
       IDOK, false, "Reelsmith.ini"},
      {"a read-only destination, Cancel",
       [&] {
         Install("Reelsmith.ini", "old");
         SetFileAttributesA(Installed("Reelsmith.ini").c_str(), FILE_ATTRIBUTE_READONLY);
         Stage("Reelsmith.ini", "new");
       },
       IDCANCEL, false, "Reelsmith.ini"},
      // Names that name a device or are not what they look like are refused
      // before anything is opened.
      {"a device name", [&] { stageOddly("aux.txt"); }, IDOK, true, nullptr},
      {"a name ending in a dot",
       [&] {
         Install("Reelsmith.ini", "old");
         stageOddly("Reelsmith.ini.");
       },
       IDOK, true, "Reelsmith.ini"},
      {"a file where a folder must go",
       [&] {
         Install("Plugins", "old");
         Stage("Plugins/effect.dll", "new");
       },
       IDOK, true, "Plugins"},
      {"a folder where a file must go",
       [&] {
         ASSERT_TRUE(CreateDirectoryA(Installed("Help.chm").c_str(), nullptr));
         Stage("Help.chm", "new");
       },
       IDOK, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oddFiles.clear();
    SetFileAttributesA(Installed("Reelsmith.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteTree(install_ / "dvd");
    DeleteTree(Installed("Reelsmith.ini"));
    DeleteTree(Installed("Plugins"));
    DeleteTree(Installed("Help.chm"));
    staged_.clear();
    // Writable destinations, one of them in a folder that does not exist yet:
    // their trial must leave nothing behind.
    Stage("A-new.txt", "new");
    Stage("A-folder/sub/new.txt", "new");
    c.arrange();
    MarkComplete();

    BoxWatcher watcher(c.button);
    EXPECT_EQ(RunDialog(watcher), c.button);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(watcher.Text(), LoadText(c.discarded ? IDS_STAGE_DISCARDED : IDS_INSTALL_FAILED));
    // Nothing here is worth waiting for (the retries would take five seconds; Wine
    // itself takes about two to take a message box down).
    EXPECT_LT(watcher.SeenAfterMs(), 3000u);
    EXPECT_LT(elapsedMs_, 4500u);

    // Nothing was installed; the stage stays for the next attempt or is gone whole.
    EXPECT_EQ(FileIsThere(Marker()), !c.discarded);
    EXPECT_EQ(FileIsThere(Staged("A-new.txt")), !c.discarded);
    EXPECT_EQ(FileIsThere(Staged("A-folder/sub/new.txt")), !c.discarded);
    EXPECT_EQ(FolderIsThere(install_ / "dvd"), !c.discarded);
    EXPECT_FALSE(FileIsThere(Installed("A-new.txt")));
    EXPECT_FALSE(FolderIsThere(Installed("A-folder")));
    if (c.untouched) {
      EXPECT_EQ(FileText(Installed(c.untouched)), "old");
    }
  }
}

// The stage is installed only when it is exactly what the download recorded in the
// completion marker; otherwise it is discarded with a message and nothing installed.
TEST_F(CopyDialogTest, AStageThatDoesNotMatchItsRecordIsDiscarded) {
  struct Case {
    const char* what;
    std::function<void()> spoil;  // after the record was written
  } cases[] = {
      {"a file deleted", [&] { DeleteFileA(Staged("Plugins/b.dll").c_str()); }},
      {"a file added", [&] { ASSERT_TRUE(WriteFileBytes(Staged("Plugins/extra.dll"), "MZ")); }},
      {"a file changed, same size", [&] { ASSERT_TRUE(WriteFileBytes(Staged("a.ini"), PatternBytes(300, 99))); }},
      {"a file cut short", [&] { ASSERT_TRUE(WriteFileBytes(Staged("a.ini"), PatternBytes(299, 1))); }},
      {"an empty marker, as older builds wrote", [&] { ASSERT_TRUE(WriteFileBytes(Marker(), "")); }},
      {"a marker that is no record", [&] { ASSERT_TRUE(WriteFileBytes(Marker(), "Patchling stage 1\r\nnonsense\r\n")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteTree(install_ / "dvd");
    staged_.clear();
    Stage("a.ini", PatternBytes(300, 1));
    Stage("Plugins/b.dll", PatternBytes(5000, 2));
    MarkComplete();
    c.spoil();

    BoxWatcher watcher(IDOK);
    EXPECT_EQ(RunDialog(watcher), IDOK);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(watcher.Text(), LoadText(IDS_STAGE_DISCARDED));
    EXPECT_FALSE(FolderIsThere(install_ / "dvd"));
    EXPECT_FALSE(FileIsThere(Installed("a.ini")));
    EXPECT_FALSE(FileIsThere(Installed("Plugins/b.dll")));
    EXPECT_FALSE(FileIsThere(Installed("Plugins/extra.dll")));
  }
  // The same stage, unspoiled, installs.
  DeleteTree(install_ / "dvd");
  staged_.clear();
  Stage("a.ini", PatternBytes(300, 1));
  Stage("Plugins/b.dll", PatternBytes(5000, 2));
  MarkComplete();
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(FileText(Installed("a.ini")), PatternBytes(300, 1));
  EXPECT_EQ(FileText(Installed("Plugins/b.dll")), PatternBytes(5000, 2));
}

TEST_F(CopyDialogTest, APreflightWaitsForADestinationThatIsReleased) {
  Stage("Reelsmith.ini", "new");
  Install("Reelsmith.ini", "old");
  MarkComplete();
  // The editor reads the file and lets nobody write it.
  FileHolder editor(Installed("Reelsmith.ini"), FILE_SHARE_READ);
  ASSERT_TRUE(editor.IsHeld());
  std::thread release([&editor] {
    Sleep(1200);
    editor.Release();
  });
  const INT_PTR result = RunDialog();
  release.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_GE(elapsedMs_, 1100u);
  EXPECT_EQ(FileText(Installed("Reelsmith.ini")), "new");
}

// The copy meets a destination that the editor holds open without letting it be
// deleted: the step retries for about six seconds. Meanwhile the window shows the
// bytes copied so far and ignores Enter, Escape and closing.
TEST_F(CopyDialogTest, ALockedDestinationDuringTheCopyIsRetriedAndOtherwiseInterruptsIt) {
  const struct {
    const char* what;
    DWORD releaseAfterMs;  // 0: never
    INT_PTR result;
  } cases[] = {{"released after a second", 1000, IDOK}, {"never released", 0, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteTree(install_ / "dvd");
    for (const char* name : {"Alpha.bin", "Beta.bin", "Gamma.bin"}) DeleteTree(Installed(name));
    const std::string first = PatternBytes(5000, 1), held = PatternBytes(3000, 2), last = PatternBytes(7000, 3);
    Stage("Alpha.bin", first);
    Stage("Beta.bin", held);
    Stage("Gamma.bin", last);
    Install("Beta.bin", "old");
    MarkComplete();
    // Reading and writing are shared, so the pre-flight passes; deleting is not.
    FileHolder editor(Installed("Beta.bin"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(editor.IsHeld());

    std::atomic<bool> visible{false}, stayedOpen{false};
    std::atomic<int> rangeHigh{-1}, position{-1}, copiedBefore{-1};
    std::thread user([&] {
      HWND window = nullptr;
      for (int i = 0; i < 200 && !window; ++i, Sleep(20)) {
        window = FindDialog(GetCurrentProcessId(), kCopyCaption);
      }
      if (!window) return;
      visible = true;
      Sleep(500);  // several timer ticks while the worker waits on Beta.bin
      HWND progress = GetDlgItem(window, IDC_PROGRESS);
      rangeHigh = static_cast<int>(SendMessageA(progress, PBM_GETRANGE, FALSE, 0));
      position = static_cast<int>(SendMessageA(progress, PBM_GETPOS, 0, 0));
      // The files already copied are the ones no longer staged.
      copiedBefore = (FileIsThere(Staged("Alpha.bin")) ? 0 : 5000) +
                     (FileIsThere(Staged("Gamma.bin")) ? 0 : 7000);
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageA(window, WM_CLOSE, 0, 0);
      Sleep(300);
      stayedOpen = IsWindowVisible(window) != FALSE;
      if (c.releaseAfterMs) editor.Release();
    });
    const INT_PTR result = RunDialog();
    user.join();
    editor.Release();

    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(rangeHigh, 15000);
    EXPECT_EQ(position, copiedBefore);
    if (c.releaseAfterMs) {
      EXPECT_LT(elapsedMs_, 5000u);
      EXPECT_TRUE(FileText(Installed("Alpha.bin")) == first);
      EXPECT_TRUE(FileText(Installed("Beta.bin")) == held);
      EXPECT_TRUE(FileText(Installed("Gamma.bin")) == last);
      EXPECT_FALSE(FileIsThere(Marker()));
    } else {
      EXPECT_GE(elapsedMs_, 6000u);
      // What was copied stays installed; the rest stays staged with the marker.
      EXPECT_TRUE(FileIsThere(Marker()));
      EXPECT_EQ(FileText(Installed("Beta.bin")), "old");
      EXPECT_TRUE(FileText(Staged("Beta.bin")) == held);
      for (const char* name : {"Alpha.bin", "Gamma.bin"}) {
        SCOPED_TRACE(name);
        const bool copied = !FileIsThere(Staged(name));
        EXPECT_EQ(FileIsThere(Installed(name)), copied);
      }
    }
  }
}

// Patchling.exe /U as the editor starts it, in a scratch installation with the
// stand-in editor beside it.
class CopyProcessTest : public testing::Test {
protected:
  void SetUp() override { Prepare(folder_); }

  static void Prepare(const ScratchFolder& folder) {
    ASSERT_TRUE(CopyBuiltProgram("Patchling.exe", folder.Path()));
    ASSERT_TRUE(CopyBuiltProgram("Reelsmith.exe", folder.Path()));
    ASSERT_TRUE(WriteFileBytes(folder / "Configs/Patchling.cfg",
                               "[Patchling]\r\nServer=http://127.0.0.1:1/patchling/\r\n"));
  }
  static std::string EditorLog(const ScratchFolder& folder) { return folder / "standin-starts.log"; }
  // Patchling does not wait for the editor: a short wait tells a start that never
  // came, a longer one lets a slow start arrive.
  static bool EditorStarted(const ScratchFolder& folder, bool expected) {
    return WaitForFile(EditorLog(folder), expected ? 8000 : 2000);
  }

  void RunToExit(const std::string& arguments) {
    ChildProcess patchling;
    ASSERT_TRUE(patchling.Start(folder_ / "Patchling.exe", arguments));
    ASSERT_TRUE(patchling.WaitForExit(kExitTimeoutMs)) << "Patchling " << arguments << " kept running";
  }

  // The places of the test process point here too, for the texts.
  ScratchInstallation folder_;
};

TEST_F(CopyProcessTest, AMarkerWithoutFilesIsDeletedAndTheEditorStarts) {
  ASSERT_TRUE(WriteFileBytes(folder_ / "rsm/@update@.log", ""));
  RunToExit("/U");
  ASSERT_TRUE(EditorStarted(folder_, true));
  EXPECT_EQ(FileText(EditorLog(folder_)), "\"" + (folder_ / "Reelsmith.exe") + "\" *\r\n");
  EXPECT_FALSE(FolderIsThere(folder_ / "rsm"));
}

TEST_F(CopyProcessTest, AStagedPatchlingReplacesTheRunningOneWhichTheNextStartRemoves) {
  ASSERT_TRUE(WriteFileBytes(folder_ / "DiscWright.dll", "MZ"));
  std::string running;
  ASSERT_TRUE(ReadFileBytes(folder_ / "Patchling.exe", running));
  const std::string newer = running + "\r\nnewer Patchling";
  ASSERT_TRUE(WriteFileBytes(folder_ / "dvd/Patchling.exe", newer));
  ASSERT_TRUE(WriteFileBytes(folder_ / "dvd/Plugins/effect.dll", PatternBytes(6000, 7)));
  ASSERT_TRUE(WriteFileBytes(folder_ / "dvd/@update@.log",
                             StageRecordOf({{"Patchling.exe", newer}, {"Plugins/effect.dll", PatternBytes(6000, 7)}})));

  RunToExit("/U");
  ASSERT_TRUE(EditorStarted(folder_, true));
  EXPECT_TRUE(FileText(folder_ / "Patchling.exe") == newer);
  EXPECT_TRUE(FileText(folder_ / "Patchling.old") == running);
  EXPECT_TRUE(FileText(folder_ / "Plugins/effect.dll") == PatternBytes(6000, 7));
  EXPECT_FALSE(FileIsThere(folder_ / "dvd/@update@.log"));
  EXPECT_FALSE(FileIsThere(folder_ / "dvd/Patchling.exe"));

  // The new program runs, and removes the old one as it starts.
  RunToExit("/U");
  EXPECT_FALSE(FileIsThere(folder_ / "Patchling.old"));
  const std::string start = "\"" + (folder_ / "Reelsmith.exe") + "\" *\r\n";
  for (int i = 0; i < 100 && FileText(EditorLog(folder_)) != start + start; ++i) Sleep(50);
  EXPECT_EQ(FileText(EditorLog(folder_)), start + start);
}

// Both answers at once, in two installations of different flavours so that the
// two instances do not take each other for duplicates.
TEST_F(CopyProcessTest, ALockedDestinationIsWaitedForThenOkStartsTheEditorAndCancelDoesNot) {
  struct Case {
    Case(const char* what, const char* arguments, const char* staging, int button)
        : what(what), arguments(arguments), staging(staging), button(button) {}
    const char* what;
    const char* arguments;
    const char* staging;
    int button;
    ScratchFolder folder;
    std::unique_ptr<FileHolder> editor;
    ChildProcess patchling;
    DWORD started = 0;
    DWORD boxAfterMs = 0;
    std::string text;
  } cases[2] = {{"DVD flavour, OK", "/U", "dvd", IDOK},
                {"plain flavour, Cancel", "/U -rsm", "rsm", IDCANCEL}};
  for (Case& c : cases) {
    Prepare(c.folder);
    if (std::string(c.staging) == "dvd") {
      ASSERT_TRUE(WriteFileBytes(c.folder / "DiscWright.dll", "MZ"));
    }
    ASSERT_TRUE(WriteFileBytes(c.folder / "Plugins/effect.dll", "old"));
    ASSERT_TRUE(WriteFileBytes(c.folder / (std::string(c.staging) + "/Plugins/effect.dll"), "new"));
    ASSERT_TRUE(WriteFileBytes(c.folder / (std::string(c.staging) + "/@update@.log"),
                               StageRecordOf({{"Plugins/effect.dll", "new"}})));
    // The running editor holds the file without sharing it for writing.
    c.editor = std::make_unique<FileHolder>(c.folder / "Plugins/effect.dll", FILE_SHARE_READ);
    ASSERT_TRUE(c.editor->IsHeld());
  }
  for (Case& c : cases) {
    c.started = GetTickCount();
    ASSERT_TRUE(c.patchling.Start(c.folder / "Patchling.exe", c.arguments));
  }
  const std::string caption = LoadText(IDS_INSTALL_FAILED_CAPTION);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND box = nullptr;
    while (!box && GetTickCount() - c.started < kExitTimeoutMs) {
      box = FindDialog(c.patchling.Id(), caption.c_str());
      if (!box) Sleep(20);
    }
    ASSERT_NE(box, nullptr);
    c.boxAfterMs = GetTickCount() - c.started;
    c.text = MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, c.button, 0);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.patchling.WaitForExit(kExitTimeoutMs));
    // 25 retries 200 ms apart.
    EXPECT_GE(c.boxAfterMs, 4900u);
    EXPECT_LT(c.boxAfterMs, 15000u);
    EXPECT_EQ(c.text, LoadText(IDS_INSTALL_FAILED));
    const bool ok = c.button == IDOK;
    EXPECT_EQ(EditorStarted(c.folder, ok), ok);
    c.editor->Release();
    EXPECT_EQ(FileText(c.folder / "Plugins/effect.dll"), "old");
    EXPECT_EQ(FileText(c.folder / (std::string(c.staging) + "/Plugins/effect.dll")), "new");
    EXPECT_TRUE(FileIsThere(c.folder / (std::string(c.staging) + "/@update@.log")));
  }
}

}  // namespace
