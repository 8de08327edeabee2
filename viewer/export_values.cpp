#include "viewer/export_values.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vx::viewer {

std::string_view NumberText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = NumberText(text);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  text = NumberText(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

void ColumnStats::Add(std::string_view value, ColumnKind kind) {
  if (value.empty()) return;
  maxBytes = std::max(maxBytes, value.size());
  if (kind == ColumnKind::Text || kind == ColumnKind::Date) return;
  if (const auto i = ParseInteger(value)) {
    fitsInt32 = fitsInt32 && *i >= std::numeric_limits<std::int32_t>::min() &&
                *i <= std::numeric_limits<std::int32_t>::max();
    integerWidth = std::max(integerWidth, static_cast<int>(NumberText(value).size()));
    maxMagnitude = std::max(maxMagnitude, std::fabs(static_cast<double>(*i)));
    anyNegative = anyNegative || *i < 0;
  } else if (const auto d = ParseReal(value)) {
    allIntegers = false;
    maxMagnitude = std::max(maxMagnitude, std::fabs(*d));
    anyNegative = anyNegative || *d < 0;
  } else {
    allIntegers = allNumbers = false;
  }
}

void ColumnStats::Merge(const ColumnStats& other) {
  maxBytes = std::max(maxBytes, other.maxBytes);
  allIntegers = allIntegers && other.allIntegers;
  allNumbers = allNumbers && other.allNumbers;
  fitsInt32 = fitsInt32 && other.fitsInt32;
  integerWidth = std::max(integerWidth, other.integerWidth);
  maxMagnitude = std::max(maxMagnitude, other.maxMagnitude);
  anyNegative = anyNegative || other.anyNegative;
}

namespace {

// Decodes `features` into `run`, counting into `stats` (one per column).
void DecodeRun(std::span<const ExportFeature> features, std::span<const ShapeColumn> columns,
               const std::unordered_map<std::string_view, std::size_t>& columnOf,
               ExportValues::Run& run, std::vector<ColumnStats>& stats) {
  AttributeTextReader reader;
  std::vector<std::string_view> row(columns.size());
  std::string text;  // the feature's attribute text, when the tree writes it
  run.features = features.size();
  for (const ExportFeature& f : features) {
    std::fill(row.begin(), row.end(), std::string_view());
    if (reader.Read(f.AttributeText(text))) {
      const auto& fields = reader.Fields();
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i < columns.size() && fields[i].name == columns[i].key) {
          row[i] = fields[i].value;
        } else if (auto it = columnOf.find(fields[i].name); it != columnOf.end()) {
          row[it->second] = fields[i].value;
        }
      }
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      run.cells.Add(row[c]);
      stats[c].Add(row[c], columns[c].kind);
    }
  }
}

}  // namespace

ExportValues DecodeExportValues(std::span<const ExportFeature> features,
                                std::span<const ShapeColumn> columns, std::size_t runLength,
                                unsigned maxThreads) {
  runLength = std::max<std::size_t>(runLength, 1);
  std::unordered_map<std::string_view, std::size_t> columnOf;
  for (std::size_t c = 0; c < columns.size(); ++c)
    columnOf.emplace(columns[c].key, c);

  const std::size_t runs = std::max<std::size_t>(1, (features.size() + runLength - 1) / runLength);
  ExportValues values;
  values.runs.resize(runs);
  std::vector<std::vector<ColumnStats>> stats(runs, std::vector<ColumnStats>(columns.size()));
  const auto decode = [&](std::size_t r) {
    const std::size_t first = std::min(features.size(), r * runLength);
    const std::size_t count = std::min(runLength, features.size() - first);
    DecodeRun(features.subspan(first, count), columns, columnOf, values.runs[r], stats[r]);
  };

  // Workers take the next run to decode until none is left; this thread is one of them, so the
  // runs are all decoded even when no other thread can be started.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(runs, std::max(1u, std::min(maxThreads, hardware)));
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(workers);
  const auto work = [&](std::size_t w) {
    try {
      for (std::size_t r = next++; r < runs; r = next++)
        decode(r);
    } catch (...) {
      failures[w] = std::current_exception();
      next = runs;  // the others stop too
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers - 1);
    try {
      for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    } catch (const std::system_error&) {  // no more threads: the ones started share the work
    }
    work(0);
  }  // joined
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  values.stats = std::move(stats[0]);
  for (std::size_t r = 1; r < runs; ++r)
    for (std::size_t c = 0; c < columns.size(); ++c)
      values.stats[c].Merge(stats[r][c]);
  return values;
}

}  // namespace vx::viewer
