#include "platform/script/constants.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/text.h"

namespace vx::script {

namespace {

using namespace std::string_view_literals;

// The numeric vb constants are Longs (a choice: the documentation gives values, not subtypes;
// every comparison and argument use reads them the same either way).
constexpr std::array kConstants{
    NamedConstant{"vbbinarycompare", VarType::Long, 0, {}},
    NamedConstant{"vbtextcompare", VarType::Long, 1, {}},
    NamedConstant{"vbdatabasecompare", VarType::Long, 2, {}},
    NamedConstant{"vbtrue", VarType::Long, -1, {}},
    NamedConstant{"vbfalse", VarType::Long, 0, {}},
    NamedConstant{"vbusedefault", VarType::Long, -2, {}},
    NamedConstant{"vbcrlf", VarType::String, 0, "\r\n"},
    NamedConstant{"vbnewline", VarType::String, 0, "\r\n"},
    NamedConstant{"vbcr", VarType::String, 0, "\r"},
    NamedConstant{"vblf", VarType::String, 0, "\n"},
    NamedConstant{"vbtab", VarType::String, 0, "\t"},
    NamedConstant{"vbformfeed", VarType::String, 0, "\f"},
    NamedConstant{"vbverticaltab", VarType::String, 0, "\v"},
    NamedConstant{"vbback", VarType::String, 0, "\b"},
    NamedConstant{"vbnullchar", VarType::String, 0, "\0"sv},
    NamedConstant{"vbnullstring", VarType::String, 0, ""},
    NamedConstant{"vbempty", VarType::Long, 0, {}},
    NamedConstant{"vbnull", VarType::Long, 1, {}},
    NamedConstant{"vbinteger", VarType::Long, 2, {}},
    NamedConstant{"vblong", VarType::Long, 3, {}},
    NamedConstant{"vbsingle", VarType::Long, 4, {}},
    NamedConstant{"vbdouble", VarType::Long, 5, {}},
    NamedConstant{"vbcurrency", VarType::Long, 6, {}},
    NamedConstant{"vbdate", VarType::Long, 7, {}},
    NamedConstant{"vbstring", VarType::Long, 8, {}},
    NamedConstant{"vbobject", VarType::Long, 9, {}},
    NamedConstant{"vberror", VarType::Long, 10, {}},
    NamedConstant{"vbboolean", VarType::Long, 11, {}},
    NamedConstant{"vbvariant", VarType::Long, 12, {}},
    NamedConstant{"vbbyte", VarType::Long, 17, {}},
    NamedConstant{"vbarray", VarType::Long, 8192, {}},
    NamedConstant{"vbobjecterror", VarType::Long, -2147221504.0, {}},
};

}  // namespace

const NamedConstant* FindConstant(std::string_view name) {
  if (!StartsWithIgnoringAsciiCase(name, "vb")) return nullptr;
  for (const auto& c : kConstants)
    if (EqualsIgnoringAsciiCase(name, c.name)) return &c;
  return nullptr;
}

}  // namespace vx::script
