/*
 * Creates COM objects by ProgID and registers factories that wrap them in adapters. Registering
 * creates nothing: COM has to be initialised on the thread that later runs a factory. An unknown
 * ProgID, a failed creation and a missing interface all raise the same error.
 */
#include "platform/win/platform_objects.h"

#include <string>

#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/win/dispatch_script_control.h"
#include "platform/win/msxml_document.h"
#include "platform/win/text.h"
#include "platform/xml.h"

namespace vx::win {

ComPtr<IUnknown> CreateComObject(std::string_view progId) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(WideFromUtf8(progId).c_str(), &clsid))) Raise(err::kCantCreateObject);
  ComPtr<IUnknown> object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IUnknown, reinterpret_cast<void**>(object.put()))) ||
      !object)
    Raise(err::kCantCreateObject);
  return object;
}

void RegisterPlatformObjects(ObjectRegistry& registry) {
  registry.Register(kXmlDocumentProgId, [] {
    // The IUnknown is temporary and released at the end of this statement; the queried interface
    // holds its own reference, which moves into the adapter.
    auto document = CreateComObject(kXmlDocumentProgId).As<IXMLDOMDocument>(IID_IXMLDOMDocument);
    if (!document) Raise(err::kCantCreateObject);
    return std::make_shared<MsxmlDocument>(std::move(document));
  });
  registry.Register(script::kScriptControlProgId, [] {
    auto control = CreateComObject(script::kScriptControlProgId).As<IDispatch>();
    if (!control) Raise(err::kCantCreateObject);
    return std::make_shared<DispatchScriptControl>(std::move(control));
  });
}

}  // namespace vx::win
