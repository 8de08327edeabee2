// Programs of the build run by a test as a user's command line starts them, in a folder of
// the test's own, and what they printed read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/win32.h"

namespace vx::testing {

// A folder of its own for one test, removed with what it holds.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to file `name` here and returns its path.
  std::filesystem::path Write(const std::wstring& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// The text of the file at `path`, without its carriage returns.
std::string ReadFile(const std::filesystem::path& path);

// What a program printed (carriage returns dropped), and its exit status.
struct ChildRun {
  std::string out, err;
  DWORD status = 0;
};

// Runs `program` with `arguments` in `folder` and waits for it to end; its standard input is
// `input` when given. A program that does not start fails the test.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                  const std::filesystem::path& folder, const std::string* input = nullptr);

}  // namespace vx::testing
