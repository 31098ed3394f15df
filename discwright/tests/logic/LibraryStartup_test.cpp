/*
 * Drives a StartupSequence over four fake steps that append +X or -X to one global string, so the
 * order of calls can be compared as text. Two global flags make the second step report failure or
 * the third throw. These globals outlive the fixture object, so SetUp resets them before each
 * test. One test follows a full start, stop and restart; the other checks the undo after a step
 * that fails.
 */
#include "discwright/entry/LibraryStartup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace dw {
namespace {

std::string g_trace;
bool g_failB = false;
bool g_throwC = false;

bool StartA() { g_trace += "+A"; return true; }
void StopA() { g_trace += "-A"; }
bool StartB() { g_trace += "+B"; return !g_failB; }
void StopB() { g_trace += "-B"; }
bool StartC() {
  g_trace += "+C";
  if (g_throwC) throw std::runtime_error("C");
  return true;
}

const StartupStep kSteps[] = {
    {"A", StartA, StopA},
    {"B", StartB, StopB},
    {"C", StartC, nullptr},  // nothing to undo
    {"D", nullptr, StopA},   // built on first use, undone at the end
};

class StartupSequenceTest : public testing::Test {
protected:
  void SetUp() override {
    g_trace.clear();
    g_failB = false;
    g_throwC = false;
  }
  StartupSequence sequence_{kSteps, 4};
};

TEST_F(StartupSequenceTest, StartsInOrderOnceAndStopsInReverse) {
  ASSERT_TRUE(sequence_.Start());
  EXPECT_TRUE(sequence_.Started());
  EXPECT_TRUE(sequence_.Start());  // already up: nothing runs again
  EXPECT_EQ(g_trace, "+A+B+C");
  sequence_.Stop();
  // Read the tail backwards through kSteps: D's undo gives the first -A, C has no undo, then B and
  // A follow.
  EXPECT_EQ(g_trace, "+A+B+C-A-B-A");
  EXPECT_FALSE(sequence_.Started());
  sequence_.Stop();  // nothing left to stop
  EXPECT_EQ(g_trace, "+A+B+C-A-B-A");

  g_trace.clear();
  ASSERT_TRUE(sequence_.Start());  // and up again, as after the last entry object went
  EXPECT_EQ(g_trace, "+A+B+C");
  sequence_.Stop();
}

TEST_F(StartupSequenceTest, AFailingOrThrowingStepUndoesTheStepsBeforeIt) {
  struct Case {
    bool failB, throwC;
    const char* trace;
    const char* failed;
  } const cases[] = {
      {true, false, "+A+B-A", "B"},
      {false, true, "+A+B+C-B-A", "C"},
  };
  // The step that fails is not undone itself: B's failure leaves -A alone, without -B. D comes
  // later, so its undo does not run either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    g_trace.clear();
    g_failB = c.failB;
    g_throwC = c.throwC;
    EXPECT_FALSE(sequence_.Start());
    EXPECT_EQ(g_trace, c.trace);
    EXPECT_STREQ(sequence_.FailedStep(), c.failed);
    EXPECT_FALSE(sequence_.Started());
    EXPECT_EQ(sequence_.StartedSteps(), 0u);
  }
  g_failB = g_throwC = false;
  g_trace.clear();
  EXPECT_TRUE(sequence_.Start());  // a later call tries again
  EXPECT_EQ(sequence_.FailedStep(), nullptr);
  sequence_.Stop();
}

}  // namespace
}  // namespace dw
