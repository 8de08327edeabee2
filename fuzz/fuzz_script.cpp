// Fuzzes the script engine with arbitrary text: every input must give a value or a
// RuntimeError, never a crash, a hang or undefined behaviour. The input is evaluated both as
// written and parsed once with slots, and the text helpers see it too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/script/errors.h"
#include "platform/script/evaluator.h"
#include "platform/script/expression.h"
#include "platform/script/parser.h"
#include "platform/script/script_control.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vx::script::ScriptControl control;
  control.SetLanguage("vbscript");
  try {
    const vx::Variant v = control.Eval(text);
    (void)vx::EqualsTrue(v);
  } catch (const vx::RuntimeError&) {
  }
  // Parsed once, the expression must give exactly what the generic evaluator gives on the same
  // tree: the same value, or the same error at the same position. The slot values come from
  // a hash of the input, so that every subtype meets every construct.
  try {
    const std::vector<std::string> names = {"a", "b"};
    const auto e = vx::script::Expression::Parse(text, vx::script::ParseOptions{names});
    const vx::script::Tree tree = vx::script::ParseTree(text, names, /*fold=*/true);
    const std::size_t pick = std::hash<std::string_view>{}(text);
    const vx::Variant choices[] = {vx::Variant("paris"),
                                   vx::Variant(std::int32_t(-2147483647)),
                                   vx::Variant(std::int16_t(3)),
                                   vx::Variant(2.5),
                                   vx::Variant(true),
                                   vx::Variant::Null(),
                                   vx::Variant(),
                                   vx::Variant("z\xC3\xBCrich"),
                                   vx::Variant("\xFFri"),
                                   vx::Variant("12")};
    constexpr std::size_t kChoices = sizeof(choices) / sizeof(choices[0]);
    const vx::Variant slots[] = {choices[pick % kChoices], choices[pick / kChoices % kChoices]};
    const auto outcome = [](auto&& evaluate) -> std::pair<vx::Variant, long long> {
      try {
        return {evaluate(), -1};
      } catch (const vx::script::ScriptError& err) {
        return {vx::Variant(std::int32_t(err.number())), static_cast<long long>(err.position())};
      }
    };
    const auto fast = outcome([&] { return e.Evaluate(slots); });
    const auto generic = outcome([&] { return vx::script::EvaluateTree(tree, slots).ToVariant(); });
    if (!(fast == generic)) __builtin_trap();
    // IsTrue compares the value with True as Basic does, which raises for text that is no
    // number; it must agree with that comparison of the generic value.
    const auto truth = [](auto&& decide) -> int {
      try {
        return decide() ? 1 : 0;
      } catch (const vx::RuntimeError& err) {
        return -err.number();
      }
    };
    if (generic.second == -1 && truth([&] { return e.IsTrue(slots); }) !=
                                    truth([&] { return vx::ComparesEqualToTrue(generic.first); }))
      __builtin_trap();
  } catch (const vx::RuntimeError&) {
  }
  vx::Variant number;
  (void)vx::script::ReadNumberLiteral(text, false, number);
  const std::u16string u = vx::ToUtf16(text);
  if (vx::ToUtf8(u).size() < text.size()) __builtin_trap();  // U+FFFD is never shorter
  (void)vx::LowerCase(text);
  (void)vx::UpperCase(text);
  if (vx::Utf16Length(text) != u.size()) __builtin_trap();
  const std::size_t half = u.size() / 2;
  const std::size_t prefixUnits = vx::Utf16Length(text.substr(0, vx::Utf16PrefixBytes(text, half)));
  if (prefixUnits > half || prefixUnits + 1 < half) __builtin_trap();
  (void)vx::CompareUtf16(text.substr(0, size / 2), text.substr(size / 2));
  return 0;
}
