/*
 * Turns project text into a ProjectFile and back, and tracks which nested projects the current
 * thread is walking. LoadProjectFile reads the bytes and hands them to ParseProject, which cuts
 * them into lines; a Parser remembers the current section and sends each key to that section's
 * handler. Handlers store values at once but only note errors, and ParseProject weighs those notes
 * after the last line, so sections may come in any order. WriteProject checks the same ranges
 * before it emits text. The path helpers locate clips relative to the project, and ProjectChain
 * keeps its state per thread.
 */
#include "editor/media/core/ProjectFile.h"

#include <cstdio>
#include <cstring>

namespace media {

namespace {

// Bits gathered per entry while its keys arrive. They are never cleared during a parse, so a bad
// value still rejects the entry when a later duplicate key is good.
enum EntryState : uint8_t {
  kStatePresent = 1,  // its section was seen
  kStateBad = 2,      // some value was out of range or unreadable
  kStateTrack = 4,    // the required keys were seen
  // Set by a valid Kind, as kStateTrack is by a valid Track; an entry needs both to load.
  kStateKind = 8,
};

// A view into the caller's buffer, with end one past the last character. It owns nothing and has
// no terminator, so lengths must come from size(), and the buffer must outlive the parse.
struct Text {
  const char* begin;
  const char* end;
  size_t size() const { return static_cast<size_t>(end - begin); }
  // The lengths are compared first, so a prefix never matches and memcmp stays inside the view.
  // Matching is case-sensitive.
  bool equals(const char* s) const {
    size_t n = std::strlen(s);
    return size() == n && std::memcmp(begin, s, n) == 0;
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Text Trim(Text t) {
  while (t.begin < t.end && IsBlank(*t.begin)) ++t.begin;
  while (t.end > t.begin && IsBlank(t.end[-1])) --t.end;
  return t;
}

// A decimal integer, optionally signed, filling the whole text. Saturates far beyond any
// range the callers accept, so an overlong number is simply out of range.
bool ParseInteger(Text t, int64_t* value) {
  const char* p = t.begin;
  bool negative = false;
  // The sign is consumed here; a lone "-" or an empty text then fails the next test, because no
  // digit is left.
  if (p < t.end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p == t.end) return false;
  int64_t v = 0;
  for (; p < t.end; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Once v reaches 2^50 further digits are checked but no longer added. The last step taken
    // starts below 2^50, so v stays under about 1.13e16 and cannot overflow int64_t.
    if (v < (int64_t{1} << 50)) v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

// Both bounds are inclusive. On failure *value is left untouched, so callers can keep their
// default.
bool ParseInRange(Text t, int64_t low, int64_t high, int64_t* value) {
  int64_t v;
  if (!ParseInteger(t, &v) || v < low || v > high) return false;
  *value = v;
  return true;
}

// "N" after a section word: digits only, nothing else.
bool ParseSectionNumber(Text t, int64_t* n) {
  // Nine digits at most keeps the number below 10^9. Signs and blanks are refused, so "Entry +1"
  // and "Entry 1 " name no entry, while "Entry 007" is entry 7.
  if (t.size() == 0 || t.size() > 9) return false;
  for (const char* p = t.begin; p < t.end; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return ParseInteger(t, n);
}

enum class Section { kNone, kProject, kFormat, kTrack, kEntry, kOther };

// Line-by-line state of one parse. Header, format and track values go straight into out, while
// entries are collected here because the entry count may appear after them.
struct Parser {
  explicit Parser(ProjectFile* project) : out(project) {}
  ProjectFile* out;
  bool sawProject = false;
  bool headerBad = false;
  Section section = Section::kNone;
  // Index of the current track or entry. It is meaningful only while section is kTrack or kEntry,
  // since header() may also write a number that it then refuses.
  int64_t number = 0;
  // Entries by number as they are met; trimmed to the entry count at the end.
  std::vector<ProjectEntry> entries;
  // EntryState bits, kept the same length as entries.
  std::vector<uint8_t> states;
  bool trackBad[kProjectTrackCount] = {};

  void header(Text name) {
    // Assume an unknown section until the name proves otherwise, so keys below an unrecognised or
    // out-of-range header are dropped instead of landing in the previous section.
    section = Section::kOther;
    if (name.equals("Project")) {
      section = Section::kProject;
      sawProject = true;
    } else if (name.equals("Format")) {
      section = Section::kFormat;
    } else if (name.size() > 6 && std::memcmp(name.begin, "Track ", 6) == 0) {
      if (ParseSectionNumber({name.begin + 6, name.end}, &number) && number < kProjectTrackCount) {
        section = Section::kTrack;
        out->tracks[number].present = 1;
      }
    } else if (name.size() > 6 && std::memcmp(name.begin, "Entry ", 6) == 0) {
      if (ParseSectionNumber({name.begin + 6, name.end}, &number) && number < kMaxProjectEntries) {
        section = Section::kEntry;
        // Grows to the highest number met: "[Entry 5]" first makes six slots, and slots 0 to 4
        // stay without kStatePresent until their own headers come. A repeated header reuses its
        // slot and keeps the earlier values.
        if (entries.size() <= static_cast<size_t>(number)) {
          entries.resize(static_cast<size_t>(number) + 1);
          states.resize(static_cast<size_t>(number) + 1);
        }
        entries[number].index = static_cast<int32_t>(number);
        states[number] |= kStatePresent;
      }
    }
  }

  void project(Text key, Text value) {
    int64_t v;
    if (key.equals("Entries")) {
      if (ParseInRange(value, 0, kMaxProjectEntries, &v)) {
        out->entryCount = static_cast<int32_t>(v);
      } else {
        // Remembered rather than returned, so parsing goes on and ParseProject refuses the project
        // at the end. A later valid duplicate does not undo it.
        headerBad = true;
      }
    } else if (key.equals("Length")) {
      if (ParseInRange(value, 0, kMaxProjectTimeMs, &v)) {
        out->lengthMs = v;
      } else {
        headerBad = true;
      }
    }
  }

  void format(Text key, Text value) {
    int64_t v;
    if (key.equals("FrameRate")) {
      // A rate outside (0, 120] keeps the default.
      if (ParseInRange(value, 1, kMaxProjectFrameRate, &v)) out->frameRate = static_cast<int32_t>(v);
    } else if (key.equals("RateOption")) {
      if (ParseInRange(value, 0, 3, &v)) out->rateOption = static_cast<int32_t>(v);
    } else if (key.equals("Range")) {
      // Two times separated by blanks; anything else means no range.
      const char* p = value.begin;
      while (p < value.end && !IsBlank(*p)) ++p;
      // For "1000 2000" the scan stops at the blank, giving a = 1000 and, after trimming, b =
      // 2000. With "1000" alone the second text is empty and fails, so neither time is stored.
      int64_t a, b;
      if (ParseInRange({value.begin, p}, 0, kMaxProjectTimeMs, &a) &&
          ParseInRange(Trim({p, value.end}), 0, kMaxProjectTimeMs, &b)) {
        out->hasRange = 1;
        out->rangeStartMs = a;
        out->rangeEndMs = b;
      }
    }
  }

  void track(Text key, Text value) {
    ProjectTrack& t = out->tracks[number];
    int64_t v;
    bool ok = true;
    if (key.equals("Type")) {
      // The comma expression stores the value and yields true. Without it a stored 0, which Flags
      // and Clips allow, would count as a failure.
      ok = ParseInRange(value, 1, 5, &v) && (t.type = static_cast<int32_t>(v), true);
    } else if (key.equals("Flags")) {
      ok = ParseInRange(value, 0, 0x7FFFFFFF, &v) && (t.flags = static_cast<int32_t>(v), true);
    } else if (key.equals("Clips")) {
      ok = ParseInRange(value, 0, kMaxProjectEntries, &v) && (t.clips = static_cast<int32_t>(v), true);
    }
    // One bad value discards the whole track at the end of the parse, not just that key.
    if (!ok) trackBad[number] = true;
  }

  void entry(Text key, Text value) {
    // These references stay valid for the whole call, because the vectors grow only in header().
    ProjectEntry& e = entries[number];
    uint8_t& state = states[number];
    struct IntKey {
      const char* name;
      int32_t ProjectEntry::*field;
      int64_t low, high;
    };
    // Each row ties a key to its field and inclusive range, so a new integer key needs one row
    // here plus the matching check and output line in WriteProject.
    static const IntKey kInts[] = {
        {"Track", &ProjectEntry::track, 0, kProjectTrackCount - 1},
        {"Kind", &ProjectEntry::kind, 1, 5},
        {"Flags", &ProjectEntry::flags, 0, 0xFFFF},
        {"VideoStream", &ProjectEntry::videoStream, 0, 0xFF},
        {"AudioStream", &ProjectEntry::audioStream, 0, 0xFF},
        {"Transition", &ProjectEntry::transition, 0, 1000},
        {"AudioTransition", &ProjectEntry::audioTransition, 0, 5},
        {"SeparateAudio", &ProjectEntry::separateAudio, 0, 1},
        {"ChannelFlag", &ProjectEntry::channelFlag, 0, 2},
        {"HasAudio", &ProjectEntry::hasAudio, 0, 1},
        {"Volume", &ProjectEntry::volume, 0, 1000},
        {"Reencode", &ProjectEntry::reencode, 0, 1},
        {"Exclude", &ProjectEntry::exclude, 0, 1},
    };
    struct TimeKey {
      const char* name;
      int64_t ProjectEntry::*field;
    };
    static const TimeKey kTimes[] = {
        {"Start", &ProjectEntry::startMs}, {"In", &ProjectEntry::inMs},
        {"End", &ProjectEntry::endMs},     {"TransIn", &ProjectEntry::transInMs},
        {"TransOut", &ProjectEntry::transOutMs},
    };
    int64_t v;
    for (const IntKey& k : kInts) {
      if (!key.equals(k.name)) continue;
      if (ParseInRange(value, k.low, k.high, &v)) {
        e.*k.field = static_cast<int32_t>(v);
        // Only a value in range marks Track or Kind as seen; a bad one sets kStateBad instead.
        if (k.field == &ProjectEntry::track) state |= kStateTrack;
        if (k.field == &ProjectEntry::kind) state |= kStateKind;
      } else {
        state |= kStateBad;
      }
      return;
    }
    for (const TimeKey& k : kTimes) {
      if (!key.equals(k.name)) continue;
      if (ParseInRange(value, 0, kMaxProjectTimeMs, &v)) {
        e.*k.field = v;
      } else {
        state |= kStateBad;
      }
      return;
    }
    if (key.equals("File")) {
      // Strictly less than the capacity, which leaves room for the terminator: 259 characters fit,
      // 260 do not.
      if (value.size() < kProjectPathCapacity) {
        // Clears what a previous, longer File key in the same section may have left behind the new
        // name.
        std::memset(e.file, 0, sizeof e.file);
        std::memcpy(e.file, value.begin, value.size());
        e.file[value.size()] = '\0';
        // A NUL inside the name would make it another name.
        if (std::strlen(e.file) != value.size()) state |= kStateBad;
      } else {
        state |= kStateBad;
      }
    }
  }

  void line(Text t) {
    t = Trim(t);
    // Comment marks count only at the start of a line; a '#' or "//" further on belongs to the
    // value, as in a file name.
    if (t.size() == 0 || *t.begin == '#' || (t.size() >= 2 && t.begin[0] == '/' && t.begin[1] == '/')) {
      return;
    }
    if (*t.begin == '[') {
      const char* close = static_cast<const char*>(std::memchr(t.begin, ']', t.size()));
      // Text after the bracket is ignored. Without a closing bracket the name is empty, which
      // header() treats as an unknown section, so the keys that follow are skipped.
      header(close ? Text{t.begin + 1, close} : Text{t.end, t.end});
      return;
    }
    // The first '=' splits the line, so "File=a=b.mpg" gives the value "a=b.mpg".
    const char* eq = static_cast<const char*>(std::memchr(t.begin, '=', t.size()));
    if (!eq) return;
    Text key = Trim({t.begin, eq});
    Text value = Trim({eq + 1, t.end});
    switch (section) {
      case Section::kProject: project(key, value); break;
      case Section::kFormat: format(key, value); break;
      case Section::kTrack: track(key, value); break;
      case Section::kEntry: entry(key, value); break;
      default: break;
    }
  }
};

bool HasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

bool InTime(int64_t v) { return v >= 0 && v <= kMaxProjectTimeMs; }

}  // namespace

const ProjectEntry* ProjectFile::entry(int32_t n) const {
  // The vectors are checked as well as entryCount, since all three are public fields and a caller
  // may have filled them to different lengths.
  if (n < 0 || n >= entryCount || static_cast<size_t>(n) >= entries.size() ||
      static_cast<size_t>(n) >= entryState.size() || !entryState[n]) {
    return nullptr;
  }
  return &entries[n];
}

ProjectStatus ParseProject(const char* text, size_t size, ProjectFile* out) {
  *out = ProjectFile();
  if (size > kMaxProjectFileSize) return ProjectStatus::kTooLarge;
  Parser parser(out);
  const char* p = text;
  const char* end = text + size;
  while (p < end) {
    const char* eol = p;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    parser.line({p, eol});
    p = eol;
    // A CR and a following LF are taken together as one line end; either one alone also ends the
    // line.
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  // Tested before the header values, so a text without [Project] is reported as kNotAProject. Both
  // refusals reset out, leaving no half-filled project.
  if (!parser.sawProject) {
    *out = ProjectFile();
    return ProjectStatus::kNotAProject;
  }
  if (parser.headerBad) {
    *out = ProjectFile();
    return ProjectStatus::kBadHeader;
  }
  for (int n = 0; n < kProjectTrackCount; ++n) {
    ProjectTrack& t = out->tracks[n];
    // Resetting also clears present, which header() set before any value was checked. A track
    // without a Type still has type 0 and goes the same way.
    if (parser.trackBad[n] || t.type == 0) t = ProjectTrack();
  }
  // Only the entries the count covers; each loads when its section exists, names a track
  // and a kind, holds every value in range and does not end before it starts.
  out->entries.assign(static_cast<size_t>(out->entryCount), ProjectEntry());
  out->entryState.assign(static_cast<size_t>(out->entryCount), 0);
  // Stops at the shorter of the two: entries past the count are dropped, and counted entries that
  // never had a section keep state 0.
  for (int32_t n = 0; n < out->entryCount && static_cast<size_t>(n) < parser.entries.size(); ++n) {
    const uint8_t s = parser.states[n];
    const ProjectEntry& e = parser.entries[n];
    // A missing End stays 0, so an entry with Start=5000 and no End fails the time test, while
    // Start=5000 with End=5000 passes with zero length.
    const bool complete = (s & kStatePresent) && (s & kStateTrack) && (s & kStateKind) &&
                          !(s & kStateBad) && e.endMs >= e.startMs;
    out->entries[n] = e;
    // Slots created only to fill a gap have index 0, so the number is set again here.
    out->entries[n].index = n;
    out->entryState[n] = complete ? 1 : 0;
  }
  return ProjectStatus::kOk;
}

ProjectStatus LoadProjectFile(const char* path, ProjectFile* out) {
  *out = ProjectFile();
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return ProjectStatus::kCannotRead;
  std::string text;
  char buffer[16384];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Checked before appending, so the text held in memory never exceeds the limit however long
    // the file is.
    if (text.size() + got > kMaxProjectFileSize) {
      std::fclose(f);
      return ProjectStatus::kTooLarge;
    }
    text.append(buffer, got);
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart and must
  // be asked before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return ProjectStatus::kCannotRead;
  return ParseProject(text.data(), text.size(), out);
}

bool WriteProject(const ProjectFile& project, std::string* text) {
  // The result is built in a local string and moved over at the end, so a false return leaves
  // *text empty, never partial.
  text->clear();
  if (project.entryCount < 0 || project.entryCount > kMaxProjectEntries || !InTime(project.lengthMs) ||
      project.frameRate < 1 || project.frameRate > kMaxProjectFrameRate || project.rateOption < 0 ||
      project.rateOption > 3) {
    return false;
  }
  std::string out;
  // The longest line is "File=" with 259 characters, 264 in all. The name length is checked before
  // it is printed, so snprintf does not cut it.
  char line[400];
  auto put = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
    out += "\r\n";
  };
  auto raw = [&](const char* text) {
    out += text;
    out += "\r\n";
  };
  raw("[Project]");
  put("Entries=%d", static_cast<int>(project.entryCount));
  put("Length=%lld", static_cast<long long>(project.lengthMs));
  raw("[Format]");
  put("FrameRate=%d", static_cast<int>(project.frameRate));
  put("RateOption=%d", static_cast<int>(project.rateOption));
  if (project.hasRange) {
    if (!InTime(project.rangeStartMs) || !InTime(project.rangeEndMs)) return false;
    put("Range=%lld %lld", static_cast<long long>(project.rangeStartMs),
        static_cast<long long>(project.rangeEndMs));
  }
  for (int n = 0; n < kProjectTrackCount; ++n) {
    const ProjectTrack& t = project.tracks[n];
    // Absent tracks are skipped before validation, so whatever values they hold cannot make the
    // write fail.
    if (!t.present) continue;
    if (t.type < 1 || t.type > 5 || t.flags < 0 || t.clips < 0 || t.clips > kMaxProjectEntries) return false;
    // Type, Flags and Clips directly follow the header: readers rely on the order.
    put("[Track %d]", n);
    put("Type=%d", static_cast<int>(t.type));
    put("Flags=%d", static_cast<int>(t.flags));
    put("Clips=%d", static_cast<int>(t.clips));
  }
  for (int32_t n = 0; n < project.entryCount && static_cast<size_t>(n) < project.entries.size(); ++n) {
    // An entry marked as not loading is left out, but the others keep their numbers: with entry 1
    // skipped, the text goes from [Entry 0] to [Entry 2]. Entries beyond the end of entryState are
    // written.
    if (static_cast<size_t>(n) < project.entryState.size() && !project.entryState[n]) continue;
    const ProjectEntry& e = project.entries[n];
    const size_t fileLength = strnlen(e.file, kProjectPathCapacity);
    // strnlen comes first because it is bounded by the array; reaching the capacity means there is
    // no terminator, and HasLineBreak would then run past the field. A line break would split the
    // name into a second line on reading.
    if (fileLength == kProjectPathCapacity || HasLineBreak(e.file)) return false;
    if (e.track < 0 || e.track >= kProjectTrackCount || e.kind < 1 || e.kind > 5 || e.flags < 0 ||
        e.flags > 0xFFFF || e.videoStream < 0 || e.videoStream > 0xFF || e.audioStream < 0 ||
        e.audioStream > 0xFF || e.transition < 0 || e.transition > 1000 || e.audioTransition < 0 ||
        e.audioTransition > 5 || e.separateAudio < 0 || e.separateAudio > 1 || e.channelFlag < 0 ||
        e.channelFlag > 2 || e.hasAudio < 0 || e.hasAudio > 1 || e.volume < 0 || e.volume > 1000 ||
        e.reencode < 0 || e.reencode > 1 || e.exclude < 0 || e.exclude > 1 || !InTime(e.startMs) ||
        !InTime(e.inMs) || !InTime(e.endMs) || e.endMs < e.startMs || !InTime(e.transInMs) ||
        !InTime(e.transOutMs)) {
      return false;
    }
    put("[Entry %d]", static_cast<int>(n));
    put("Track=%d", static_cast<int>(e.track));
    put("Kind=%d", static_cast<int>(e.kind));
    put("Flags=%d", static_cast<int>(e.flags));
    put("File=%s", e.file);
    put("VideoStream=%d", static_cast<int>(e.videoStream));
    put("AudioStream=%d", static_cast<int>(e.audioStream));
    put("Start=%lld", static_cast<long long>(e.startMs));
    put("In=%lld", static_cast<long long>(e.inMs));
    put("End=%lld", static_cast<long long>(e.endMs));
    put("Transition=%d", static_cast<int>(e.transition));
    put("AudioTransition=%d", static_cast<int>(e.audioTransition));
    put("TransIn=%lld", static_cast<long long>(e.transInMs));
    put("TransOut=%lld", static_cast<long long>(e.transOutMs));
    put("SeparateAudio=%d", static_cast<int>(e.separateAudio));
    put("ChannelFlag=%d", static_cast<int>(e.channelFlag));
    put("HasAudio=%d", static_cast<int>(e.hasAudio));
    put("Volume=%d", static_cast<int>(e.volume));
    put("Reencode=%d", static_cast<int>(e.reencode));
    put("Exclude=%d", static_cast<int>(e.exclude));
  }
  *text = std::move(out);
  return true;
}

bool IsProjectPath(const char* path) {
  size_t n = std::strlen(path);
  // Ensures the four characters looked at below exist; the bare name ".rsp" passes.
  if (n < 4) return false;
  const char* ext = path + n - 4;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'r' && lower(ext[2]) == 's' && lower(ext[3]) == 'p';
}

using path_text::HasDrive;
using path_text::IsAbsolute;
using path_text::IsSeparator;

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return HasDrive(path) ? path.substr(0, 2) : std::string();
  // A separator at position 0 is the root itself and is kept: "/a.rsp" gives "/", while
  // "/work/a.rsp" gives "/work".
  return path.substr(0, cut == 0 ? 1 : cut);
}

std::string ResolveProjectPath(const std::string& file, const std::string& projectPath) {
  if (file.empty() || IsAbsolute(file)) return file;
  std::string folder = FolderOf(projectPath);
  if (folder.empty()) return file;
  // Follows the style of the project's own path, so "clips/a.mpg" in "/work/x.rsp" becomes
  // "/work/clips/a.mpg".
  const char separator = projectPath.find('\\') != std::string::npos || HasDrive(projectPath) ? '\\' : '/';
  // A root folder already ends in its separator, and a second one is not added.
  if (!IsSeparator(folder.back())) folder += separator;
  return folder + file;
}

namespace {
// One list per thread, innermost project last, so walks on different threads neither block nor see
// each other.
thread_local std::vector<std::string> chain;
}

ProjectChain::Result ProjectChain::Enter(const char* canonicalPath) {
  for (const std::string& p : chain) {
    // Exact text comparison, so callers must pass the same canonical spelling each time or a cycle
    // shows up only as kTooDeep.
    if (p == canonicalPath) return kCycle;
  }
  // Eight projects may be open at once and the ninth is refused. The cycle test runs first, so a
  // repeated project is reported as kCycle even at full depth.
  if (chain.size() >= static_cast<size_t>(kMaxProjectDepth)) return kTooDeep;
  chain.push_back(canonicalPath);
  return kEntered;
}

void ProjectChain::Leave() {
  // Removes the innermost project, whichever it is, so calls must pair in reverse order with an
  // Enter that returned kEntered. A refused Enter adds nothing, and leaving after it would drop an
  // outer project.
  if (!chain.empty()) chain.pop_back();
}

int ProjectChain::Depth() { return static_cast<int>(chain.size()); }

}  // namespace media
