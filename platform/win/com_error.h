// Run-time errors across COM, one conversion each way: a RuntimeError becomes an HRESULT of
// FACILITY_CONTROL (0x800A0000 | number) with an error object (IErrorInfo) or an EXCEPINFO
// carrying its description and source; a failed HRESULT becomes the RuntimeError a Basic client
// sees, its number read back from the HRESULT.
#pragma once

#include <new>
#include <string_view>

#include "platform/error.h"
#include "platform/win/win32.h"

namespace vx::win {

// The HRESULT of run-time error `number`: 0x800A0000 | number for the Basic numbers (1 to
// 65535); a number outside them is taken as an HRESULT itself.
HRESULT HresultOfNumber(int number);
// The run-time error number a Basic client sees for `hr`: the low word of a FACILITY_CONTROL
// HRESULT, the number Basic gives the common automation and COM failures (13 for
// DISP_E_TYPEMISMATCH, 438 for DISP_E_MEMBERNOTFOUND, 429 for a class that is not registered,
// ...), else the HRESULT itself as a signed number.
int NumberOfHresult(HRESULT hr);

// Sets `error` as the thread's error object for interface `iid` and returns its HRESULT.
HRESULT ReportError(const RuntimeError& error, REFIID iid);
// Fills `info` (when not null) with `error`: scode, description and source, wCode 0.
void FillExcepInfo(const RuntimeError& error, EXCEPINFO* info);

// The error a failed call returned: number from `hr`; description and source from the error
// object when `object` says it supports error objects for `iid`, else the standard description
// of the number (or the system's text of the HRESULT) and `source`.
RuntimeError ErrorOfCall(HRESULT hr, IUnknown* object, REFIID iid, std::string_view source);
// The error of an IDispatch::Invoke that failed with `hr`, from its EXCEPINFO when `hr` is
// DISP_E_EXCEPTION (the EXCEPINFO's strings are freed).
RuntimeError ErrorOfInvoke(HRESULT hr, EXCEPINFO& info, std::string_view source);

// Raises ErrorOfCall when `hr` failed.
inline void Check(HRESULT hr, IUnknown* object, REFIID iid, std::string_view source) {
  if (FAILED(hr)) throw ErrorOfCall(hr, object, iid, source);
}

// Runs `body` as the body of a COM method of interface `iid`: a RuntimeError becomes its
// HRESULT and error object, std::bad_alloc E_OUTOFMEMORY, any other exception error 51
// (internal error); nothing escapes.
template <typename F>
HRESULT Guarded(REFIID iid, F&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const RuntimeError& e) {
    return ReportError(e, iid);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return ReportError(RuntimeError(51, e.what(), std::string(kPanelErrorSource)), iid);
  } catch (...) {
    return ReportError(RuntimeError(51, "Internal error", std::string(kPanelErrorSource)), iid);
  }
}

}  // namespace vx::win
