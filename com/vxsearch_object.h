// The control's COM object: the panel (VXSearch) behind its default interface _VXSearch, which
// clients call through IDispatch (the type library's ITypeInfo::Invoke) or its vtable, with
// IProvideClassInfo2, a connection point for its event interface __VXSearch (which raises
// nothing) and error objects for its failures; and the standard interfaces an ActiveX container
// creates, sites, activates, draws, sizes and persists a control through: IOleObject,
// IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IViewObject2, IPersistStreamInit and
// IPersistPropertyBag (the control persists nothing) and IQuickActivate. It offers no other
// interface; in particular no IObjectSafety, so it is not marked safe for scripting or for
// initialization.
#pragma once

#include <memory>
#include <optional>

// clang-format off
#include "platform/win/win32.h"
#include <DIVuravoduvaVidiz.h>
// clang-format on
#include "com/panel_window.h"
#include "control/vxsearch.h"
#include "platform/error.h"
#include "platform/objects.h"
#include "platform/win/com_object.h"
#include "platform/win/com_ptr.h"
#include "platform/win/connection_point.h"
#include "platform/win/win32_ui.h"

namespace vx::com {

// The OLEMISC flags of the control, registered under MiscStatus and answered by
// IOleObject::GetMiscStatus: set the client site first, activate when visible, inside-out,
// cannot be linked inside, recompose on resize.
inline constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
                                     OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                     OLEMISC_RECOMPOSEONRESIZE;

class VXSearchObject final
    : public win::ComObject<_VXSearch, IProvideClassInfo2, IConnectionPointContainer,
                            ISupportErrorInfo, IOleObject, IOleInPlaceObject,
                            IOleInPlaceActiveObject, IOleControl, IViewObject2, IPersistStreamInit,
                            IPersistPropertyBag, IQuickActivate> {
 public:
  // Creates the panel, which creates and connects to the host; its failure is raised.
  VXSearchObject();
  ~VXSearchObject() override;

  // IUnknown: the ComObject's, each request written to the interface log when one is kept.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

  // _VXSearch
  STDMETHODIMP put_LayerID(BSTR rhs) override;
  STDMETHODIMP SafeString(VARIANT* s, BSTR* result) override;

  // IDispatch, through the type library.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* info, UINT* argumentError) override;

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* out) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // ISupportErrorInfo
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

  // IOleObject (ole_object.cpp)
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override;
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD connection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

  // IOleControl (ole_object.cpp)
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(MSG* message) override;
  STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject (in_place.cpp)
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override;
  STDMETHODIMP TranslateAccelerator(LPMSG message) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
  STDMETHODIMP EnableModeless(BOOL enable) override;

  // IViewObject, IViewObject2 (view_object.cpp)
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                    HDC targetDc, HDC dc, LPCRECTL bounds, LPCRECTL windowBounds,
                    BOOL(STDMETHODCALLTYPE* keepGoing)(ULONG_PTR),
                    ULONG_PTR keepGoingArgument) override;
  STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                           HDC targetDc, LOGPALETTE** colors) override;
  STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  STDMETHODIMP Unfreeze(DWORD freeze) override;
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, LPSIZEL size) override;

  // IPersist, IPersistStreamInit, IPersistPropertyBag, IQuickActivate (persistence.cpp)
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
  STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  STDMETHODIMP SetContentExtent(LPSIZEL size) override;
  STDMETHODIMP GetContentExtent(LPSIZEL size) override;

 private:
  // Runs a member's body: its RuntimeError becomes the member's failure, kept for Invoke.
  template <typename F>
  HRESULT Member(F&& body);

  // In-place activation through the client site (`site` when the control has none yet): the
  // panel's windows made in the site's window at the site's position, and with `uiActive` the
  // control made the active object of the site's frame and given the focus.
  HRESULT ActivateInPlace(IOleClientSite* site, bool uiActive);
  // The control's size in HIMETRIC units; a change of it without a window of the panel's runs
  // the panel's resize.
  void SetSize(const SIZEL& himetric);
  // The panel's windows, also when the control is not active: made hidden to draw from.
  PanelWindow& WindowToDraw();

  ObjectRegistry registry_;
  win::Win32Ui ui_;
  std::unique_ptr<VXSearch> panel_;
  win::Connections events_;
  std::optional<RuntimeError> failure_;  // the error of the member call under way

  // The container's side.
  win::ComPtr<IOleClientSite> site_;
  win::ComPtr<IOleInPlaceSite> inPlaceSite_;
  win::ComPtr<IOleInPlaceFrame> frame_;
  win::ComPtr<IOleInPlaceUIWindow> uiWindow_;
  win::ComPtr<IOleAdviseHolder> adviseHolder_;
  win::ComPtr<IAdviseSink> viewSink_;
  DWORD viewAspects_ = 0;
  DWORD viewFlags_ = 0;
  // The control's state in the container.
  SIZEL extent_;  // HIMETRIC
  bool inPlaceActive_ = false;
  bool uiActive_ = false;
  std::unique_ptr<PanelWindow> window_;     // while in-place active
  std::unique_ptr<PanelWindow> drawnFrom_;  // hidden, for drawing while not active
};

}  // namespace vx::com
