/*
 * Turns call arguments into log text and raises the host's errors. HostCore::Enter appends each
 * argument through the overload its type picks, and the Variant overload calls itself for the
 * elements of an array. The checks build on each other: the group check runs the live check first,
 * and both end in Fail, which throws and so does not return.
 */
#include "viewer/host/host_core.h"

namespace vx::viewer {

void AppendLogArgument(std::string& out, std::int32_t value) {
  out += std::to_string(value);
}

void AppendLogArgument(std::string& out, double value) {
  out += FormatDouble(value);
}

void AppendLogArgument(std::string& out, std::string_view value) {
  out.push_back('"');
  out.append(value);
  out.push_back('"');
}

void AppendLogArgument(std::string& out, const Variant& value) {
  switch (value.type()) {
    case VarType::Empty:
      out += "Empty";
      return;
    case VarType::Null:
      out += "Null";
      return;
    case VarType::String:
      AppendLogArgument(out, std::string_view(value.AsString()));
      return;
    case VarType::Object:
      out += value.AsObject() ? "Object" : "Nothing";
      return;
    case VarType::Array: {
      out.push_back('(');
      bool first = true;
      for (const Variant& v : value.AsArray()) {
        // The separator goes before each element but the first: an array of the text a and an
        // Empty is logged as ("a", Empty), an empty array as ().
        if (!first) out += ", ";
        first = false;
        AppendLogArgument(out, v);
      }
      out.push_back(')');
      return;
    }
    default:
      out += ToText(value);
      return;
  }
}

void HostCore::Fail(int number, std::string description) {
  throw RuntimeError(number, std::move(description), std::string(kViewerErrorSource));
}

void HostCore::RequireLive(std::string_view operation, ItemId item) const {
  if (!tree.Exists(item))
    Fail(err::kInvalidProcedureCall, std::string(operation) + ": no item " + std::to_string(item));
}

void HostCore::RequireGroup(std::string_view operation, ItemId item) const {
  // Runs first so that a missing item is reported as missing, not as something other than a group.
  RequireLive(operation, item);
  if (tree.Kind(item) != ItemKind::Group)
    Fail(err::kInvalidProcedureCall,
         std::string(operation) + ": item " + std::to_string(item) + " is not a group");
}

}  // namespace vx::viewer
