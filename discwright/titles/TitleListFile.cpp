#include "discwright/titles/TitleListFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "discwright/controls/KeyedTextFile.h"

namespace titles {
namespace {

constexpr const char* kHeaderSection = "TitleList";
constexpr const char* kRowSectionPrefix = "Title";
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kSmall = 65535;  // the encoder options and the per-stream numbers
constexpr int32_t kModeValue3Default = 100;

std::string RowSection(int32_t index) { return kRowSectionPrefix + std::to_string(index); }

// Shortest text that reads back to the same double, whatever the process locale.
std::string RealText(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

class Writer {
 public:
  explicit Writer(KeyedTextFile* file) : file_(file) {}
  void section(const std::string& name) { ok_ = file_->WriteSection(name.c_str()) && ok_; }
  void integer(const char* key, int64_t value) { ok_ = file_->WriteInt(key, value) && ok_; }
  void real(const char* key, double value) {
    ok_ = file_->WriteValue(key, RealText(value).c_str()) && ok_;
  }
  void text(const char* key, const char* value) { ok_ = file_->WriteValue(key, value) && ok_; }
  bool ok() const { return ok_; }

 private:
  KeyedTextFile* file_;
  bool ok_ = true;
};

void WriteRow(Writer& w, int32_t index, const TitleListRow& row) {
  const TitleEntry& e = *row.entry;
  const MediaProfile& p = e.profile;
  w.section(RowSection(index));
  w.integer("RangeOnly", e.profileFlags);
  w.integer("Probed", e.profileReady);
  w.integer("UserChoice", e.profileChanged);
  w.integer("Checked", row.checked ? 1 : 0);
  w.integer("Selected", row.selected ? 1 : 0);
  if (!e.name.empty()) w.text("SourceFile", e.name.c_str());
  if (!e.outputPath.empty()) w.text("OutputFile", e.outputPath.c_str());
  w.real("SourceRate", p.sourceFrameRate);
  w.integer("RateOption", p.rateOption);
  w.integer("StreamMode", p.streamMode);
  w.integer("SourceMode", p.sourceMode);
  w.real("RangeStart", p.markIn);
  w.real("RangeEnd", p.markOut);
  w.real("HostLength", p.hostDuration);
  w.integer("ModeValue1", p.mode8First());
  if (p.singleSource) w.text("SingleSourcePath", p.singleSourcePath);
  w.integer("Mpeg2", p.video.mpeg2);
  w.integer("EncoderOption4", p.encoderOptions[3]);
  w.integer("EncoderOption1", p.encoderOptions[0]);
  w.integer("AspectCode", p.video.aspectCode);
  w.integer("EncoderOption2", p.encoderOptions[1]);
  w.integer("EncoderOption3", p.encoderOptions[2]);
  w.integer("GopLength", p.gopLength);
  w.integer("BDistance", p.bDistance);
  w.real("FrameRate", p.video.frameRate);
  w.integer("Width", p.video.width);
  w.integer("Height", p.video.height);
  w.integer("VideoBitRate", p.video.bitRate);
  w.integer("RateControl", p.video.rateControl);
  w.integer("BitRateCopy", p.bitRateCopy);
  w.integer("ModeValue2", p.mode8Second());
  if (p.audio.hasExternalFile()) w.text("AudioFile", p.audio.externalFile);
  w.integer("MpegLayer", p.audio.mpegLayer);
  w.integer("AudioChannels", p.audio.channels);
  w.integer("Ac3Channels", p.audio.ac3Channels);
  w.integer("SampleRate", p.audio.sampleRate);
  w.integer("AudioBitRate", p.audio.bitRate);
  w.integer("AudioValueA", p.audio.audioValueA);
  w.integer("AudioValueB", p.audio.audioValueB);
  w.integer("AudioStreamId", p.audio.streamId);
  w.integer("ModeValue3", p.mode8Third());
  // Not in the older key table: without it an AC-3 or LPCM title came back as MPEG audio.
  w.integer("AudioFormat", p.audioFormatCode());
}

// ---- reading

class Reader {
 public:
  explicit Reader(KeyedTextFile* file) : file_(file) {}

  // An integer within [lo, hi], else absent.
  bool integer(const char* key, int64_t lo, int64_t hi, int32_t* out) {
    int64_t v = 0;
    if (!file_->FindInt(key, lo, hi, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
  }
  // A finite real, else absent.
  bool real(const char* key, double* out) {
    std::string text;
    if (!file_->FindValue(key, &text)) return false;
    const char* first = text.c_str();
    const char* last = first + text.size();
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    if (first < last && *first == '+') ++first;
    double v = 0;
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    *out = v;
    return true;
  }
  // A text of at most 259 characters that is not blank, else absent.
  bool path(const char* key, std::string* out) {
    char buf[media::kPathCapacity];
    if (!file_->FindValue(key, buf, sizeof buf)) return false;
    size_t n = std::strlen(buf);
    if (std::strspn(buf, " \t") == n) return false;
    out->assign(buf, n);
    return true;
  }

 private:
  KeyedTextFile* file_;
};

bool InFamily(int32_t id, int32_t base) { return id >= base && id < base + media::kIdsPerFamily; }

int32_t FamilyOf(int32_t code) {
  return code == media::kFormatAc3    ? media::kAc3IdBase
         : code == media::kFormatLpcm ? media::kLpcmIdBase
                                      : media::kMpegAudioIdBase;
}

// The audio record: each value range-checked; the format code from its own key, else from
// the stream id's family; a record whose values do not fit together is mended to its
// format's default step, so no loaded title reaches an encoder with an impossible format.
void ReadAudio(Reader& r, AudioFormat* a) {
  std::string file;
  if (r.path("AudioFile", &file)) a->setExternalFile(file.c_str());
  int32_t v = 0;
  if (r.integer("MpegLayer", 0, 3, &v)) a->mpegLayer = v;
  if (r.integer("AudioChannels", 1, 2, &v)) a->setChannels(v);
  if (r.integer("Ac3Channels", 0, 6, &v) && (v == 0 || v == 2 || v == 6)) a->ac3Channels = v;
  if (r.integer("SampleRate", 0, kInt32Max, &v)) a->setSampleRate(v);
  if (r.integer("AudioBitRate", 0, kInt32Max, &v)) a->setBitRate(v);
  if (r.integer("AudioValueA", 0, kSmall, &v)) a->audioValueA = v;
  if (r.integer("AudioValueB", 0, kSmall, &v)) a->audioValueB = v;
  int32_t id = 0;
  bool haveId = r.integer("AudioStreamId", 0, 0xFF, &id) &&
                (InFamily(id, media::kMpegAudioIdBase) || InFamily(id, media::kAc3IdBase) ||
                 InFamily(id, media::kLpcmIdBase));
  int32_t code = 0;
  if (!r.integer("AudioFormat", 0, kInt32Max, &code) || !a->setFormatCode(code)) {
    if (haveId) {
      a->setFormatCode(InFamily(id, media::kAc3IdBase)    ? media::kFormatAc3
                       : InFamily(id, media::kLpcmIdBase) ? media::kFormatLpcm
                                                          : media::kFormatMpegAudio);
    }
  }
  int32_t family = FamilyOf(a->formatCode());
  if (haveId && InFamily(id, family)) {
    a->streamId = id;
  } else if (!InFamily(a->streamId, family)) {
    a->streamId = family;
  }
  if (a->valid()) return;
  switch (a->formatCode()) {
    case media::kFormatAc3: a->ac3DefaultStep(); break;
    case media::kFormatLpcm:
      a->mpegLayer = 0;
      a->ac3Channels = 0;
      a->setChannels(2);
      a->setSampleRate(48000);
      a->setBitRate(media::kLpcmBitRate);
      break;
    default: a->resetToDefaultMpegAudio(); break;
  }
}

void ReadProfile(Reader& r, MediaProfile* p) {
  int32_t v = 0;
  double d = 0;
  p->sourceFrameRate = media::kNtscRate;
  if (r.real("SourceRate", &d) && d > 0 && d <= media::kMaxFrameRate) p->sourceFrameRate = d;
  if (r.integer("RateOption", 0, 3, &v)) p->rateOption = p->video.rateOption = v;
  if (r.integer("StreamMode", kInt32Min, kInt32Max, &v)) p->setStreamMode(v);
  if (r.integer("SourceMode", 0, media::kLastStreamMode, &v)) p->sourceMode = v;
  if (r.real("RangeStart", &d)) p->setRangeStart(d);
  if (r.real("RangeEnd", &d)) p->setRangeEnd(d);
  if (r.real("HostLength", &d)) p->setHostDuration(d);
  if (r.integer("ModeValue1", kInt32Min, kInt32Max, &v)) p->setMode8First(v);
  std::string single;
  if (r.path("SingleSourcePath", &single) && p->setSingleSourcePath(single.c_str())) {
    p->singleSource = 1;
  } else {
    p->setSingleSourcePath(nullptr);
    p->singleSource = 0;
  }
  // The video type first: it decides which aspect codes are valid.
  if (r.integer("Mpeg2", 0, 1, &v)) p->video.setMpeg2(v);
  if (r.integer("EncoderOption4", 0, kSmall, &v)) p->encoderOptions[3] = v;
  if (r.integer("EncoderOption1", 0, kSmall, &v)) p->encoderOptions[0] = v;
  if (r.integer("AspectCode", kInt32Min, kInt32Max, &v)) p->video.setAspectCode(v);
  if (r.integer("EncoderOption2", 0, kSmall, &v)) p->encoderOptions[1] = v;
  if (r.integer("EncoderOption3", 0, kSmall, &v)) p->encoderOptions[2] = v;
  // The group of pictures is a pair that setGop would accept (0 < length <= 1024 and
  // distance <= length, or both 0): both values when they fit together, else the one that
  // fits with the other's default.
  auto pairFits = [](int32_t g, int32_t d) { return (g > 0 && d <= g) || (g == 0 && d == 0); };
  int32_t gop = 0, distance = 0;
  bool haveGop = r.integer("GopLength", 0, 1024, &gop);
  bool haveDistance = r.integer("BDistance", 0, 1024, &distance);
  if (haveGop && haveDistance && pairFits(gop, distance)) {
    p->gopLength = gop;
    p->bDistance = distance;
  } else if (haveGop && pairFits(gop, p->bDistance)) {
    p->gopLength = gop;
  } else if (haveDistance && pairFits(p->gopLength, distance)) {
    p->bDistance = distance;
  }
  if (r.real("FrameRate", &d)) p->video.setFrameRate(d);
  if (r.integer("Width", kInt32Min, kInt32Max, &v)) p->video.setWidth(v);
  if (r.integer("Height", kInt32Min, kInt32Max, &v)) p->video.setHeight(v);
  if (r.integer("VideoBitRate", kInt32Min, kInt32Max, &v)) p->video.setBitRate(v);
  if (r.integer("RateControl", 0, 1, &v)) p->video.rateControl = v;
  if (r.integer("BitRateCopy", 1, media::kMaxVideoBitRate, &v)) p->bitRateCopy = v;
  if (r.integer("ModeValue2", kInt32Min, kInt32Max, &v)) p->setMode8Second(v);
  ReadAudio(r, &p->audio);
  p->setMode8Third(kModeValue3Default);
  if (r.integer("ModeValue3", kInt32Min, kInt32Max, &v)) p->setMode8Third(v);
}

// One row from its section; false when the row is not sound (no source file).
bool ReadRow(KeyedTextFile& file, TitleEntry* e) {
  Reader r(&file);
  if (!r.path("SourceFile", &e->name)) return false;
  int32_t v = 0;
  if (r.integer("RangeOnly", 0, 1, &v)) e->profileFlags = e->profile.rangeSet = v;
  if (r.integer("UserChoice", 0, 1, &v)) e->profileChanged = v;
  if (r.integer("Checked", 0, 1, &v)) e->checkState = v;
  // "Probed" and "Selected" are read by nobody: a loaded row is unprobed and unselected.
  ReadProfile(r, &e->profile);
  if (r.path("OutputFile", &e->outputPath))
    e->profile.setOutputPath(e->outputPath.c_str(), nullptr);
  return true;
}

// Writes the header and every row into a file opened for writing (or for text).
bool WriteList(KeyedTextFile& file, const std::vector<TitleListRow>& rows) {
  Writer w(&file);
  int32_t count = static_cast<int32_t>(
      rows.size() > static_cast<size_t>(kInt32Max) ? kInt32Max : rows.size());
  w.section(kHeaderSection);
  w.integer("Count", count);
  for (int32_t i = 0; i < count && w.ok(); ++i) {
    if (rows[i].entry) WriteRow(w, i, rows[i]);
  }
  return w.ok();
}

}  // namespace

bool TitleListText(const std::vector<TitleListRow>& rows, std::string* out) {
  KeyedTextFile file;
  if (!out || !file.OpenForText() || !WriteList(file, rows)) return false;
  *out = file.text();
  return true;
}

bool SaveTitleListFile(const char* path, const std::vector<TitleListRow>& rows) {
  KeyedTextFile file;
  // A row that cannot be written abandons the save (the destructor drops the temporary
  // file), so a half-written list never replaces a whole one.
  if (!file.OpenForWrite(path) || !WriteList(file, rows)) return false;
  return file.Close();
}

namespace {

bool ReadList(KeyedTextFile& file, std::vector<TitleEntry>* out) {
  int64_t count = 0;
  if (!file.FindSection(kHeaderSection) || !file.FindInt("Count", 1, kInt32Max, &count))
    return false;
  if (count > kMaxTitleListRows) count = kMaxTitleListRows;
  out->clear();
  for (int32_t i = 0; i < count; ++i) {
    // A missing section is skipped: the keys must not be taken from another row's section.
    if (!file.FindSection(RowSection(i).c_str())) continue;
    TitleEntry entry;
    if (ReadRow(file, &entry)) out->push_back(std::move(entry));
  }
  return true;
}

}  // namespace

bool ReadTitleListText(const char* data, size_t size, std::vector<TitleEntry>* out) {
  KeyedTextFile file;
  if (!out || !file.OpenText(data, size)) return false;
  return ReadList(file, out);
}

bool LoadTitleListFile(const char* path, std::vector<TitleEntry>* out) {
  KeyedTextFile file;
  if (!out || !file.OpenForRead(path)) return false;
  return ReadList(file, out);
}

}  // namespace titles
