// The host's COM server: the class factories of its application (one viewer per process) and
// its export plug-in, and its self-registration from one table.
#include <string>
#include <vector>

#include "host/kx.h"
#include "host/kx_shape_exporter.h"
#include "platform/win/com_server.h"
#include "viewer/win/application_object.h"
#include "viewer/win/text_export_plugin.h"

namespace {

using vx::win::RegistryValue;

// The registry values of one class registered under `progId`.
void AddClass(std::vector<RegistryValue>& table, REFCLSID clsid, std::wstring_view progId,
              std::wstring_view name) {
  const std::wstring key = L"CLSID\\" + vx::win::GuidText(clsid);
  const std::wstring id(progId);
  table.push_back({key, L"", std::wstring(name)});
  table.push_back({key + L"\\InprocServer32", L"", vx::win::ModulePath()});
  table.push_back({key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"});
  table.push_back({key + L"\\ProgID", L"", id});
  table.push_back({key + L"\\TypeLib", L"", vx::win::GuidText(LIBID_Kestrane)});
  table.push_back({key + L"\\Version", L"", L"1.0"});
  table.push_back({id, L"", std::wstring(name)});
  table.push_back({id + L"\\CLSID", L"", vx::win::GuidText(clsid)});
}

std::vector<RegistryValue> RegistrationTable() {
  std::vector<RegistryValue> table;
  AddClass(table, CLSID_Application, L"Kestrane.Application", L"Kestrane viewer");
  AddClass(table, CLSID_KestranePlugin, L"KXShapePlugin.KestranePlugin",
           L"Kestrane export plug-in");
  return table;
}

}  // namespace

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  using vx::win::ComPtr;
  using vx::win::MakeComObject;
  if (!out) return E_POINTER;
  *out = nullptr;
  vx::win::ClassFactory::Create create;
  if (clsid == CLSID_Application) {
    create = [] {
      const auto app =
          MakeComObject<vx::viewer::win::ApplicationObject>(vx::viewer::win::ProcessViewer());
      return ComPtr<IUnknown>(app->Unknown());
    };
  } else if (clsid == CLSID_KestranePlugin) {
    create = [] {
      const auto plugin = MakeComObject<vx::viewer::win::TextExportPluginObject>(
          vx::viewer::win::ProcessViewer()->Core());
      return ComPtr<IUnknown>(plugin->Unknown());
    };
  } else {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return MakeComObject<vx::win::ClassFactory>(std::move(create))->QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
  // The process's viewer lives until the process ends: its data is the application's.
  return S_FALSE;
}

STDAPI DllRegisterServer() {
  return vx::win::RegisterServer(RegistrationTable());
}

STDAPI DllUnregisterServer() {
  return vx::win::UnregisterServer(RegistrationTable());
}

}  // extern "C"
