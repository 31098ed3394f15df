// Times Patchling's own pieces on one file, in process, for bench/run:
//   patchling_bench md5 FILE
//   patchling_bench unpack PACKED SIZE
//   patchling_bench get URL SIZE [warm]
//   patchling_bench download INSTALLATION   (its Configs\Patchling.cfg names the server)
// Prints "seconds=S" (and what was produced) on one line. The time covers the whole
// operation as a user waits for it (reading the file included), not the process start.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <psapi.h>

#include <string>

#include "updater/engine/ManifestReader_win.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/transfer/HttpLink.h"
#include "updater/transfer/UpdateJob.h"
#include "updater/transfer/Md5.h"
#include "updater/app/Flavour.h"
#include "updater/transfer/PackedFile.h"

using namespace patchling;

namespace {

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool ReadWhole(const char* path, std::vector<unsigned char>& bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bytes.resize(size);
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes.data(), size, &read, nullptr);
  CloseHandle(file);
  return ok && read == size;
}

int BenchMd5(const char* path) {
  const double start = Now();
  char digest[33];
  if (!Md5FileHex(path, digest)) return 1;
  std::printf("seconds=%.4f md5=%s\n", Now() - start, digest);
  return 0;
}

int BenchUnpack(const char* path, uint32_t size) {
  const double start = Now();
  std::vector<unsigned char> packed, unpacked;
  if (!ReadWhole(path, packed) || !UnpackBody(packed.data(), packed.size(), size, unpacked)) return 1;
  char digest[33];
  const double seconds = Now() - start;
  Md5Hex(unpacked.data(), unpacked.size(), digest);
  std::printf("seconds=%.4f md5=%s\n", seconds, digest);
  return 0;
}

// warm: the link fetches the file once untimed, so the timed fetch fills storage that
// has been touched before; the difference to a cold fetch is the first touch of fresh
// memory, which the whole-file buffer cannot avoid.
int BenchGet(const char* url, uint32_t size, bool warm) {
  HttpLink link;
  std::atomic<int32_t> counter{0};
  const std::atomic<int32_t> control{kControlRun};
  int32_t bodyLength = 0;
  link.SetResponseLimit(size + (1u << 20), size);
  if (warm && (!link.Connect(url) || !link.Get(counter, bodyLength, control))) return 1;
  const double start = Now();
  if (!link.Connect(url) || !link.Get(counter, bodyLength, control)) return 1;
  std::printf("seconds=%.4f bytes=%d\n", Now() - start, bodyLength);
  return 0;
}

// The process's resident memory now, or at its peak so far. (Wine's private-bytes
// counter does not follow large allocations; its working set is the process's RSS.)
size_t ResidentBytes(bool peak) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// What pressing Download does, from the press to the completion marker: the check
// before it (manifest, versions, staged copies) is not timed. Memory is how far the
// process's resident memory rose above its level before the download.
int BenchDownload(const char* installation) {
  SetFlavour(Flavour::Plain);  // no DiscWright.dll in the installation
  SetProgramPathForTesting((std::string(installation) + "\\Patchling.exe").c_str());
  UpdateJob check;
  UpdateEntry& manifest = check.AddEntry((std::string(GetServerBase()) + ManifestScript()).c_str());
  RunJob(check);
  UpdateJob job;
  std::string notes;
  if (check.result != kResultDone ||
      ReadManifest(reinterpret_cast<const char*>(manifest.Body()), manifest.BodyLength(), job,
                   notes) != ManifestVerdict::Read ||
      job.entries.empty()) {
    std::fprintf(stderr, "the check found nothing to download\n");
    return 1;
  }
  const size_t before = ResidentBytes(false);
  const double start = Now();
  if (!job.Start()) return 1;
  WaitForSingleObject(job.ThreadHandle(), INFINITE);
  const double seconds = Now() - start;
  const size_t peak = ResidentBytes(true);
  if (job.result != kResultDone || !CompletionMarkerExists()) {
    std::fprintf(stderr, "the download ended with result %d\n", job.result.load());
    return 1;
  }
  std::printf("seconds=%.4f bytes=%d grown_mib=%.1f\n", seconds, job.totalBytes.load(),
              static_cast<double>(peak > before ? peak - before : 0) / (1 << 20));
  return 0;
}

// The first touch of fresh memory, for telling it apart from the work itself.
int BenchTouch(uint32_t size) {
  const double start = Now();
  std::vector<unsigned char> area(size);  // zero-filled: every page touched once
  const double seconds = Now() - start;
  std::printf("seconds=%.4f bytes=%u last=%d\n", seconds, size, area.empty() ? 0 : area.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "md5") == 0) return BenchMd5(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) {
    return BenchUnpack(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "get") == 0) {
    return BenchGet(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                    argc == 5 && std::strcmp(argv[4], "warm") == 0);
  }
  if (argc == 3 && std::strcmp(argv[1], "download") == 0) return BenchDownload(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "touch") == 0) {
    return BenchTouch(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  }
  std::fprintf(stderr,
               "usage: patchling_bench md5 FILE | unpack PACKED SIZE | get URL SIZE [warm] | "
               "download INSTALLATION | touch SIZE\n");
  return 2;
}
