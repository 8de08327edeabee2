// Writes the case mapping of the platform's VBScript, as its script control evaluates LCase and
// UCase, in the form make_case_table reads (vbscript_case.txt beside this file is its output):
// every UTF-16 unit of the Basic Multilingual Plane, each as a text of its own, and every code
// point of plane 1 (where the supplementary letters with case are) as its surrogate pair.
//
//   wine dump_vbscript_case.exe > tools/case_table/vbscript_case.txt
#include <fcntl.h>
#include <io.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/variant.h"
#include "platform/win/com_ptr.h"
#include "platform/win/com_variant.h"
#include "platform/win/dispatch_client.h"
#include "platform/win/win32.h"

namespace {

using vx::win::ComPtr;
using vx::win::ComVariant;

constexpr char kHeader[] =
    "# LCase and UCase of the platform's VBScript, as its script control evaluates them: every\n"
    "# UTF-16 unit of the Basic Multilingual Plane (each a text of its own) and every code point\n"
    "# of plane 1 (as its surrogate pair) whose LCase or UCase is not itself, as \"CODE LCASE\n"
    "# UCASE\" in hexadecimal. Written by tools/case_table/dump_vbscript_case.cpp; the panel's\n"
    "# table, platform/case_table.inc, is made from it by tools/case_table/make_case_table.cpp.\n";

// The script's two functions, called by name with one text.
constexpr char kCode[] =
    "Function LowerOf(s)\nLowerOf = LCase(s)\nEnd Function\n"
    "Function UpperOf(s)\nUpperOf = UCase(s)\nEnd Function\n";

// wine's VBScript maps case with the C runtime's towlower and towupper (ucrtbase's), which map
// A to Z only until a locale is chosen, and by the system's case table (the same for every
// locale) after that. That runtime is given the user's locale, as a program that calls
// setlocale(LC_ALL, "") gives it; where VBScript does not use it, this changes nothing.
void ChooseRuntimeLocale() {
  const HMODULE runtime = LoadLibraryW(L"ucrtbase.dll");
  if (!runtime) return;
  using SetLocale = char*(__cdecl*)(int, const char*);
  const auto setLocale =
      reinterpret_cast<SetLocale>(reinterpret_cast<void*>(GetProcAddress(runtime, "setlocale")));
  if (setLocale) setLocale(LC_ALL, "");
}

// The script control with LowerOf and UpperOf, called with texts of any UTF-16 units (lone
// surrogates and NUL included), which the project's UTF-8 Variant cannot carry.
class Script {
 public:
  Script() : control_(Create(), "ScriptControl"), run_(control_.IdOf(L"Run")) {
    control_.Put(control_.IdOf(L"Language"), vx::Variant("VBScript"));
    const vx::Variant code{std::string_view(kCode)};
    control_.Call(control_.IdOf(L"AddCode"), std::span<const vx::Variant>(&code, 1));
  }

  // What function `name` gives for `units`.
  std::wstring Run(const wchar_t* name, std::wstring_view units) const {
    ComVariant args[2];  // in reverse order: the text, then the function's name
    args[0].get()->vt = VT_BSTR;
    args[0].get()->bstrVal = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
    args[1].get()->vt = VT_BSTR;
    args[1].get()->bstrVal = SysAllocString(name);
    VARIANT raw[2] = {*args[0].get(), *args[1].get()};
    DISPPARAMS params{raw, nullptr, 2, 0};
    ComVariant result;
    EXCEPINFO error{};
    const HRESULT hr = control_.get()->Invoke(run_, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                              &params, result.put(), &error, nullptr);
    SysFreeString(error.bstrSource);
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrHelpFile);
    if (FAILED(hr) || result.get()->vt != VT_BSTR)
      throw std::runtime_error("the script control's Run failed");
    const BSTR text = result.get()->bstrVal;
    return std::wstring(text, SysStringLen(text));
  }

 private:
  static ComPtr<IDispatch> Create() {
    CLSID clsid;
    ComPtr<IDispatch> control;
    if (FAILED(CLSIDFromProgID(L"MSScriptControl.ScriptControl", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(control.put()))))
      throw std::runtime_error("no MSScriptControl.ScriptControl");
    return control;
  }

  vx::win::DispatchClient control_;
  DISPID run_;
};

// The code point of `units` when it is one code point (a unit, or a surrogate pair).
std::uint32_t CodeOf(const std::wstring& units, std::uint32_t code) {
  if (units.size() == 1 && code < 0x10000) return units[0];
  if (units.size() == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 &&
      units[1] <= 0xDFFF)
    return 0x10000 + ((std::uint32_t(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
  throw std::runtime_error("a mapping of U+" + std::to_string(code) + " is not one code point");
}

std::wstring UnitsOf(std::uint32_t code) {
  if (code < 0x10000) return std::wstring(1, static_cast<wchar_t>(code));
  return {static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)),
          static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
}

void Dump(const Script& script) {
  std::fputs(kHeader, stdout);
  for (std::uint32_t code = 0; code < 0x20000; ++code) {
    const std::wstring units = UnitsOf(code);
    const std::uint32_t lower = CodeOf(script.Run(L"LowerOf", units), code);
    const std::uint32_t upper = CodeOf(script.Run(L"UpperOf", units), code);
    if (lower == code && upper == code) continue;
    const char* format = code < 0x10000 ? "%04X %04X %04X\n" : "%05X %05X %05X\n";
    std::printf(format, unsigned(code), unsigned(lower), unsigned(upper));
  }
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // the dump's lines end in LF alone
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int status = 0;
  try {
    ChooseRuntimeLocale();
    Dump(Script());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dump_vbscript_case: %s\n", e.what());
    status = 1;
  }
  CoUninitialize();
  return status;
}
