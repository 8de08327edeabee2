/*
 * Translates failures both ways between RuntimeError and COM. Outgoing errors get their code from
 * HresultOfNumber, plus an error object or EXCEPINFO; incoming ones get their number from
 * NumberOfHresult and their text from the callee's error data or DescriptionOf. ReportError and
 * ErrorOfCall use the thread's single error object, so it has to be read before another call
 * replaces it.
 */
#include "platform/win/com_error.h"

#include <string>

#include "platform/win/bstr.h"
#include "platform/win/com_ptr.h"
#include "platform/win/text.h"

namespace vx::win {

namespace {

// The numbers Basic gives the common automation and COM failures.
struct KnownFailure {
  HRESULT hr;
  int number;
};
// Several HRESULTs share one number, so the mapping cannot be reversed: E_NOINTERFACE becomes 430,
// which HresultOfNumber turns into 0x800A01AE.
constexpr KnownFailure kKnownFailures[] = {
    {E_OUTOFMEMORY, err::kOutOfMemory},
    {E_INVALIDARG, err::kInvalidProcedureCall},
    {E_NOINTERFACE, 430},
    {E_NOTIMPL, 445},
    {DISP_E_TYPEMISMATCH, err::kTypeMismatch},
    {DISP_E_OVERFLOW, err::kOverflow},
    {DISP_E_DIVBYZERO, err::kDivisionByZero},
    {DISP_E_BADINDEX, err::kSubscriptOutOfRange},
    {DISP_E_MEMBERNOTFOUND, err::kNoSuchMember},
    {DISP_E_UNKNOWNNAME, err::kNoSuchMember},
    {DISP_E_BADPARAMCOUNT, err::kWrongArgumentCount},
    {DISP_E_PARAMNOTOPTIONAL, 449},
    {DISP_E_BADVARTYPE, 458},
    {REGDB_E_CLASSNOTREG, err::kCantCreateObject},
    {CO_E_CLASSSTRING, err::kCantCreateObject},
    {CLASS_E_CLASSNOTAVAILABLE, err::kCantCreateObject},
    {CO_E_DLLNOTFOUND, err::kCantCreateObject},
    {CO_E_ERRORINDLL, err::kCantCreateObject},
};

// The system's text for `hr`, without the line break it ends with; empty when it has none.
std::string SystemText(HRESULT hr) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a new buffer's address in `text`, hence the cast of its
  // address and the LocalFree below. On failure `text` stays null and the result is empty.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring out(text ? std::wstring_view(text, n) : std::wstring_view());
  LocalFree(text);
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' '))
    out.pop_back();
  return Utf8FromWide(out);
}

// The description a failure without an error object gets.
std::string DescriptionOf(HRESULT hr, int number) {
  if (number > 0 && number <= 0xFFFF) return StandardDescription(number);
  std::string text = SystemText(hr);
  return text.empty() ? "Automation error" : "Automation error " + text;
}

}  // namespace

HRESULT HresultOfNumber(int number) {
  if (number > 0 && number <= 0xFFFF)
    return static_cast<HRESULT>(0x800A0000u | static_cast<unsigned>(number));
  // An HRESULT that NumberOfHresult passed through as a negative number comes back unchanged here.
  return static_cast<HRESULT>(number);
}

int NumberOfHresult(HRESULT hr) {
  // 0x800A000D gives 13. A zero low word is no Basic number, so it falls through to the table.
  if (HRESULT_FACILITY(hr) == FACILITY_CONTROL && (hr & 0xFFFF) != 0) return hr & 0xFFFF;
  for (const KnownFailure& k : kKnownFailures)
    if (k.hr == hr) return k.number;
  return static_cast<int>(hr);
}

HRESULT ReportError(const RuntimeError& error, REFIID iid) {
  ComPtr<ICreateErrorInfo> create;
  if (SUCCEEDED(CreateErrorInfo(create.put()))) {
    create->SetGUID(iid);
    create->SetDescription(Bstr(error.description()).get());
    create->SetSource(Bstr(error.source()).get());
    if (ComPtr<IErrorInfo> info = create.As<IErrorInfo>()) SetErrorInfo(0, info.get());
  }
  return HresultOfNumber(error.number());
}

void FillExcepInfo(const RuntimeError& error, EXCEPINFO* info) {
  if (!info) return;
  *info = EXCEPINFO{};
  info->scode = HresultOfNumber(error.number());
  info->bstrDescription = Bstr(error.description()).Detach();
  info->bstrSource = Bstr(error.source()).Detach();
}

RuntimeError ErrorOfCall(HRESULT hr, IUnknown* object, REFIID iid, std::string_view source) {
  const int number = NumberOfHresult(hr);
  if (object) {
    if (auto support = ComPtr<IUnknown>(object).As<ISupportErrorInfo>();
        support && support->InterfaceSupportsErrorInfo(iid) == S_OK) {
      ComPtr<IErrorInfo> info;
      // GetErrorInfo also clears the thread's error object, so it can be fetched just once;
      // S_FALSE means there was none.
      if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr description, from;
        info->GetDescription(description.put());
        info->GetSource(from.put());
        return RuntimeError(number, description.Utf8(), from.Utf8());
      }
    }
  }
  return RuntimeError(number, DescriptionOf(hr, number), std::string(source));
}

RuntimeError ErrorOfInvoke(HRESULT hr, EXCEPINFO& info, std::string_view source) {
  if (hr != DISP_E_EXCEPTION) {
    const int number = NumberOfHresult(hr);
    return RuntimeError(number, DescriptionOf(hr, number), std::string(source));
  }
  // A callee may postpone filling in the strings, so this must run before they are read.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  // Adopting both strings frees them on every path out, including when a conversion below throws.
  Bstr description = Bstr::Adopt(info.bstrDescription);
  Bstr from = Bstr::Adopt(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  // The callee sets either scode or wCode; a wCode of 13 becomes 0x800A000D and then number 13
  // again.
  const HRESULT code = info.scode != 0 ? info.scode : HresultOfNumber(info.wCode);
  // Clears the pointers whose strings are now owned or freed here, so the caller cannot free them
  // twice.
  info = EXCEPINFO{};
  const int number = NumberOfHresult(code);
  std::string text = description.Utf8();
  if (text.empty()) text = DescriptionOf(code, number);
  std::string origin = from.Utf8();
  if (origin.empty()) origin = source;
  return RuntimeError(number, std::move(text), std::move(origin));
}

}  // namespace vx::win
