#include "updater/engine/LanguageFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace patchling;

namespace {

TextTable Read(const std::string& file) {
  TextTable table;
  ReadLanguageOverrides(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                        Utf16ToLatin1, table);
  return table;
}

std::vector<unsigned char> Utf16File(const std::u16string& text) {
  std::vector<unsigned char> bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  return bytes;
}

TEST(LanguageFile, SectionLinesDefineTexts) {
  const TextTable table = Read(
      "[other.exe]\r\n105=Not mine\r\n"
      "[patchling.exe]\r\n"
      "103=Herunterladen\r\n"
      "103=Second definition\r\n"     // the first definition wins
      "  105=Done\r\n"                // leading blanks are allowed
      "0=Hello\r\n"                   // id 0 is no id
      "abc=Hello\r\n"                 // neither is no number
      "110\r\n"                       // no '=': skipped
      "119=Line one\\nLine two\r\n"   // backslash-n is a line feed
      "120=a=b\r\n"                   // the text runs from the first '='
      "121=\r\n"                      // an empty text is a text
      "  [next.exe]\r\n"              // a '[' after blanks ends the section
      "122=After the section\r\n");
  const TextTable expected = {
      {103, "Herunterladen"}, {105, "Done"}, {119, "Line one\nLine two"}, {120, "a=b"}, {121, ""}};
  EXPECT_EQ(table, expected);
}

TEST(LanguageFile, SectionRunsToTheEndOfTheFile) {
  EXPECT_EQ(Read("[patchling.exe]\r\n114=640,480\r\n116=14"),
            (TextTable{{114, "640,480"}, {116, "14"}}));
}

TEST(LanguageFile, WithoutTheExactSectionHeaderNothingIsDefined) {
  EXPECT_TRUE(Read("").empty());
  EXPECT_TRUE(Read("105=Done\r\n").empty());
  EXPECT_TRUE(Read("[Patchling.exe]\r\n105=Done\r\n").empty());  // case-sensitive
  EXPECT_TRUE(Read("[patchling.exe]\n105=Done\n").empty());      // needs CR LF
  // The ANSI file ends at its first zero byte.
  EXPECT_TRUE(Read(std::string("x\0[patchling.exe]\r\n105=Done\r\n", 29)).empty());
}

TEST(LanguageFile, Utf16FileIsConvertedToTheCodePage) {
  const std::vector<unsigned char> file =
      Utf16File(u"[patchling.exe]\r\n104=Pr\u00fcfen\r\n105=\u4e2d\u6587\r\n");
  TextTable table;
  ReadLanguageOverrides(file.data(), file.size(), Utf16ToLatin1, table);
  // Characters the code page lacks arrive as its default character.
  EXPECT_EQ(table, (TextTable{{104, "Pr\xfc" "fen"}, {105, "??"}}));
}

TEST(LanguageFile, Utf16FileWithoutTheSectionDefinesNothing) {
  const std::vector<unsigned char> file = Utf16File(u"[other.exe]\r\n104=x\r\n");
  TextTable table;
  ReadLanguageOverrides(file.data(), file.size(), Utf16ToLatin1, table);
  EXPECT_TRUE(table.empty());
  // An odd trailing byte and a bare mark are harmless.
  const unsigned char oddTail[] = {0xFF, 0xFE, '[', 0, 'x'};
  ReadLanguageOverrides(oddTail, sizeof oddTail, Utf16ToLatin1, table);
  EXPECT_TRUE(table.empty());
}

}  // namespace
