// The pane's plans: moves, removals, current row, command states, keys, menu, output names.
#include "discwright/titles/TitlePlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace titles;
using Rows = std::vector<int32_t>;

// Carries a move plan out on a list of names, as the pane does on the list control: the
// neighbour's row is deleted, its entry inserted at insertAt.
std::vector<std::string> Apply(std::vector<std::string> rows, const MovePlan& plan) {
  // A refused move gives the list back untouched, which is why those cases can name kList itself
  // as the wanted result.
  if (!plan.move) return rows;
  std::string moved = rows[plan.neighbour];
  rows.erase(rows.begin() + plan.neighbour);
  // insertAt counts rows after the neighbour has been erased. For rows 1 to 3 moving up, "a"
  // leaves row 0, the rest becomes b c d e, and inserting at 3 gives b c d a e. The min keeps a
  // too large insertAt at the end of the list.
  rows.insert(rows.begin() + std::min<size_t>(plan.insertAt, rows.size()), moved);
  return rows;
}

// A block moves by one step when its single neighbour jumps to the other side, so the selected
// rows are never taken out themselves. A selection with a gap, an empty one, or a block already at
// the edge gives no move and leaves the current row as it was.
TEST(TitlePlans, MovesKeepTheBlockTogetherAndFollowTheCurrentRow) {
  const std::vector<std::string> kList = {"a", "b", "c", "d", "e"};
  struct Case {
    Rows selected;
    bool up;
    int32_t current;
    std::vector<std::string> after;
    int32_t currentAfter;
    // True only where the current row is the neighbour that jumps: with rows 1 and 2 going up and
    // row 0 current, "a" lands on row 2 and stays current there.
    bool markNeighbour;
  } const kCases[] = {
      {{2}, true, -1, {"a", "c", "b", "d", "e"}, -1, false},
      {{2}, false, -1, {"a", "b", "d", "c", "e"}, -1, false},
      {{1, 2, 3}, true, 2, {"b", "c", "d", "a", "e"}, 1, false},       // current in the block
      {{1, 2, 3}, false, 1, {"a", "e", "b", "c", "d"}, 2, false},
      {{1, 2}, true, 0, {"b", "c", "a", "d", "e"}, 2, true},           // neighbour is current
      {{1, 2}, false, 3, {"a", "d", "b", "c", "e"}, 1, true},
      {{3, 4}, true, 4, {"a", "b", "d", "e", "c"}, 3, false},          // to the last rows
      {{0, 1}, true, 0, kList, 0, false},                              // top block up
      {{3, 4}, false, 4, kList, 4, false},                             // bottom block down
      {{1, 3}, true, 3, kList, 3, false},                              // a gap: nothing
      {{0, 2, 4}, false, -1, kList, -1, false},
      {{}, true, 2, kList, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "up " << c.up << " first " << (c.selected.empty() ? -1 : c.selected[0]));
    MovePlan plan = PlanMove(5, c.selected, c.current, c.up);
    EXPECT_EQ(c.after, Apply(kList, plan));
    EXPECT_EQ(c.currentAfter, plan.currentRow);
    EXPECT_EQ(c.markNeighbour, plan.markNeighbour);
    if (plan.move) {
      // The selected names sit together after the move, and the first of them is shown.
      std::vector<std::string> after = Apply(kList, plan);
      // scrollTo is an index into the list after the move. For rows 1 to 3 going down, "b" was row
      // 1 and has to be found at row 2.
      EXPECT_EQ(kList[c.selected.front()], after[plan.scrollTo]);
      // Whatever row was current, the same name must be current afterwards. The guard is needed
      // because -1 stands for no current row and would index outside the list.
      if (c.current >= 0) { EXPECT_EQ(kList[c.current], after[plan.currentRow]); }
    }
  }
}

// Rows are deleted one at a time, so each index in deleteAt is already lowered by the deletions
// before it: rows 1 and 3 become 1 and then 2. The next row is lowered in the same way: row 4
// followed the last removed one and is row 2 once two rows above it are gone.
TEST(TitlePlans, RemovalsDeleteInOrderAndChooseTheNextRow) {
  struct Case {
    int32_t count;
    Rows selected;
    Rows deleteAt;
    int32_t selectRow, currentRow;
  } const kCases[] = {
      {5, {1, 3}, {1, 2}, 2, 2},        // the row after the last removed one
      {5, {0}, {0}, 0, 0},
      {5, {3, 4}, {3, 3}, 0, 0},        // the last rows: row 0
      {5, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, -1, 0},  // every row: current 0, no rows
      {5, {}, {}, -1, -1},              // nothing selected: nothing happens
      {3, {7, -1, 1}, {1}, 1, 1},       // out of range rows are ignored
  };
  for (const Case& c : kCases) {
    RemovePlan plan = PlanRemove(c.count, c.selected);
    EXPECT_EQ(c.deleteAt, plan.deleteAt);
    EXPECT_EQ(c.selectRow, plan.selectRow);
    EXPECT_EQ(c.currentRow, plan.currentRow);
  }
  // Equal arguments give -1. With 3 and 1 the first argument comes back as it is, not lowered by
  // one.
  EXPECT_EQ(-1, CurrentRowAfterDeletion(3, 3));
  EXPECT_EQ(3, CurrentRowAfterDeletion(3, 1));
}

TEST(TitlePlans, CommandStatesFollowTheSelection) {
  struct Case {
    int32_t count;
    Rows selected;
    int32_t checked;
    // Filled by position from bare true and false values, so changing the order of the fields in
    // CommandStates would shift the columns below without a compile error.
    CommandStates want;
  } const kCases[] = {
      {0, {}, 0, {false, false, false, false, false, false, false}},
      {3, {}, 0, {false, false, false, false, true, false, true}},
      {3, {0}, 1, {true, false, true, true, true, true, true}},
      {3, {1}, 0, {true, true, true, true, true, false, true}},
      {3, {2}, 0, {true, true, false, true, true, false, true}},
      {3, {0, 1, 2}, 0, {true, false, false, false, true, false, true}},
      {4, {1, 2}, 2, {true, true, true, false, true, true, true}},
      {4, {0, 2}, 0, {true, false, false, false, true, false, true}},  // a gap: no move
  };
  for (const Case& c : kCases) {
    // remove needs a selection, outputFile exactly one selected row, and convertChecked a checked
    // count above zero. saveList and setOutputFormat need only a row in the list. Moves follow the
    // block rule: of three rows, row 0 cannot go up, row 2 cannot go down, and all three together
    // can do neither.
    CommandStates s = PlanCommandStates(c.count, c.selected, c.checked);
    SCOPED_TRACE(::testing::Message() << c.count << " rows, " << c.selected.size() << " selected");
    EXPECT_EQ(c.want.remove, s.remove);
    EXPECT_EQ(c.want.moveUp, s.moveUp);
    EXPECT_EQ(c.want.moveDown, s.moveDown);
    EXPECT_EQ(c.want.outputFile, s.outputFile);
    EXPECT_EQ(c.want.saveList, s.saveList);
    EXPECT_EQ(c.want.convertChecked, s.convertChecked);
    EXPECT_EQ(c.want.setOutputFormat, s.setOutputFormat);
  }
}

TEST(TitlePlans, KeysAndTheContextMenu) {
  PaneState one;  // five rows, row 2 selected and current, changes pending
  one.rowCount = 5;
  one.selectedCount = 1;
  one.singleSelected = 2;
  one.currentRow = 2;
  one.pendingChanges = true;
  // Copied from one, so pendingChanges is still set: Ctrl+V is refused here because of the
  // selection, not for want of changes.
  PaneState several = one;
  several.selectedCount = 3;
  // -1 because no single row is the selection once three are selected.
  several.singleSelected = -1;
  several.multiCommandAllowed = true;
  PaneState busy = one;
  busy.busy = true;
  PaneState notCurrent = one;
  // Row 2 stays selected while row 4 is current. ApplyPending needs both to be the same row, so
  // Ctrl+V does nothing in this state.
  notCurrent.currentRow = 4;
  PaneState all = several;
  // Five of five rows: nothing is left to select, so Ctrl+A gives None and menu item 5008 is
  // disabled.
  all.selectedCount = 5;

  struct Case {
    const PaneState* state;
    // Windows virtual key codes as plain numbers: 0x0D is Enter, 0x2E Delete and 0x7A F11. A
    // letter key has the code of its capital letter.
    uint32_t vk;
    bool ctrl, shift;
    KeyAction want;
  } const kCases[] = {
      {&one, 0x0D, false, false, KeyAction::Open},
      {&several, 0x0D, false, false, KeyAction::None},
      {&one, 0x2E, false, false, KeyAction::RemoveSelected},
      {&one, 'A', true, false, KeyAction::SelectAll},
      {&all, 'A', true, false, KeyAction::None},
      {&one, 'A', false, false, KeyAction::None},
      {&one, 'U', true, false, KeyAction::ChooseOutputFile},
      {&several, 'U', true, false, KeyAction::ChooseOutputFolder},
      {&one, 'V', true, false, KeyAction::ApplyPending},
      {&notCurrent, 'V', true, false, KeyAction::None},
      {&several, 'V', true, false, KeyAction::None},
      {&several, 'W', true, false, KeyAction::ApplyToSelected},
      {&one, 'W', true, false, KeyAction::None},
      {&one, 0x7A, false, true, KeyAction::PostCommand3019},
      {&one, 0x7A, false, false, KeyAction::None},
      {&busy, 0x0D, false, false, KeyAction::Swallow},
      {&busy, 0x2E, false, false, KeyAction::Swallow},
      {&busy, 'U', true, false, KeyAction::Swallow},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(c.want, PlanKey(*c.state, c.vk, c.ctrl, c.shift)) << c.vk << " ctrl " << c.ctrl;

  // Reduces a menu to its ids and enabled flags, so that one comparison checks the items, their
  // order and their states.
  auto ids = [](const std::vector<MenuItem>& menu) {
    std::vector<std::pair<int32_t, bool>> out;
    for (const MenuItem& m : menu) out.push_back({m.id, m.enabled});
    return out;
  };
  using V = std::vector<std::pair<int32_t, bool>>;
  // A single row gets 5000 with 5006 enabled. Several rows get 5001 in its place, and 5006 and
  // 5007 swap states.
  EXPECT_EQ((V{{5000, true}, {0, true}, {5006, true}, {5007, false}, {0, true}, {5008, true}}),
            ids(PlanContextMenu(one)));
  EXPECT_EQ((V{{5001, true}, {0, true}, {5006, false}, {5007, true}, {0, true}, {5008, true}}),
            ids(PlanContextMenu(several)));
  EXPECT_EQ((V{{5001, true}, {0, true}, {5006, false}, {5007, true}, {0, true}, {5008, false}}),
            ids(PlanContextMenu(all)));
  EXPECT_TRUE(PlanContextMenu(busy).empty());
  PaneState none = one;
  // singleSelected still says 2 here, so the empty menu has to come from the selected count of 0.
  none.selectedCount = 0;
  EXPECT_TRUE(PlanContextMenu(none).empty());
  EXPECT_EQ(46000, PlanContextMenu(one)[0].textId);
  EXPECT_EQ(45021, PlanContextMenu(several)[0].textId);
}

TEST(TitlePlans, OutputPathsInAFolderStayUnique) {
  // The file name is what follows the last slash of either kind, and the folder is joined with
  // exactly one backslash whether or not it already ends in one.
  EXPECT_EQ("D:\\new\\a.mpg", PathInFolder("D:\\new", "C:\\old\\a.mpg"));
  EXPECT_EQ("D:\\new\\a.mpg", PathInFolder("D:\\new\\", "C:/old/a.mpg"));
  EXPECT_EQ("D:\\a.mpg", PathInFolder("D:\\", "a.mpg"));
  EXPECT_EQ("mpg", ExtensionOf("C:\\x\\a.b.mpg"));
  // A dot counts only inside the file name and not as its first character, so neither a dotted
  // folder nor ".hidden" yields an extension.
  EXPECT_EQ("", ExtensionOf("C:\\x.dir\\noext"));
  EXPECT_EQ("", ExtensionOf(".hidden"));

  struct Case {
    std::string path;
    std::vector<std::string> taken;
    std::string want;
  } const kCases[] = {
      {"D:\\a.mpg", {}, "D:\\a.mpg"},
      {"D:\\a.mpg", {"D:\\A.MPG"}, "D:\\a_2.mpg"},
      {"D:\\a.mpg", {"D:\\a.mpg", "D:\\a_2.mpg"}, "D:\\a_3.mpg"},  // three rows, one name
      {"D:\\dir.x\\a", {"D:\\dir.x\\a"}, "D:\\dir.x\\a_2"},        // no extension
      {"D:\\a." + std::string(32, 'e'), {"D:\\a." + std::string(32, 'e')},
       "D:\\a." + std::string(32, 'e') + "_2"},  // a long extension counts as the base
      {"D:\\" + std::string(251, 'n') + ".mpg", {"D:\\" + std::string(251, 'n') + ".mpg"},
       "D:\\" + std::string(250, 'n') + "_2.mpg"},  // shortened to stay within 259
  };
  for (const Case& c : kCases) {
    // A free path comes back unchanged. Otherwise _2, _3 and so on is put before the extension
    // until no taken path matches, ignoring case. In the last case the path has 3 + 251 + 4 = 258
    // characters; "_2" would make it 260, so one letter of the base is dropped to reach 259.
    std::string got = UniqueOutputPath(c.path, c.taken);
    EXPECT_EQ(c.want, got);
    // 259 characters and the closing null fill the 260 of MAX_PATH.
    EXPECT_LE(got.size(), 259u);
  }

  // Ctrl+U on rows whose outputs share a file name: every row gets its own path.
  std::vector<std::string> outputs = {"C:\\a\\t.mpg", "C:\\b\\t.mpg", "C:\\c\\t.mpg", "C:\\d\\u.mpg"};
  // Each result joins the taken list before the next row is planned. Without that, all three t.mpg
  // rows would get the same path.
  std::vector<std::string> handled;
  for (const std::string& out : outputs)
    handled.push_back(UniqueOutputPath(PathInFolder("E:\\disc", out), handled));
  EXPECT_EQ((std::vector<std::string>{"E:\\disc\\t.mpg", "E:\\disc\\t_2.mpg", "E:\\disc\\t_3.mpg",
                                      "E:\\disc\\u.mpg"}),
            handled);

  std::string filter = SaveFilterFor("mpg");
  // The length is given because the text holds nulls, and a plain literal would stop at the first
  // one. The four strings with their nulls take 12 + 6 + 10 + 4 characters, and one more null ends
  // the list: 33.
  EXPECT_EQ(std::string("*.mpg files\0*.mpg\0All files\0*.*\0\0", 33), filter);
}

TEST(TitlePlans, FixingTheOutputExtension) {
  struct Case {
    std::string path, ext;
    bool fixed;
    bool changes;
    std::string want;
  } const kCases[] = {
      {"C:\\out\\t.mpg", "ac3", false, true, "C:\\out\\t.ac3"},
      {"C:\\out\\t.mpg", ".wav", false, true, "C:\\out\\t.wav"},
      {"C:\\out\\t.MPG", "mpg", false, false, ""},
      {"C:\\out\\t.mpg", "mpg", false, false, ""},
      {"C:\\out\\t.mpg", "ac3", true, false, ""},     // the output is fixed
      {"", "ac3", false, false, ""},
      {"C:\\out\\t.mpg", "", false, false, ""},
      {"C:\\out\\t.mpg", "mpeg", false, false, ""},   // neither 3 nor ".xyz"
      {"C:\\out.d\\title", "mp2", false, true, "C:\\out.d\\title.mp2"},  // dot in the folder
      {".mpg", "wav", false, true, ".mpg.wav"},        // never cut at index 0
  };
  for (const Case& c : kCases) {
    std::string out;
    EXPECT_EQ(c.changes, FixedOutputPath(c.path, c.ext, c.fixed, &out)) << c.path << " " << c.ext;
    // The path is compared only when a change is reported, so the empty want of the other cases is
    // not checked.
    if (c.changes) { EXPECT_EQ(c.want, out); }
  }
}

TEST(TitlePlans, AudioFormatCopyKeepsAValidStreamId) {
  struct Case {
    int32_t sourceFormat, sourceId, targetId, wantId;
  } const kCases[] = {
      {9, 0x83, 0xA1, 0x83},   // AC-3 onto an LPCM id: the source's id
      {9, 0x83, 0x85, 0x85},   // already an AC-3 id: kept
      {9, 0xC2, 0xA1, 0x80},   // the source's id is no AC-3 id: the family's first
      {10, 0xA3, 0x80, 0xA3},
      {10, 0xC0, 0xA6, 0xA6},
      {1, 0xC4, 0x81, 0xC4},   // MPEG audio onto an AC-3 id
      {1, 0xC4, 0xC1, 0xC1},
  };
  for (const Case& c : kCases) {
    // The target keeps its stream id if that suits the copied format. If not, it takes the
    // source's id, and if that does not suit either, the first id of the family: 0xC2 onto 0xA1
    // for AC-3 ends as 0x80.
    AudioFormat source, target;
    ASSERT_TRUE(source.setFormatCode(c.sourceFormat));
    source.streamId = c.sourceId;
    source.sampleRate = 48000;
    source.bitRate = 448000;
    // Set for each source format, since the channel count has to be copied even when the format is
    // not AC-3.
    source.ac3Channels = 6;
    source.mpegLayer = 0;
    target.streamId = c.targetId;
    CopyAudioFormat(&target, source);
    EXPECT_EQ(c.wantId, target.streamId) << std::hex << c.sourceId << " onto " << c.targetId;
    EXPECT_EQ(c.sourceFormat, target.formatCode());
    EXPECT_EQ(48000, target.sampleRate);
    EXPECT_EQ(448000, target.bitRate);
    EXPECT_EQ(6, target.ac3Channels);
    EXPECT_EQ(0, target.mpegLayer);
  }
  AudioFormat a, b;
  ASSERT_TRUE(a.setExternalFile("Z:\\s.wav"));
  ASSERT_TRUE(b.setExternalFile("Z:\\s.wav"));
  // The external file name is not copied. The target's own name survives only if it equals the
  // source's, and a different one becomes empty rather than the source's.
  CopyAudioFormat(&b, a);
  EXPECT_STREQ("Z:\\s.wav", b.externalFile);  // equal texts stay
  ASSERT_TRUE(a.setExternalFile("Z:\\other.wav"));
  CopyAudioFormat(&b, a);
  EXPECT_STREQ("", b.externalFile);           // different ones are cleared
}

TEST(TitlePlans, ApplyingAProfileToAnEntry) {
  TitleEntry e;
  e.name = "Z:\\p\\title.rsp";
  e.outputPath = "Z:\\out\\title.mpg";
  MediaProfile profile;
  profile.video.setSize(352, 288);
  profile.video.setFrameRate(25);
  // Must not reach the entry: the copied profile is expected to have a duration of 0.
  profile.video.duration = 12;
  profile.setStreamMode(9);  // AC-3 only: the extension becomes ac3
  profile.useAc3Audio();
  profile.rangeSet = 1;
  // The result tells whether the output path changed. Here .mpg becomes .ac3, so it is true; a
  // second call finds .ac3 in place and returns false.
  EXPECT_TRUE(ApplyProfileToEntry(&e, profile));
  EXPECT_EQ(1, e.profileReady);
  EXPECT_EQ(1, e.profileChanged);
  EXPECT_EQ(1, e.profileFlags);
  EXPECT_EQ(1, e.profile.rangeSet);
  EXPECT_EQ(352, e.profile.video.width);
  EXPECT_EQ(0, e.profile.video.duration);
  EXPECT_EQ(9, e.profile.streamMode);
  EXPECT_EQ(9, e.profile.audioFormatCode());
  EXPECT_EQ("Z:\\out\\title.ac3", e.outputPath);
  // The path is held twice, in the entry and in its profile, and both must carry the new
  // extension.
  EXPECT_STREQ("Z:\\out\\title.ac3", e.profile.outputPath);
  // Applying it again changes no path.
  EXPECT_FALSE(ApplyProfileToEntry(&e, profile));
}

}  // namespace
