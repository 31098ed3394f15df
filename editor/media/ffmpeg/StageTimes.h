#pragma once
// Where a write job's time goes: wall time per stage on the job's own thread, summed over
// the job, for tuning. Off unless the environment has RS_MEDIA_STAGES set (then a job
// prints its table to stderr when it ends); when off, a timer costs one test of a flag.
//
// The job installs its table for the duration of each call into it (StageScope); the
// decoders, renderers and encoders below add to whatever table is installed on their
// thread. Stages nest: "video render" includes "video decode" and "scale".

#include <chrono>
#include <cstdint>

namespace media {

enum class Stage {
  kVideoRender,  // the renderer's whole picture (decode, scale, fades)
  kVideoDecode,  // reading and decoding pictures
  kScale,        // scaling into the target frame
  kAudioRender,  // the renderer's or mixer's whole audio frame (decode, resample, mix)
  kAudioDecode,  // reading and decoding sound
  kResample,     // rate and layout conversion
  kVideoEncode,
  kAudioEncode,
  kMux,          // the muxer and the file
  kCount
};

struct StageTable {
  int64_t ns[static_cast<int>(Stage::kCount)] = {};
  int64_t calls[static_cast<int>(Stage::kCount)] = {};
  int64_t totalNs = 0;  // the job's steps, start to end
  std::chrono::steady_clock::time_point stepStart;
};

// True when RS_MEDIA_STAGES is set (read once).
bool StageTimesOn();
// The table the calling thread adds to; null for none.
StageTable* CurrentStageTable();
void SetCurrentStageTable(StageTable* table);
// Prints the table to stderr as one line per stage: milliseconds, share of the total, calls.
void PrintStageTable(const StageTable& table, const char* title);

class StageScope {
 public:
  explicit StageScope(StageTable* table) : previous_(CurrentStageTable()) {
    if (StageTimesOn()) SetCurrentStageTable(table);
  }
  ~StageScope() {
    if (StageTimesOn()) SetCurrentStageTable(previous_);
  }
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  StageTable* previous_;
};

// Adds the time of one step of the job (the object's life) to the table's total.
class StepClock {
 public:
  explicit StepClock(StageTable* table) : table_(StageTimesOn() ? table : nullptr) {
    if (table_) table_->stepStart = std::chrono::steady_clock::now();
  }
  ~StepClock() { CountStepSoFar(table_); }
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  // Adds the step's time up to now (for a table printed before the step ends).
  static void CountStepSoFar(StageTable* table) {
    if (!table) return;
    const auto now = std::chrono::steady_clock::now();
    table->totalNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - table->stepStart).count();
    table->stepStart = now;
  }

 private:
  StageTable* table_;
};

class StageTimer {
 public:
  explicit StageTimer(Stage stage) : table_(StageTimesOn() ? CurrentStageTable() : nullptr), stage_(stage) {
    if (table_) start_ = std::chrono::steady_clock::now();
  }
  ~StageTimer() {
    if (!table_) return;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
    table_->ns[static_cast<int>(stage_)] += ns.count();
    ++table_->calls[static_cast<int>(stage_)];
  }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  StageTable* table_;
  Stage stage_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace media
