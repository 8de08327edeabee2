#include "platform/script/constants.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/text.h"

namespace vx::script {

namespace {

using namespace std::string_view_literals;

// The numeric vb constants are Integers, as VBScript gives them (VarType 2), but for
// vbObjectError, whose value only a Long holds.
constexpr std::array kConstants{
    NamedConstant{"vbbinarycompare", VarType::Integer, 0, {}},
    NamedConstant{"vbtextcompare", VarType::Integer, 1, {}},
    NamedConstant{"vbdatabasecompare", VarType::Integer, 2, {}},
    NamedConstant{"vbtrue", VarType::Integer, -1, {}},
    NamedConstant{"vbfalse", VarType::Integer, 0, {}},
    NamedConstant{"vbusedefault", VarType::Integer, -2, {}},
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
    NamedConstant{"vbempty", VarType::Integer, 0, {}},
    NamedConstant{"vbnull", VarType::Integer, 1, {}},
    NamedConstant{"vbinteger", VarType::Integer, 2, {}},
    NamedConstant{"vblong", VarType::Integer, 3, {}},
    NamedConstant{"vbsingle", VarType::Integer, 4, {}},
    NamedConstant{"vbdouble", VarType::Integer, 5, {}},
    NamedConstant{"vbcurrency", VarType::Integer, 6, {}},
    NamedConstant{"vbdate", VarType::Integer, 7, {}},
    NamedConstant{"vbstring", VarType::Integer, 8, {}},
    NamedConstant{"vbobject", VarType::Integer, 9, {}},
    NamedConstant{"vberror", VarType::Integer, 10, {}},
    NamedConstant{"vbboolean", VarType::Integer, 11, {}},
    NamedConstant{"vbvariant", VarType::Integer, 12, {}},
    NamedConstant{"vbbyte", VarType::Integer, 17, {}},
    NamedConstant{"vbarray", VarType::Integer, 8192, {}},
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
