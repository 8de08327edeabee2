// A generated layer of features with ten fields (even fields numeric, odd ones text) in the
// reference viewer, with the panel beside it, for the benchmarks.
#pragma once

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"

namespace bench {

inline constexpr int kFields = 10;

// A host with one layer of `n` generated features, and a panel beside it.
struct Fixture {
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
  vx::ItemId layer = 0;
  std::vector<std::string> texts;
  std::size_t valueBytes = 0;  // bytes of every cell the table holds

  explicit Fixture(int n) {
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
    layer = host->Tree().AddGroup(0, "Generated");
    texts.reserve(n);
    // Names like the real data's: about ten bytes, one in five not ASCII.
    static const char* kNames[] = {"Amsterdam", "Barcelona",  "São Paulo", "Manchester",
                                   "Marseille", "Düsseldorf", "Madrid",    "Hyderabad",
                                   "Melbourne", "Rotterdam"};
    constexpr int kNameCount = static_cast<int>(std::size(kNames));
    for (int i = 0; i < n; ++i) {
      std::string text = "<FieldsData>";
      for (int f = 0; f < kFields; ++f) {
        const std::string value = f % 2 == 0 ? std::to_string((i * 7919L + f * 104729L) % 1000000)
                                             : std::string(kNames[(i + f) % kNameCount]);
        const std::string name = "F" + std::to_string(f);
        text +=
            "<" + name + " t=\"" + (f % 2 == 0 ? "1" : "0") + ",20\">" + value + "</" + name + ">";
      }
      text += "</FieldsData>";
      const std::string id = "gen:" + std::to_string(i);
      const double x = -180 + (i % 3600) * 0.1, y = -90 + (i / 3600 % 1800) * 0.1;
      host->Tree().AddFeature(layer, id, {id, x, y, 0, text});
      texts.push_back(std::move(text));
    }
    panel->SetLayerID(std::to_string(layer));
    auto& list = panel->ListView1;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      for (int c = 1; c <= list.ColumnCount(); ++c)
        valueBytes += list.Cell(r, c).size();
  }
};

inline Fixture& FixtureFor(int n) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& f = fixtures[n];
  if (!f) f = std::make_unique<Fixture>(n);
  return *f;
}

}  // namespace bench
