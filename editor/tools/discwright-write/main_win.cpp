// discwright-write SOURCE OUTPUT --target T [--range START END] [--stop-at PERCENT]
//                  [--second-output FILE] [--quiet]
//
// Writes a project or a clip the way the authoring sheet does: the project analysis, the
// target's output choice, the compliance rules, the output and free-space checks, then the
// write engine on its worker thread, polled every 150 ms. The output is written under a
// temporary name beside it and takes its own name only when complete; a failed write leaves
// nothing behind. A second output (the main audio as an elementary file) follows the same
// rule, and both take their names together.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "ToolHost_win.h"
#include "WriteTool.h"
#include "discwright/host/LanguageIds.h"
#include "discwright/host/UiKit.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/HostEditLists.h"
#include "discwright/profile/LibraryWriterParts.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/OutputChecks.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/profile/ProjectText.h"
#include "discwright/profile/WriteJob.h"
#include "discwright/sheet/ComplianceRules.h"

namespace {

// Written from the thread the system starts for console events and read by the polling loop in
// Run, hence atomic.
std::atomic<int> gInterrupted{0};

// Only sets the flag: the job is stopped by Run's next poll, on the thread that started it. For
// Ctrl+C and Ctrl+Break the TRUE keeps the default handler from ending the process, so Run still
// reaches its clean-up. Other events go on to the next handler.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    gInterrupted = 1;
    return TRUE;
  }
  return FALSE;
}

// Hands the code back, so a caller can report and leave in one statement: return Fail(...).
int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "discwright-write: %s\n", message.c_str());
  return code;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // On success n is the length without the terminating null; for a buffer that is too small it is
  // the size needed, so n >= sizeof full catches that case. Either failure falls back to the path
  // as given.
  if (n == 0 || n >= sizeof full) return path;
  return full;
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The size comes in two 32-bit halves, and the high one is widened before the shift: high 1 and
  // low 0 give 4294967296.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int Run(const writetool::Arguments& args) {
  ToolHost host;
  LibraryWriterParts parts;
  const std::string source = FullPath(args.source);
  std::string output = FullPath(args.output);

  // The configuration the sheet works with (its locks apply to every title).
  char configPath[MAX_PATH];
  // A null path is passed when the settings file's path could not be formed.
  StartAuthoringConfig(kit::SettingsFilePath(kAuthoringConfigFileName, configPath,
                                             sizeof configPath)
                           ? configPath
                           : nullptr);

  // As the library's start-up does: the analysis reads the editor's settings, and nested
  // projects open as sources through DiscWright's builders.
  host_settings::setSource(&kit::Setting);
  registerSourceHooks();
  // Undoes the two registrations above on every way out of Run, early returns and exceptions
  // included. Locals are destroyed in reverse order, so the profile and the job declared below are
  // gone before the hooks are removed.
  struct HookRemover {
    ~HookRemover() {
      removeSourceHooks();
      host_settings::setSource(nullptr);
    }
  } hooks;

  // Analysis, the target, the compliance rules.
  MediaProfile profile;
  if (analyseProject(profile, source.c_str()) != 0) {
    return Fail(writetool::kExitNoTitle,
                ToolText(text::kSourceNotOpened, {source.c_str()}) + " (no video or audio found)");
  }
  if (!writetool::applyTarget(profile, args.target)) {
    return Fail(writetool::kExitNoTitle, std::string("the source has no stream for target ") +
                                             writetool::nameOfTarget(args.target));
  }
  // The rules run on the profile as the target left it, and before the stream mode is read below
  // to settle the file type and the second output.
  normaliseProfile(profile, TheAuthoringConfig());
  checkProfileAgainstPreset(profile);
  if (args.hasRange) {
    // The end is cut to the title's length and the start is left alone. In a 10 second title, 5 to
    // 20 becomes 5 to 10, while 12 to 20 becomes 12 to 10, which applyRange refuses because the
    // start is no longer below the end.
    const double end = args.rangeEnd < profile.duration ? args.rangeEnd : profile.duration;
    if (!writetool::applyRange(profile, args.rangeStart, end)) {
      return Fail(writetool::kExitUsage, "the range lies outside the title");
    }
  }

  // The output: an LPCM audio-only title is a WAV file; the path, its folder, an existing
  // file; then the free space against the estimate.
  if (profile.streamMode == media::kModeLpcmOnly) {
    char wav[MAX_PATH];
    // A zero result means that wav holds the name to use instead. This has to come before the
    // checks and the temporary name, which are all made from output.
    if (!writejob::wavExtensionFor(output.c_str(), wav, sizeof wav)) {
      output = wav;
      std::fprintf(stderr, "discwright-write: writing %s\n", output.c_str());
    }
  }
  char picked[MAX_PATH];
  // The final name is checked here, not the temporary one, which is derived from it only
  // afterwards.
  if (!writejob::validateOutputPath(host, output.c_str(), "", picked, sizeof picked, false)) {
    return writetool::kExitRefused;
  }
  std::string second = args.secondOutput.empty() ? std::string() : FullPath(args.secondOutput);
  if (!second.empty()) {
    if (profile.audioStreamCount <= 0 || !writejob::modeHasAudio(profile.streamMode)) {
      return Fail(writetool::kExitNoTitle, "the title has no sound for a second output");
    }
    char pickedSecond[MAX_PATH];
    if (!writejob::validateOutputPath(host, second.c_str(), output.c_str(), pickedSecond,
                                      sizeof pickedSecond, true)) {
      return writetool::kExitRefused;
    }
  }
  // The job sees only these temporary names, through the profile: for t.mpg it writes
  // t.partial.mpg. The final names are touched only by the two moves at the end.
  const std::string partial = writetool::temporaryName(output);
  const std::string secondPartial = second.empty() ? std::string() : writetool::temporaryName(second);
  if (!profile.setOutputPath(partial.c_str(), second.empty() ? nullptr : secondPartial.c_str())) {
    return Fail(writetool::kExitRefused, "the output path is too long");
  }
  DeleteFileA(partial.c_str());  // what an earlier, interrupted run left
  if (!second.empty() && !writejob::sameOutputPath(second.c_str(), output.c_str())) {
    DeleteFileA(secondPartial.c_str());
  }

  writejob::SetEstimateServices(&parts, &host);
  const double estimate = profile.sizeEstimate(args.hasRange ? 1 : 0);
  // The space is asked for at the final path; the temporary file lies in the same folder and so
  // draws on the same volume.
  if (!writejob::freeSpaceAllows(host, output.c_str(), estimate)) return writetool::kExitRefused;
  if (!args.quiet) {
    std::printf("discwright-write: %s -> %s (%s, stream mode %d), estimate %.0f bytes\n",
                source.c_str(), output.c_str(), writetool::nameOfTarget(args.target),
                profile.streamMode, estimate);
    // Progress goes to stderr. Without the flush this line could stay in stdout's buffer when
    // stdout is redirected, and turn up after it.
    std::fflush(stdout);
  }

  // The job, polled like the output page's timer.
  writejob::WriteJob job(parts, host);
  const int32_t started = job.startWriting(profile);
  // May be called at any point after the start: deleting a file that does not exist just fails,
  // and the result is ignored.
  auto removePartials = [&]() {
    DeleteFileA(partial.c_str());
    if (!second.empty()) DeleteFileA(secondPartial.c_str());
  };
  if (started != 0) {
    // The same path for both outputs gets a message of its own, as the general text for the result
    // code would not name the cause.
    if (!second.empty() && writejob::sameOutputPath(second.c_str(), output.c_str())) {
      return Fail(writetool::exitCodeOfResult(started),
                  "the second output cannot be the output itself; nothing was written");
    }
    removePartials();
    return Fail(writetool::exitCodeOfResult(started),
                ToolText(writejob::resultText(started), {}) + " (error " +
                    std::to_string(started) + ")");
  }
  // Installed only while the job is polled. Before and after that, Ctrl+C has its default effect
  // and ends the process.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  const DWORD begun = GetTickCount();
  std::string shown;
  int32_t reached = 0;  // the progress when the job was stopped
  while (!job.workerFinished()) {
    Sleep(writejob::kPollMilliseconds);
    const int32_t progress = job.progress();
    // Frozen once a stop is under way, so the closing message gives the progress at the stop and
    // not what the worker reached while winding down.
    if (!job.stopping()) reached = progress;
    // Progress is in hundredths of a percent: --stop-at 50 fires at 5000. The check runs once per
    // poll, so the job may be somewhat past the mark. The false is the "no" answer, which keeps
    // the part written.
    if (args.stopAt && !job.stopping() && progress >= args.stopAt * 100) job.requestStop(false);
    // An interruption takes the other answer, and the part written is deleted.
    if (gInterrupted && !job.stopping()) job.requestStop(true);
    if (!args.quiet) {
      const std::string line =
          writetool::progressLine(progress, (GetTickCount() - begun) / 1000.0, job.timeRemaining());
      // Redrawn only when the text changes. The carriage return goes back over the old line, and
      // the trailing spaces cover what a slightly longer one would leave behind.
      if (line != shown) {
        std::fprintf(stderr, "\r%s   ", line.c_str());
        shown = line;
      }
    }
  }
  int32_t code = 0;
  const writejob::Outcome outcome = job.finish(&code);
  if (!args.quiet) std::fprintf(stderr, "\n");
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);

  // Both conditions count: the job's outcome has to be one that is announced, and each expected
  // temporary file has to exist. With a second output, one missing file discards both.
  const bool keep = writejob::WriteJob::announces(outcome, job.stopYes()) &&
                    GetFileAttributesA(partial.c_str()) != INVALID_FILE_ATTRIBUTES &&
                    (second.empty() || GetFileAttributesA(secondPartial.c_str()) != INVALID_FILE_ATTRIBUTES);
  if (!keep) {
    removePartials();
    if (outcome == writejob::Outcome::Failed) {
      return Fail(writetool::exitCodeOfResult(code),
                  ToolText(writejob::resultText(code), {}) + " (error " + std::to_string(code) +
                      "); nothing was written");
    }
    if (outcome == writejob::Outcome::Stopped) {
      return Fail(writetool::kExitStopped, "stopped; the part written was deleted");
    }
    // Neither failed nor stopped: the job ended normally but a temporary file is not there, so it
    // is reported as an output error.
    return Fail(writetool::exitCodeOfResult(Multiplexer::kErrorOutput),
                "the output file is missing");
  }
  // The second output is moved first. If that fails, the main output's name has not been touched;
  // if the main move then fails, the second file is deleted again, so neither new file stands
  // without the other. An existing file under either name is replaced.
  if (!second.empty() &&
      !MoveFileExA(secondPartial.c_str(), second.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    removePartials();
    return Fail(writetool::exitCodeOfResult(Multiplexer::kErrorOutput),
                ToolText(text::kWriteCannotCreate, {}) + " (" + second + ")");
  }
  if (!MoveFileExA(partial.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    removePartials();
    if (!second.empty()) DeleteFileA(second.c_str());
    return Fail(writetool::exitCodeOfResult(Multiplexer::kErrorOutput),
                ToolText(text::kWriteCannotCreate, {}) + " (" + output + ")");
  }
  if (!second.empty()) {
    std::printf("discwright-write: wrote the second output %s, %lld bytes\n", second.c_str(),
                static_cast<long long>(FileSize(second)));
  }
  const int64_t size = FileSize(output);
  // A stop that kept its file still goes through the moves above, but exits with its own code, so
  // a script can tell a part from a whole. The division drops the fraction: 5012 is shown as 50%.
  if (outcome == writejob::Outcome::Stopped) {
    std::printf("discwright-write: stopped at %d%%: %s holds the part written, %lld bytes\n",
                reached / 100, output.c_str(), static_cast<long long>(size));
    return writetool::kExitStopped;
  }
  std::printf("discwright-write: wrote %s, %lld bytes (estimate %.0f bytes)\n", output.c_str(),
              static_cast<long long>(size), estimate);
  return writetool::kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  writetool::Arguments args;
  std::string error;
  if (!writetool::parseArguments(argc, argv, &args, &error)) {
    std::fprintf(stderr, "discwright-write: %s\n%s", error.c_str(), writetool::usageText());
    return writetool::kExitUsage;
  }
  // Catching here also makes sure the stack is unwound, so Run's locals, the hook remover among
  // them, are destroyed before the exit code is returned.
  try {
    return Run(args);
  } catch (...) {
    return Fail(writetool::kExitInternal, "an unexpected failure ended the run");
  }
}
