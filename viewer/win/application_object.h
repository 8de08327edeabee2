// The reference viewer as a COM server: its main object "Kestrane.Application" with the host
// interfaces (IKXRender, IKXWindow, IKXCreator, IKXTree), the driving interface a client uses in
// place of the viewer's window (IKXApplication), and its events through a connection point. One
// viewer per process: every creation of the class is this same viewer, as a running
// application is to the controls it hosts.
#pragma once

#include <map>
#include <memory>

#include "host/win/kestrane_com.h"
#include "platform/win/com_object.h"
#include "platform/win/connection_point.h"
#include "viewer/host/viewer_host.h"

namespace vx::viewer::win {

// The process's viewer.
const std::shared_ptr<ViewerHost>& ProcessViewer();

class ApplicationObject final
    : public vx::win::ComObject<IKXApplication, IKXRender, IKXWindow, IKXCreator, IKXTree,
                                IConnectionPointContainer, ISupportErrorInfo> {
 public:
  explicit ApplicationObject(std::shared_ptr<ViewerHost> host);
  ~ApplicationObject() override;

  // IDispatch for every dual interface: the type library's Invoke on the interface asked.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* info, UINT* argumentError) override;

  // IKXApplication
  STDMETHODIMP LoadScene(BSTR path) override;
  STDMETHODIMP FindLayer(BSTR name, long* item) override;
  STDMETHODIMP SetViewSize(long width, long height) override;
  STDMETHODIMP SetMousePosition(long x, long y) override;
  STDMETHODIMP LeftButtonDown(long x, long y) override;
  STDMETHODIMP RightButtonDown(long x, long y) override;
  STDMETHODIMP RenderFrame(VARIANT_BOOL* drawn) override;
  STDMETHODIMP TreeText(BSTR* text) override;
  STDMETHODIMP EditSetText(BSTR* text) override;
  STDMETHODIMP Clear() override;
  STDMETHODIMP DrawView(long dc) override;
  STDMETHODIMP StateText(BSTR* text) override;
  STDMETHODIMP ShownCursorFile(BSTR* path) override;

  // IKXRender (SetParam is shared with nothing: IKXItem is another object)
  STDMETHODIMP SetRenderLock(long lock) override;
  STDMETHODIMP SetParam(long code, VARIANT value) override;

  // IKXWindow
  STDMETHODIMP SetMouseMode(long mode) override;
  STDMETHODIMP SetCursorFile(BSTR path) override;
  STDMETHODIMP GetMouseInfo(VARIANT* buttons, VARIANT* x, VARIANT* y) override;
  STDMETHODIMP GetViewRect(VARIANT* left, VARIANT* top, VARIANT* width, VARIANT* height) override;
  STDMETHODIMP PixelToWorld(long x, long y, VARIANT* hit, VARIANT* mapX, VARIANT* height,
                            VARIANT* mapY, VARIANT* extra) override;

  // IKXCreator
  STDMETHODIMP CreatePolygon(VARIANT kind, long a, double opacity, long b, long c, long d,
                             BSTR name, IKXPolygon** polygon) override;
  STDMETHODIMP ObjectIDToItemID(BSTR objectId, long* item) override;

  // IKXTree
  STDMETHODIMP GetNextItem(long item, long relation, long* next) override;
  STDMETHODIMP IsGroup(long item, long* group) override;
  STDMETHODIMP GetObject(long item, IDispatch** object) override;
  STDMETHODIMP FindItem(BSTR name, long* item) override;
  STDMETHODIMP CreateGroup(BSTR name, long parent, long* item) override;
  STDMETHODIMP CreateSubGroup(BSTR name, long parent, long* item) override;
  STDMETHODIMP MoveItem(long item, long newParent) override;
  STDMETHODIMP DeleteItem(long item) override;
  STDMETHODIMP SetVisibility(long item, long visible) override;
  STDMETHODIMP GetClientData(long item, BSTR key, BSTR* text) override;
  STDMETHODIMP SetClientData(long item, BSTR key, BSTR text) override;
  STDMETHODIMP GetLayer(long item, IKXItem** layer) override;
  STDMETHODIMP EditItems(VARIANT items) override;
  STDMETHODIMP EnableTreeUpdates(long enable) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // ISupportErrorInfo
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

 private:
  std::shared_ptr<ViewerHost> host_;
  vx::win::Connections events_;
  std::map<DWORD, std::shared_ptr<KXEvents>> sinks_;  // the connected clients' receivers
};

}  // namespace vx::viewer::win
