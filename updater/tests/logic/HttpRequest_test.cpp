/*
 * Checks how a download address becomes the text of an HTTP GET request. ParseHttpAddress splits
 * the address into the host, port and path of an HttpAddress, and ComposeRequestText turns that
 * structure into the request. ComposeRequestPath is also tested alone: it rewrites a stored path
 * into the form that goes on the request line. The tests feed tables of inputs through these
 * calls, then try the longest inputs and buffers that are too small. A refused input has to leave
 * cleared results, not parts of a host, path or request.
 */
#include "updater/transfer/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace patchling;

namespace {

struct AddressCase {
  const char* address;
  bool ok;
  const char* host;
  uint16_t port;
  const char* path;
};

TEST(HttpRequestTest, SplitsAddresses) {
  const AddressCase cases[] = {
      {"http://update.vorlex.com/patchling/dvd.php", true, "update.vorlex.com", 80, "/patchling/dvd.php"},
      {"HTTP://Update.Vorlex.com/patchling/", true, "Update.Vorlex.com", 80, "/patchling/"},
      {"hTtP://host/a", true, "host", 80, "/a"},
      {"host/a/b c", true, "host", 80, "/a/b c"},
      {"http://127.0.0.1:8080/patchling/", true, "127.0.0.1", 8080, "/patchling/"},
      {"http://127.0.0.1:80/x", true, "127.0.0.1", 80, "/x"},
      {"http://h:65535/", true, "h", 65535, "/"},
      // Without a path the server's root is asked for.
      {"http://update.vorlex.com", true, "update.vorlex.com", 80, "/"},
      {"http://127.0.0.1:8080", true, "127.0.0.1", 8080, "/"},
      // The first "/" ends the host, also when a port-like text follows it.
      {"http://h/p:81/q", true, "h", 80, "/p:81/q"},
      {"http://h:0/", false, "", 80, ""},
      {"http://h:65536/", false, "", 80, ""},
      {"http://h:/", false, "", 80, ""},
      {"http://h:8o/", false, "", 80, ""},
      {"http://h:123456/", false, "", 80, ""},
      {"http:///path", false, "", 80, ""},
      {"http://:81/path", false, "", 80, ""},
      {"http://", false, "", 80, ""},
      {"", false, "", 80, ""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.address);
    // Declared inside the loop so that each case starts with a new object and cannot pass on
    // values left by the case before it.
    HttpAddress parsed;
    EXPECT_EQ(c.ok, ParseHttpAddress(c.address, parsed));
    EXPECT_STREQ(c.host, parsed.host);
    EXPECT_EQ(c.port, parsed.port);
    EXPECT_STREQ(c.path, parsed.path);
  }
  HttpAddress parsed;
  EXPECT_FALSE(ParseHttpAddress(nullptr, parsed));
}

TEST(HttpRequestTest, HostAndPathLimits) {
  HttpAddress parsed;
  // 127 characters is the longest host accepted, 128 the first one refused.
  const std::string host127(127, 'h');
  const std::string host128(128, 'h');
  EXPECT_TRUE(ParseHttpAddress(("http://" + host127 + "/x").c_str(), parsed));
  EXPECT_EQ(host127, parsed.host);
  // The port does not count towards the host limit: 127 characters followed by ":81" still parse.
  EXPECT_TRUE(ParseHttpAddress(("http://" + host127 + ":81").c_str(), parsed));
  EXPECT_FALSE(ParseHttpAddress(("http://" + host128 + "/x").c_str(), parsed));
  // The limit also holds where neither "/" nor ":" ends the host, only the end of the text.
  EXPECT_FALSE(ParseHttpAddress(host128.c_str(), parsed));

  // The slash and 254 letters make 255 characters, the longest path accepted. One more "p" below
  // is refused.
  const std::string path255 = "/" + std::string(254, 'p');
  EXPECT_TRUE(ParseHttpAddress(("http://h" + path255).c_str(), parsed));
  EXPECT_EQ(path255, parsed.path);
  EXPECT_FALSE(ParseHttpAddress(("http://h" + path255 + "p").c_str(), parsed));
  // The same object still held the 255 characters of the successful parse, so the failing call
  // itself must have cleared them.
  EXPECT_STREQ("", parsed.path);
}

struct PathCase {
  const char* stored;
  const char* composed;
};

// ".zip" is inserted after ".dll", ".exe", ".ini" and ".vfp" in exactly this lower case spelling,
// which is why "X.DLL" and "X.Exe" stay as they are.
TEST(HttpRequestTest, ComposesRequestPaths) {
  const PathCase cases[] = {
      {"/patchling/dvd/Program Files/x.dll", "/patchling/dvd/Program%20Files/x.dll.zip"},
      {"/patchling/dvd.php", "/patchling/dvd.php"},
      {"/patchling/rsm.php", "/patchling/rsm.php"},
      {"/patchling/dvd/X.DLL", "/patchling/dvd/X.DLL"},
      {"/patchling/dvd/X.Exe", "/patchling/dvd/X.Exe"},
      {"/a/Patchling.exe", "/a/Patchling.exe.zip"},
      {"/a/SETTINGS.ini", "/a/SETTINGS.ini.zip"},
      {"/a/menu.vfp", "/a/menu.vfp.zip"},
      {"/a/help.chm", "/a/help.chm"},
      {"/a/readme.txt", "/a/readme.txt"},
      // Every occurrence, wherever it stands, not only at the end.
      {"/a.dll/b.dll", "/a.dll.zip/b.dll.zip"},
      {"/x.dllx", "/x.dll.zipx"},
      {"/a.exe.ini", "/a.exe.zip.ini.zip"},
      {"/a.vfp.dll", "/a.vfp.zip.dll.zip"},
      {"/a b  c", "/a%20b%20%20c"},
      {"/ .dll", "/%20.dll.zip"},
      {"/", "/"},
      {"", ""},
      // Characters a request path cannot carry are percent-encoded, "%" itself too;
      // what a path may hold stays as it is.
      {"/dvd/100% sure.txt", "/dvd/100%25%20sure.txt"},
      {"/dvd/#1.txt", "/dvd/%231.txt"},
      {"/dvd/a\\b?c", "/dvd/a%5Cb%3Fc"},
      {"/dvd/\xC4nderungen.ini", "/dvd/%C4nderungen.ini.zip"},
      {"/dvd/a\"b<c>{d}|e^`", "/dvd/a%22b%3Cc%3E%7Bd%7D%7Ce%5E%60"},
      {"/dvd/a-b_c.d~e!$&'()*+,;=:@", "/dvd/a-b_c.d~e!$&'()*+,;=:@"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.stored);
    char out[kComposedPathSize];
    ASSERT_TRUE(ComposeRequestPath(c.stored, out, sizeof(out)));
    EXPECT_STREQ(c.composed, out);
  }
}

TEST(HttpRequestTest, ComposedPathIsBounded) {
  // The longest stored path, all blanks, fits the composed path buffer.
  const std::string blanks = "/" + std::string(kRequestPathMax - 1, ' ');
  char out[kComposedPathSize];
  ASSERT_TRUE(ComposeRequestPath(blanks.c_str(), out, sizeof(out)));
  // The slash stays one character and each blank grows to the three of "%20".
  EXPECT_EQ(1 + 3 * (kRequestPathMax - 1), std::string(out).size());

  // A smaller buffer fails with an empty text instead of a cut path.
  char small[12];
  EXPECT_TRUE(ComposeRequestPath("/ab.dll", small, sizeof(small)));  // 12 with terminator
  EXPECT_STREQ("/ab.dll.zip", small);
  // "/abc.dll.zip" has 12 characters and needs 13 bytes with its terminator, one more than the
  // buffer has.
  EXPECT_FALSE(ComposeRequestPath("/abc.dll", small, sizeof(small)));
  EXPECT_STREQ("", small);
  // The stored text has 10 characters and would fit. Its four blanks make it 18 once encoded, so
  // the size check has to follow the encoded length.
  EXPECT_FALSE(ComposeRequestPath("/a b c d e", small, sizeof(small)));
  EXPECT_STREQ("", small);
  // With size 0 there is no room even for a terminator.
  EXPECT_FALSE(ComposeRequestPath("/", small, 0));
  EXPECT_FALSE(ComposeRequestPath(nullptr, small, sizeof(small)));
}

TEST(HttpRequestTest, ComposesExactRequestText) {
  struct Case {
    const char* address;
    const char* request;
  };
  const Case cases[] = {
      {"http://update.vorlex.com/patchling/dvd/Program Files/x.dll",
       "GET /patchling/dvd/Program%20Files/x.dll.zip HTTP/1.1\r\nHost: update.vorlex.com\r\n"
       "Accept: */*\r\nConnection: Close\r\n\r\n"},
      {"http://127.0.0.1:8080/patchling/dvd.php",
       "GET /patchling/dvd.php HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
       "Accept: */*\r\nConnection: Close\r\n\r\n"},
      // Port 80 written out is the default and is not repeated in the Host header.
      {"http://Mirror.Example:80/a.DLL",
       "GET /a.DLL HTTP/1.1\r\nHost: Mirror.Example\r\nAccept: */*\r\nConnection: Close\r\n\r\n"},
      {"mirror",
       "GET / HTTP/1.1\r\nHost: mirror\r\nAccept: */*\r\nConnection: Close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    HttpAddress parsed;
    ASSERT_TRUE(ParseHttpAddress(c.address, parsed));
    char text[kRequestTextSize];
    ASSERT_TRUE(ComposeRequestText(parsed, text, sizeof(text)));
    // Comparing the whole text pins the order of the headers, the CR LF line ends and the closing
    // empty line.
    EXPECT_STREQ(c.request, text);
  }
}

TEST(HttpRequestTest, RequestTextFitsWorstAddressAndFailsWhenCut) {
  HttpAddress parsed;
  // Longest host, a five-digit port that must be repeated in the Host header, and a path of blanks
  // that triples when encoded.
  const std::string address = "http://" + std::string(kHostNameMax, 'h') + ":65535/" +
                              std::string(kRequestPathMax - 1, ' ');
  ASSERT_TRUE(ParseHttpAddress(address.c_str(), parsed));
  char text[kRequestTextSize];
  ASSERT_TRUE(ComposeRequestText(parsed, text, sizeof(text)));
  const std::string request(text);
  EXPECT_EQ(0u, request.find("GET /%20%20"));
  // The CR LF after the port shows that the Host header was written to its end.
  EXPECT_NE(std::string::npos, request.find(std::string(kHostNameMax, 'h') + ":65535\r\n"));

  // The request line takes 33 characters and fits into 40, but the Host header after it does not.
  // The part already written must not remain as a usable text.
  char small[40];
  ASSERT_TRUE(ParseHttpAddress("http://host/patchling/dvd.php", parsed));
  EXPECT_FALSE(ComposeRequestText(parsed, small, sizeof(small)));
  EXPECT_STREQ("", small);
}

}  // namespace
