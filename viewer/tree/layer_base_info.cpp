/*
 * Writes a layer's schema as one line of JSON and reads it back. FormatLayerBaseInfo puts a format
 * name and a version in front of the data, and ParseLayerBaseInfo accepts only a text that carries
 * the same two constants. The reader looks up each key the writer puts out, so a key renamed on
 * one side has to change on the other too.
 */
#include "viewer/tree/layer_base_info.h"

#include <nlohmann/json.hpp>

namespace vx::viewer {

namespace {

constexpr std::string_view kFormat = "vx.layer-base-info";
constexpr int kVersion = 1;

}  // namespace

std::string FormatLayerBaseInfo(const LayerBaseInfo& info) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const LayerFieldInfo& f : info.fields) {
    fields.push_back({{"name", f.name},
                      {"xmlName", f.xmlName},
                      {"type", f.type},
                      {"code", f.code},
                      {"width", f.width},
                      {"precision", f.precision}});
  }
  const nlohmann::ordered_json doc = {
      {"format", kFormat},
      {"version", kVersion},
      {"layer", info.layer},
      {"geometry",
       {{"type", info.geometryType},
        {"wkbType", info.wkbType},
        {"hasZ", info.hasZ},
        {"hasM", info.hasM}}},
      {"srs", {{"authority", info.srsAuthority}, {"wkt", info.srsWkt}}},
      {"fields", std::move(fields)},
  };
  // Ill-formed UTF-8 in names is replaced rather than thrown on.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<LayerBaseInfo> ParseLayerBaseInfo(std::string_view text) {
  // With exceptions off, text that is not JSON yields a discarded value instead of a throw, and
  // the check below turns that into nullopt.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  try {
    if (doc.at("format").get<std::string>() != kFormat) return std::nullopt;
    if (doc.at("version").get<int>() != kVersion) return std::nullopt;
    LayerBaseInfo info;
    info.layer = doc.at("layer").get<std::string>();
    const nlohmann::json& geometry = doc.at("geometry");
    info.geometryType = geometry.at("type").get<std::string>();
    info.wkbType = geometry.at("wkbType").get<int>();
    info.hasZ = geometry.at("hasZ").get<bool>();
    info.hasM = geometry.at("hasM").get<bool>();
    const nlohmann::json& srs = doc.at("srs");
    info.srsAuthority = srs.at("authority").get<std::string>();
    info.srsWkt = srs.at("wkt").get<std::string>();
    for (const nlohmann::json& f : doc.at("fields")) {
      info.fields.push_back({f.at("name").get<std::string>(), f.at("xmlName").get<std::string>(),
                             f.at("type").get<std::string>(), f.at("code").get<int>(),
                             f.at("width").get<int>(), f.at("precision").get<int>()});
    }
    return info;
  } catch (const nlohmann::json::exception&) {
    // A missing key, or a value that get() cannot convert, throws above and ends here, so a
    // half-filled info is never returned. Extra keys are ignored.
    return std::nullopt;
  }
}

}  // namespace vx::viewer
