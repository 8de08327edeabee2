// The land drawn under the data: polygons read once from a dataset of longitude/latitude
// (the bundled world land of Natural Earth), shown in the map's coordinate system.
#pragma once

#include <QPolygonF>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "viewer/host/map_window.h"

namespace vx::qt {

// The basemap's file name, as the build puts it beside the sample and an install beside the
// program's data.
inline constexpr const char* kBasemapFile = "world-land-110m.topojson";

// A longitude/latitude ring as it is drawn: a ring that crosses the antimeridian (a step of
// more than 180 degrees from one vertex to the next) made continuous and drawn on both sides of
// it; one that circles a pole closed along the pole's latitude. Other rings stay as they are.
std::vector<QPolygonF> UnwrapRing(const QPolygonF& ring);

// The coast of an unwrapped ring (see UnwrapRing): its edges as polylines, without the ones
// along a cut at the antimeridian (both ends on the 180th meridian) or along a pole.
std::vector<QPolygonF> CoastOf(const QPolygonF& ring);

class Basemap {
 public:
  // Reads the polygons of the first layer of `path`, taken as longitude/latitude; throws
  // viewer::SourceError when it cannot be read.
  static Basemap Read(const std::string& path);
  // The basemap found where the viewer looks for it: $VX_BASEMAP, beside the program
  // (../share/vxsearch/ or the program's folder), then the source tree's data/ folder; nullopt
  // when none can be read.
  static std::optional<Basemap> Find();

  // Shows the polygons in the coordinate system `wkt` (empty or geographic: longitude/latitude
  // as read): the land within the system's area of use (see basemap.cpp), transformed once for
  // each system. Points that cannot be transformed are left out.
  void Project(const std::string& wkt);
  // The rings (outer rings and holes alike) in map units, and their coasts.
  const std::vector<QPolygonF>& Rings() const { return rings_; }
  const std::vector<QPolygonF>& Coasts() const { return coasts_; }
  // Their bounds; nullopt when there are none.
  std::optional<viewer::Extent> Bounds() const;
  // The coordinate system the rings are in (empty: longitude/latitude).
  const std::string& Wkt() const { return wkt_; }

 private:
  struct Projected {
    std::vector<QPolygonF> rings, coasts;
  };

  std::vector<QPolygonF> lonLat_;  // as read
  std::vector<QPolygonF> lonLatCoasts_;
  std::vector<QPolygonF> rings_;  // in map units
  std::vector<QPolygonF> coasts_;
  std::string wkt_;
  std::map<std::string, Projected> projected_;  // by coordinate system, once each
};

}  // namespace vx::qt
