// vxhost.exe run as a user would start it, on the bundled scene under a virtual X server: the
// control hosted in place beside the map window, driven through its windows by the program's
// options and scripts. What it prints is read back: the table, the viewer's tree and state,
// the panel window's state during a pick, the Perform menus it saw, the message boxes and save
// dialogs it answered, the screenshots it wrote (left in the screenshot folder for a person to
// look at), how it ends on bad usage and unreadable input, and its interface log.
//   win_host_tests VXHOST.EXE SCENE SCREENSHOT_FOLDER CONTROL.OCX   (Windows paths)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// clang-format off
#include "platform/win/win32.h"
#include <DIVuravoduvaVidiz.h>
// clang-format on
#include <wincodec.h>

#include "control/perform_entries.h"
#include "platform/win/com_ptr.h"
#include "platform/win/com_server.h"
#include "platform/win/text.h"
#include "platform/win/twips.h"
#include "platform/win/win32.h"
#include "tests/windows/child_process.h"
#include "tests/windows/test_arguments.h"
#include "viewer/win/view_colors.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::Scratch;
using testing::TestArguments;

const std::string& Argument(std::size_t i) {
  static const std::string none;
  return TestArguments().size() > i ? TestArguments()[i] : none;
}
fs::path VxHost() {
  return WideFromUtf8(Argument(0));
}
std::string Scene() {
  return Argument(1);
}
fs::path ScreenshotFolder() {
  return WideFromUtf8(Argument(2));
}
fs::path ControlLibrary() {
  return WideFromUtf8(Argument(3));
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// What one run of vxhost printed, and how it ended.
struct HostRun {
  std::vector<std::string> out, err;
  DWORD status = 0;

  // The blocks of "print state": one map of name to value per block.
  std::vector<std::map<std::string, std::string>> States() const {
    std::vector<std::map<std::string, std::string>> states;
    static const std::set<std::string> kNames = {
        "RenderLockDepth", "TreeUpdatesSuspended", "Param500",    "MouseMode",
        "CursorFile",      "FramesDrawn",          "PanelWindow", "SelectedRows",
        "TextFrame",       "NumericFrame",         "PivotFrame"};
    for (const std::string& line : out) {
      const auto fields = Split(line, '\t');
      if (fields.size() != 2 || !kNames.count(fields[0])) continue;
      if (fields[0] == "RenderLockDepth") states.emplace_back();
      if (!states.empty()) states.back()[fields[0]] = fields[1];
    }
    return states;
  }
  // The lines that begin with `prefix` followed by a TAB, split at the TABs.
  std::vector<std::vector<std::string>> Tagged(const std::string& prefix) const {
    std::vector<std::vector<std::string>> found;
    for (const std::string& line : out)
      if (line.rfind(prefix + '\t', 0) == 0) found.push_back(Split(line, '\t'));
    return found;
  }
  // The rows of the table printed last: the header, then 1 or 0 and the cells.
  std::vector<std::vector<std::string>> Table() const {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : out) {
      if (line.rfind("Selected\t", 0) == 0) rows.clear();
      rows.push_back(Split(line, '\t'));
    }
    return rows;
  }
  // The tree lines of "print tree": depth, ID, kind, name, visible (and a polygon's vertices).
  std::vector<std::vector<std::string>> Tree() const {
    std::vector<std::vector<std::string>> items;
    static const std::set<std::string> kKinds = {"group", "feature", "label", "polygon", "item"};
    for (const std::string& line : out) {
      auto fields = Split(line, '\t');
      if (fields.size() >= 5 && kKinds.count(fields[2]) &&
          fields[0].find_first_not_of("0123456789") == std::string::npos)
        items.push_back(std::move(fields));
    }
    return items;
  }
  bool ErrHas(const std::string& line) const {
    return std::find(err.begin(), err.end(), line) != err.end();
  }
};

// Runs vxhost.exe with `arguments` alone, in `scratch`.
HostRun RunCommand(const Scratch& scratch, const std::vector<std::wstring>& arguments,
                   const std::string* input = nullptr) {
  const testing::ChildRun child = testing::RunChild(VxHost(), arguments, scratch.path(), input);
  HostRun run;
  run.status = child.status;
  for (auto [text, lines] : {std::pair{&child.out, &run.out}, std::pair{&child.err, &run.err}}) {
    *lines = Split(*text, '\n');
    if (!lines->empty() && lines->back().empty()) lines->pop_back();
  }
  return run;
}

// Runs vxhost.exe with `arguments` and the bundled scene, in `scratch`.
HostRun RunHost(const Scratch& scratch, std::vector<std::wstring> arguments) {
  arguments.push_back(WideFromUtf8(Scene()));
  return RunCommand(scratch, arguments);
}

// A picture read back: its size and pixels as 0x00RRGGBB.
struct Picture {
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  std::size_t Count(COLORREF color, UINT fromX, UINT toX) const {
    const std::uint32_t rgb = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    std::size_t n = 0;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = fromX; x < std::min(toX, width); ++x)
        n += (pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) == rgb;
    return n;
  }
  std::size_t Colours() const {
    std::set<std::uint32_t> seen;
    for (const std::uint32_t p : pixels)
      seen.insert(p & 0xFFFFFF);
    return seen.size();
  }
};

// Decodes the PNG or BMP file at `path` through the platform's imaging component.
Picture Decode(const fs::path& path) {
  Picture picture;
  win::ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
  win::ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr))
    hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                            WICDecodeMetadataCacheOnDemand, decoder.put());
  win::ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
  win::ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(converter.put());
  if (SUCCEEDED(hr))
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0, WICBitmapPaletteTypeCustom);
  if (SUCCEEDED(hr)) hr = converter->GetSize(&picture.width, &picture.height);
  if (SUCCEEDED(hr)) {
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    hr = converter->CopyPixels(nullptr, picture.width * 4,
                               static_cast<UINT>(picture.pixels.size() * 4),
                               reinterpret_cast<BYTE*>(picture.pixels.data()));
  }
  EXPECT_EQ(hr, S_OK) << path.string();
  if (FAILED(hr)) picture = {};
  return picture;
}

// Keeps a screenshot in the folder for a person to look at.
void Keep(const fs::path& picture) {
  std::error_code ignored;
  fs::create_directories(ScreenshotFolder(), ignored);
  fs::copy_file(picture, ScreenshotFolder() / picture.filename(),
                fs::copy_options::overwrite_existing, ignored);
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestArguments().size() < 4) GTEST_SKIP() << "usage: VXHOST SCENE SCREENSHOTS OCX";
    // The dots per inch vxhost lays the panel out at: the screen's own.
    SetProcessDPIAware();
    dpi = win::ScreenDpi();
  }
  // Runs vxhost with `arguments` and then `script`.
  HostRun Script(const std::vector<std::wstring>& arguments, const std::string& script) {
    std::vector<std::wstring> all = arguments;
    all.push_back(L"--script");
    all.push_back(scratch.Write(L"script.vxs", script).wstring());
    return RunHost(scratch, all);
  }
  Scratch scratch;
  win::Dpi dpi;
};

TEST_F(HostTest, WithADashTheScriptComesFromStandardInput) {
  const std::string script = "set Query [pop] > 1000000\nclick NewSearch\nprint count\n";
  const HostRun fromFile = Script({L"--layer", L"Places"}, script);
  const HostRun fromInput = RunCommand(
      scratch, {L"--layer", L"Places", L"--script", L"-", WideFromUtf8(Scene())}, &script);
  EXPECT_EQ(fromInput.status, 0u);
  EXPECT_EQ(fromInput.out, fromFile.out);
  EXPECT_EQ(fromInput.err, fromFile.err);
  EXPECT_NE(std::find(fromInput.err.begin(), fromInput.err.end(), "count: 5 Objects selected"),
            fromInput.err.end());
}

TEST_F(HostTest, EachLayerShowsItsOwnColumnsWhateverCameBefore) {
  // Layers of many fields, of few, and one that shares the first fields of another: the table's
  // headers, read from the list view, are the layer's own after every assignment.
  const auto fields = [](const std::string& stem, int count, int shared) {
    std::vector<std::string> names;
    for (int f = 0; f < count; ++f)
      names.push_back((f < shared ? "F" : stem) + std::to_string(f));
    return names;
  };
  const std::map<std::string, std::vector<std::string>> layers = {{"Wide", fields("W", 300, 0)},
                                                                  {"Narrow", fields("N", 2, 0)},
                                                                  {"Half", fields("H", 310, 150)}};
  std::string scene = "{\"layers\": [";
  for (const auto& [name, names] : layers) {
    std::string text = "<FieldsData>";
    for (const std::string& n : names)
      text += "<" + n + " t=\\\"1,8\\\">7</" + n + ">";
    text += "</FieldsData>";
    scene += (scene.back() == '[' ? "" : ", ") + std::string("{\"group\": \"") + name +
             "\", \"children\": [{\"object\": \"" + name +
             ":1\", \"x\": 1, \"y\": 2, \"text\": \"" + text + "\"}]}";
  }
  scene += "]}";
  const std::vector<std::string> order = {"Wide", "Narrow", "Half", "Wide", "Half", "Narrow"};
  std::string script;
  for (const std::string& layer : order)
    script += "layer " + layer + "\nprint table\n";
  const HostRun run =
      RunCommand(scratch, {L"--script", scratch.Write(L"layers.vxs", script).wstring(),
                           scratch.Write(L"layers.json", scene).wstring()});
  ASSERT_EQ(run.status, 0u);
  std::vector<std::vector<std::string>> headers;
  for (const std::string& line : run.out)
    if (line.rfind("Selected\t", 0) == 0) headers.push_back(Split(line, '\t'));
  ASSERT_EQ(headers.size(), order.size() + 1);  // and the table printed at the end
  for (std::size_t i = 0; i <= order.size(); ++i) {
    const std::string& layer = order[std::min(i, order.size() - 1)];
    std::vector<std::string> expected = {"Selected", "ObjID", "AnnotationID", "X", "Y"};
    for (const std::string& n : layers.at(layer))
      expected.push_back(n);
    EXPECT_EQ(headers[i], expected) << "after layer " << layer << " (" << i << ")";
  }
}

TEST_F(HostTest, ASessionQueriesSelectsShowsExclusiveAndLeavesAScreenshot) {
  const fs::path shot = scratch.path() / L"vxhost-session.png";
  const HostRun run = Script({L"--layer", L"Places", L"--query", L"[pop] > 1000000", L"--select",
                              L"invert", L"--perform", L"show", L"--screenshot", shot.wstring()},
                             "print state\nprint tree\n");
  ASSERT_EQ(run.status, 0u);
  // The rows the query left out are the selected ones after Invert.
  const auto table = run.Table();
  ASSERT_GE(table.size(), 2u);
  const auto& header = table.front();
  const auto pop = std::find(header.begin(), header.end(), "pop") - header.begin();
  ASSERT_LT(static_cast<std::size_t>(pop), header.size());
  std::map<std::string, bool> selected;
  for (std::size_t r = 1; r < table.size(); ++r) {
    const bool big = std::stod(table[r][static_cast<std::size_t>(pop)]) > 1000000;
    EXPECT_EQ(table[r][0], big ? "0" : "1") << table[r][1];
    selected[table[r][1]] = table[r][0] == "1";
  }
  const auto count =
      std::count_if(selected.begin(), selected.end(), [](auto& s) { return s.second; });
  EXPECT_TRUE(run.ErrHas("count: " + std::to_string(count) + " Objects selected"));
  // Show Exclusive: the layer's features visible exactly when their row is selected.
  std::size_t features = 0;
  for (const auto& item : run.Tree()) {
    if (item[2] != "feature" || !selected.count(item[3])) continue;
    ++features;
    EXPECT_EQ(item[4], selected[item[3]] ? "1" : "0") << item[3];
  }
  EXPECT_EQ(features, selected.size());
  const auto states = run.States();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].at("RenderLockDepth"), "0");
  EXPECT_EQ(states[0].at("TreeUpdatesSuspended"), "0");
  EXPECT_EQ(states[0].at("Param500"), "0");
  EXPECT_EQ(states[0].at("PanelWindow"), "normal");
  EXPECT_EQ(states[0].at("SelectedRows"), std::to_string(count));
  // The picture holds both windows: the map's features, and the panel with its count label's
  // back colour &H00C0FFFF&; not one colour of paint.
  const Picture picture = Decode(shot);
  ASSERT_GT(picture.width, 0u);
  Keep(shot);
  EXPECT_GT(picture.Colours(), 16u);
  EXPECT_GT(picture.Count(viewer::win::kFeatureColor, 0, 800), 0u);
  EXPECT_GT(picture.Count(RGB(0xFF, 0xFF, 0xC0), 800, picture.width), 100u);
}

TEST_F(HostTest, APickWithTheMouseOnTheMapPutsTheRectangleIntoTheQuery) {
  const fs::path shot = scratch.path() / L"vxhost-pick.png";
  const HostRun run = Script({L"--layer", L"Places"},
                             R"(view 400 200
select SearchAttribute 0
click GetPoint1
print state
lbutton 175 30
mouse 228 120
frame 2
print tree
screenshot )" + shot.string() +
                                 R"(
lbutton 228 120
print state
print query
click NewSearch
click GetPoint1
lbutton 200 60
rbutton 0 0
print state
print query
)");
  ASSERT_EQ(run.status, 0u);
  const auto states = run.States();
  ASSERT_EQ(states.size(), 3u);
  // Picking: the panel's window minimized, the mouse mode 1, the cursor file beside the
  // control; after the second corner, and after a cancel, all back.
  std::string cursor = (ControlLibrary().parent_path() / L"cursor_m.cur").string();
  for (std::size_t at = cursor.find('\\'); at != std::string::npos; at = cursor.find('\\', at + 2))
    cursor.insert(at, 1, '\\');
  EXPECT_EQ(states[0].at("PanelWindow"), "minimized");
  EXPECT_EQ(states[0].at("MouseMode"), "1");
  EXPECT_EQ(states[0].at("CursorFile"), cursor);
  EXPECT_EQ(states[0].at("PivotFrame"), "shown");
  EXPECT_EQ(states[0].at("TextFrame"), "hidden");
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_EQ(states[i].at("PanelWindow"), "normal") << i;
    EXPECT_EQ(states[i].at("MouseMode"), "0") << i;
  }
  // The rubber band after the frames: the rectangle from the first corner to the cursor.
  std::vector<std::string> band;
  for (const auto& item : run.Tree())
    if (item[2] == "polygon" && item[3] == "BBox" && item.size() == 6) band = Split(item[5], ' ');
  ASSERT_EQ(band.size(), 4u);
  const auto corner = [&](std::size_t i) { return Split(band[i], ','); };
  EXPECT_EQ(corner(0)[0], corner(1)[0]);
  EXPECT_EQ(corner(1)[1], corner(2)[1]);
  EXPECT_EQ(corner(2)[0], corner(3)[0]);
  EXPECT_EQ(corner(3)[1], corner(0)[1]);
  EXPECT_NE(corner(0), corner(2));
  // The second corner is where the cursor was: the clause spans the band's corners.
  const std::string clause = " (([X]>=" + corner(0)[0] + " AND [X]<=" + corner(2)[0] +
                             ") AND ([Y]<=" + corner(0)[1] + " AND [Y]>=" + corner(2)[1] + "))";
  const auto queries = std::count(run.out.begin(), run.out.end(), clause);
  EXPECT_EQ(queries, 2) << "the clause once, and unchanged by the cancelled pick";
  // The band is drawn on the map.
  const Picture picture = Decode(shot);
  Keep(shot);
  EXPECT_GT(picture.Count(viewer::win::kPolygonColor, 0, 400), 20u);
}

// The captions of the Perform menu as it pops up, with their enabled state: Copy Selected is
// hidden, Edit Annotations enabled only on an annotated layer.
std::vector<std::pair<std::string, std::string>> MenuEntries(bool annotated) {
  return {{"Show Exclusive", "enabled"}, {"Hide Exclusive", "enabled"},
          {"Group Selected", "enabled"}, {"Export ...", "enabled"},
          {"Edit ...", "enabled"},       {"Edit Annotations ...", annotated ? "enabled" : "grayed"},
          {"Delete", "enabled"}};
}

TEST_F(HostTest, ThePerformMenuPopsUpBesideItsButtonAtEverySize) {
  for (const bool annotated : {false, true}) {
    const HostRun run = Script({L"--layer", annotated ? L"Labelled" : L"Places"},
                               R"(click PerformButton
resize 13000 9000
click PerformButton
print menus
)");
    ASSERT_EQ(run.status, 0u);
    const auto menus = run.Tagged("menu");
    ASSERT_EQ(menus.size(), 2u);
    // The panel's width and height in twips as its pixels give them, first at the design size.
    std::size_t line = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      const double width = i == 0 ? 11190 : 13000, height = i == 0 ? 8595 : 9000;
      const double sw = win::PixelsToTwips(win::TwipsToPixels(width, dpi.x), dpi.x);
      const double sh = win::PixelsToTwips(win::TwipsToPixels(height, dpi.y), dpi.y);
      // OkCalncelFrame: 3135 x 495 at the bottom right; PerformButton 1215 wide.
      const double x = 1215 + (sw - 3135 - 50) - 100, y = (sh - 495 - 50) - 1250;
      const auto& menu = menus[i];
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                   (annotated ? ", annotated" : ""));
      EXPECT_EQ(menu[1], std::to_string(win::TwipsToPixels(x, dpi.x)));
      EXPECT_EQ(menu[2], std::to_string(win::TwipsToPixels(y, dpi.y)));
      EXPECT_EQ(menu[3], "(cancelled)");
      // The entries follow their menu line.
      while (line < run.out.size() && run.out[line].rfind("menu\t", 0) != 0)
        ++line;
      std::vector<std::pair<std::string, std::string>> entries;
      for (++line; line < run.out.size() && run.out[line].rfind('\t', 0) == 0; ++line) {
        const auto fields = Split(run.out[line], '\t');
        entries.emplace_back(fields.at(1), fields.at(2));
      }
      EXPECT_EQ(entries, MenuEntries(annotated));
    }
  }
}

TEST_F(HostTest, QuestionsAreYesNoBoxesWithYesAsTheDefaultAnsweredByTheScript) {
  const HostRun run = Script({L"--layer", L"Places", L"--query", L"[country] #EQUALS# 'CH'"},
                             R"(answer no
perform group
print count
answer yes
perform group
print count
click SelectAll
answer no
perform delete
print count
print boxes
print tree
)");
  ASSERT_EQ(run.status, 0u);
  const std::string move = "Are you sure you want to move selected items to new group?";
  const std::string remove = "Are you sure you want to delete selected items ?";
  const std::vector<std::vector<std::string>> boxes = {
      {"box", "Move Objects", move, "Yes,No", "default Yes", "no icon"},
      {"box", "Move Objects", move, "Yes,No", "default Yes", "no icon"},
      {"box", "Delete Objects", remove, "Yes,No", "default Yes", "no icon"}};
  EXPECT_EQ(run.Tagged("box"), boxes);
  EXPECT_TRUE(run.ErrHas("message: " + move + " [Move Objects]"));
  // No changed nothing, Yes grouped the three rows, No to Delete kept the seven others.
  const std::vector<std::string> counts(run.out.begin(), run.out.begin() + 3);
  EXPECT_EQ(counts, (std::vector<std::string>{"3 Objects selected", "0 Objects selected",
                                              "7 Objects selected"}));
  std::vector<std::string> grouped;
  bool inGroup = false;
  for (const auto& item : run.Tree()) {
    if (item[0] == "0") inGroup = item[3] == "AttributeResult_[country] #EQUALS# 'CH'";
    if (inGroup && item[2] == "feature") grouped.push_back(item[3]);
  }
  std::sort(grouped.begin(), grouped.end());
  EXPECT_EQ(grouped, (std::vector<std::string>{"p1", "p10", "p3"}));
  EXPECT_EQ(run.Table().size(), 1u + 7u);
}

TEST_F(HostTest, TheSaveDialogGetsTheOutputPathAndAsksBeforeReplacingAFile) {
  const fs::path result = scratch.path() / L"result";
  const fs::path existing = scratch.Write(L"existing.shp", "a shapefile already there");
  const HostRun run = Script({L"--layer", L"Places", L"--query", L"[country] #EQUALS# 'CH'",
                              L"--perform", L"export", L"--output", result.wstring()},
                             R"(print count
click SelectAll
output )" + existing.string() +
                                 R"(
answer no
output cancel
perform export
print count
print dialogs
print boxes
)");
  ASSERT_EQ(run.status, 0u);
  // The first export went to the path given, with the dialog's default extension added.
  const std::string shp = result.string() + ".shp";
  const std::string written = ReadFile(shp + ".txt");
  EXPECT_EQ(written.rfind("<FileName>" + shp + "</FileName>", 0), 0u) << written;
  // The second was asked about the file there, answered No, and then cancelled.
  const auto dialogs = run.Tagged("dialog");
  ASSERT_EQ(dialogs.size(), 3u);
  for (const auto& d : dialogs) {
    EXPECT_EQ(d[1], "Export Result");
    EXPECT_NE(d[2].find("*.shp"), std::string::npos) << d[2];
  }
  // The path typed into the dialog, as it was typed.
  std::string escaped = result.string();
  for (std::size_t at = escaped.find('\\'); at != std::string::npos;
       at = escaped.find('\\', at + 2))
    escaped.insert(at, 1, '\\');
  EXPECT_EQ(dialogs[0][3], escaped);
  EXPECT_EQ(dialogs[2][3], "(cancelled)");
  const auto boxes = run.Tagged("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][1], "Export Result");
  EXPECT_EQ(boxes[0][3], "Yes,No");
  EXPECT_FALSE(fs::exists(existing.wstring() + L".txt"));
  EXPECT_EQ(ReadFile(existing), "a shapefile already there");
  const std::vector<std::string> counts(run.out.begin(), run.out.begin() + 2);
  EXPECT_EQ(counts, (std::vector<std::string>{"0 Objects selected", "10 Objects selected"}));
}

// vxhost's own errors end the run with vxsearch's status for their kind (2 bad usage, 3 a
// scene, layer or script that cannot be read, 4 a log that cannot be written), before any
// table, with the reason as the only line on stderr or followed by the usage text. A box left
// waiting for a user would keep the run from ending.
TEST_F(HostTest, ItsOwnErrorsEndTheRunWithTheReasonAndTheirStatus) {
  scratch.Write(L"bad.json", R"({"layers": [)");
  scratch.Write(L"bogus.vxs", "# the second line is no command\nbogus 1\n");
  fs::create_directory(scratch.path() / L"folder");
  const std::wstring scene = WideFromUtf8(Scene());
  struct Case {
    std::vector<std::wstring> arguments;
    DWORD status;
    std::string message;  // how the first line on stderr begins
    bool usage;           // the usage text follows it
  };
  const Case cases[] = {
      {{L"--bogus", scene}, 2, "vxhost: unknown option --bogus", true},
      {{scene, L"--query"}, 2, "vxhost: --query needs a value", true},
      {{L"--answer", L"maybe", scene}, 2, "vxhost: --answer takes yes or no", true},
      {{L"--perform", L"nope", scene},
       2,
       "vxhost: --perform takes one of " + std::string(kPerformNameList),
       true},
      {{}, 2, "vxhost: no SCENE given", true},
      {{scene, scene},
       2,
       "vxhost: unexpected argument " + Scene() + " (more than one SCENE)",
       true},
      {{L"nosuch.json"}, 3, "vxhost: nosuch.json: cannot open the file", false},
      {{L"folder"}, 3, "vxhost: folder: cannot open the file", false},
      {{L"bad.json"}, 3, "vxhost: bad.json: parse error at line 1, column 13: ", false},
      {{L"--layer", L"Nope", scene}, 3, "vxhost: no layer named \"Nope\"", false},
      {{L"--script", L"nosuch.vxs", scene}, 3, "vxhost: cannot read script nosuch.vxs", false},
      {{L"--script", L"folder", scene},
       2,
       "vxhost: --script folder: is a directory, not a script",
       true},
      {{L"--script", L"bogus.vxs", scene},
       2,
       "vxhost: script line 2: unknown command \"bogus\"",
       false},
      {{L"--interface-log", L"nofolder\\interfaces.log", L"--query", L"[pop] > 1", scene},
       4,
       "vxhost: --interface-log nofolder\\interfaces.log: cannot write the file",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const HostRun run = RunCommand(scratch, c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.out.empty()) << run.out.front();
    const std::string first = run.err.empty() ? "" : run.err[0];
    EXPECT_EQ(first.rfind(c.message, 0), 0u) << first;
    if (c.usage) {
      const std::string second = run.err.size() > 1 ? run.err[1] : "";
      EXPECT_EQ(second.rfind("usage: vxhost ", 0), 0u) << second;
    } else {
      EXPECT_EQ(run.err.size(), 1u);
    }
  }
}

// Asked for its usage or its version, vxhost answers on stdout with status 0 and opens no
// window, whatever else the command line holds after the question.
TEST_F(HostTest, TheUsageAndTheVersionAreAnsweredOnStdout) {
  const struct {
    std::vector<std::wstring> arguments;
    std::string first;  // how the first line on stdout begins
  } cases[] = {
      {{L"--help"}, "usage: vxhost [--layer NAME|ID]"},
      {{L"-h", L"--bogus"}, "usage: vxhost [--layer NAME|ID]"},
      {{L"--version", WideFromUtf8(Scene())}, "vxhost 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const HostRun run = RunCommand(scratch, c.arguments);
    EXPECT_EQ(run.status, 0u);
    EXPECT_TRUE(run.err.empty()) << run.err.front();
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out[0].rfind(c.first, 0), 0u) << run.out[0];
  }
}

// The interfaces the control offers, as the container's requests for them are logged.
const std::map<std::string, const IID*>& OfferedInterfaces() {
  static const std::map<std::string, const IID*> offered = {
      {"IUnknown", &IID_IUnknown},
      {"IDispatch", &IID_IDispatch},
      {"_VXSearch", &IID__VXSearch},
      {"IProvideClassInfo", &IID_IProvideClassInfo},
      {"IProvideClassInfo2", &IID_IProvideClassInfo2},
      {"IConnectionPointContainer", &IID_IConnectionPointContainer},
      {"ISupportErrorInfo", &IID_ISupportErrorInfo},
      {"IOleObject", &IID_IOleObject},
      {"IOleWindow", &IID_IOleWindow},
      {"IOleInPlaceObject", &IID_IOleInPlaceObject},
      {"IOleInPlaceActiveObject", &IID_IOleInPlaceActiveObject},
      {"IOleControl", &IID_IOleControl},
      {"IViewObject", &IID_IViewObject},
      {"IViewObject2", &IID_IViewObject2},
      {"IPersist", &IID_IPersist},
      {"IPersistStreamInit", &IID_IPersistStreamInit},
      {"IPersistPropertyBag", &IID_IPersistPropertyBag},
      {"IQuickActivate", &IID_IQuickActivate},
  };
  return offered;
}

TEST_F(HostTest, TheInterfaceLogNamesWhatTheContainerAsksForAndWhetherItWasAnswered) {
  // The log is appended to.
  const fs::path log = scratch.Write(L"interfaces.log", "an earlier line\n");
  const HostRun run = RunHost(scratch, {L"--layer", L"Places", L"--interface-log", log.wstring(),
                                        L"--query", L"[pop] > 1000000"});
  ASSERT_EQ(run.status, 0u);
  auto lines = Split(ReadFile(log), '\n');
  ASSERT_EQ(lines.back(), "");
  lines.pop_back();
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], "an earlier line");
  // "NAME {IID} yes|no": an offered interface by its own name, answered; any other refused.
  std::set<std::string> asked;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto fields = Split(lines[i], ' ');
    ASSERT_EQ(fields.size(), 3u) << lines[i];
    const auto offered = OfferedInterfaces().find(fields[0]);
    if (offered != OfferedInterfaces().end()) {
      EXPECT_EQ(fields[1], Utf8FromWide(win::GuidText(*offered->second))) << lines[i];
    }
    EXPECT_EQ(fields[2], offered != OfferedInterfaces().end() ? "yes" : "no") << lines[i];
    asked.insert(fields[0]);
  }
  for (const char* name : {"IOleObject", "IPersistStreamInit", "IDispatch"})
    EXPECT_TRUE(asked.count(name)) << name;
}

}  // namespace
}  // namespace vx
