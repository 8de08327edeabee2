#include "platform/win/com_server.h"

#include <algorithm>
#include <atomic>

#include "platform/error.h"
#include "platform/win/com_error.h"

namespace vx::win {

std::atomic<long>& ModuleReferences() {
  static std::atomic<long> references{0};
  return references;
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

ComPtr<ITypeLib> ModuleTypeLibrary() {
  static const ComPtr<ITypeLib> library = [] {
    ComPtr<ITypeLib> tlb;
    LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, tlb.put());
    return tlb;
  }();
  if (!library)
    throw RuntimeError(err::kCantCreateObject, "The type library cannot be loaded",
                       std::string(kPanelErrorSource));
  return library;
}

ComPtr<ITypeInfo> ModuleTypeInfo(REFGUID guid) {
  ComPtr<ITypeInfo> info;
  const ComPtr<ITypeLib> library = ModuleTypeLibrary();
  Check(library->GetTypeInfoOfGuid(guid, info.put()), nullptr, IID_ITypeLib, kPanelErrorSource);
  return info;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComPtr<IUnknown> object;
  const HRESULT hr = Guarded(IID_IClassFactory, [&] { object = create_(); });
  if (FAILED(hr)) return hr;
  return object->QueryInterface(iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock)
    ++ModuleReferences();
  else
    --ModuleReferences();
  return S_OK;
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

namespace {

// The keys of `table`, each once, the deepest first.
std::vector<std::wstring> KeysDeepestFirst(const std::vector<RegistryValue>& table) {
  std::vector<std::wstring> keys;
  for (const RegistryValue& v : table)
    if (std::find(keys.begin(), keys.end(), v.key) == keys.end()) keys.push_back(v.key);
  // Every parent key the table names only through its children goes too.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto slash = keys[i].rfind(L'\\');
    if (slash == std::wstring::npos) continue;
    std::wstring parent = keys[i].substr(0, slash);
    // Keys shared with every other class (CLSID, Interface, ...) are no server's own.
    if (parent.find(L'\\') == std::wstring::npos && parent.find(L'{') == std::wstring::npos &&
        parent.find(L'.') == std::wstring::npos)
      continue;
    if (std::find(keys.begin(), keys.end(), parent) == keys.end()) keys.push_back(parent);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const std::wstring& a, const std::wstring& b) {
    return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
  });
  return keys;
}

// Writes the values of `table` and registers the type library, stopping at the first failure.
HRESULT WriteServer(const std::vector<RegistryValue>& table) {
  for (const RegistryValue& v : table) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, v.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    status = RegSetValueExW(key, v.name.empty() ? nullptr : v.name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(v.value.c_str()),
                            static_cast<DWORD>((v.value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  ComPtr<ITypeLib> library;
  std::wstring path = ModulePath();
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put());
  if (SUCCEEDED(hr)) hr = RegisterTypeLib(library.get(), path.data(), nullptr);
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

}  // namespace

HRESULT RegisterServer(const std::vector<RegistryValue>& table) {
  const HRESULT hr = WriteServer(table);
  if (FAILED(hr)) UnregisterServer(table);
  return hr;
}

HRESULT UnregisterServer(const std::vector<RegistryValue>& table) {
  HRESULT result = S_OK;
  ComPtr<ITypeLib> library;
  if (SUCCEEDED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.put()))) {
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attr))) {
      const HRESULT hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum,
                                           attr->lcid, attr->syskind);
      // A library that is not registered (any more) is no failure of unregistering.
      const std::wstring key = L"TypeLib\\" + GuidText(attr->guid) + L"\\" +
                               std::to_wstring(attr->wMajorVerNum) + L"." +
                               std::to_wstring(attr->wMinorVerNum);
      HKEY left = nullptr;
      if (FAILED(hr) && RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &left) ==
                            ERROR_SUCCESS) {
        RegCloseKey(left);
        result = SELFREG_E_TYPELIB;
      }
      library->ReleaseTLibAttr(attr);
    }
  }
  for (const RegistryValue& v : table) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, v.key.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
      continue;
    RegDeleteValueW(key, v.name.empty() ? nullptr : v.name.c_str());
    RegCloseKey(key);
  }
  for (const std::wstring& k : KeysDeepestFirst(table)) {
    // Fails, and leaves the key, while it has subkeys; values not ours keep it too.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, k.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      continue;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (subkeys == 0 && values == 0) RegDeleteKeyW(HKEY_CLASSES_ROOT, k.c_str());
  }
  return result;
}

}  // namespace vx::win
