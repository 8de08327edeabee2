// What a query gives a row the exact way, by the row-by-row rewrite and the script engine: the
// yardstick of the tests of the faster paths.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/variant.h"
#include "query/row_rewrite.h"

namespace vx {

// True, false, or nullopt for an error.
inline std::optional<bool> Exact(const std::string& lowerQuery, const QueryColumns& columns,
                                 std::span<const std::string_view> cells,
                                 script::ScriptControl& engine) {
  try {
    std::string working = lowerQuery;
    RewriteRow(working, columns, cells);
    return ComparesEqualToTrue(engine.Eval(working));
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace vx
