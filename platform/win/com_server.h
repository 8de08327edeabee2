// What an in-process COM server of this project shares: its module handle and path, the live
// object count behind DllCanUnloadNow, its embedded type library, a class factory, and its
// registration written from one table that registering and unregistering both read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/com_object.h"
#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::win {

// The module (DLL) holding this code, and its full path.
HMODULE ThisModule();
std::wstring ModulePath();

// The type library embedded in this module as its TYPELIB resource 1, loaded once.
ComPtr<ITypeLib> ModuleTypeLibrary();
// The type information of `guid` in ModuleTypeLibrary(); raises when there is none.
ComPtr<ITypeInfo> ModuleTypeInfo(REFGUID guid);

// A class factory whose objects `create` makes (as IUnknown); a RuntimeError it raises is the
// creation's failure, with its number and error object.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  using Create = std::function<ComPtr<IUnknown>()>;
  explicit ClassFactory(Create create) : create_(std::move(create)) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  Create create_;
};

// One registry value of a server: under HKEY_CLASSES_ROOT\`key`, value `name` (empty for the
// key's default value) set to `value`.
struct RegistryValue {
  std::wstring key;
  std::wstring name;
  std::wstring value;
};

// Writes every value of `table` (creating the keys) and registers the module's type library;
// when any of it fails, what was written is removed again.
HRESULT RegisterServer(const std::vector<RegistryValue>& table);
// Unregisters the module's type library and removes every key of `table`, the deepest first; a
// key that holds something not in the table (another program's) is left with that.
HRESULT UnregisterServer(const std::vector<RegistryValue>& table);

// `guid` in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::wstring GuidText(REFGUID guid);

}  // namespace vx::win
