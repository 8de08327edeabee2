#include "com/interface_log.h"

#include <cstdio>
#include <optional>
#include <utility>

#include <DIVuravoduvaVidiz.h>
#include <objsafe.h>
#include "platform/win/com_server.h"
#include "platform/win/text.h"

namespace vx::com {

namespace {

// The log's path; empty when none is kept (read once).
const std::wstring& LogPath() {
  static const std::wstring path = [] {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"VX_INTERFACE_LOG", value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
  }();
  return path;
}

}  // namespace

std::string InterfaceName(REFIID iid) {
  static const std::pair<const IID*, const char*> kKnown[] = {
      {&IID_IUnknown, "IUnknown"},
      {&IID_IDispatch, "IDispatch"},
      {&IID__VXSearch, "_VXSearch"},
      {&IID_IProvideClassInfo, "IProvideClassInfo"},
      {&IID_IProvideClassInfo2, "IProvideClassInfo2"},
      {&IID_IConnectionPointContainer, "IConnectionPointContainer"},
      {&IID_ISupportErrorInfo, "ISupportErrorInfo"},
      {&IID_IOleObject, "IOleObject"},
      {&IID_IOleWindow, "IOleWindow"},
      {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
      {&IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless"},
      {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
      {&IID_IOleControl, "IOleControl"},
      {&IID_IViewObject, "IViewObject"},
      {&IID_IViewObject2, "IViewObject2"},
      {&IID_IViewObjectEx, "IViewObjectEx"},
      {&IID_IPersist, "IPersist"},
      {&IID_IPersistStream, "IPersistStream"},
      {&IID_IPersistStreamInit, "IPersistStreamInit"},
      {&IID_IPersistStorage, "IPersistStorage"},
      {&IID_IPersistPropertyBag, "IPersistPropertyBag"},
      {&IID_IQuickActivate, "IQuickActivate"},
      {&IID_IPointerInactive, "IPointerInactive"},
      {&IID_IObjectSafety, "IObjectSafety"},
      {&IID_IObjectWithSite, "IObjectWithSite"},
      {&IID_IDataObject, "IDataObject"},
      {&IID_IOleCache, "IOleCache"},
      {&IID_IRunnableObject, "IRunnableObject"},
      {&IID_IMarshal, "IMarshal"},
      {&IID_IExternalConnection, "IExternalConnection"},
      {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
      {&IID_IPerPropertyBrowsing, "IPerPropertyBrowsing"},
      {&IID_IClientSecurity, "IClientSecurity"},
      {&IID_IProvideMultipleClassInfo, "IProvideMultipleClassInfo"},
  };
  for (const auto& [known, name] : kKnown)
    if (iid == *known) return name;
  const std::wstring key = L"Interface\\" + win::GuidText(iid);
  wchar_t name[256] = {};
  LONG size = sizeof(name);
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), name, &size) == ERROR_SUCCESS)
    return Utf8FromWide(name);
  return {};
}

void LogInterfaceRequest(REFIID iid, HRESULT result) {
  const std::wstring& path = LogPath();
  if (path.empty()) return;
  std::string line = InterfaceName(iid);
  if (line.empty()) line = "?";
  line += ' ' + Utf8FromWide(win::GuidText(iid)) + (SUCCEEDED(result) ? " yes\n" : " no\n");
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    fwrite(line.data(), 1, line.size(), file);
    fclose(file);
  }
}

}  // namespace vx::com
