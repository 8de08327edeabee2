/*
 * Starts a program with its output sent to files, waits for it to end and hands back the texts and
 * exit status. RunChild quotes the command line, gives the child inheritable handles to files in
 * the caller's folder, and reads those files through ReadFile once the child is done. The folder
 * must already exist; a Scratch provides one under the temporary path and deletes it when
 * destroyed.
 */
#include "tests/windows/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/win/text.h"

namespace vx::testing {

namespace fs = std::filesystem;

namespace {

// `argument` quoted for a command line as the C run-time splits it.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three, so the quote stays literal; before any other
    // character the count is kept.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // The closing quote comes next, so trailing backslashes are doubled; a single one would escape
  // that quote.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

Scratch::Scratch() {
  static int count = 0;
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  // The counter separates folders made by one process within the same tick.
  path_ = fs::path(base) / (L"vx-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++count));
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  // The error-code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path Scratch::Write(const std::wstring& name, const std::string& text) const {
  std::ofstream(path_ / name, std::ios::binary) << text;
  return path_ / name;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

ChildRun RunChild(const fs::path& program, const std::vector<std::wstring>& arguments,
                  const fs::path& folder, const std::string* input) {
  std::wstring command = Quoted(program.wstring());
  for (const std::wstring& a : arguments)
    command += L" " + Quoted(a);
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const fs::path outPath = folder / L"stdout.txt", errPath = folder / L"stderr.txt";
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE in = nullptr;
  if (input) {
    const fs::path inPath = folder / L"stdin.txt";
    // The temporary stream closes at the end of this statement, so the text is written before the
    // handle is opened.
    std::ofstream(inPath, std::ios::binary) << *input;
    in = CreateFileW(inPath.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0,
                     nullptr);
  }
  startup.hStdInput = input ? in : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  ChildRun run;
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &process);
  // The child has its own inherited copies; closing these here covers a failed start as well.
  CloseHandle(out);
  CloseHandle(err);
  if (in) CloseHandle(in);
  EXPECT_TRUE(started) << Utf8FromWide(command);
  if (!started) return run;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

}  // namespace vx::testing
