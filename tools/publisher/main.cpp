// patchling-publish: the publisher's side of Patchling's updates.
//
//   patchling-publish keygen <private.pem> <public.pem>
//   patchling-publish publish --release <folder> --flavour rsm|dvd [--notes <file>]
//                             --key <private.pem> --out <server tree folder>
//                             [--codepage <ANSI code page>] [--expires <days>]
//
// Exit status: 0 done, 1 failed (nothing written), 2 wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>

#include "tools/publisher/Publisher.h"
#include "tools/publisher/Signing.h"

namespace patchling {

namespace {

const char kUsage[] =
    "usage:\n"
    "  patchling-publish keygen <private.pem> <public.pem>\n"
    "      writes a new RSA key pair; build Patchling with the public key\n"
    "      (-DPATCHLING_PUBLIC_KEY=<public.pem>) and keep the private key safe\n"
    "  patchling-publish publish --release <folder> --flavour rsm|dvd [--notes <file>]\n"
    "                            --key <private.pem> --out <folder>\n"
    "                            [--codepage <page>] [--expires <days>]\n"
    "      writes <folder>/<flavour>.php and <folder>/<flavour>/ for a static web server;\n"
    "      --codepage: the ANSI code page of the users' Windows (1252, 936, ...), needed for\n"
    "      file names with non-ASCII characters; --expires: a Patchling built with the key\n"
    "      refuses the manifest that many days from now, so publish again before then\n";

// Returns the exit status, so callers can report and leave in one statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "patchling-publish: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "patchling-publish: %s\n", message.c_str());
  return 1;
}

int Keygen(int argc, char** argv) {
  // The count includes the program name and "keygen", so two paths make 4.
  if (argc != 4) return UsageError("keygen takes a private and a public key file");
  std::string error;
  if (!GenerateKeyPair(argv[2], argv[3], kKeyBits, error)) return Failed(error);
  std::printf("wrote the private key %s and the public key %s (RSA %d)\n", argv[2], argv[3], kKeyBits);
  return 0;
}

// Checks the whole command line before Publish is called, so a usage error leaves the output
// folder untouched.
int PublishCommand(int argc, char** argv) {
  std::map<std::string, std::string> values;
  // Options come in pairs from argv[2] on. The word after an option is its value whatever it looks
  // like: "--notes --key" takes "--key" as the notes path.
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option != "--release" && option != "--flavour" && option != "--notes" && option != "--key" &&
        option != "--out" && option != "--codepage" && option != "--expires")
      return UsageError("unknown option " + option);
    if (i + 1 >= argc) return UsageError(option + " needs a value");
    // emplace does not replace an existing entry, so its false result reveals a repeated option.
    if (!values.emplace(option, argv[i + 1]).second) return UsageError(option + " given twice");
  }
  for (const char* required : {"--release", "--flavour", "--key", "--out"}) {
    if (!values.count(required)) return UsageError(std::string(required) + " is missing");
  }

  PublishOptions options;
  const std::string& flavour = values["--flavour"];
  if (flavour == "rsm") {
    options.flavour = Flavour::Plain;
  } else if (flavour == "dvd") {
    options.flavour = Flavour::Dvd;
  } else {
    return UsageError("--flavour is rsm or dvd, not " + flavour);
  }
  // Looking up an option that was not given yields an empty string, which PublishOptions takes as
  // no notes or no code page.
  options.releaseFolder = values["--release"];
  options.notesPath = values["--notes"];
  options.keyPath = values["--key"];
  options.outFolder = values["--out"];
  options.codePage = values["--codepage"];
  // count() tells a missing option from an empty value: without --expires, expiresDays stays 0 and
  // the manifest gets no expiry, while an empty value is refused below.
  if (values.count("--expires")) {
    const std::string& days = values["--expires"];
    char* end = nullptr;
    const long parsed = std::strtol(days.c_str(), &end, 10);
    // "30d" stops at the "d" and fails the *end test. An empty value leaves *end at the
    // terminating zero, so it needs its own test. Numbers too large for long come back as the
    // limit of long and fail the range.
    if (days.empty() || *end != '\0' || parsed < 1 || parsed > 3650) {
      return UsageError("--expires takes a number of days from 1 to 3650, not " + days);
    }
    options.expiresDays = static_cast<int>(parsed);
  }
  // Only the form is checked here: "1252" passes, "cp1252" does not. An empty value counts as not
  // given.
  if (!options.codePage.empty() &&
      options.codePage.find_first_not_of("0123456789") != std::string::npos) {
    return UsageError("--codepage takes a code page number such as 1252, not " + options.codePage);
  }

  PublishReport report;
  std::string error;
  if (!Publish(options, report, error)) return Failed(error);
  // Warnings go to the error stream and leave the exit status at 0; the file list and the summary
  // go to standard output.
  for (const std::string& warning : report.warnings) {
    std::fprintf(stderr, "patchling-publish: warning: %s\n", warning.c_str());
  }
  for (const std::string& line : report.lines) std::printf("  %s\n", line.c_str());
  std::printf("published %zu files (%zu packed) in %s\n", report.files, report.packed,
              report.manifestPath.c_str());
  return 0;
}

}  // namespace

}  // namespace patchling

int main(int argc, char** argv) {
  using namespace patchling;
  // Turns a standard exception, such as a failed allocation, into a message and status 1 instead
  // of ending the program abruptly.
  try {
    if (argc < 2) return UsageError("no command");
    const std::string command = argv[1];
    if (command == "keygen") return Keygen(argc, argv);
    if (command == "publish") return PublishCommand(argc, argv);
    // Help that was asked for goes to standard output with status 0, unlike the same text after a
    // usage error.
    if (command == "--help" || command == "-h" || command == "help") {
      std::printf("%s", kUsage);
      return 0;
    }
    return UsageError("unknown command " + command);
  } catch (const std::exception& e) {
    return Failed(std::string("out of resources: ") + e.what());
  }
}
