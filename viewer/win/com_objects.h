// The objects the host's COM server hands out for tree items, over the viewer's own: a feature
// or annotation object (IKXObject), a layer or item object (IKXItem) and a polygon (IKXPolygon
// with IKXItem); and the connection of a client's event sink to the viewer.
#pragma once

#include <memory>

#include "host/kx.h"
#include "host/kx_item.h"
#include "host/kx_object.h"
#include "host/kx_polygon.h"
#include "host/win/kestrane_com.h"
#include "platform/win/com_ptr.h"

namespace vx::viewer::win {

// The COM face of the viewer's object `object`: IKXPolygon for polygons, IKXObject for feature
// and annotation objects; empty for anything else.
vx::win::ComPtr<IDispatch> ComFaceOf(const std::shared_ptr<Object>& object);
// The COM face of the viewer's item object `item`.
vx::win::ComPtr<IKXItem> ComFaceOf(const std::shared_ptr<KXItem>& item);

// The viewer's receiver for a client's event sink (a dispatch interface of _IKXEvents): each
// event is an Invoke; a failing sink's automation error is raised as a RuntimeError.
std::shared_ptr<KXEvents> EventsOf(vx::win::ComPtr<IDispatch> sink);

}  // namespace vx::viewer::win
