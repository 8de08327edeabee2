#include "platform/win/com_variant.h"

#include <new>
#include <string>

#include "platform/error.h"
#include "platform/win/bstr.h"

namespace vx::win {

namespace {

// A SAFEARRAY of VARIANT holding `items`.
SAFEARRAY* ToSafeArray(const Variant::Array& items) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(items.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  if (!array) throw std::bad_alloc();
  for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
    ComVariant item = ToComVariant(items[static_cast<std::size_t>(i)]);
    const HRESULT hr = SafeArrayPutElement(array, &i, item.get());
    if (FAILED(hr)) {
      SafeArrayDestroy(array);
      throw std::bad_alloc();
    }
  }
  return array;
}

// The elements of the one-dimensional `array` of element type `vt`.
Variant::Array FromSafeArray(SAFEARRAY* array, VARTYPE vt) {
  Variant::Array items;
  if (!array) return items;
  if (SafeArrayGetDim(array) != 1) Raise(err::kTypeMismatch);
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    ComVariant item;
    if (vt == VT_VARIANT) {
      if (FAILED(SafeArrayGetElement(array, &i, item.get()))) Raise(err::kTypeMismatch);
    } else {
      // An element of a typed array, read into a VARIANT of that type.
      VARIANT* slot = item.get();
      if (vt == VT_RECORD) Raise(err::kTypeMismatch);
      if (FAILED(SafeArrayGetElement(array, &i, &slot->lVal))) Raise(err::kTypeMismatch);
      slot->vt = vt;
    }
    items.push_back(FromComVariant(*item.get()));
  }
  return items;
}

// A value of a type the project holds no subtype for, as a Double (13 when it converts to none).
Variant AsDouble(const VARIANT& v) {
  ComVariant d;
  if (FAILED(VariantChangeType(d.get(), const_cast<VARIANT*>(&v), 0, VT_R8)))
    Raise(err::kTypeMismatch);
  return Variant(d.get()->dblVal);
}

}  // namespace

ComVariant ToComVariant(const Variant& v) {
  ComVariant out;
  VARIANT& r = *out.get();
  switch (v.type()) {
    case VarType::Empty:
      break;
    case VarType::Null:
      r.vt = VT_NULL;
      break;
    case VarType::Boolean:
      r.vt = VT_BOOL;
      r.boolVal = v.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VarType::Integer:
      r.vt = VT_I2;
      r.iVal = v.AsInteger();
      break;
    case VarType::Long:
      r.vt = VT_I4;
      r.lVal = v.AsLong();
      break;
    case VarType::Single:
      r.vt = VT_R4;
      r.fltVal = v.AsSingle();
      break;
    case VarType::Double:
      r.vt = VT_R8;
      r.dblVal = v.AsDouble();
      break;
    case VarType::String:
      r.bstrVal = Bstr(v.AsString()).Detach();
      r.vt = VT_BSTR;
      break;
    case VarType::Array:
      r.parray = ToSafeArray(v.AsArray());
      r.vt = VT_ARRAY | VT_VARIANT;
      break;
    case VarType::Object: {
      const auto& object = v.AsObject();
      if (!object) {
        r.vt = VT_DISPATCH;
        r.pdispVal = nullptr;
        break;
      }
      const auto* com = dynamic_cast<const ComObjectRef*>(object.get());
      if (!com) Raise(err::kTypeMismatch);
      if (ComPtr<IDispatch> dispatch = com->Get().As<IDispatch>()) {
        r.vt = VT_DISPATCH;
        r.pdispVal = dispatch.Detach();
      } else {
        r.vt = VT_UNKNOWN;
        r.punkVal = ComPtr<IUnknown>(com->Get()).Detach();
      }
      break;
    }
  }
  return out;
}

Variant FromComVariant(const VARIANT& v) {
  if (v.vt == (VT_BYREF | VT_VARIANT)) return v.pvarVal ? FromComVariant(*v.pvarVal) : Variant();
  if (v.vt & VT_ARRAY) {
    SAFEARRAY* array = (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
    return Variant(FromSafeArray(array, static_cast<VARTYPE>(v.vt & VT_TYPEMASK)));
  }
  if (v.vt & VT_BYREF) {
    // A reference: the value it points to, read through a copy of the pointed type.
    ComVariant value;
    if (FAILED(VariantCopyInd(value.get(), const_cast<VARIANT*>(&v)))) Raise(err::kTypeMismatch);
    return FromComVariant(*value.get());
  }
  switch (v.vt) {
    case VT_EMPTY:
    case VT_ERROR:
      return {};
    case VT_NULL:
      return Variant::Null();
    case VT_BOOL:
      return Variant(v.boolVal != VARIANT_FALSE);
    case VT_I2:
      return Variant(static_cast<std::int16_t>(v.iVal));
    case VT_UI1:
      return Variant(static_cast<std::int16_t>(v.bVal));
    case VT_I1:
      return Variant(static_cast<std::int32_t>(v.cVal));
    case VT_UI2:
      return Variant(static_cast<std::int32_t>(v.uiVal));
    case VT_I4:
    case VT_INT:
      return Variant(static_cast<std::int32_t>(v.lVal));
    case VT_R4:
      return Variant(v.fltVal);
    case VT_R8:
      return Variant(v.dblVal);
    case VT_BSTR:
      return Variant(Utf8FromBstr(v.bstrVal));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* p = v.vt == VT_DISPATCH ? v.pdispVal : v.punkVal;
      if (!p) return Variant(Variant::ObjectRef());
      return Variant(Variant::ObjectRef(std::make_shared<ComObjectRef>(ComPtr<IUnknown>(p))));
    }
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_DATE:
    case VT_CY:
    case VT_DECIMAL:
      return AsDouble(v);
    default:
      Raise(err::kTypeMismatch);
  }
}

}  // namespace vx::win
