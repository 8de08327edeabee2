#include "platform/case_mapping.h"

#include <cstdint>

namespace vx {

namespace {

#include "platform/case_table.inc"

}  // namespace

char16_t MapCaseUnit(char16_t unit, bool lower) {
  const std::uint16_t delta =
      kCaseDelta[kCaseBlock[unit >> kCaseBlockBits]][unit & kCaseBlockMask][lower ? 0 : 1];
  return static_cast<char16_t>(unit + delta);
}

}  // namespace vx
