// The script engine's errors: VBScript's numbers and texts, and the sources that tell a
// compilation error from a run-time error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vx::script {

// The source of errors raised while evaluating.
inline constexpr std::string_view kRuntimeSource = "Microsoft VBScript runtime error";
// The source of errors raised while reading the text.
inline constexpr std::string_view kCompileSource = "Microsoft VBScript compilation error";

// Error numbers of the engine beyond the common ones in vx::err.
namespace code {
inline constexpr int kObjectRequired = 424;
inline constexpr int kExpectedOpenParen = 1005;
inline constexpr int kExpectedCloseParen = 1006;
inline constexpr int kExpectedEndOfStatement = 1025;
inline constexpr int kIdentifierTooLong = 1030;
inline constexpr int kInvalidNumber = 1031;
inline constexpr int kInvalidCharacter = 1032;
inline constexpr int kUnterminatedString = 1033;
}  // namespace code

// VBScript's description of an error number.
std::string Description(int number);

// An engine error: a RuntimeError that also knows the offset in the text it concerns.
class ScriptError : public RuntimeError {
 public:
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
  ScriptError(int number, std::string_view source, std::size_t position);
  // Byte offset in the expression text where the error was found (kNoPosition if unknown).
  std::size_t position() const noexcept { return position_; }
  // Sets the offset, once the construct that raised the error is known.
  void set_position(std::size_t position) noexcept { position_ = position; }

 private:
  std::size_t position_;
};

// Raises a compilation error at `position`.
[[noreturn]] void RaiseCompile(int number, std::size_t position);
// Raises a run-time error at `position`.
[[noreturn]] void RaiseRuntime(int number, std::size_t position = ScriptError::kNoPosition);

}  // namespace vx::script
