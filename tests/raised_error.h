// What a call raises, for the tests of every layer: the error's number, or all three parts of
// a RuntimeError compared in one assertion, or the exception itself for other error types.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/error.h"

namespace vx::testing {

// The exception of type E that `f` raises; nullopt when it raises none.
template <typename E = RuntimeError, typename F>
std::optional<E> Caught(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

// The number of the RuntimeError that `f` raises; 0 when it raises none.
template <typename F>
int ErrorNumber(F&& f) {
  const std::optional<RuntimeError> e = Caught(f);
  return e ? e->number() : 0;
}

// A RuntimeError's number, description and source.
struct ErrorParts {
  int number = 0;
  std::string description;
  std::string source;
  friend bool operator==(const ErrorParts&, const ErrorParts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ErrorParts& e) {
    return out << "error " << e.number << " \"" << e.description << "\" from \"" << e.source
               << "\"";
  }
};

// The parts of the RuntimeError that `f` raises; nullopt when it raises none.
template <typename F>
std::optional<ErrorParts> RaisedError(F&& f) {
  const std::optional<RuntimeError> e = Caught(f);
  if (!e) return std::nullopt;
  return ErrorParts{e->number(), e->description(), e->source()};
}

}  // namespace vx::testing
