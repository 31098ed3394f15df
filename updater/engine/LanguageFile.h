// The "[patchling.exe]" section of the editor's language file: lines of the form
// id=text that replace the built-in texts.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace patchling {

using TextTable = std::map<int, std::string>;

// Converts UTF-16 text to the system code page.
using Utf16ToAnsi = std::string (*)(const char16_t* text, size_t length);

// Characters below 256 as themselves, others as '?': the conversion where no
// system code page is at hand.
std::string Utf16ToLatin1(const char16_t* text, size_t length);

// Enters the texts of the file's "[patchling.exe]" section into the table; an id
// already there keeps its text, so the first definition wins. The file is ANSI, or
// UTF-16 little-endian starting with FF FE. Malformed input only means fewer texts.
void ReadLanguageOverrides(const unsigned char* file, size_t size, Utf16ToAnsi convert,
                           TextTable& table);

// The section's lines, from just after the "[patchling.exe]\r\n" line.
void ParseLanguageSection(const char* sectionText, size_t length, TextTable& table);

}  // namespace patchling
