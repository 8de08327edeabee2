/*
 * Turns an export request into a text file on disk. The COM method converts its BSTR to UTF-8 and
 * hands it to the plug-in, which checks the group and the path, then walks the tree and builds the
 * whole output in memory. The file is opened only after that, so a rejected request leaves the
 * disk untouched.
 */
#include "viewer/win/text_export_plugin.h"

#include <cstdio>
#include <string>

#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/text.h"

namespace vx::viewer::win {

namespace {

constexpr std::string_view kOpen = "<FileName>";
constexpr std::string_view kClose = "</FileName>";

// The text between the first "<FileName>" and the last "</FileName>"; empty when there is none.
std::string RequestPath(std::string_view request) {
  const auto open = request.find(kOpen);
  const auto close = request.rfind(kClose);
  // A closing tag ahead of the opening one counts as no name, since the unsigned length below
  // would wrap. With a.shp between tags at the very start, open is 0 and close is 15, so
  // substr(10, 5) returns it.
  if (open == std::string_view::npos || close == std::string_view::npos ||
      close < open + kOpen.size())
    return {};
  return std::string(request.substr(open + kOpen.size(), close - open - kOpen.size()));
}

}  // namespace

void TextExportPlugin::Export(ItemId group, std::string_view request) {
  const PendingFault pending = core_->Enter("Export", group, {}, group, request);
  core_->RequireGroup("Export", group);
  const std::string path = RequestPath(request);
  if (path.empty())
    HostCore::Fail(err::kInvalidProcedureCall, "Export: no file name in the request");
  std::string out(request);
  out.push_back('\n');
  const ObjectTree& tree = core_->tree;
  // The group is no object: its objects at any depth, in pre-order.
  tree.Walk(group, [&](ItemId id, int) {
    if (tree.IsObject(id)) {
      out.append(tree.ObjectId(id)).push_back('\t');
      out.append(tree.AttributeText(id)).push_back('\n');
    }
  });
  const std::wstring file = WideFromUtf8(path + ".txt");
  // Binary mode keeps each newline a single byte; an existing file is overwritten.
  std::FILE* f = _wfopen(file.c_str(), L"wb");
  const bool written = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered bytes may be written only at close, so a full fwrite count alone does not prove
  // success.
  if (f && std::fclose(f) != 0) {
    HostCore::Fail(75, "Export: cannot write " + path + ".txt");
  }
  if (!written) HostCore::Fail(75, "Export: cannot write " + path + ".txt");
  pending.Raise();
}

STDMETHODIMP TextExportPluginObject::Export(long group, BSTR request) {
  return vx::win::Guarded(IID_IKXShapeExporter,
                          [&] { plugin_.Export(group, vx::win::Utf8FromBstr(request)); });
}

}  // namespace vx::viewer::win
