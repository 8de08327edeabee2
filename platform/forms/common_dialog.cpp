#include "platform/forms/common_dialog.h"

#include <filesystem>
#include <system_error>

namespace vx::forms {

std::string CommonDialog::WithDefaultExt(std::string path) const {
  if (path.empty() || defaultExt_.empty()) return path;
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name.find('.') != std::string_view::npos) return path;
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                    ec))
    return path;
  return path + "." + defaultExt_;
}

}  // namespace vx::forms
