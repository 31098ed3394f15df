// The configuration file: every key round-trips, hostile files keep the defaults, texts
// cannot inject lines, reals are exact and locale-free, and a failed save keeps the old file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/support/TempFolder.h"
#include "discwright/profile/AuthoringConfig.h"

namespace {

// Starts from a default record, so a line that is refused shows up as an unchanged default. The
// length is passed along, so zero bytes inside the text reach the parser.
AuthoringConfig Loaded(const std::string& text) {
  AuthoringConfig c;
  c.loadText(text.data(), text.size());
  return c;
}

// Two records are equal when they save to the same text (every field is saved).
void ExpectSame(const AuthoringConfig& a, const AuthoringConfig& b, const char* what) {
  EXPECT_EQ(a.saveText(), b.saveText()) << what;
}

TEST(AuthoringConfig, DefaultsSaveAndLoadBack) {
  AuthoringConfig defaults;
  std::string text = defaults.saveText();
  // Three header lines, the first and third alike, 30 keys, a trailer.
  size_t lines = 0;
  // Stepping by 2 moves past the pair just found; otherwise find would return the same position
  // for ever. The expected count is 3 + 30 + 1 = 34.
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 34u);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  AuthoringConfig changed;
  // The default page is 3, so starting from 0 proves that loading really writes the field.
  changed.activePage = 0;
  changed.loadText(text.data(), text.size());
  ExpectSame(changed, defaults, "defaults");
  // The key-15 line holds V1, V2, V4, V3, V5.
  EXPECT_NE(text.find("SpareRates=0 1150000 2000000 2600000 4000000\r\n"), std::string::npos);
  AuthoringConfig back = Loaded(text);
  // The file's third number belongs to index 3 and its fourth to index 2. Saving swaps the two and
  // loading must swap them back, so changing only one side would exchange the rates.
  EXPECT_EQ(back.spareRates[1], 1150000);
  EXPECT_EQ(back.spareRates[2], 2600000);
  EXPECT_EQ(back.spareRates[3], 2000000);
}

TEST(AuthoringConfig, EveryKeyRoundTrips) {
  // Each change is applied to a fresh record, which pins a failure to one key, and to a shared
  // record, which shows that the keys do not disturb each other.
  struct Case { const char* what; void (*change)(AuthoringConfig&); };
  const Case cases[] = {
      {"position", [](AuthoringConfig& c) { c.sheetX = -1200; c.sheetY = 30000; }},
      {"page", [](AuthoringConfig& c) { c.activePage = 0; }},
      {"source", [](AuthoringConfig& c) { c.setSourceFile("C:\\Work\\a b\\clip.rsp"); }},
      {"spare folder", [](AuthoringConfig& c) { std::strcpy(c.spareFolder, "D:\\spare\\"); }},
      {"output", [](AuthoringConfig& c) { c.setOutputFile("Z:\\out\\title 1.mpg"); }},
      {"second output", [](AuthoringConfig& c) { c.setSecondOutputText("Z:\\out\\t.mp2"); }},
      {"spare1", [](AuthoringConfig& c) { c.spare1 = 10; }},
      {"second wanted", [](AuthoringConfig& c) { c.secondOutputWanted = 1; }},
      {"spare2/3", [](AuthoringConfig& c) { c.spare2 = -7; c.spare3 = 2147483647; }},
      {"spare4/5", [](AuthoringConfig& c) { c.spare4 = -2147483647 - 1; c.spare5 = 0; }},
      {"sizes", [](AuthoringConfig& c) { c.smallWidth = 480; c.fullHeight = 576; }},
      {"rate 24000/1001", [](AuthoringConfig& c) { c.spareRate = 24000.0 / 1001.0; }},
      {"rate 25", [](AuthoringConfig& c) { c.spareRate = 25.0; }},
      {"spare rates", [](AuthoringConfig& c) {
         // Gives 1000, 2001, 3002, 4003 and 5004: all different, so a mixed-up order cannot pass
         // unnoticed.
         for (int i = 0; i < 5; ++i) c.spareRates[i] = 1000 * (i + 1) + i;
       }},
      {"gop", [](AuthoringConfig& c) { c.gopPair[0] = 15; c.gopPair[1] = 3; }},
      {"limits", [](AuthoringConfig& c) {
         // Each minimum stays below its maximum, because loading refuses a reversed pair and the
         // round trip would then fail.
         c.minWidth = 32; c.maxWidth = 1920; c.minHeight = 32; c.maxHeight = 1080;
         c.minBitRate = 100000; c.maxBitRate = 9800000;
         c.minBitRateCopy = 200000; c.maxBitRateCopy = 15000000;
       }},
      {"spare audio", [](AuthoringConfig& c) {
         c.spareAudio[0] = 4; c.spareAudio[1] = 1; c.spareAudio[2] = 1;
         c.spareAudio[3] = 48000; c.spareAudio[4] = 384000;
       }},
      {"encoder", [](AuthoringConfig& c) {
         for (int i = 0; i < 8; ++i) c.encoderDefaults[i] = 100 + i;
         c.encoderDefault9 = 9;
       }},
      {"output option", [](AuthoringConfig& c) { c.outputOption = 0; }},
      {"layout", [](AuthoringConfig& c) { c.layoutFlag = 1; }},
      {"locks", [](AuthoringConfig& c) {
         // These values must lie inside the domains that loading enforces; an audio format of 5,
         // for instance, would come back as 0.
         c.videoLocked = 1; c.audioLocked = 1; c.channelsLocked = 1; c.videoMpeg2 = 1;
         c.audioFormat = 9; c.channelCount = 6; c.mpegAudioMode = 2;
       }},
  };
  AuthoringConfig all;
  for (const Case& c : cases) {
    AuthoringConfig one;
    c.change(one);
    c.change(all);
    // Guards the table itself: a change that happened to set a default would make the round trip
    // below prove nothing.
    EXPECT_NE(one.saveText(), AuthoringConfig().saveText()) << c.what << " changes nothing";
    ExpectSame(Loaded(one.saveText()), one, c.what);
  }
  AuthoringConfig back = Loaded(all.saveText());
  ExpectSame(back, all, "all keys");
  // Two cases set this rate on the shared record, and the later one, 25, is what remains.
  // Reordering the table would change the expected value.
  EXPECT_EQ(back.spareRate, 25.0);
  // Nothing in the table sets the folders directly. They follow from the file names, up to and
  // including the last backslash.
  EXPECT_STREQ(back.lastSourceFolder, "C:\\Work\\a b\\");
  EXPECT_STREQ(back.outputFolder, "Z:\\out\\");
  EXPECT_EQ(back.layoutFlag, 1);
  // 30000 / 1001 has no finite decimal form, so exact equality requires the saved text to carry
  // enough digits to restore the same double.
  EXPECT_EQ(Loaded(AuthoringConfig().saveText()).spareRate, 30000.0 / 1001.0);
}

TEST(AuthoringConfig, ValuesAreCheckedAgainstTheirDomains) {
  // The member pointer lets one table check different integer fields. Where a line is refused, the
  // expected value is the field's default.
  struct Case { const char* line; int32_t AuthoringConfig::*field; int32_t expected; };
  // A single number must be complete, fit 32 bits and lie in its domain, so 2x, 12345678901 and an
  // empty value all leave page 3. In Limits each pair is judged on its own: 500 400 is dropped,
  // while 100 200 in the same position of the height pair is taken. Missing numbers leave their
  // fields alone, and the extra 30 after a position is ignored.
  const Case cases[] = {
      {"Spare1=0", &AuthoringConfig::spare1, 0},
      {"Spare1=11", &AuthoringConfig::spare1, 0},
      {"Spare1=10", &AuthoringConfig::spare1, 10},
      {"ActivePage=7", &AuthoringConfig::activePage, 3},
      {"ActivePage=-1", &AuthoringConfig::activePage, 3},
      {"ActivePage=2", &AuthoringConfig::activePage, 2},
      {"ActivePage=12345678901", &AuthoringConfig::activePage, 3},
      {"ActivePage=99999999999999999999999", &AuthoringConfig::activePage, 3},
      {"ActivePage=2x", &AuthoringConfig::activePage, 3},
      {"ActivePage=", &AuthoringConfig::activePage, 3},
      {"AudioFormat=5", &AuthoringConfig::audioFormat, 0},
      {"AudioFormat=10", &AuthoringConfig::audioFormat, 10},
      {"ChannelCount=3", &AuthoringConfig::channelCount, 0},
      {"MpegAudioMode=3", &AuthoringConfig::mpegAudioMode, 0},
      {"VideoLocked=2", &AuthoringConfig::videoLocked, 0},
      {"Limits=500 400 16 2048 8192 100000000 65536 100000000", &AuthoringConfig::minWidth, 16},
      {"Limits=500 400 16 2048 8192 100000000 65536 100000000", &AuthoringConfig::maxWidth, 4095},
      {"Limits=16 4095 100 200 8192 100000000 65536 100000000", &AuthoringConfig::maxHeight, 200},
      {"Limits=16 4095 16 2048 9000 8000", &AuthoringConfig::minBitRate, 8192},
      {"Limits=16 4095 16 2048 9000 8000", &AuthoringConfig::maxBitRate, 100000000},
      {"Limits=0 5000", &AuthoringConfig::maxWidth, 4095},
      {"FrameSizes=0 -5 99999 480", &AuthoringConfig::fullHeight, 480},
      {"FrameSizes=0 -5 99999 576", &AuthoringConfig::fullHeight, 576},
      {"SheetPosition=10 20 30", &AuthoringConfig::sheetY, 20},
      {"SheetPosition=10", &AuthoringConfig::sheetY, 0},
      {"SheetPosition=10", &AuthoringConfig::sheetX, 10},
      {"Spare5=  \t-4  ", &AuthoringConfig::spare5, -4},
      {"spare5=4", &AuthoringConfig::spare5, 1},  // keys are case-sensitive
      {" Spare5=4", &AuthoringConfig::spare5, 1},
  };
  for (const Case& c : cases) {
    AuthoringConfig config = Loaded(std::string(c.line) + "\r\n");
    EXPECT_EQ(config.*c.field, c.expected) << c.line;
  }
  struct Gop { const char* line; int32_t length, distance; };
  // The pair is taken or refused as a whole. 3 15 fails because the distance exceeds the length,
  // 1025 is above the limit that 1024 still meets, and 0 is no valid length; each refusal leaves
  // 12 and 2.
  const Gop gops[] = {{"GopPair=15 3", 15, 3}, {"GopPair=3 15", 12, 2}, {"GopPair=1025 2", 12, 2},
                      {"GopPair=1024 0", 1024, 0}, {"GopPair=0 0", 12, 2}};
  for (const Gop& g : gops) {
    AuthoringConfig config = Loaded(g.line);
    EXPECT_EQ(config.gopPair[0], g.length) << g.line;
    EXPECT_EQ(config.gopPair[1], g.distance) << g.line;
  }
}

TEST(AuthoringConfig, TextsAreTrimmedAndBounded) {
  AuthoringConfig config = Loaded("LastSourceFile=  C:\\Work\\a.prj  \r\n");
  EXPECT_STREQ(config.lastSourceFile, "C:\\Work\\a.prj");
  // Loading derives the folder from the file name, just as the setter does.
  EXPECT_STREQ(config.lastSourceFolder, "C:\\Work\\");

  std::string longPath = "C:\\" + std::string(597, 'p');  // 600 characters
  // An overlong path is dropped whole, since a shortened one would name a different file. The
  // second path is 3 + 256 = 259 characters long and is kept.
  config = Loaded("LastOutputFile=" + longPath + "\r\nLastSourceFile=C:\\" +
                  std::string(256, 'q') + "\r\n");
  EXPECT_STREQ(config.lastOutputFile, "");
  EXPECT_STREQ(config.outputFolder, "");
  EXPECT_EQ(std::strlen(config.lastSourceFile), 259u) << "259 characters still fit";

  config = Loaded("LastSourceFile=\r\nSecondOutput=   \r\n");
  EXPECT_STREQ(config.lastSourceFile, "");
  EXPECT_STREQ(config.secondOutputText, "");

  AuthoringConfig setters;
  EXPECT_FALSE(setters.setSourceFile(longPath.c_str()));
  EXPECT_FALSE(setters.setSourceFile(""));
  EXPECT_FALSE(setters.setSourceFile(nullptr));
  // A line break in the middle is refused, while the trailing one two lines below is accepted,
  // because trimming comes before the check.
  EXPECT_FALSE(setters.setOutputFile("C:\\a.mpg\r\nActivePage=0"));
  EXPECT_FALSE(setters.setSecondOutputText("x\ny"));
  EXPECT_TRUE(setters.setOutputFile("  \tC:\\x\\y.mpg\n"));
  EXPECT_STREQ(setters.lastOutputFile, "C:\\x\\y.mpg");
  EXPECT_STREQ(setters.outputFolder, "C:\\x\\");
}

TEST(AuthoringConfig, LineBreaksInTextsCannotInjectLines) {
  AuthoringConfig config;
  // Writing to the buffer directly goes round the setter's check, so saveText has to make its own.
  std::strcpy(config.lastOutputFile, "C:\\a.mpg\r\nActivePage=0\r\nVideoLocked=1");
  // Saving must look for the terminator only within the array; an unbounded strlen would run on
  // into the neighbouring fields. Such a text is saved as empty.
  std::memset(config.spareFolder, 'z', sizeof config.spareFolder);  // no terminator
  std::string text = config.saveText();
  EXPECT_NE(text.find("LastOutputFile=\r\n"), std::string::npos);
  EXPECT_NE(text.find("SpareFolder=\r\n"), std::string::npos);
  AuthoringConfig back = Loaded(text);
  EXPECT_EQ(back.activePage, 3);
  EXPECT_EQ(back.videoLocked, 0);
}

TEST(AuthoringConfig, HostileFilesKeepTheDefaults) {
  const std::string defaults = AuthoringConfig().saveText();
  // An overlong line is skipped whole: the key text at its 1,024th character is not read.
  std::string overlong = "Spare4=1" + std::string(1016, ' ') + "ActivePage=0" +
                         std::string(500, 'x') + "\r\n";
  // 8 + 1,016 characters come before ActivePage, which therefore begins at index 1,024. Changing
  // either string moves it off that boundary.
  ASSERT_GT(overlong.size(), 1500u);
  ExpectSame(Loaded(overlong), AuthoringConfig(), "1,500-character line");
  // 8 + 1,015 makes 1,023. The trailing spaces are trimmed from the value, so 7 is still read.
  std::string exact = "Spare4=7" + std::string(1015, ' ');
  ASSERT_EQ(exact.size(), 1023u);
  EXPECT_EQ(Loaded(exact).spare4, 7) << "1,023 characters are still a line";

  std::string junk;
  // Because 151 is odd, the sequence runs through all 256 byte values before repeating, zero bytes
  // and line ends included, and it is the same on every run.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 151 + 3) & 0xFF);
  ExpectSame(Loaded(junk), AuthoringConfig(), "binary junk");
  // The explicit length keeps the embedded zero byte: 12 characters, the zero, CR and LF make 15.
  // The line must be refused, not read as ending at the zero.
  std::string withNul = std::string("ActivePage=1\0\r\n", 15);
  EXPECT_EQ(Loaded(withNul).activePage, 3);

  // No final line end; CR-only and LF-only line ends.
  EXPECT_EQ(Loaded("Spare4=5\rSpare5=6\nActivePage=1").activePage, 1);
  EXPECT_EQ(Loaded("Spare4=5\rSpare5=6\nActivePage=1").spare4, 5);
  EXPECT_EQ(Loaded("Spare4=5\rSpare5=6\nActivePage=1").spare5, 6);

  // Comments between entries; a later line repeats a key and wins.
  AuthoringConfig commented = Loaded("# ActivePage=0\r\n// ActivePage=1\r\nActivePage=2\r\n"
                                     "#\r\nActivePage=1\r\n");
  // Both commented lines are skipped, and of the two real entries, 2 and then 1, the later one
  // counts.
  EXPECT_EQ(commented.activePage, 1);

  // Reals are locale-free: a decimal comma is not a number.
  EXPECT_EQ(Loaded("SpareRate=29,97").spareRate, 30000.0 / 1001.0);
  EXPECT_EQ(Loaded("SpareRate=25").spareRate, 25.0);
  // Being a number is not enough: negative, infinite and NaN values are refused, and so is 1e308,
  // although a double can hold it.
  EXPECT_EQ(Loaded("SpareRate=-25").spareRate, 30000.0 / 1001.0);
  EXPECT_EQ(Loaded("SpareRate=inf").spareRate, 30000.0 / 1001.0);
  EXPECT_EQ(Loaded("SpareRate=nan").spareRate, 30000.0 / 1001.0);
  EXPECT_EQ(Loaded("SpareRate=1e308").spareRate, 30000.0 / 1001.0);
}

TEST(AuthoringConfig, FilesAndTheProcessWideRecord) {
  testsupport::TempFolder scratch;
  std::string path = (scratch / kAuthoringConfigFileName).string();
  // Remembers the path for later saves and loads the file. A file that does not exist yet is no
  // error and gives the defaults.
  StartAuthoringConfig(path.c_str());
  ExpectSame(TheAuthoringConfig(), AuthoringConfig(), "no file: defaults");
  EXPECT_STREQ(AuthoringConfigPath(), path.c_str());
  TheAuthoringConfig().activePage = 1;
  TheAuthoringConfig().setSourceFile("C:\\p\\q.rsp");
  ASSERT_TRUE(SaveAuthoringConfig());
  // Clears the record in memory, so the values checked after the next start can only have come
  // from the file.
  TheAuthoringConfig().reset();
  StartAuthoringConfig(path.c_str());
  EXPECT_EQ(TheAuthoringConfig().activePage, 1);
  EXPECT_STREQ(TheAuthoringConfig().lastSourceFolder, "C:\\p\\");

  // A save that cannot write keeps the previous file.
  std::string before = testsupport::ReadBytes(scratch / kAuthoringConfigFileName);
  // Saving goes through a file named like the target plus .tmp. A folder of that name blocks it,
  // so the save fails before the real file is touched.
  std::filesystem::create_directory(path + ".tmp");
  TheAuthoringConfig().activePage = 2;
  EXPECT_FALSE(SaveAuthoringConfig());
  EXPECT_EQ(testsupport::ReadBytes(scratch / kAuthoringConfigFileName), before);
  // The shared record still holds page 2 in memory, so the file is read into a separate one, which
  // must show the 1 saved earlier.
  AuthoringConfig fromFile;
  EXPECT_TRUE(fromFile.load(path.c_str()));
  EXPECT_EQ(fromFile.activePage, 1);

  // Starting without a path also resets the record: the page 2 set above is gone.
  StartAuthoringConfig(nullptr);
  EXPECT_FALSE(SaveAuthoringConfig()) << "no path, no save";
  ExpectSame(TheAuthoringConfig(), AuthoringConfig(), "no path: defaults");
  AuthoringConfig missing;
  // Loading a single record reports a missing file as false, which lets a caller tell it apart
  // from a file that was read.
  EXPECT_FALSE(missing.load((scratch / "none.cfg").string().c_str()));
}

}  // namespace
