// The control's automation identity: the members of its default interface, with their
// identifiers and the dispatch kinds they take. The library that declares them is named
// kPanelErrorSource, the source the panel's own run-time errors carry; its class is VXSearch,
// whose event interface has no members.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vx::identity {

// How a member of the default interface may be invoked.
enum class MemberKind : std::uint8_t { PropertyPutOnly, Method };

// One member of the default interface.
struct Member {
  std::string_view name;
  MemberKind kind;
  std::int32_t dispId;
};

// The members of _VXSearch in declaration order.
inline constexpr std::array<Member, 2> kMembers = {{
    {"LayerID", MemberKind::PropertyPutOnly, 0x68030000},
    {"SafeString", MemberKind::Method, 0x60030000},
}};

}  // namespace vx::identity
