// The control hosted in place as vxhost hosts it (the platform's ActiveX container, the host's
// COM server with a scene of 10^5 generated features): the layer assigned through the control's
// dispatch interface, which loads every row through the host's interfaces across COM, and a
// query typed into the query box and run with a click on Execute, with the platform's script
// engine. Reported as rows per second. Beside them, a layer of 600 fields assigned.
//   wine bench_hosted_panel.exe   (in a wine prefix with both servers registered, under an X
//                                  server; see README)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/win/host_program.h"
#include "bench/win/generated_fields.h"
#include "platform/win/text.h"
#include "platform/win/win32.h"

namespace {

constexpr int kRows = 100000;
constexpr int kFields = 6;
// The layer "Wide": a few rows of many fields, as census and parcel tables have them.
constexpr int kWideRows = 100;
constexpr int kWideFields = 600;

// `text` as a JSON string's contents.
std::string JsonEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Writes a scene to `path` with the layers "Generated", kRows features with kFields fields (even
// ones numeric, odd ones text), and "Wide", kWideRows features with kWideFields fields.
void WriteScene(const std::wstring& path) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  const auto layer = [&out](const char* name, const char* prefix, int rows, int fields) {
    out << "{\"group\": \"" << name << "\", \"children\": [\n";
    for (int i = 0; i < rows; ++i) {
      const std::string text = vx::bench::GeneratedFieldsText(i, fields);
      out << (i ? ",\n" : "") << "{\"object\": \"" << prefix << i
          << "\", \"x\": " << (i % 3600) * 0.1 << ", \"y\": " << (i / 3600) * 0.1
          << ", \"text\": \"" << JsonEscaped(text) << "\"}";
    }
    out << "\n]}";
  };
  out << "{\"layers\": [";
  layer("Generated", "gen:", kRows, kFields);
  out << ",\n";
  layer("Wide", "wide:", kWideRows, kWideFields);
  out << "]}\n";
}

// vxhost's program on the generated scene, made once.
struct Hosted {
  std::wstring scene;
  std::ostringstream out, err;
  std::unique_ptr<vx::host::HostProgram> program;

  Hosted() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    scene = std::wstring(folder) + L"vx-bench-hosted-" + std::to_wstring(GetCurrentProcessId()) +
            L".json";
    WriteScene(scene);
    vx::host::Options options;
    options.operand = vx::Utf8FromWide(scene);
    options.layer = "Generated";
    program = std::make_unique<vx::host::HostProgram>(options, out, err);
    // A box the panel shows (a failed query) is answered, not waited for.
    program->Robot().Start();
  }
  ~Hosted() {
    program.reset();
    DeleteFileW(scene.c_str());
  }
};

// Made on first use; released before COM is (main).
std::unique_ptr<Hosted>& Slot() {
  static std::unique_ptr<Hosted> hosted;
  return hosted;
}
Hosted& Program() {
  if (!Slot()) Slot() = std::make_unique<Hosted>();
  return *Slot();
}

void Rows(benchmark::State& state) {
  state.counters["rows_per_second"] =
      benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// LayerID written through the dispatch interface: the field list, the columns and every row
// read from the host across COM, the list view following.
void BM_LayerAssignment(benchmark::State& state) {
  Hosted& hosted = Program();
  for (auto _ : state)
    hosted.program->AssignLayer("Generated");
  Rows(state);
}
BENCHMARK(BM_LayerAssignment)->Unit(benchmark::kMillisecond)->UseRealTime();

// LayerID written for the layer of many fields: the field list and the list view's columns
// follow the catalogue in one pass.
void BM_WideLayerAssignment(benchmark::State& state) {
  Hosted& hosted = Program();
  for (auto _ : state)
    hosted.program->AssignLayer("Wide");
  state.counters["fields"] = kWideFields;
  state.counters["rows"] = kWideRows;
}
BENCHMARK(BM_WideLayerAssignment)->Unit(benchmark::kMillisecond)->UseRealTime();

// A query typed into the query box and run by a click on Execute.
void BM_Query(benchmark::State& state) {
  Hosted& hosted = Program();
  hosted.program->AssignLayer("Generated");
  hosted.program->SetText("Query", "[F0] > 500000 AND [F1] #CONTAINS# 'an'");
  for (auto _ : state)
    hosted.program->Click("NewSearch");
  Rows(state);
  // The rows the query selected, as the count display shows them.
  state.counters["selected"] =
      std::atof(vx::host::PanelReader::Text(hosted.program->Window("FoundObjects")).c_str());
}
BENCHMARK(BM_Query)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  SetProcessDPIAware();
  if (FAILED(OleInitialize(nullptr))) return 1;
  benchmark::Initialize(&argc, argv);
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const vx::RuntimeError& e) {
    std::fprintf(stderr, "bench_hosted_panel: %s (%s)\n", e.description().c_str(),
                 e.source().c_str());
    status = 1;
  }
  Slot().reset();
  benchmark::Shutdown();
  OleUninitialize();
  return status;
}
