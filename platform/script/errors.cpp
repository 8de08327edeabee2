#include "platform/script/errors.h"

#include <string>

namespace vx::script {

std::string Description(int number) {
  switch (number) {
    case code::kObjectRequired:
      return "Object required";
    case code::kExpectedOpenParen:
      return "Expected '('";
    case code::kExpectedCloseParen:
      return "Expected ')'";
    case code::kExpectedEndOfStatement:
      return "Expected end of statement";
    case code::kIdentifierTooLong:
      return "Identifier too long";
    case code::kInvalidNumber:
      return "Invalid number";
    case code::kInvalidCharacter:
      return "Invalid character";
    case code::kUnterminatedString:
      return "Unterminated string constant";
    default:
      return StandardDescription(number);
  }
}

ScriptError::ScriptError(int number, std::string_view source, std::size_t position)
    : RuntimeError(number, Description(number), std::string(source)), position_(position) {}

void RaiseCompile(int number, std::size_t position) {
  throw ScriptError(number, kCompileSource, position);
}

void RaiseRuntime(int number, std::size_t position) {
  throw ScriptError(number, kRuntimeSource, position);
}

}  // namespace vx::script
