// Any text, read as a keyed text file: sections and keys looked up the way the title list
// and the pane layout do, with every kind of copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "discwright/controls/KeyedTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyedTextFile file;
  if (!file.OpenText(reinterpret_cast<const char*>(data), size)) return 0;
  static const char* const kKeys[] = {"Source", "Output", "Mode", "Width", "Name", "N", "K", ""};
  char small[16];
  char path[260];
  std::string whole;
  int64_t number = 0;
  for (int title = 0; title < 4; ++title) {
    std::string section = "Title" + std::to_string(title);
    file.FindSection(section.c_str());
    for (const char* key : kKeys) {
      file.FindValue(key, small, sizeof small);
      file.FindValue(key, path, sizeof path);
      file.FindValue(key, &whole);
      file.FindInt(key, -1000000, 1000000, &number);
    }
  }
  file.FindSection("");
  file.FindValue("Source", &whole);
  return 0;
}
