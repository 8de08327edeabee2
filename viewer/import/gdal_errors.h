// GDAL's messages kept off the console while a read runs, with the last failure remembered so
// that it can be reported to the user.
#pragma once

#include <cpl_error.h>

#include <string>

namespace vx::viewer {

// Installs itself as this thread's GDAL error handler while alive (the one before it comes back
// on destruction) and remembers the last failure; warnings and debug output are dropped.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // Forgets the failures seen so far.
  void Clear() { failed_ = false; }
  // Whether a failure was reported since the last Clear.
  bool Failed() const { return failed_; }
  // The text of the last failure, on one line, its passwords masked; empty when there was none.
  const std::string& Message() const { return message_; }
  // ": <message>" of the last failure, or empty when there was none.
  std::string Detail() const { return message_.empty() ? std::string() : ": " + message_; }

 private:
  // The GDAL error handler: records failures, drops warnings and debug output.
  static void CPL_STDCALL Handle(CPLErr kind, CPLErrorNum, const char* message);

  bool failed_ = false;  // a failure was reported since the last Clear
  std::string message_;  // text of the last failure
};

}  // namespace vx::viewer
