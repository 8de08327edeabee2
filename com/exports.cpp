// The library's entry points: the class factory of VXSearch, whether the library can be
// unloaded, and its self-registration, written from one table that both directions read.
#include <string>
#include <vector>

#include <DIVuravoduvaVidiz.h>
#include "com/vxsearch_object.h"
#include "platform/win/com_server.h"

namespace {

using vx::win::RegistryValue;

constexpr wchar_t kProgId[] = L"DIVuravoduvaVidiz.VXSearch";

// The registry values of the control's class; the type library is registered beside them.
std::vector<RegistryValue> RegistrationTable() {
  using vx::win::GuidText;
  const std::wstring clsid = L"CLSID\\" + GuidText(CLSID_VXSearch);
  // The OLEMISC flags of a control drawn in place, as IOleObject::GetMiscStatus gives them.
  const std::wstring misc = std::to_wstring(vx::com::kMiscStatus);
  return {
      {clsid, L"", L"VXSearch"},
      {clsid + L"\\InprocServer32", L"", vx::win::ModulePath()},
      {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {clsid + L"\\ProgID", L"", kProgId},
      {clsid + L"\\VersionIndependentProgID", L"", kProgId},
      {clsid + L"\\Control", L"", L""},
      {clsid + L"\\TypeLib", L"", GuidText(LIBID_DIVuravoduvaVidiz)},
      {clsid + L"\\Version", L"", L"1.0"},
      {clsid + L"\\MiscStatus", L"", L"0"},
      {clsid + L"\\MiscStatus\\1", L"", misc},
      {kProgId, L"", L"VXSearch"},
      {std::wstring(kProgId) + L"\\CLSID", L"", GuidText(CLSID_VXSearch)},
  };
}

}  // namespace

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_VXSearch) return CLASS_E_CLASSNOTAVAILABLE;
  auto factory = vx::win::MakeComObject<vx::win::ClassFactory>([] {
    const auto control = vx::win::MakeComObject<vx::com::VXSearchObject>();
    return vx::win::ComPtr<IUnknown>(control->Unknown());
  });
  return factory->QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
  return vx::win::ModuleReferences() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  return vx::win::RegisterServer(RegistrationTable());
}

STDAPI DllUnregisterServer() {
  return vx::win::UnregisterServer(RegistrationTable());
}

}  // extern "C"
