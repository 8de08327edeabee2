// The control as an ActiveX container sees it, through a site of the test's own: the
// interfaces it answers for, its persistence (nothing written, nothing read), its extent and
// misc status, drawing while inactive, quick activation, and in-place activation in the site's
// window (the window placed where the site says, moved by SetObjectRects with the extent
// following, UI activation through the frame, deactivation destroying the window). The host's
// server and the control are registered by the test's command.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// clang-format off
#include "platform/win/win32.h"
#include <DIVuravoduvaVidiz.h>
// clang-format on
#include "platform/win/com_object.h"
#include "platform/win/com_ptr.h"
#include "platform/win/form_window.h"
#include "platform/win/gdi_object.h"
#include "platform/win/twips.h"

namespace vx {
namespace {

using win::ComPtr;

// The panel's design size, 11190 x 8595 twips, in HIMETRIC.
constexpr SIZEL kDesignExtent{19739, 15161};

// Uses EXPECT because gtest's ASSERT macros only work in functions that return void. A failed
// creation therefore comes back as an empty pointer, and each test checks it with ASSERT_TRUE
// before going on.
ComPtr<IUnknown> CreateControl() {
  ComPtr<IUnknown> control;
  EXPECT_EQ(CoCreateInstance(CLSID_VXSearch, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(control.put())),
            S_OK);
  return control;
}

// The MiscStatus the control's registration wrote.
DWORD RegisteredMiscStatus() {
  // A GUID's text form takes 38 characters with its braces, plus the terminator, so 40 is enough.
  wchar_t clsid[40] = {};
  StringFromGUID2(CLSID_VXSearch, clsid, 40);
  // The subkey `1` is the numeric value of DVASPECT_CONTENT, the same aspect the tests pass to
  // GetMiscStatus.
  const std::wstring key = std::wstring(L"CLSID\\") + clsid + L"\\MiscStatus\\1";
  wchar_t value[32] = {};
  // RegQueryValueW counts in bytes, so this is the array's sizeof (64), not its 32 characters.
  LONG size = sizeof(value);
  // A missing key yields 0. A comparison with this result alone could then pass against a control
  // that also answers 0, which is why the extent test checks single flags as well.
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return 0;
  return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
}

// A container's site and frame that records what the control asks of it.
class TestSite final
    : public win::ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IAdviseSinkEx> {
 public:
  TestSite(HWND window, RECT position) : window_(window), position_(position) {}

  // Counts of the calls the control makes into the site. The tests compare them after each step,
  // so an activation that is repeated or left out shows up as a wrong number.
  int canActivate = 0, activated = 0, uiActivated = 0, uiDeactivated = 0, deactivated = 0,
      shown = 0, viewChanges = 0;
  // The object last given to SetActiveObject. It is empty before UI activation and again once the
  // control passes null.
  ComPtr<IOleInPlaceActiveObject> active;

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  // COM requires an out pointer to be null when the call fails, so it is cleared before the error
  // is returned, here and in GetContainer.
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
    *m = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** c) override {
    *c = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override {
    ++shown;
    return S_OK;
  }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleWindow
  STDMETHODIMP GetWindow(HWND* w) override {
    *w = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override {
    ++canActivate;
    return S_OK;
  }
  STDMETHODIMP OnInPlaceActivate() override {
    ++activated;
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override {
    ++uiActivated;
    return S_OK;
  }
  // The control gets its own reference to the frame and has to release it; Detach hands that
  // reference over. A null document window means that the frame is also the document window.
  // Position and clip are the same rectangle, so nothing of the control is cut off, and no
  // accelerator table is offered.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    *frame = ComPtr<IOleInPlaceFrame>(this).Detach();
    *document = nullptr;
    *position = position_;
    *clip = position_;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override {
    ++uiDeactivated;
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivate() override {
    ++deactivated;
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  // The site does not answer a request for a new position. The rectangles change only when a test
  // calls SetObjectRects itself.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
  // IOleInPlaceUIWindow, IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  // Called with an object on UI activation and with null when that ends. Storing the argument as
  // it comes covers both cases.
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active = ComPtr<IOleInPlaceActiveObject>(object);
    return S_OK;
  }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE tells the control that the frame did not use the keystroke.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
  // IAdviseSink
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++viewChanges; }
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}
  STDMETHODIMP_(void) OnClose() override {}
  STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}

 private:
  // Borrowed from the SiteWindow of the test, which destroys it. It serves as the in-place parent
  // and as the frame window alike.
  HWND window_;
  // Fixed at construction: GetWindowContext goes on reporting this rectangle even after
  // SetObjectRects has moved the control.
  RECT position_;
};

// A sink of the control's event interface (which raises nothing).
class EventSink final : public win::ComObject<IDispatch> {
 public:
  // Zero means that no type information is available, which agrees with GetTypeInfo returning
  // E_NOTIMPL.
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    return S_OK;
  }
};

// A property bag that counts what is read from it and written to it.
class CountingBag final : public win::ComObject<IPropertyBag> {
 public:
  int reads = 0, writes = 0;
  // Answers as a bag without the property does, so a control that did try to read would be counted
  // and get no value.
  STDMETHODIMP Read(LPCOLESTR, VARIANT*, IErrorLog*) override {
    ++reads;
    return E_INVALIDARG;
  }
  STDMETHODIMP Write(LPCOLESTR, VARIANT*) override {
    ++writes;
    return S_OK;
  }
};

// A top-level window for the control to sit in.
class SiteWindow {
 public:
  // The system's STATIC class saves registering a window class for the test. WS_CLIPCHILDREN keeps
  // this window from painting over the control placed in it.
  SiteWindow() {
    window_ =
        CreateWindowExW(0, L"STATIC", L"site", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                        0, 0, 1000, 800, nullptr, nullptr, nullptr, nullptr);
  }
  ~SiteWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// Carries the wanted name into the enumeration callback and the match back out; `found` stays null
// when nothing matches.
struct Search {
  std::wstring name;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the first window with the name wins and later ones are
// not looked at.
BOOL CALLBACK Look(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  if (win::ControlNameOf(w) == s->name) s->found = w;
  return !s->found;
}

// The window below `root` whose control name is `name`.
HWND Named(HWND root, const std::wstring& name) {
  Search search{name};
  // EnumChildWindows also visits the children of children, so controls nested in a frame are found
  // from the panel directly.
  EnumChildWindows(root, &Look, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// `window`'s rectangle in the client coordinates of `parent`.
RECT RectIn(HWND window, HWND parent) {
  RECT r;
  GetWindowRect(window, &r);
  // A null source window means screen coordinates. The RECT is read as two POINTs, so both corners
  // are converted in one call.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(ActiveX, PersistsNothingAndStartsClean) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  const auto stream = control.As<IPersistStreamInit>();
  ASSERT_TRUE(stream);
  CLSID clsid{};
  EXPECT_EQ(stream->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_VXSearch);
  EXPECT_EQ(stream->InitNew(), S_OK);
  // S_FALSE is the answer for "not changed since the last save"; S_OK would mean dirty.
  EXPECT_EQ(stream->IsDirty(), S_FALSE);
  ULARGE_INTEGER size{};
  // A value other than zero beforehand, so that a GetSizeMax that returns S_OK without writing the
  // size is caught.
  size.QuadPart = 99;
  EXPECT_EQ(stream->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 0u);
  // Saved: not a byte written; loaded back from what was saved: fine.
  ComPtr<IStream> saved;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, saved.put()), S_OK);
  EXPECT_EQ(stream->Save(saved.get(), TRUE), S_OK);
  STATSTG stat{};
  // STATFLAG_NONAME leaves the name out of the result; otherwise Stat could allocate a string that
  // the caller must free.
  ASSERT_EQ(saved->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  LARGE_INTEGER start{};
  saved->Seek(start, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(stream->Load(saved.get()), S_OK);
  EXPECT_EQ(stream->Load(nullptr), E_POINTER);

  const auto bags = control.As<IPersistPropertyBag>();
  ASSERT_TRUE(bags);
  const auto bag = win::MakeComObject<CountingBag>();
  EXPECT_EQ(bags->InitNew(), S_OK);
  EXPECT_EQ(bags->Load(bag.get(), nullptr), S_OK);
  EXPECT_EQ(bags->Save(bag.get(), TRUE, TRUE), S_OK);
  EXPECT_EQ(bag->reads, 0);
  EXPECT_EQ(bag->writes, 0);
}

TEST(ActiveX, KeepsItsExtentAndAnswersItsMiscStatus) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  const auto object = control.As<IOleObject>();
  ASSERT_TRUE(object);
  SIZEL extent{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, kDesignExtent.cx);
  EXPECT_EQ(extent.cy, kDesignExtent.cy);
  // HIMETRIC units are hundredths of a millimetre, so this is 10 x 5 inches (2540 units to the
  // inch).
  SIZEL wanted{25400, 12700};
  EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &wanted), S_OK);
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, 25400);
  EXPECT_EQ(extent.cy, 12700);
  // The view's extent is the same; other aspects are not drawn.
  const auto view = control.As<IViewObject2>();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
  EXPECT_EQ(extent.cx, 25400);
  // `wanted` was accepted for the content aspect above, so the aspect alone is the reason for this
  // refusal.
  EXPECT_EQ(object->SetExtent(DVASPECT_ICON, &wanted), DV_E_DVASPECT);
  SIZEL negative{-1, 10};
  EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &negative), E_INVALIDARG);
  DWORD status = 0;
  ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  // Containers may read the status from the registry without creating the control, so the two
  // sources have to agree.
  EXPECT_EQ(status, RegisteredMiscStatus());
  for (const DWORD flag : {DWORD(OLEMISC_SETCLIENTSITEFIRST), DWORD(OLEMISC_ACTIVATEWHENVISIBLE),
                           DWORD(OLEMISC_INSIDEOUT), DWORD(OLEMISC_RECOMPOSEONRESIZE)})
    EXPECT_TRUE(status & flag) << std::hex << flag;
  CLSID user{};
  EXPECT_EQ(object->GetUserClassID(&user), S_OK);
  EXPECT_EQ(user, CLSID_VXSearch);
  const auto control2 = control.As<IOleControl>();
  ASSERT_TRUE(control2);
  CONTROLINFO info{};
  info.cb = sizeof(info);
  EXPECT_EQ(control2->GetControlInfo(&info), S_OK);
  EXPECT_EQ(info.cAccel, 0);
}

TEST(ActiveX, DrawsThePanelWhileInactive) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  const auto view = control.As<IViewObject2>();
  ASSERT_TRUE(view);
  const win::Dpi dpi = win::ScreenDpi();
  // At 96 dpi a pixel is 15 twips, which makes the picture 746 x 573 pixels.
  const int width = win::TwipsToPixels(11190, dpi.x), height = win::TwipsToPixels(8595, dpi.y);
  win::DibSection picture = win::CreateDib(width, height);
  ASSERT_TRUE(picture.bitmap);
  // Fills the picture with a marker colour, so that any pixel Draw leaves alone can be counted at
  // the end.
  std::fill_n(picture.bits, static_cast<std::size_t>(width) * height, 0x00123456u);
  {
    win::MemoryDc dc;
    win::SelectedObject select(dc.get(), picture.bitmap.get());
    const RECTL bounds{0, 0, width, height};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.get(), &bounds,
                         nullptr, nullptr, 0),
              S_OK);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc.get(), &bounds, nullptr,
                         nullptr, 0),
              DV_E_DVASPECT);
    // GDI may batch its drawing calls. The bits of a DIB section are only up to date for direct
    // reading after a flush.
    GdiFlush();
  }
  // Looks up a pixel by its place in the form's twips, so the same points work at any dpi. The
  // mask drops the top byte, which carries no colour.
  const auto pixel = [&](double xTwips, double yTwips) {
    const int x = win::TwipsToPixels(xTwips, dpi.x), y = win::TwipsToPixels(yTwips, dpi.y);
    return picture.bits[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its low byte, while the picture's pixels keep blue there, so the
  // channels are swapped. In the same way &H00C0FFFF& reads as 0xFFFFC0 in the picture.
  const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) |
                                static_cast<std::uint32_t>(GetBValue(face));
  // The count label's own back colour &H00C0FFFF& at its left end (its text is centred), the
  // panel's button face beside it, and no pixel left as it was before.
  EXPECT_EQ(pixel(150, 2390), 0xFFFFC0u);
  EXPECT_EQ(pixel(6000, 2390), faceRgb);
  std::size_t untouched = 0;
  for (int i = 0; i < width * height; ++i)
    untouched += (picture.bits[i] & 0xFFFFFF) == 0x123456u;
  EXPECT_EQ(untouched, 0u);
}

// One QuickActivate call does what SetClientSite, SetAdvise and the connection point's Advise
// would do separately. The test then reads each part back through the ordinary interfaces.
TEST(ActiveX, QuickActivationTakesTheSiteAndTheSinks) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  SiteWindow window;
  const auto site = win::MakeComObject<TestSite>(window.get(), RECT{0, 0, 300, 300});
  const auto events = win::MakeComObject<EventSink>();
  const auto quick = control.As<IQuickActivate>();
  ASSERT_TRUE(quick);
  QACONTAINER container{};
  container.cbSize = sizeof(container);
  container.pClientSite = site.get();
  container.pAdviseSink = site.get();
  container.pUnkEventSink = events->Unknown();
  QACONTROL answer{};
  answer.cbSize = sizeof(answer);
  ASSERT_EQ(quick->QuickActivate(&container, &answer), S_OK);
  EXPECT_EQ(answer.dwMiscStatus, RegisteredMiscStatus());
  // The cookie identifies the event connection; zero would mean that the sink was not connected.
  EXPECT_NE(answer.dwEventCookie, 0u);
  const auto object = control.As<IOleObject>();
  ComPtr<IOleClientSite> back;
  ASSERT_EQ(object->GetClientSite(back.put()), S_OK);
  EXPECT_EQ(back.get(), static_cast<IOleClientSite*>(site.get()));
  const auto view = control.As<IViewObject2>();
  ComPtr<IAdviseSink> sink;
  DWORD aspects = 0;
  ASSERT_EQ(view->GetAdvise(&aspects, nullptr, sink.put()), S_OK);
  EXPECT_EQ(sink.get(), static_cast<IAdviseSink*>(static_cast<IAdviseSinkEx*>(site.get())));
  EXPECT_EQ(aspects, static_cast<DWORD>(DVASPECT_CONTENT));
  SIZEL size{12000, 9000}, read{};
  EXPECT_EQ(quick->SetContentExtent(&size), S_OK);
  EXPECT_EQ(quick->GetContentExtent(&read), S_OK);
  EXPECT_EQ(read.cx, 12000);
  EXPECT_EQ(read.cy, 9000);
  // The container is told the view changed with the size.
  EXPECT_GE(site->viewChanges, 1);
  // Locals are destroyed in reverse order, so `control` outlives `window`. Clearing the site here
  // makes the control let go of it while the window still exists.
  object->SetClientSite(nullptr);
}

TEST(ActiveX, ActivatesInPlaceInTheSitesWindowAndFollowsItsRectangles) {
  const ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  SiteWindow window;
  const win::Dpi dpi = win::ScreenDpi();
  // The offset of 10, 20 is not zero, so a panel left at the parent's origin would fail the checks
  // below. At 96 dpi the rectangle ends at 756, 593.
  const RECT position{10, 20, 10 + win::TwipsToPixels(11190, dpi.x),
                      20 + win::TwipsToPixels(8595, dpi.y)};
  const auto site = win::MakeComObject<TestSite>(window.get(), position);
  const auto object = control.As<IOleObject>();
  ASSERT_EQ(object->SetClientSite(site.get()), S_OK);
  ASSERT_EQ(
      object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.get(), 0, window.get(), &position),
      S_OK);
  EXPECT_EQ(site->canActivate, 1);
  EXPECT_EQ(site->activated, 1);
  // In-place activation alone must not take the frame's user interface; that waits for the
  // UIACTIVATE verb further down.
  EXPECT_EQ(site->uiActivated, 0);
  EXPECT_GE(site->shown, 1);
  const auto inPlace = control.As<IOleInPlaceObject>();
  ASSERT_TRUE(inPlace);
  HWND panel = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&panel), S_OK);
  ASSERT_TRUE(IsWindow(panel));
  EXPECT_EQ(GetParent(panel), window.get());
  RECT r = RectIn(panel, window.get());
  EXPECT_EQ(r.left, position.left);
  EXPECT_EQ(r.top, position.top);
  EXPECT_EQ(r.right, position.right);
  EXPECT_EQ(r.bottom, position.bottom);
  // Its child controls are there, by name.
  for (const wchar_t* name : {L"Frame1", L"ListView1", L"NewSearch", L"Query", L"SelectAll(0)"})
    EXPECT_TRUE(Named(panel, name)) << name;

  // The container's rectangles move the window, the extent follows, the panel is laid out.
  const RECT smaller{0, 0, 600, 500};
  ASSERT_EQ(inPlace->SetObjectRects(&smaller, &smaller), S_OK);
  r = RectIn(panel, window.get());
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 500);
  SIZEL extent{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  // Pixels to HIMETRIC at 2540 units to the inch: at 96 dpi, 600 pixels give 15875 and 500 pixels
  // give 13229.
  EXPECT_EQ(extent.cx, std::lround(600 * 2540 / dpi.x));
  EXPECT_EQ(extent.cy, std::lround(500 * 2540 / dpi.y));
  const double widthTwips = win::PixelsToTwips(600, dpi.x);
  RECT list = RectIn(Named(panel, L"ListView1"), panel);
  // The list starts at the panel's left edge and is 200 twips narrower than the panel. At 96 dpi,
  // 600 pixels are 9000 twips, so its right edge lies at 8800 twips.
  EXPECT_EQ(list.right, win::TwipsToPixels(widthTwips - 200, dpi.x));

  // UI activation makes it the frame's active object; deactivation takes that back.
  ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site.get(), 0, window.get(), &smaller),
            S_OK);
  EXPECT_EQ(site->uiActivated, 1);
  // Still 1: the control was already active in place, so the second verb adds only the UI
  // activation.
  EXPECT_EQ(site->activated, 1);
  ASSERT_TRUE(site->active);
  EXPECT_EQ(site->active.get(), control.As<IOleInPlaceActiveObject>().get());
  EXPECT_EQ(inPlace->UIDeactivate(), S_OK);
  EXPECT_EQ(site->uiDeactivated, 1);
  EXPECT_FALSE(site->active);
  EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_EQ(site->deactivated, 1);
  // The window handle was taken while the control was active, so it shows that deactivation
  // destroyed that very window. GetWindow must then fail, not hand out the stale handle.
  EXPECT_FALSE(IsWindow(panel));
  HWND none = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
  EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
}

}  // namespace
}  // namespace vx
