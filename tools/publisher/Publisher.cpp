/*
 * Scans a release folder, hashes and where needed packs its non-empty files, and builds them with
 * a signed manifest into a temporary folder that is then renamed into place. Publish drives the
 * steps: it reads notes and key, checks the folders, has ScanRelease list the files and settle
 * their names, fills the manifest items, signs the text and reads it back. MoveIntoPlace comes
 * last, so a failure before it leaves the output untouched and the temporary folder's destructor
 * clears up. The reason for a failure reaches the caller through the one error string.
 */
#include "tools/publisher/Publisher.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "tools/publisher/ReleaseNotes.h"
#include "tools/publisher/Signing.h"
#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestExpiry.h"
#include "updater/engine/ManifestSignature.h"
#include "updater/engine/Places.h"
#include "updater/engine/SafePath.h"
#include "updater/engine/VersionProbe.h"
#include "updater/transfer/Md5.h"
#include "updater/transfer/PackedFile.h"
#include "updater/transfer/Sha256.h"

namespace patchling {

namespace fs = std::filesystem;

namespace {

// ScanRelease fills relative and source while it walks the folder, and name in a second pass after
// sorting. Messages use relative, reading uses source, and the manifest and the server path are
// made from name.
struct ReleaseFile {
  std::string relative;  // "/" between folders, as the release folder holds it (UTF-8)
  fs::path source;
  std::string name;      // the name Patchling reads and installs: in the users' code page
};

bool IsAscii(const std::string& text) {
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
  // below 0x80.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name in the code page of the users' Windows: Patchling writes names with the
// ANSI calls, which read bytes in that code page, so a UTF-8 name would be installed
// under a garbled one.
bool NameInCodePage(const std::string& relative, const std::string& codePage, std::string& name,
                    std::string& error) {
  if (IsAscii(relative)) {
    name = relative;
    return true;
  }
  if (codePage.empty()) {
    error = relative + ": a name with non-ASCII characters; give --codepage with the ANSI code page "
            "of the users' Windows (for example 1252) so that Patchling installs it under this name";
    return false;
  }
  iconv_t converter = iconv_open(("CP" + codePage).c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    error = "code page " + codePage + " is not known here";
    return false;
  }
  std::string in = relative;
  // Room for four bytes per input byte and a few more, so that iconv does not run out of space;
  // the unused tail is cut off below.
  std::string out(relative.size() * 4 + 4, '\0');
  char* from = &in[0];
  size_t fromLeft = in.size();
  char* to = &out[0];
  size_t toLeft = out.size();
  const size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
  iconv_close(converter);
  // iconv gives -1 for a character the code page lacks and for input that is not valid UTF-8, so
  // both end here with one message.
  if (converted == static_cast<size_t>(-1) || fromLeft != 0) {
    error = relative + ": the name cannot be written in code page " + codePage +
            " (is the release folder's name UTF-8, and does the code page hold every character?)";
    return false;
  }
  // iconv lowers toLeft by what it wrote. "é.ini" is 6 bytes in UTF-8, so the buffer has 28; code
  // page 1252 needs 5, toLeft ends at 23, and 28 - 23 = 5 bytes are kept.
  name.assign(out.data(), out.size() - toLeft);
  return true;
}

bool ReadWholeFile(const fs::path& path, std::string& bytes, std::string& error) {
  bytes.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  char buffer[64 * 1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and has to
  // be asked before fclose ends the stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

bool WriteWholeFile(const fs::path& path, const void* data, size_t size, std::string& error) {
  std::error_code ec;
  // An error here is not looked at, because fopen then fails and reports the reason.
  fs::create_directories(path.parent_path(), ec);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose writes out what is still buffered, so a full disk may show up here although fwrite took
  // every byte. It runs even after a failed write, so that the file is closed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The new tree's folder beside the output; removed with everything in it unless it
// was moved into place.
class TemporaryFolder {
public:
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
  }
  // Takes the output's own parent folder, so that the later renames stay within one folder. For
  // /srv/update and process 42 the first candidate is /srv/.update.publish-42-0. A name that is
  // taken gives false without an error and leads to the next number, while a real error ends the
  // search at once. The path must have a file name, which Publish sees to.
  bool Create(const fs::path& besides, std::string& error) {
    const fs::path parent = besides.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = parent / ("." + besides.filename().string() + ".publish-" +
                                           std::to_string(getpid()) + "-" + std::to_string(attempt));
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) {
        path_ = candidate;
        return true;
      }
      if (ec) {
        error = "cannot write beside the output folder " + besides.string() + ": " + ec.message();
        return false;
      }
    }
    error = "cannot make a temporary folder beside " + besides.string();
    return false;
  }
  const fs::path& Path() const { return path_; }
  // Called once the folder has been renamed to its final place; with the path empty the destructor
  // leaves the file system alone.
  void Release() { path_.clear(); }

private:
  fs::path path_;
};

// Changes A to Z without asking the locale, and leaves every other byte as it is.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Lists the files, sorts them and settles their Windows names; false at the first entry or name
// that cannot be published. Folders are listed through their files alone, so an empty folder
// leaves no trace in the result.
bool ScanRelease(const fs::path& root, const std::string& codePage, std::vector<ReleaseFile>& files,
                 std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::status(root, ec);
  if (ec || !fs::is_directory(status)) {
    error = "cannot read the release folder " + root.string() + ": " +
            (ec ? ec.message() : fs::exists(status) ? "not a folder" : "no such folder");
    return false;
  }
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) {
    error = "cannot read the release folder " + root.string() + ": " + ec.message();
    return false;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    const bool link = entry.is_symlink(ec);
    if (entry.is_directory(ec)) {
      // The iterator does not descend into linked folders, so without this refusal their files
      // would be missing from the release with no message. is_directory follows the link, which is
      // why the link itself is asked about separately. A link to a regular file passes and is read
      // through.
      if (link) {
        error = relative + " in the release folder is a link to a folder; copy the folder in";
        return false;
      }
      continue;
    }
    if (!entry.is_regular_file(ec)) {
      error = relative + " in the release folder is not a regular file";
      return false;
    }
    files.push_back({relative, entry.path(), std::string()});
  }
  // A failing increment turns the iterator into the end iterator, so the loop stops as if it were
  // finished; ec tells a broken walk from a complete one.
  if (ec) {
    error = "cannot read the release folder " + root.string() + ": " + ec.message();
    return false;
  }
  // The walk has no set order. Sorting gives the manifest and the report the same order from run
  // to run.
  std::sort(files.begin(), files.end(),
            [](const ReleaseFile& a, const ReleaseFile& b) { return a.relative < b.relative; });
  if (files.empty()) {
    error = "the release folder " + root.string() + " holds no files";
    return false;
  }

  // Windows sees names that differ only in case as one file, and so may the web
  // server's file system: neither the installed nor the stored names may meet.
  std::map<std::string, std::string> installedNames, storedNames;
  for (ReleaseFile& file : files) {
    if (!NameInCodePage(file.relative, codePage, file.name, error)) return false;
    // The rule Patchling's check and installer apply: a name either would refuse
    // would fail every user's check.
    const NameFault fault = CheckUpdateName(file.name.c_str(), "/\\");
    if (fault != NameFault::kNone) {
      error = file.relative + ": Patchling cannot install a file of this name on Windows: " +
              NameFaultText(fault);
      return false;
    }
    // The name must leave room for its terminating zero, which Publish copies into the manifest
    // item along with it.
    if (file.name.size() >= kPathSize) {
      error = file.relative + ": the name is too long for a Windows path";
      return false;
    }
    // Both maps are needed: "a.dll" and "a.DLL.zip" are two files once installed, but the first is
    // stored as "a.dll.zip" and the second, having no lower-case ".dll", under its own name, so in
    // lower case the stored names meet.
    for (auto* names : {&installedNames, &storedNames}) {
      const std::string name = names == &installedNames ? file.name : ServerFileName(file.name);
      const auto inserted = names->emplace(LowerAscii(name), file.relative);
      if (!inserted.second) {
        error = file.relative + " and " + inserted.first->second + " would be the same file on Windows";
        return false;
      }
    }
  }
  return true;
}

// Packs so that the client recognises the result as packed: it only unpacks a body
// whose size differs from the manifest size.
bool PackFor(const std::string& data, std::vector<unsigned char>& packed) {
  // The first variant has the default settings; the others exist to reach another size when a
  // result is exactly as long as its input. 1000 bytes packed to 1000 lead to the next variant,
  // while 990 or 1010 are both accepted, since a difference is what counts and not a gain.
  PackSettings variants[3];
  variants[1].level = 9;
  variants[2].lc = 0;
  variants[2].pb = 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (const PackSettings& settings : variants) {
    if (!PackBody(bytes, data.size(), packed, settings)) return false;
    if (packed.size() != data.size()) {
      // Never publish what Patchling could not unpack back to the very same bytes.
      std::vector<unsigned char> unpacked;
      return UnpackBody(packed.data(), packed.size(), static_cast<uint32_t>(data.size()), unpacked) &&
             unpacked.size() == data.size() &&
             std::equal(unpacked.begin(), unpacked.end(), bytes);
    }
  }
  // All three variants came out at the input's own size, so the client could not tell the packed
  // form from the plain one.
  return false;
}

std::string VersionText(int64_t version) {
  const uint64_t bits = static_cast<uint64_t>(version);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>((bits >> 48) & 0xFFFF),
                static_cast<unsigned>((bits >> 32) & 0xFFFF), static_cast<unsigned>((bits >> 16) & 0xFFFF),
                static_cast<unsigned>(bits & 0xFFFF));
  return text;
}

// Says which part of the input the manifest writer turned down.
std::string ExplainRefusedManifest(const char* marker, const std::string& description,
                                   const std::vector<ManifestItem>& items) {
  // WriteManifest gives an empty text when it refuses. Trying the description without items, and
  // then each item without the description, finds the part that fails by itself.
  if (WriteManifest(marker, description, {}, "").empty())
    return "the description in the notes cannot be carried in a manifest (does it hold the flavour "
           "marker?)";
  for (const ManifestItem& item : items) {
    if (WriteManifest(marker, "", {item}, "").empty())
      return std::string(item.file) +
             ": its entry would not read back as written (does a comment hold \"[Item]\" or a key "
             "such as \"Size=\"?)";
  }
  return "the manifest would not read back as written";
}

// Moves the finished tree into <out>: the flavour's folder first, the manifest last,
// so that a client never reads a manifest whose files are not there yet. On failure
// everything moved is put back.
bool MoveIntoPlace(TemporaryFolder& temporary, const fs::path& out, const std::string& word,
                   std::string& error) {
  std::error_code ec;
  // With no output folder yet, the whole temporary folder becomes the output in one rename, and
  // there is nothing to put back if that fails.
  if (!fs::exists(out, ec)) {
    fs::rename(temporary.Path(), out, ec);
    if (ec) {
      error = "cannot create the output folder " + out.string() + ": " + ec.message();
      return false;
    }
    temporary.Release();
    return true;
  }

  const fs::path tree = out / word;
  const fs::path manifest = out / (word + ".php");
  // The old tree is parked inside the temporary folder: on success it is deleted with that folder,
  // and on failure it is still there to be moved back.
  const fs::path previous = temporary.Path() / ("previous-" + word);
  // symlink_status looks at the entry itself, so a link counts as present even when its target is
  // gone.
  const bool hadTree = fs::exists(fs::symlink_status(tree, ec));
  if (hadTree) {
    fs::rename(tree, previous, ec);
    if (ec) {
      error = "cannot replace " + tree.string() + ": " + ec.message();
      return false;
    }
  }
  fs::rename(temporary.Path() / word, tree, ec);
  if (!ec) {
    fs::rename(temporary.Path() / (word + ".php"), manifest, ec);
    // No Release() here: the temporary folder now holds at most the old tree, and its destructor
    // should delete that.
    if (!ec) return true;
    error = "cannot write " + manifest.string() + ": " + ec.message();
    std::error_code ignored;
    // Undone in reverse order: the new tree has to leave its place before the previous one can
    // return to it.
    fs::rename(tree, temporary.Path() / word, ignored);
  } else {
    error = "cannot write " + tree.string() + ": " + ec.message();
  }
  if (hadTree) {
    std::error_code ignored;
    fs::rename(previous, tree, ignored);
  }
  return false;
}

}  // namespace

// Handles one extension after the other over the whole path, folder names included, and goes on
// searching behind each inserted ".zip". "x.dll.ini" first becomes "x.dll.zip.ini" and then
// "x.dll.zip.ini.zip"; "A.DLL" stays as it is.
std::string ServerFileName(const std::string& relative) {
  static const char* const kPackedExtensions[] = {".dll", ".exe", ".ini", ".vfp"};
  std::string name = relative;
  for (const char* extension : kPackedExtensions) {
    const size_t length = std::strlen(extension);
    for (size_t at = name.find(extension); at != std::string::npos;
         at = name.find(extension, at + length + 4)) {
      name.insert(at + length, ".zip");
    }
  }
  return name;
}

// The report is emptied first and its lines and warnings grow as files are handled, so after a
// failure it can be partly filled; files and manifestPath are set once the tree is in place.
bool Publish(const PublishOptions& options, PublishReport& report, std::string& error) {
  report = PublishReport();
  const char* marker = FlavourMarker(options.flavour);
  const std::string word = FlavourWord(options.flavour);

  // Everything that can be checked is checked before anything is written.
  ReleaseNotes notes;
  if (!options.notesPath.empty()) {
    std::string text;
    if (!ReadWholeFile(options.notesPath, text, error)) {
      error = "cannot read the notes: " + error;
      return false;
    }
    if (!ParseReleaseNotes(text, notes, error)) {
      error = options.notesPath + ": " + error;
      return false;
    }
  }

  PrivateKey key;
  if (options.keyPath.empty()) {
    error = "no private key given (--key)";
    return false;
  }
  if (!key.Load(options.keyPath, error)) return false;

  std::error_code ec;
  const fs::path release = fs::absolute(options.releaseFolder, ec).lexically_normal();
  fs::path out = fs::absolute(options.outFolder, ec).lexically_normal();
  // "/srv/update/" has an empty file name. Dropping the final slash gives the name and parent from
  // which the temporary folder's path is made.
  if (out.filename().empty()) out = out.parent_path();
  if (options.outFolder.empty() || out == out.root_path()) {
    error = "no usable output folder given (--out)";
    return false;
  }
  const fs::file_status outStatus = fs::status(out, ec);
  if (fs::exists(outStatus) && !fs::is_directory(outStatus)) {
    error = "cannot write the output folder " + out.string() + ": it exists and is not a folder";
    return false;
  }
  // The temporary folder is created directly in this parent, and create_directory makes one level,
  // so the parent has to exist already.
  const fs::file_status parentStatus = fs::status(out.parent_path(), ec);
  if (!fs::is_directory(parentStatus)) {
    error = "cannot write the output folder " + out.string() + ": " + out.parent_path().string() +
            " is not a folder";
    return false;
  }

  std::vector<ReleaseFile> files;
  if (!ScanRelease(release, options.codePage, files, error)) return false;
  {
    // The added slashes keep "/data/release" from counting as inside "/data/rel", and equal
    // folders still match. weakly_canonical resolves links and accepts an output folder that does
    // not exist yet. An output inside the release would be scanned as part of it on the next run.
    const std::string releaseText = fs::weakly_canonical(release, ec).string() + "/";
    const std::string outText = fs::weakly_canonical(out, ec).string() + "/";
    if (outText.compare(0, releaseText.size(), releaseText) == 0) {
      error = "the output folder " + out.string() + " lies inside the release folder";
      return false;
    }
  }
  std::set<std::string> names;
  // The notes may name a file as the release folder does or as the users' Windows does.
  for (const ReleaseFile& file : files) {
    names.insert(file.relative);
    names.insert(file.name);
  }
  for (const auto& named : notes.comments) {
    if (!names.count(named.first)) {
      error = options.notesPath + ": line " + std::to_string(notes.lineOfPath[named.first]) + ": " +
              named.first + " is not a file of the release folder";
      return false;
    }
  }

  // From here on files are written. Each early return below lets the destructor remove the
  // unfinished tree.
  TemporaryFolder temporary;
  if (!temporary.Create(out, error)) return false;

  std::vector<ManifestItem> items;
  for (const ReleaseFile& file : files) {
    std::string data;
    if (!ReadWholeFile(file.source, data, error)) return false;
    if (data.empty()) {
      // Patchling never stages an empty file (and the manifest size 0 means "not
      // packed" to it), so such an entry could only make downloads fail.
      report.warnings.push_back(file.relative + ": empty; left out of the manifest");
      continue;
    }
    if (data.size() > static_cast<size_t>(kLargestUpdateFile)) {
      error = file.relative + ": larger than the 1 GiB Patchling accepts for one file";
      return false;
    }

    ManifestItem item;
    std::memcpy(item.file, file.name.c_str(), file.name.size() + 1);
    // Both digests and the size describe the unpacked bytes, also for files that are stored
    // packed.
    Md5Hex(data.data(), data.size(), item.md5);
    const std::string sha256 = Sha256Text(data.data(), data.size());
    // The length check also guards the copy below, which writes the digest and its terminating
    // zero into the item.
    if (sha256.size() != kSha256Digits) {
      error = file.relative + ": cannot compute its SHA-256 digest";
      return false;
    }
    std::memcpy(item.sha256, sha256.c_str(), sha256.size() + 1);
    // The size limit checked above keeps this cast from overflowing: 1 GiB is 1073741824, and
    // int32_t reaches 2147483647.
    item.size = static_cast<int32_t>(data.size());
    item.version = ProbeVersionOfFile(file.relative.c_str(),
                                      reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                      nullptr);
    // The release folder's spelling is looked up first; when the notes use both spellings, the
    // comments under that one are taken.
    for (const std::string* named : {&file.relative, &file.name}) {
      const auto comments = notes.comments.find(*named);
      if (comments != notes.comments.end()) {
        item.comments = comments->second;
        break;
      }
    }
    if (item.version == 0) {
      report.warnings.push_back(file.relative +
                                ": no version found; Patchling never replaces an installed copy with it");
    }

    const std::string stored = ServerFileName(file.name);
    const fs::path target = temporary.Path() / word / stored;
    std::string line = file.relative + "  " + VersionText(item.version) + "  " + std::to_string(data.size()) +
                       " bytes";
    // The names differ exactly when ServerFileName inserted ".zip", which is when the client
    // expects a packed body.
    if (stored != file.name) {
      std::vector<unsigned char> packed;
      if (!PackFor(data, packed)) {
        error = file.relative + ": cannot pack it so that Patchling unpacks it again";
        return false;
      }
      if (!WriteWholeFile(target, packed.data(), packed.size(), error)) return false;
      line += ", packed " + std::to_string(packed.size()) + " as " + stored;
      ++report.packed;
    } else if (!WriteWholeFile(target, data.data(), data.size(), error)) {
      return false;
    }
    report.lines.push_back(line);
    items.push_back(item);
  }
  // ScanRelease has already refused a folder without files, so an empty list means that each file
  // was skipped as empty.
  if (items.empty()) {
    error = "the release folder holds only empty files";
    return false;
  }

  // The expiry line lies in the gap after the signature line, so it is signed.
  std::string expiryLine;
  if (options.expiresDays > 0) {
    const int64_t now = options.now != 0 ? options.now : static_cast<int64_t>(std::time(nullptr));
    // Widened before multiplying, since 24856 days or more would overflow a 32-bit int. 30 days
    // add 2592000 seconds.
    expiryLine = FormatExpiryLine(now + static_cast<int64_t>(options.expiresDays) * 86400);
  }
  const std::string unsignedText = WriteManifest(marker, notes.description, items, expiryLine);
  if (unsignedText.empty()) {
    error = ExplainRefusedManifest(marker, notes.description, items);
    return false;
  }
  std::vector<unsigned char> signature;
  if (!key.Sign(unsignedText, signature, error)) return false;
  // The same manifest again, with the signature line put before the expiry line. Taking that line
  // out has to give unsignedText back byte for byte, or the signature would not match; so both
  // calls need the same marker, description and items.
  const std::string signedText =
      WriteManifest(marker, notes.description, items,
                    FormatSignatureLine(signature.data(), signature.size()) + expiryLine);

  // Read it back the way Patchling will before anyone can fetch it.
  ManifestLayout layout;
  ManifestSignature found;
  // The order matters: SplitManifest fills the layout that the signature search needs, and that
  // search fills what SignedContent cuts out.
  if (signedText.empty() || !SplitManifest(signedText.data(), signedText.size(), marker, layout) ||
      FindManifestSignature(signedText.data(), signedText.size(), layout, found) != SignatureStatus::Found ||
      SignedContent(signedText.data(), signedText.size(), found) != unsignedText ||
      !key.Verify(unsignedText, signature) || !AllSectionsCarrySha256(layout)) {
    error = "the signed manifest does not read back as written";
    return false;
  }
  // Lies beside the flavour's folder in the temporary folder, the two names that MoveIntoPlace
  // renames when the output exists already.
  if (!WriteWholeFile(temporary.Path() / (word + ".php"), signedText.data(), signedText.size(), error))
    return false;

  if (!MoveIntoPlace(temporary, out, word, error)) return false;
  report.files = items.size();
  report.manifestPath = (out / (word + ".php")).string();
  return true;
}

}  // namespace patchling
