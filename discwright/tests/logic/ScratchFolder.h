/*
 * Gives a test a randomly numbered directory under the system's temporary folder, made by the
 * constructor, with helpers that take file names relative to it.
 */
#pragma once
// A fresh folder for one test's files, removed with everything in it afterwards.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class ScratchFolder {
 public:
  ScratchFolder() {
    std::mt19937_64 random(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    root_ = std::filesystem::temp_directory_path() /
            ("dwtest-" + std::to_string(random() % 1000000000));
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder() {
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // A copy would delete the folder while the first object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps line endings exactly as given.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

 private:
  std::filesystem::path root_;
};
