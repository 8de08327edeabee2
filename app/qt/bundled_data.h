// The data files that come with the viewer (the sample, the basemap): where the program looks
// for them, installed (../share/vxsearch/ beside the program, or the program's own folder) or
// in the source tree's data/ folder when it runs from the build.
#pragma once

#include <QString>
#include <QStringList>

namespace vx::qt {

// The bundled sample: its file name and what the viewer calls it.
inline constexpr const char* kSampleFile = "world-cities-2000.geojson";
inline constexpr const char* kSampleCaption = "Open the sample (2,000 world cities)";

// The places bundled file `file` may be, in the order they are tried.
QStringList BundledDataPaths(const QString& file);
// The first of them that is a file; empty when there is none.
QString FindBundledFile(const QString& file);

}  // namespace vx::qt
