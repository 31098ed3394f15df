/*
 * Turns a path into a filled ProjectSource, whether it names a project or a single clip.
 * openProjectSource chooses by file name: a project is read first as text for its header keys and
 * track sections, then through ProjectReader for its timeline entries, while anything else goes to
 * openClip, which builds one entry by hand. Callers can therefore walk entries, loaded and tracks
 * without asking which kind of source it was. The helpers beside it judge names, resolve clip
 * paths and probe an entry's sound, and keep no state between calls.
 */
#include "discwright/profile/ProjectSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace media;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// A clip read as a one-entry project on track 0: a video clip (with its sound) on a main
// video track, a sound file on an audio track.
bool openClip(const char* path, ProjectSource* out) {
  MediaReaderPtr reader(MediaReader::Create());
  if (!reader || !reader->Open(path, kOpenAny)) return false;
  const bool video = reader->videoStreamCount() > 0;
  const bool audio = reader->audioStreamCount() > 0;
  if (!video && !audio) return false;
  ProjectEntry e;
  e.track = 0;
  e.kind = video ? (reader->mediaKind() == kKindStill ? kEntryPicture : kEntryVideo) : kEntrySound;
  e.hasAudio = audio ? 1 : 0;
  const double length = reader->length();
  // Rounds to the nearest millisecond: 12.3456 s becomes floor(12345.6 + 0.5) = 12346. A length of
  // zero or less gives an end of 0.
  e.endMs = length > 0 ? static_cast<int64_t>(std::floor(length * 1000.0 + 0.5)) : 0;
  if (e.endMs > kMaxProjectTimeMs) e.endMs = kMaxProjectTimeMs;
  std::snprintf(e.file, sizeof e.file, "%s", path);
  out->entryCount = 1;
  out->entries.assign(1, e);
  out->loaded.assign(1, 1);
  // The rate is kept in thousandths, as a project stores it: 30000/1001 gives 29970. A missing or
  // out-of-range rate leaves storedRate at −1, which storedFrameRate turns into its default.
  VideoFormat format;
  if (video && reader->videoFormat(&format) && format.frameRate > 0 &&
      format.frameRate <= kMaxFrameRate)
    out->storedRate = static_cast<int32_t>(std::floor(format.frameRate * 1000.0 + 0.5));
  out->tracks[0].type = video ? kTrackMainVideo : 3;
  out->tracks[0].clips = 1;
  out->trackPresent[0] = true;
  return true;
}

}  // namespace

bool isProjectFile(const char* path) {
  if (!path) return false;
  const size_t n = std::strlen(path);
  // With a shorter name, ext would point before the start of the string.
  if (n < 4) return false;
  const char* ext = path + n - 4;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'r' && lower(ext[2]) == 's' && lower(ext[3]) == 'p';
}

bool fileExists(const char* path) {
  if (!path || !*path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string resolveClipPath(const std::string& file, const std::string& projectPath) {
  if (file.empty() || path_text::IsAbsolute(file)) return file;
  // The separator stays in the prefix: "/a/b/show.rsp" and "clip.mpg" give "/a/b/clip.mpg". A
  // project named without a folder leaves the clip name as it is.
  size_t cut = projectPath.find_last_of("/\\");
  if (cut == std::string::npos) return file;
  return projectPath.substr(0, cut + 1) + file;
}

std::string chainPath(const std::string& path) { return LexicalPath(path, std::string()); }

bool entryHasAudio(const ProjectEntry& e) {
  if (e.kind == kEntryVideo) return e.hasAudio != 0;
  return e.kind == kEntrySound || e.kind == kEntrySoundAlt;
}

bool entryAudioFormat(const char* file, int32_t audioStream, AudioFormat* out, double* length,
                      bool mpegOnly) {
  if (!file || !*file) return false;
  // A nested project is asked for its first audio format, so audioStream and mpegOnly play no part
  // in this branch.
  if (isProjectFile(file)) {
    ProjectReaderPtr reader(ProjectReader::Create());
    if (!reader || !reader->Open(file) || reader->audioFormatCount() < 1) return false;
    if (!reader->audioFormat(0, out)) return false;
    if (length) *length = reader->length();
    return true;
  }
  MediaReaderPtr reader(MediaReader::Create());
  if (!reader || !reader->Open(file, kOpenAudio)) return false;
  if (mpegOnly && !IsMpegKind(reader->mediaKind())) return false;
  // A stream of 0 or below keeps the one the reader has current, and a stream already current is
  // not selected again. The selection comes before audioFormat so that the format belongs to the
  // wanted stream.
  if (audioStream > 0 && audioStream != reader->audioStream() && !reader->selectAudioStream(audioStream))
    return false;
  if (!reader->audioFormat(out)) return false;
  if (length) *length = reader->length();
  return true;
}

bool openProjectSource(const char* path, ProjectSource* out) {
  *out = ProjectSource();
  if (!path || !*path || std::strlen(path) >= kPathCapacity || !fileExists(path)) return false;
  out->path = path;
  if (!isProjectFile(path)) return openClip(path, out);
  out->isProject = true;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return false;
  out->entryCount = project_text::findKeyValue(file.get(), project_text::kHeaderSection,
                                               project_text::kEntryCountKey);
  out->storedRate = project_text::findKeyValue(file.get(), project_text::kFormatSection,
                                               project_text::kFrameRateKey);
  int32_t option = project_text::findKeyValue(file.get(), project_text::kFormatSection,
                                              project_text::kRateOptionKey);
  // A missing key reads as −1, so missing and negative values both become 0.
  out->rateOption = option > 0 ? option : 0;
  out->hasRangeText = project_text::findKeyText(file.get(), project_text::kFormatSection,
                                                project_text::kRangeKey, &out->rangeText);
  for (int n = 0; n < 4; ++n)
    out->trackPresent[n] = project_text::readTrackHeader(file.get(), n, &out->tracks[n]);
  file.reset();
  project_text::readTrackFlags(path, out->trackFlags);

  // The entries: only those the reader loads, never more than the header counts.
  if (out->entryCount > 0) {
    ProjectReaderPtr reader(ProjectReader::Create());
    // If the reader cannot open the project, the result is still true, with the text values filled
    // and entries empty. Loops over entries must go by entries.size(), not by entryCount.
    if (reader && reader->Open(path)) {
      int32_t count = std::min(out->entryCount, reader->entryCount());
      if (count > kMaxProjectEntries) count = kMaxProjectEntries;
      out->entries.resize(static_cast<size_t>(count > 0 ? count : 0));
      out->loaded.assign(out->entries.size(), 0);
      for (int32_t n = 0; n < count; ++n) {
        ProjectEntry& e = out->entries[static_cast<size_t>(n)];
        // An entry that fails keeps its slot with loaded at 0, so index n means the same entry in
        // both vectors and in the project.
        if (!reader->loadEntry(n, &e)) continue;
        const std::string resolved = resolveClipPath(e.file, out->path);
        // The name needs room for its final zero. A longer one is left unloaded rather than cut,
        // since a cut name could point to another file.
        if (resolved.size() >= sizeof e.file) continue;
        std::memset(e.file, 0, sizeof e.file);
        std::memcpy(e.file, resolved.c_str(), resolved.size());
        out->loaded[static_cast<size_t>(n)] = 1;
      }
    }
  }
  return true;
}
