// The attribute text of the Windows benchmarks' generated rows: `fields` fields F0, F1, ... whose
// even ones are numbers below 10^6 and odd ones city names, the same for a row in every run.
#pragma once

#include <string>

namespace vx::bench {

inline std::string GeneratedFieldsText(int row, int fields) {
  static const char* kNames[] = {"Amsterdam", "Barcelona",  "São Paulo", "Manchester",
                                 "Marseille", "Düsseldorf", "Madrid",    "Hyderabad"};
  std::string text = "<FieldsData>";
  for (int f = 0; f < fields; ++f) {
    const std::string value = f % 2 == 0 ? std::to_string((row * 7919L + f * 104729L) % 1000000)
                                         : std::string(kNames[(row + f) % 8]);
    const std::string name = "F" + std::to_string(f);
    text += "<" + name + " t=\"" + (f % 2 == 0 ? "1" : "0") + ",20\">" + value + "</" + name + ">";
  }
  return text + "</FieldsData>";
}

}  // namespace vx::bench
