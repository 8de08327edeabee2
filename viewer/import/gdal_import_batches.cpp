#include "viewer/import/gdal_import_batches.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_recordbatch.h>
#include <ogrsf_frmts.h>

#include "viewer/import/gdal_errors.h"
#include "viewer/import/gdal_field_text.h"
#include "viewer/import/gdal_import_geometry.h"
#include "viewer/tree/attribute_text.h"

namespace vx::viewer {

namespace {

// Features per batch: small enough that the batches in flight hold a few megabytes, large
// enough that a batch's thread outweighs starting it.
constexpr int kBatchRows = 8192;

// How a field's typed column is read.
enum class ColumnKind : std::uint8_t { Int64, Int32, Int16, Real, Text, LargeText };

// The Arrow format a field of `field`'s type comes in, and how it is read; nullopt for a type
// whose column would not give the feature's text.
std::optional<std::pair<std::string_view, ColumnKind>> ExpectedColumn(const OGRFieldDefn& field) {
  switch (field.GetType()) {
    case OFTInteger:
      // GDAL 3.6's GeoPackage stream sets the bits of a boolean column wrongly.
      if (field.GetSubType() == OFSTBoolean) return std::nullopt;
      if (field.GetSubType() == OFSTInt16) return std::pair{"s", ColumnKind::Int16};
      return std::pair{"i", ColumnKind::Int32};
    case OFTInteger64:
      return std::pair{"l", ColumnKind::Int64};
    case OFTReal:
      if (field.GetSubType() == OFSTFloat32) return std::nullopt;
      return std::pair{"g", ColumnKind::Real};
    case OFTString:
      return std::pair{"u", ColumnKind::Text};
    default:
      return std::nullopt;
  }
}

// Owners of the Arrow C structures: each is released once, when its owner goes.
struct OwnedArray {
  ArrowArray array{};
  OwnedArray() = default;
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  ~OwnedArray() {
    if (array.release) array.release(&array);
  }
};
struct OwnedSchema {
  ArrowSchema schema{};
  OwnedSchema() = default;
  OwnedSchema(const OwnedSchema&) = delete;
  OwnedSchema& operator=(const OwnedSchema&) = delete;
  ~OwnedSchema() {
    if (schema.release) schema.release(&schema);
  }
};
struct OwnedStream {
  ArrowArrayStream stream{};
  OwnedStream() = default;
  OwnedStream(const OwnedStream&) = delete;
  OwnedStream& operator=(const OwnedStream&) = delete;
  ~OwnedStream() {
    if (stream.release) stream.release(&stream);
  }
};

// One column of a batch.
class ColumnView {
 public:
  explicit ColumnView(const ArrowArray* array) : a_(array) {}

  // Whether row `i` holds a value.
  bool Valid(std::int64_t i) const {
    const auto* bits = static_cast<const std::uint8_t*>(a_->buffers[0]);
    if (!bits || a_->null_count == 0) return true;
    i += a_->offset;
    return (bits[i >> 3] >> (i & 7)) & 1;
  }
  // The fixed-width value of row `i`.
  template <typename T>
  T Value(std::int64_t i) const {
    T value;
    std::memcpy(&value, static_cast<const char*>(a_->buffers[1]) + (a_->offset + i) * sizeof(T),
                sizeof(T));
    return value;
  }
  // The bytes of row `i` of a text or binary column with 32-bit (or, `large`, 64-bit) offsets.
  std::string_view Bytes(std::int64_t i, bool large = false) const {
    const auto* data = static_cast<const char*>(a_->buffers[2]);
    i += a_->offset;
    std::int64_t begin, end;
    if (large) {
      const auto* offsets = static_cast<const std::int64_t*>(a_->buffers[1]);
      begin = offsets[i];
      end = offsets[i + 1];
    } else {
      const auto* offsets = static_cast<const std::int32_t*>(a_->buffers[1]);
      begin = offsets[i];
      end = offsets[i + 1];
    }
    return {data + begin, static_cast<std::size_t>(end - begin)};
  }

 private:
  const ArrowArray* a_;
};

// A field's column in the stream.
struct FieldColumn {
  ColumnKind kind;
  const OGRFieldDefn* defn;  // the field (for the reals' format)
  int index;                 // the field's index in the layer
  bool text;                 // a text field: its value is escaped
};

// Reads a little-endian double at `p`.
double ReadDouble(const char* p) {
  double value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Reads a little-endian 32-bit unsigned number at `p`.
std::uint32_t ReadUint32(const char* p) {
  std::uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

struct LayerBatches::State {
  OGRLayer* layer = nullptr;
  OGRFeatureDefn* defn = nullptr;
  Settings settings;
  std::size_t fieldCount = 0;
  std::vector<FieldColumn> columns;        // per field, in the layer's order
  bool hasGeometry = false;                // the stream carries a geometry column after the fields
  OwnedStream stream;                      // the layer's stream
  std::unique_ptr<OwnedArray> firstBatch;  // read by Open, not yet handed to Run
  std::mutex scratchLock;                  // guards making and dropping scratch features

  // The next batch, or null at the end. Throws BatchReadError.
  std::unique_ptr<OwnedArray> Next();
  // The features of `batch`, whose first feature is feature `first` of the layer.
  PreparedBatch Prepare(const OwnedArray& batch, std::int64_t first, std::string_view key);
  // Appends the text a feature read gives for field `c` of row `i`; `scratch` is a feature to
  // hand a real to GDAL's own formatting, made when first needed.
  void AppendValue(std::string& out, const FieldColumn& c, const ColumnView& column, std::int64_t i,
                   std::unique_ptr<OGRFeature>& scratch);
};

LayerBatches::LayerBatches(std::unique_ptr<State> state) : state_(std::move(state)) {}

LayerBatches::~LayerBatches() = default;

std::unique_ptr<LayerBatches> LayerBatches::Open(OGRLayer& layer, const Settings& settings) {
  if (!layer.TestCapability(OLCFastGetArrowStream)) return nullptr;
  auto state = std::make_unique<State>();
  state->layer = &layer;
  state->defn = layer.GetLayerDefn();
  state->settings = settings;
  state->fieldCount = static_cast<std::size_t>(state->defn->GetFieldCount());
  std::vector<std::string_view> formats;
  for (int i = 0; i < state->defn->GetFieldCount(); ++i) {
    const OGRFieldDefn* field = state->defn->GetFieldDefn(i);
    const auto expected = ExpectedColumn(*field);
    if (!expected) return nullptr;
    formats.push_back(expected->first);
    state->columns.push_back({expected->second, field, i, field->GetType() == OFTString});
  }
  layer.ResetReading();
  char** options =
      CSLSetNameValue(nullptr, "MAX_FEATURES_IN_BATCH", std::to_string(kBatchRows).c_str());
  const bool opened = layer.GetArrowStream(&state->stream.stream, options);
  CSLDestroy(options);
  if (!opened) return nullptr;
  OwnedSchema schema;
  ArrowArrayStream& stream = state->stream.stream;
  if (stream.get_schema(&stream, &schema.schema) != 0) return nullptr;
  // The columns must be the FID, the fields in order and the geometries, as expected.
  const ArrowSchema& s = schema.schema;
  const int geometries = state->defn->GetGeomFieldCount();
  const auto fields = static_cast<std::int64_t>(state->fieldCount);
  if (std::string_view(s.format) != "+s" || s.n_children != 1 + fields + geometries) return nullptr;
  const std::string_view fidName =
      *layer.GetFIDColumn() ? std::string_view(layer.GetFIDColumn()) : "OGC_FID";
  if (std::string_view(s.children[0]->format) != "l" || s.children[0]->name != fidName)
    return nullptr;
  for (std::int64_t i = 0; i < fields; ++i) {
    const ArrowSchema& child = *s.children[1 + i];
    const std::string_view format(child.format);
    const OGRFieldDefn* field = state->defn->GetFieldDefn(static_cast<int>(i));
    if (std::string_view(child.name) != field->GetNameRef()) return nullptr;
    if (format == "U" && formats[static_cast<std::size_t>(i)] == "u") {
      state->columns[static_cast<std::size_t>(i)].kind = ColumnKind::LargeText;
    } else if (format != formats[static_cast<std::size_t>(i)]) {
      return nullptr;
    }
  }
  if (geometries > 0) {
    const std::string_view format(s.children[1 + fields]->format);
    if (format != "z") return nullptr;
    state->hasGeometry = true;
  }
  // Whether the stream reads this layer at all is what its first batch tells (empty batches are
  // passed over); where it cannot, the feature reads can, and they report a failure of the
  // source itself.
  try {
    do {
      state->firstBatch = state->Next();
    } while (state->firstBatch && state->firstBatch->array.length == 0);
  } catch (const BatchReadError&) {
    return nullptr;
  }
  return std::unique_ptr<LayerBatches>(new LayerBatches(std::move(state)));
}

std::unique_ptr<OwnedArray> LayerBatches::State::Next() {
  auto batch = std::make_unique<OwnedArray>();
  ArrowArrayStream& s = stream.stream;
  const ErrorCapture errors;
  if (s.get_next(&s, &batch->array) != 0) {
    const char* message = s.get_last_error(&s);
    throw BatchReadError(message && *message ? message : "the stream ended with an error");
  }
  if (!batch->array.release) return nullptr;
  // A stream whose query failed reports the failure and hands out an empty batch in place of
  // each batch it could not read, and never ends (GDAL 3.6's GeoPackage stream on a table whose
  // FID, fields and geometry outnumber SQLite's function arguments, or on a page it cannot
  // read). An empty batch is also what a stretch of deleted FIDs gives, but without a failure.
  if (batch->array.length == 0 && errors.Failed()) throw BatchReadError(errors.Message());
  if (batch->array.n_children !=
      1 + static_cast<std::int64_t>(fieldCount) + (defn->GetGeomFieldCount()))
    throw BatchReadError("a batch does not hold the columns of the layer");
  return batch;
}

std::optional<std::int64_t> LayerBatches::FirstFid() {
  const State& s = *state_;
  if (!s.firstBatch) return std::nullopt;
  const ColumnView fid(s.firstBatch->array.children[0]);
  return fid.Valid(0) && fid.Value<std::int64_t>(0) != OGRNullFID ? fid.Value<std::int64_t>(0) : 0;
}

void LayerBatches::State::AppendValue(std::string& out, const FieldColumn& c,
                                      const ColumnView& column, std::int64_t i,
                                      std::unique_ptr<OGRFeature>& scratch) {
  char buffer[24];
  const auto number = [&](std::int64_t value) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
  };
  switch (c.kind) {
    case ColumnKind::Int64:
      return number(column.Value<std::int64_t>(i));
    case ColumnKind::Int32:
      return number(column.Value<std::int32_t>(i));
    case ColumnKind::Int16:
      return number(column.Value<std::int16_t>(i));
    case ColumnKind::Real: {
      const double value = column.Value<double>(i);
      if (AppendRealText(out, *c.defn, value)) return;
      if (!scratch) {
        const std::lock_guard lock(scratchLock);
        scratch = std::make_unique<OGRFeature>(defn);
      }
      scratch->SetField(c.index, value);
      out += scratch->GetFieldAsString(c.index);
      return;
    }
    case ColumnKind::Text:
    case ColumnKind::LargeText: {
      std::string_view text = column.Bytes(i, c.kind == ColumnKind::LargeText);
      // A feature's text ends at its first NUL.
      if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text =
            text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
      if (c.text)
        AppendXmlEscaped(out, text);
      else
        out += text;
      return;
    }
  }
}

PreparedBatch LayerBatches::State::Prepare(const OwnedArray& batch, std::int64_t first,
                                           std::string_view key) {
  // GDAL's messages from this thread (a geometry that GEOS cannot place) stay off the console,
  // as they do on the loading thread.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  struct PopHandler {
    ~PopHandler() { CPLPopErrorHandler(); }
  } popHandler;

  const ArrowArray& root = batch.array;
  const std::int64_t rows = root.length;
  PreparedBatch out{first, FeatureBatch(settings.layout, fieldCount), {}, {}};
  out.fids.reserve(static_cast<std::size_t>(rows));
  out.features.Reserve(static_cast<std::size_t>(rows),
                       static_cast<std::size_t>(rows) * (fieldCount * 8 + 48));
  const ColumnView fidColumn(root.children[0]);
  std::vector<ColumnView> fieldColumns;
  for (std::size_t f = 0; f < fieldCount; ++f)
    fieldColumns.emplace_back(root.children[1 + f]);
  const ColumnView geometryColumn(hasGeometry ? root.children[1 + fieldCount] : nullptr);
  const bool labelled = settings.labelField >= 0;
  if (labelled) out.labels.reserve(static_cast<std::size_t>(rows));

  std::unique_ptr<OGRFeature> scratch;
  std::string values;                   // the row's values, escaped, side by side
  std::vector<std::size_t> ends;        // where each ends in `values`
  std::vector<std::string_view> views;  // the values
  std::vector<std::uint8_t> wkb;        // the row's geometry, when kept as WKB
  std::string id(key);
  id += ':';
  const std::size_t idStem = id.size();
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::int64_t fid = fidColumn.Valid(i) && fidColumn.Value<std::int64_t>(i) != OGRNullFID
                                 ? fidColumn.Value<std::int64_t>(i)
                                 : first + i;
    out.fids.push_back(fid);

    // The position and geometry: a plain point read straight from its bytes, anything else
    // (other geometries, an empty point, big-endian bytes) made a geometry first.
    Position at;
    GeometryRef geometry{GeometryKind::None, false};
    wkb.clear();
    if (hasGeometry && geometryColumn.Valid(i)) {
      const std::string_view bytes = geometryColumn.Bytes(i);
      const bool littleEndian = !bytes.empty() && bytes[0] == 1;
      const std::uint32_t type = bytes.size() >= 5 ? ReadUint32(bytes.data() + 1) : 0;
      double x = 0, y = 0;
      bool plain = false;
      if (littleEndian &&
          ((type == 1 && bytes.size() == 21) || (type == 1001 && bytes.size() == 29))) {
        x = ReadDouble(bytes.data() + 5);
        y = ReadDouble(bytes.data() + 13);
        plain = !std::isnan(x) && !std::isnan(y);
      }
      if (plain) {
        at = {x, y, type == 1001 ? ReadDouble(bytes.data() + 21) : 0.0};
        geometry = {GeometryKind::Position, type == 1001};
        if (settings.swapXY) std::swap(at.x, at.y);
      } else {
        OGRGeometry* made = nullptr;
        if (OGRGeometryFactory::createFromWkb(bytes.data(), nullptr, &made, bytes.size()) !=
            OGRERR_NONE) {
          delete made;
          made = nullptr;
        }
        const std::unique_ptr<OGRGeometry> g(made);
        at = PositionOf(g.get());
        if (settings.swapXY) std::swap(at.x, at.y);
        geometry = KeepGeometry(g.get(), settings.swapXY, wkb);
      }
    }

    values.clear();
    ends.clear();
    for (std::size_t f = 0; f < fieldCount; ++f) {
      if (fieldColumns[f].Valid(i)) AppendValue(values, columns[f], fieldColumns[f], i, scratch);
      ends.push_back(values.size());
    }
    views.clear();
    for (std::size_t f = 0, begin = 0; f < fieldCount; begin = ends[f++])
      views.emplace_back(values.data() + begin, ends[f] - begin);
    if (labelled) {
      std::string& label = out.labels.emplace_back();
      const auto f = static_cast<std::size_t>(settings.labelField);
      if (fieldColumns[f].Valid(i)) {
        FieldColumn raw = columns[f];
        raw.text = false;
        AppendValue(label, raw, fieldColumns[f], i, scratch);
      }
    }

    id.resize(idStem);
    char buffer[24];
    id.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, fid).ptr);
    out.features.Add({id, {at.x, at.y, at.z}, settings.layout, std::nullopt, views, geometry, wkb});
  }
  if (scratch) {
    const std::lock_guard lock(scratchLock);
    scratch.reset();
  }
  out.features.Seal();
  return out;
}

void LayerBatches::Run(std::string_view key, const std::function<void(PreparedBatch&)>& take) {
  State& s = *state_;
  if (!s.firstBatch) return;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  const std::string keyText(key);

  // The reading thread reads the batches and starts a task for each; this thread takes the
  // tasks' results in order. At most `threads` batches are in flight.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::future<PreparedBatch>> ready;  // tasks started, in order
  bool ended = false;                            // no more tasks will come
  bool stop = false;                             // this thread has given up
  std::optional<std::string> failure;            // the read error that ended the stream

  const auto start = [&](std::unique_ptr<OwnedArray> batch, std::int64_t first) {
    std::shared_ptr<const OwnedArray> owned(std::move(batch));
    return std::async(std::launch::async,
                      [&s, owned, first, &keyText] { return s.Prepare(*owned, first, keyText); });
  };
  std::thread reader([&] {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    std::int64_t first = 0;
    try {
      std::unique_ptr<OwnedArray> batch = std::move(s.firstBatch);
      while (batch) {
        const std::int64_t rows = batch->array.length;
        std::future<PreparedBatch> task = start(std::move(batch), first);
        first += rows;
        {
          std::unique_lock guard(lock);
          changed.wait(guard, [&] { return stop || ready.size() < threads; });
          if (stop) break;
          ready.push_back(std::move(task));
        }
        changed.notify_all();
        batch = s.Next();
      }
    } catch (const BatchReadError& e) {
      const std::lock_guard guard(lock);
      failure = e.what();
    } catch (const std::exception& e) {
      const std::lock_guard guard(lock);
      failure = e.what();
    }
    CPLPopErrorHandler();
    {
      const std::lock_guard guard(lock);
      ended = true;
    }
    changed.notify_all();
  });
  // However this thread leaves, the reading thread is stopped and the tasks are waited for.
  struct Join {
    std::thread& reader;
    std::mutex& lock;
    std::condition_variable& changed;
    bool& stop;
    std::deque<std::future<PreparedBatch>>& ready;
    ~Join() {
      {
        const std::lock_guard guard(lock);
        stop = true;
      }
      changed.notify_all();
      reader.join();
      ready.clear();  // each waits for its task
    }
  } join{reader, lock, changed, stop, ready};

  for (;;) {
    std::future<PreparedBatch> task;
    {
      std::unique_lock guard(lock);
      changed.wait(guard, [&] { return ended || !ready.empty(); });
      if (ready.empty()) break;
      task = std::move(ready.front());
      ready.pop_front();
    }
    changed.notify_all();
    PreparedBatch batch = task.get();
    take(batch);
  }
  if (failure) throw BatchReadError(*failure);
}

}  // namespace vx::viewer
