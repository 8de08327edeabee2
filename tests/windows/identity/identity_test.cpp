// The control's COM identity as hosts see it: its type library read from the .ocx, row by row
// of the identity it declares, and the interfaces the object answers for, created by its ProgID
// with the host's server registered. Arguments: the .ocx's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <DIVuravoduvaVidiz.h>
#include "control/identity.h"
#include "platform/win/bstr.h"
#include "platform/win/com_ptr.h"
#include "platform/win/com_variant.h"
#include "platform/win/text.h"
#include "platform/win/win32.h"
#include "tests/windows/test_arguments.h"

namespace vx {
namespace {

using win::Bstr;
using win::ComPtr;

// IObjectSafety's identifier (objsafe.h).
constexpr IID kIObjectSafety = {
    0xcb5bdc81, 0x93c1, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};

// Each test in this fixture gets its own freshly loaded type library and reads it without creating
// the control, so these checks do not depend on the control being registered.
class Identity : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests may use library_
  // without testing it for null. The emptiness check has to come first because front() on an empty
  // vector is undefined.
  void SetUp() override {
    ASSERT_FALSE(testing::TestArguments().empty()) << "the .ocx's path is the argument";
    const std::wstring path = WideFromUtf8(testing::TestArguments().front());
    // REGKIND_NONE loads the library without registering it, so reading the types leaves the
    // registry as it was.
    ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library_.put()), S_OK);
  }

  // EXPECT is used because the ASSERT macros return void and cannot stand in a function with a
  // result. When the lookup fails the test goes on with what was returned, so callers check the
  // pointer before using it.
  ComPtr<ITypeInfo> Info(REFGUID guid) {
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(library_->GetTypeInfoOfGuid(guid, info.put()), S_OK);
    return info;
  }
  // MEMBERID_NIL asks for the name of the type itself; a function's memid asks for the name of
  // that member. The call's result is not checked, so a failure shows up only in the caller's
  // comparison of names.
  static std::string NameOf(ITypeInfo* info, MEMBERID id = MEMBERID_NIL) {
    Bstr name;
    info->GetDocumentation(id, name.put(), nullptr, nullptr, nullptr);
    return name.Utf8();
  }

  ComPtr<ITypeLib> library_;
};

TEST_F(Identity, TheLibraryIsDIVuravoduvaVidiz10InLocale0409) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(library_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_DIVuravoduvaVidiz);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 0x0409u);
  EXPECT_EQ(attr->syskind, SYS_WIN32);
  // The TLIBATTR belongs to the library and must go back to it. The checks since it was fetched
  // are EXPECTs, so a wrong value still reaches this release.
  library_->ReleaseTLibAttr(attr);
  Bstr name;
  // Index -1 means the library itself; 0 and up would name its types.
  ASSERT_EQ(library_->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "DIVuravoduvaVidiz");
  // Exactly three items: the class, its default interface and its event interface, each with
  // an identifier of its own.
  EXPECT_EQ(library_->GetTypeInfoCount(), 3u);
  // The loops below compare each of the six unordered pairs once: 0 with 1, 2 and 3, then 1 with 2
  // and 3, then 2 with 3.
  const GUID ids[] = {LIBID_DIVuravoduvaVidiz, CLSID_VXSearch, IID__VXSearch, DIID___VXSearch};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j)
      EXPECT_NE(ids[i], ids[j]);
}

TEST_F(Identity, VXSearchIsAControlWithItsDefaultAndSourceInterfaces) {
  const ComPtr<ITypeInfo> info = Info(CLSID_VXSearch);
  ASSERT_TRUE(info);
  EXPECT_EQ(NameOf(info.get()), "VXSearch");
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
  // The loop below asks for implemented interfaces 0 and 1, so it runs only when the count is
  // right.
  ASSERT_EQ(attr->cImplTypes, 2);
  info->ReleaseTypeAttr(attr);
  struct Implemented {
    GUID iid;
    int flags;
  };
  // The order is the class's declaration order, because the row number is also the index passed to
  // the type info. Both rows carry the default flag: a class has one default interface it
  // implements and, separately, one default interface it calls as a source.
  const Implemented expected[] = {{IID__VXSearch, IMPLTYPEFLAG_FDEFAULT},
                                  {DIID___VXSearch, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  for (UINT i = 0; i < 2; ++i) {
    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
    EXPECT_EQ(flags, expected[i].flags) << i;
    // An implemented interface is reached in two steps: the class gives a reference handle, and
    // GetRefTypeInfo turns that handle into the interface's own type info, whose GUID can be
    // compared.
    HREFTYPE ref = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
    ComPtr<ITypeInfo> implemented;
    ASSERT_EQ(info->GetRefTypeInfo(ref, implemented.put()), S_OK);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(implemented->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->guid, expected[i].iid) << i;
    implemented->ReleaseTypeAttr(a);
  }
}

TEST_F(Identity, TheDefaultInterfaceIsDualHiddenNotExtensibleAutomationWithTwoMembers) {
  const ComPtr<ITypeInfo> dispatch = Info(IID__VXSearch);
  ASSERT_TRUE(dispatch);
  EXPECT_EQ(NameOf(dispatch.get()), "_VXSearch");
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  // The flags are copied out because attr is invalid once released, and the same pointer is reused
  // below for the vtable side.
  const WORD flags = attr->wTypeFlags;
  dispatch->ReleaseTypeAttr(attr);
  EXPECT_TRUE(flags & TYPEFLAG_FDUAL);
  EXPECT_TRUE(flags & TYPEFLAG_FHIDDEN);
  EXPECT_TRUE(flags & TYPEFLAG_FNONEXTENSIBLE);
  EXPECT_TRUE(flags & TYPEFLAG_FDISPATCHABLE);
  EXPECT_FALSE(flags & TYPEFLAG_FCONTROL);

  // The vtable side of the dual interface: its own two members in declaration order, after
  // IDispatch's.
  HREFTYPE ref = 0;
  // Index -1 is the special request for the other half of a dual interface: asked of the dispatch
  // description, it gives a handle to the TKIND_INTERFACE one. The parameter is unsigned, hence
  // the cast.
  ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
  ComPtr<ITypeInfo> vtable;
  ASSERT_EQ(dispatch->GetRefTypeInfo(ref, vtable.put()), S_OK);
  ASSERT_EQ(vtable->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  // Automation-compatible: its members use automation types only, so the type library's
  // marshaller serves it.
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) << attr->wTypeFlags;
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL) << attr->wTypeFlags;
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN) << attr->wTypeFlags;
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE) << attr->wTypeFlags;
  // Copied before the release, since it bounds both loops below.
  const WORD count = attr->cFuncs;
  vtable->ReleaseTypeAttr(attr);
  // The loops below use the function number as an index into kMembers, so the two must agree in
  // length before any function is read.
  ASSERT_EQ(count, identity::kMembers.size());

  struct Parameter {
    VARTYPE type;      // the parameter's type (VT_PTR: pointing to `pointee`)
    VARTYPE pointee;   // for VT_PTR
    USHORT direction;  // PARAMFLAG_ values
  };
  struct Row {
    std::string_view name;
    INVOKEKIND kind;
    std::vector<Parameter> parameters;
  };
  // Rows stand in vtable order. These are the vtable signatures, where the return value is always
  // an HRESULT and the script's result becomes a last parameter marked retval. SafeString
  // therefore has two rows of parameters: the VARIANT it reads and rewrites, and a pointer to the
  // BSTR it returns.
  const Row rows[] = {
      {"LayerID", INVOKE_PROPERTYPUT, {{VT_BSTR, VT_EMPTY, PARAMFLAG_FIN}}},
      {"SafeString",
       INVOKE_FUNC,
       {{VT_PTR, VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOUT},
        {VT_PTR, VT_BSTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}}},
  };
  for (UINT i = 0; i < count; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(vtable->GetFuncDesc(i, &f), S_OK);
    const Row& row = rows[i];
    EXPECT_EQ(NameOf(vtable.get(), f->memid), row.name) << i;
    // The type library and the control's own member table must give the same DISPID at the same
    // position; a host that bound to the number from the library would otherwise reach another
    // member.
    EXPECT_EQ(f->memid, identity::kMembers[i].dispId) << row.name;
    EXPECT_EQ(identity::kMembers[i].name, row.name);
    EXPECT_EQ(f->invkind, row.kind) << row.name;
    EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL) << row.name;
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT) << row.name;
    // An ASSERT, because the loop below indexes row.parameters by the library's parameter count.
    ASSERT_EQ(f->cParams, static_cast<SHORT>(row.parameters.size())) << row.name;
    for (SHORT p = 0; p < f->cParams; ++p) {
      const ELEMDESC& e = f->lprgelemdescParam[p];
      EXPECT_EQ(e.tdesc.vt, row.parameters[p].type) << row.name << " parameter " << p;
      // lptdesc is a union member that holds a pointed-to type only for VT_PTR here, so it must
      // not be followed for a plain type such as LayerID's VT_BSTR.
      if (e.tdesc.vt == VT_PTR) {
        EXPECT_EQ(e.tdesc.lptdesc->vt, row.parameters[p].pointee) << row.name << " " << p;
      }
      // The mask keeps only direction bits, so other parameter flags, such as optional, do not
      // affect the comparison.
      EXPECT_EQ(e.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FRETVAL),
                row.parameters[p].direction)
          << row.name << " parameter " << p;
    }
    vtable->ReleaseFuncDesc(f);
  }
  // LayerID has no read accessor: no member of that identifier reads it.
  for (UINT i = 0; i < count; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(vtable->GetFuncDesc(i, &f), S_OK);
    // The get and put accessors of a property share one memid and differ in invkind, so a getter
    // would appear as a further function with LayerID's identifier. Entry 0 of kMembers was
    // matched to LayerID by the loop above.
    if (f->memid == identity::kMembers[0].dispId) {
      EXPECT_NE(f->invkind, INVOKE_PROPERTYGET);
    }
    vtable->ReleaseFuncDesc(f);
  }
}

TEST_F(Identity, TheEventInterfaceIsADispatchInterfaceWithoutMembers) {
  const ComPtr<ITypeInfo> events = Info(DIID___VXSearch);
  ASSERT_TRUE(events);
  EXPECT_EQ(NameOf(events.get()), "__VXSearch");
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_FALSE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  // A dispatch interface can declare properties as variables instead of functions, so both kinds
  // have to be looked at.
  EXPECT_EQ(attr->cVars, 0);
  // Only what every dispatch interface has from IDispatch, nothing of its own.
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(events->GetFuncDesc(i, &f), S_OK);
    const std::string name = NameOf(events.get(), f->memid);
    EXPECT_TRUE(name == "QueryInterface" || name == "AddRef" || name == "Release" ||
                name == "GetTypeInfoCount" || name == "GetTypeInfo" || name == "GetIDsOfNames" ||
                name == "Invoke")
        << name;
    events->ReleaseFuncDesc(f);
  }
  // Released only after the loop, whose condition reads attr->cFuncs on each pass.
  events->ReleaseTypeAttr(attr);
}

// The control, created by its ProgID (the servers are registered by the test's command).
ComPtr<IUnknown> CreateControl() {
  // COM must already be initialised on the calling thread. Failures are recorded with EXPECT
  // because the function returns a value, so callers check the pointer they get, or an interface
  // taken from it, before going on.
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"DIVuravoduvaVidiz.VXSearch", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_VXSearch);
  ComPtr<IUnknown> control;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(control.put())),
            S_OK);
  return control;
}

TEST(ControlObject, AnswersForItsInterfacesAndNoOthers) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  struct Row {
    const char* name;
    IID iid;
    bool offered;
  };
  const Row rows[] = {
      {"IUnknown", IID_IUnknown, true},
      {"IDispatch", IID_IDispatch, true},
      {"_VXSearch", IID__VXSearch, true},
      {"IProvideClassInfo", IID_IProvideClassInfo, true},
      {"IProvideClassInfo2", IID_IProvideClassInfo2, true},
      {"IConnectionPointContainer", IID_IConnectionPointContainer, true},
      {"ISupportErrorInfo", IID_ISupportErrorInfo, true},
      // The standard interfaces of an ActiveX control.
      {"IOleObject", IID_IOleObject, true},
      {"IOleWindow", IID_IOleWindow, true},
      {"IOleInPlaceObject", IID_IOleInPlaceObject, true},
      {"IOleInPlaceActiveObject", IID_IOleInPlaceActiveObject, true},
      {"IOleControl", IID_IOleControl, true},
      {"IViewObject", IID_IViewObject, true},
      {"IViewObject2", IID_IViewObject2, true},
      {"IPersist", IID_IPersist, true},
      {"IPersistStreamInit", IID_IPersistStreamInit, true},
      {"IPersistPropertyBag", IID_IPersistPropertyBag, true},
      {"IQuickActivate", IID_IQuickActivate, true},
      {"IObjectSafety", kIObjectSafety, false},
      {"IObjectWithSite", IID_IObjectWithSite, false},
      // Windowless activation and storage persistence are not offered.
      {"IOleInPlaceObjectWindowless", IID_IOleInPlaceObjectWindowless, false},
      {"IViewObjectEx", IID_IViewObjectEx, false},
      {"IPersistStorage", IID_IPersistStorage, false},
      {"__VXSearch (an event interface is not offered)", DIID___VXSearch, false},
  };
  for (const Row& row : rows) {
    // Declared inside the loop so that each row starts from an empty pointer and the reference it
    // obtains is released before the next row.
    ComPtr<IUnknown> i;
    const HRESULT hr = control->QueryInterface(row.iid, reinterpret_cast<void**>(i.put()));
    EXPECT_EQ(SUCCEEDED(hr), row.offered) << row.name;
    // A refusal must be exactly E_NOINTERFACE; another failure code would tell a host that
    // something broke, not that the interface is absent.
    if (!row.offered) {
      EXPECT_EQ(hr, E_NOINTERFACE) << row.name;
    }
  }
  // Every interface leads back to one identity.
  const ComPtr<IUnknown> again =
      control.As<IProvideClassInfo2>(IID_IProvideClassInfo2).As<IUnknown>(IID_IUnknown);
  // COM promises a stable pointer only for IUnknown, which is why the comparison goes back to it;
  // pointers to an object's other interfaces may differ from one another.
  EXPECT_EQ(again.get(), control.get());
}

TEST(ControlObject, DescribesItsClassAndEventInterfaceAndTakesSinksItNeverCalls) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  const auto info = control.As<IProvideClassInfo2>(IID_IProvideClassInfo2);
  ASSERT_TRUE(info);
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(info->GetClassInfo(coclass.put()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, CLSID_VXSearch);
  coclass->ReleaseTypeAttr(attr);
  GUID source{};
  // Hosts use this shortcut to learn which event interface to connect to without walking the type
  // info, so it must name the source interface the class declares.
  ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_EQ(source, DIID___VXSearch);

  const auto container = control.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID___VXSearch, point.put()), S_OK);
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID___VXSearch);
  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, none.put()),
            CONNECT_E_NOCONNECTION);
  ComPtr<IEnumConnectionPoints> all;
  ASSERT_EQ(container->EnumConnectionPoints(all.put()), S_OK);
  ComPtr<IConnectionPoint> first, second;
  ULONG fetched = 0;
  EXPECT_EQ(all->Next(1, first.put(), &fetched), S_OK);
  // Asking for one more item gives S_FALSE at the end of the enumeration, which proves that the
  // container lists exactly one connection point.
  EXPECT_EQ(all->Next(1, second.put(), &fetched), S_FALSE);

  // A sink connects and disconnects; an object that is no sink is refused.
  const ComPtr<IDispatch> sink = control.As<IDispatch>(IID_IDispatch);
  DWORD cookie = 0;
  // The control's own IDispatch serves as the sink. The control refuses DIID___VXSearch when
  // queried, so this also shows that Advise accepts a sink offering plain IDispatch.
  ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // A cookie is good for one disconnection; using it again is reported as an unknown connection.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST(ControlObject, FailuresCrossAsAutomationErrors) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  const auto dispatch = control.As<IDispatch>(IID_IDispatch);
  ASSERT_TRUE(dispatch);
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"LayerID")};
  DISPID layerId = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &layerId), S_OK);

  // Writing a layer that is no number: DISP_E_EXCEPTION with the panel's run-time error 13.
  win::ComVariant text = win::ToComVariant(Variant("abc"));
  // Automation requires the new value of a property put to be passed as an argument named
  // DISPID_PROPERTYPUT, so the call has one argument and one named argument.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{text.get(), &named, 1, 1};
  EXCEPINFO info{};
  EXPECT_EQ(dispatch->Invoke(layerId, IID_NULL, 0x0409, DISPATCH_PROPERTYPUT, &put, nullptr, &info,
                             nullptr),
            DISP_E_EXCEPTION);
  // 0x800A0000 is the failure base for control errors and the low word is the run-time error
  // number: 0x000D is 13.
  EXPECT_EQ(info.scode, static_cast<SCODE>(0x800A000D));
  // An EXCEPINFO carries its error in either wCode or scode, and the unused one must be zero.
  EXPECT_EQ(info.wCode, 0);
  EXPECT_EQ(win::Utf8FromBstr(info.bstrDescription), "Type mismatch");
  EXPECT_EQ(win::Utf8FromBstr(info.bstrSource), "DIVuravoduvaVidiz");
  // The strings in a filled EXCEPINFO belong to the caller. SysFreeString accepts null, so a field
  // left empty needs no test.
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);

  // Reading it: the member has no get accessor.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  win::ComVariant result;
  EXPECT_EQ(dispatch->Invoke(layerId, IID_NULL, 0x0409, DISPATCH_PROPERTYGET, &none, result.put(),
                             nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);

  // Through the vtable: the HRESULT of error 13 and an error object with its texts.
  const auto vtable = control.As<_VXSearch>(IID__VXSearch);
  ASSERT_TRUE(vtable);
  EXPECT_EQ(vtable->put_LayerID(win::Bstr(std::string_view("abc")).get()),
            static_cast<HRESULT>(0x800A000D));
  ComPtr<IErrorInfo> error;
  // GetErrorInfo hands over the calling thread's error object and clears it. It must follow the
  // failed call directly, since another COM call in between could replace the object; S_FALSE
  // would mean there was none.
  ASSERT_EQ(GetErrorInfo(0, error.put()), S_OK);
  Bstr description, source;
  error->GetDescription(description.put());
  error->GetSource(source.put());
  EXPECT_EQ(description.Utf8(), "Type mismatch");
  EXPECT_EQ(source.Utf8(), "DIVuravoduvaVidiz");
  const auto support = control.As<ISupportErrorInfo>(IID_ISupportErrorInfo);
  // Callers are expected to ask this before relying on an error object, because one might
  // otherwise be left over from some other call.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__VXSearch), S_OK);
}

TEST(ControlObject, SafeStringDoublesTheQuotesInTheCallersVariable) {
  const ComPtr<IUnknown> control = CreateControl();
  const auto dispatch = control.As<IDispatch>(IID_IDispatch);
  ASSERT_TRUE(dispatch);
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"SafeString")};
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &id), S_OK);
  win::ComVariant variable = win::ToComVariant(Variant("O'Neil \"Q\""));
  VARIANT byRef;
  VariantInit(&byRef);
  // This is how a script engine passes a variable by reference: the argument points at the
  // caller's VARIANT instead of holding a copy. byRef owns nothing, so it is not cleared, and
  // variable must outlive the call.
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = variable.get();
  DISPPARAMS params{&byRef, nullptr, 1, 0};
  win::ComVariant result;
  ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0x0409, DISPATCH_METHOD, &params, result.put(), nullptr,
                             nullptr),
            S_OK);
  // Single and double quotes are both doubled: the ten characters hold one apostrophe and two
  // double quotes, so thirteen come back. The next check finds the same text in the caller's
  // variable, so the call both returns it and writes it through the reference.
  EXPECT_EQ(win::FromComVariant(*result.get()), Variant("O''Neil \"\"Q\"\""));
  EXPECT_EQ(win::FromComVariant(*variable.get()), Variant("O''Neil \"\"Q\"\""));
}

TEST(ControlObject, TheLibraryCanUnloadOnceNoObjectIsLeft) {
  using CanUnload = HRESULT(STDAPICALLTYPE*)();
  {
    // The control lives only in this inner block; its release at the closing brace is what the
    // second half of the test depends on.
    const ComPtr<IUnknown> control = CreateControl();
    ASSERT_TRUE(control);
    // GetModuleHandleW adds no reference to the module. The second lookup still finds it after the
    // release, because COM keeps a server loaded until it is asked to free unused libraries.
    const HMODULE module = GetModuleHandleW(L"DIVuravoduvaVidiz.ocx");
    ASSERT_NE(module, nullptr);
    const auto canUnload = reinterpret_cast<CanUnload>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  const HMODULE module = GetModuleHandleW(L"DIVuravoduvaVidiz.ocx");
  ASSERT_NE(module, nullptr);
  const auto canUnload = reinterpret_cast<CanUnload>(GetProcAddress(module, "DllCanUnloadNow"));
  // The answer covers the whole process, so an object leaked by an earlier test in the same run
  // would make this fail too.
  EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
}  // namespace vx
