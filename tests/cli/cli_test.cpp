/*
 * Runs the command line program inside the test process, with string streams in place of the
 * standard ones, and checks its exit status, its output and its messages. A test writes its source
 * file into a temporary folder, passes the returned path as an argument and often feeds a script
 * through the input stream. Both output texts are emptied before each run made through the
 * fixture, so the checks after a run see that run alone. Exported shapefiles are read back from
 * disk, since the printed text cannot prove what was written.
 */
#include "app/cli/cli.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/perform_entries.h"
#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using vx::testing::ReadShapefile;
using vx::testing::TempFolder;

// GoogleTest builds a new fixture for each test, so no test sees the files or the output of
// another. Within one test the folder is shared by all runs, and files left by one run are there
// for the next.
class CliTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // Binary mode keeps line ends as given, which matters where a test expects an exact line and
    // column. The temporary stream closes at the end of the statement, so the file is complete
    // before its path is used. A file of the same name is overwritten.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Runs the program once with `input` as its standard input and returns the exit status. Read
  // `out` and `err` before the next call, which empties them.
  int Run(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    out.str({});
    err.str({});
    // The qualification is needed: a plain Run would name this member function and not the
    // program's entry.
    return cli::Run(args, in, out, err);
  }

  // Two layers: "Cities" with three features (one with a TAB in a value), "Rivers" empty.
  std::string Scene() {
    // Items are numbered in tree order, which later tests rely on: "Cities" is 1, its features p,
    // r and s are 2 to 4, and "Rivers" is 5. The raw string passes its backslashes on to the JSON
    // reader, which turns them into a real TAB and one backslash in Rome's name. Calling this
    // again just rewrites the same file.
    return Write("scene.json", R"({"layers": [
      {"group": "Cities", "children": [
        {"object": "p", "x": 2.35, "y": 48.85,
         "text": "<FieldsData><Name t=\"0,20\">Paris</Name><Pop t=\"1,10\">2100000</Pop></FieldsData>"},
        {"object": "r", "x": 12.5, "y": 41.9,
         "text": "<FieldsData><Name t=\"0,20\">Ro\tme\\</Name><Pop t=\"1,10\">2800000</Pop></FieldsData>"},
        {"object": "s", "x": 2.1, "y": 41.4,
         "text": "<FieldsData><Name t=\"0,20\">Barcelona</Name><Pop t=\"1,10\">1600000</Pop></FieldsData>"}
      ]},
      {"group": "Rivers", "children": []}
    ]})");
  }

  // Members are built in the order declared, so folder_ must stay above dir_, which takes its
  // path.
  std::ostringstream out, err;
  TempFolder folder_{"vxsearch_cli"};
  const fs::path dir_ = folder_.path();
};

// With no query each row shows 0 as Selected. The TAB and the backslash in Rome's name are printed
// as \t and \\, so that a value cannot break the columns.
TEST_F(CliTest, PrintsTheTableAndTheCount) {
  EXPECT_EQ(Run({Scene()}), kExitOk);
  EXPECT_EQ(out.str(),
            "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n"
            "0\tp\t\t2.35\t48.85\tParis\t2100000\n"
            "0\tr\t\t12.5\t41.9\tRo\\tme\\\\\t2800000\n"
            "0\ts\t\t2.1\t41.4\tBarcelona\t1600000\n");
  // The count goes to stderr and leaves stdout to the table. Its wording is "Selected" here but
  // "selected" after a search, and the tests compare it exactly.
  EXPECT_EQ(err.str(), "count: 0 Objects Selected\n");
}

// A layer may be given by its name or by its item number. An empty layer still succeeds and prints
// a heading with the one column that needs no features.
TEST_F(CliTest, ChoosesTheLayerByNameOrId) {
  EXPECT_EQ(Run({"--layer", "Rivers", Scene()}), kExitOk);
  EXPECT_EQ(out.str(), "Selected\n");
  EXPECT_EQ(Run({"--layer", "1", "--fields", Scene()}), kExitOk);
  // Each line holds a field's index, name and type code; the codes 0 and 1 are the first numbers
  // of the `t` attributes in the scene. Scripts use the same indexes to select an attribute.
  EXPECT_EQ(out.str(), "0\t# Pivot Location #\t3\n1\tName\t0\n2\tPop\t1\n");
  // An unknown layer counts as a fault of the source, not of the usage.
  EXPECT_EQ(Run({"--layer", "Lakes", Scene()}), kExitSource);
  EXPECT_NE(err.str().find("no layer named \"Lakes\""), std::string::npos);
}

TEST_F(CliTest, RunsAQuery) {
  // Paris alone passes both tests: Rome is large enough but has no "is" in its name, and Barcelona
  // is too small. The upper case 'IS' also shows that letter case is ignored.
  EXPECT_EQ(Run({"--query", "[Pop] > 2000000 AND [Name] #CONTAINS# 'IS'", Scene()}), kExitOk);
  EXPECT_NE(out.str().find("1\tp\t"), std::string::npos);
  EXPECT_NE(out.str().find("0\ts\t"), std::string::npos);
  EXPECT_EQ(err.str(), "count: 1 Objects selected\n");
  // A query that does not parse is reported in messages, yet the run ends with status 0. The
  // second message shows the text as rewritten for the first row, with Paris's 2100000 in place of
  // [Pop].
  EXPECT_EQ(Run({"--query", "[Pop] >", Scene()}), kExitOk);
  EXPECT_EQ(err.str(),
            "message: Syntax error in query string. Please make sure to enter valid query\n"
            "message: 2100000 >\n"
            "count: 0 Objects Selected\n");
}

// Builds a query through the panel's controls, one script line for each action, and runs it with
// key 13, the Enter key. Attribute 1 is Name and 2 is Pop, as --fields numbers them. Barcelona
// matches by its first letter and Rome by its population, so two rows are selected.
TEST_F(CliTest, DrivesThePanelFromAScript) {
  const std::string script =
      "# compose [Name] #STARTS# 'b' OR [Pop] >= 2800000\n"
      "select SearchAttribute 1\n"
      "dblclick SearchAttribute\n"
      "click StartField\n"
      "type SearchText b\n"
      "key SearchText 13\n"
      "click ORButton\n"
      "select SearchAttribute 2\n"
      "click FieldAdd\n"
      "click GreaterEqual\n"
      "set NumericValue 2800000\n"
      "click NumericAdd\n"
      "print query\n"
      "key Query 13\n"
      "print count\n";
  EXPECT_EQ(Run({"--script", "-", Scene()}, script), kExitOk);
  // What the script prints comes before the table. The cut works because the count line has a
  // small "selected", so the first capital one is the table's heading.
  EXPECT_EQ(out.str().substr(0, out.str().find("Selected")),
            " [Name] #STARTS# 'b' OR [Pop] >= 2800000\n2 Objects selected\n");
  EXPECT_NE(out.str().find("1\tr\t"), std::string::npos);
  EXPECT_NE(out.str().find("1\ts\t"), std::string::npos);
}

// Blanks around a command are dropped, and a comment may follow a tab. In the tree lines the
// columns are depth, item number, kind, name and a flag that a hidden item shows as 0.
TEST_F(CliTest, PrintsTheTreeTheStateAndAnyControlsText) {
  const std::string script =
      "  print tree  \n"
      "\t# a comment after a tab\n"
      "set X1Text 12.5\n"
      "print X1Text\n"
      "print FoundObjects\n"
      "print state\n";
  EXPECT_EQ(Run({"--script", "-", Scene()}, script), kExitOk);
  // The TAB is part of the search here, because "0 Objects Selected" and "SelectedCount" would end
  // the cut too early.
  EXPECT_EQ(out.str().substr(0, out.str().find("Selected\t")),
            "0\t1\tgroup\tCities\t1\n"
            "1\t2\tfeature\tp\t1\n"
            "1\t3\tfeature\tr\t1\n"
            "1\t4\tfeature\ts\t1\n"
            "0\t5\tgroup\tRivers\t1\n"
            "12.5\n"
            "0 Objects Selected\n"
            "RenderLockDepth\t0\n"
            "TreeUpdatesSuspended\t0\n"
            "Param500\t\n"
            "MousePointer\t0\n"
            "MouseMode\t0\n"
            "SelectedCount\t0\n"
            "PickState\t0\n"
            "AreaMode\t0\n"
            "LayerID\t1\n"
            "BaseLayerID\t1\n"
            "HasAnnotations\t0\n");
}

// Each bad line ends the run as a usage error, with a message that names the fault.
TEST_F(CliTest, RejectsMalformedScriptLines) {
  struct Case {
    std::string line, message;
  };
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, a valid index, so it has to be
  // refused before it is narrowed. The last row checks that a name of 1000 characters is quoted
  // only up to 200.
  const Case cases[] = {
      {"frobnicate", "script line 1: unknown command \"frobnicate\""},
      {"select SearchAttribute 4294967297", "is out of range"},
      {"select SearchAttribute one", "\"one\" is not a whole number"},
      {"resize 100", "is not a whole number (usage: resize W H)"},
      {"type Nowhere text", "no text box named \"Nowhere\""},
      {"print " + std::string(1000, 'x'), std::string(200, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({"--script", "-", Scene()}, c.line + "\n"), kExitUsage) << c.line;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Bounds the whole message, so a long script line cannot flood stderr.
    EXPECT_LT(err.str().size(), 600u);
  }
}

// Asked for its usage or its version, the program answers on stdout with status 0, before
// any argument after the question is looked at; an error before it is still an error.
TEST_F(CliTest, TheUsageAndTheVersionAreAnsweredOnStdout) {
  // The order of the arguments decides: "-h" before "--bogus" succeeds, while "--bogus" before
  // "--help" is an error.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // how stdout begins
  } cases[] = {
      {{"--help"}, kExitOk, "usage: vxsearch [--layer NAME|ID]"},
      {{"-h", "--bogus"}, kExitOk, "usage: vxsearch [--layer NAME|ID]"},
      {{"--query", "[Pop] > 1", "--version", "a", "b"}, kExitOk, "vxsearch 1."},
      {{"--bogus", "--help"}, kExitUsage, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), c.status);
    // The empty text of the last row matches any output, so that row is judged by its status and
    // stderr alone.
    EXPECT_TRUE(out.str().starts_with(c.out)) << out.str();
    // Checks both directions: a success writes nothing to stderr, and a failure must write
    // something.
    EXPECT_EQ(err.str().empty(), c.status == kExitOk) << err.str();
  }
  // The usage names every Perform entry, and the version is one line.
  Run({"--help"});
  EXPECT_NE(out.str().find("[--perform show|hide|copy|group|export|edit|annotations|delete]"),
            std::string::npos);
  Run({"--version"});
  const std::string version = out.str();
  // Counting line ends catches both a missing final one and a second line.
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 1) << version;
}

// The manual lists the Perform entries by their names and captions as the menu has them.
TEST_F(CliTest, TheReadmeNamesThePerformEntriesAsTheMenuHasThem) {
  // The variable names the test data folder, whose parent holds the manual. Without it the test
  // stops at once, because a path cannot be built from a null pointer.
  const char* data = std::getenv("VX_TEST_DATA");
  ASSERT_NE(data, nullptr);
  std::ifstream in(fs::path(data) / ".." / "README.md");
  // Its text with each run of blanks and line breaks as one blank, as a reader sees it.
  std::string readme;
  // A blank is added only after a non-blank, so "a \n b" becomes "a b" and leading blanks vanish.
  // A list that the manual wraps over several lines can then be found as one string.
  for (std::istreambuf_iterator<char> c(in), end; c != end; ++c) {
    const bool blank = *c == ' ' || *c == '\n';
    if (!blank || (!readme.empty() && readme.back() != ' ')) readme += blank ? ' ' : *c;
  }
  // Joins all entries into one text, each as its name in backquotes and its caption in brackets.
  // Searching for the whole list makes the order and the commas count, so a new or renamed entry
  // fails here until the manual follows.
  std::string list;
  for (const PerformEntry& e : kPerformEntries)
    list +=
        (list.empty() ? "`" : ", `") + std::string(e.name) + "` (" + std::string(e.caption) + ")";
  EXPECT_NE(readme.find(list), std::string::npos) << list;
}

// Goes through the failing statuses in turn: arguments that make no sense, a source that cannot be
// loaded, and an error raised while the panel works.
TEST_F(CliTest, ReportsBadUsageBadSourcesAndPanelErrors) {
  EXPECT_EQ(Run({}), kExitUsage);
  EXPECT_EQ(Run({"--bogus", Scene()}), kExitUsage);
  EXPECT_EQ(Run({"--layer"}), kExitUsage);
  EXPECT_EQ(Run({(dir_ / "missing.json").string()}), kExitSource);
  // This text is valid JSON, but a group's name must be a string, so it fails as a source and not
  // as usage.
  EXPECT_EQ(Run({Write("bad.json", R"({"layers": [{"group": 5}]})")}), kExitSource);
  EXPECT_EQ(Run({Write("junk.geojson", "not a dataset")}), kExitSource);
  // The N element has no `t` attribute. The file itself loads, and the error comes later, from the
  // panel, hence the different status.
  const std::string broken = Write("broken.json", R"({"layers": [{"group": "L", "children": [
      {"object": "a", "x": 0, "y": 0, "text": "<FieldsData><N>x</N></FieldsData>"}]}]})");
  EXPECT_EQ(Run({broken}), kExitPanelError);
  EXPECT_NE(err.str().find("error 94: Invalid use of Null"), std::string::npos);
}

TEST_F(CliTest, PicksAnAreaInTheMapView) {
  // Sites spanning x 0..100 and y 0..50. In a 220 x 120 view the data fits at 0.5 map units per
  // pixel around (50, 25): pixel (px, py) shows (50 + (px - 110) / 2, 25 - (py - 60) / 2).
  const std::string scene = Write("sites.json", R"({"layers": [{"group": "Sites", "children": [
      {"object": "a", "x": 0, "y": 0, "text": "<FieldsData><N t=\"0,8\">a</N></FieldsData>"},
      {"object": "b", "x": 100, "y": 50, "text": "<FieldsData><N t=\"0,8\">b</N></FieldsData>"},
      {"object": "c", "x": 40, "y": 30, "text": "<FieldsData><N t=\"0,8\">c</N></FieldsData>"},
      {"object": "d", "x": 60, "y": 10, "text": "<FieldsData><N t=\"0,8\">d</N></FieldsData>"}
    ]}]})");
  // By the formula above, pixel (30, 20) is (10, 45) and pixel (150, 100) is (70, 5), which gives
  // the query its bounds. Sites c and d lie inside, a and b outside. The second pick starts at
  // (110, 60), the point (50, 25), so X1Text reads 50, and the right button then ends it.
  const std::string script =
      "view 220 120\n"
      "select SearchAttribute 0\n"
      "click GetPoint1\n"
      "lbutton 30 20\n"
      "mouse 150 100\n"
      "frame 2\n"
      "print tree\n"
      "mouse 300 100\n"  // outside the view: the band stays
      "frame\n"
      "lbutton 150 100\n"
      "print query\n"
      "click NewSearch\n"
      "print count\n"
      "click GetPoint1\n"
      "lbutton 110 60\n"
      "rbutton 0 0\n"
      "print X1Text\n"
      "print state\n";
  EXPECT_EQ(Run({"--script", "-", scene}, script), kExitOk) << err.str();
  const std::string printed = out.str().substr(0, out.str().find("Selected\t"));
  // The tree is printed while the area is still being drawn, so the band appears as item 6, after
  // the group and its four sites. Its corners are those of the finished query.
  EXPECT_NE(printed.find("0\t6\tpolygon\tBBox\t1\t10,45 10,5 70,5 70,45\n"
                         " (([X]>=10 AND [X]<=70) AND ([Y]<=45 AND [Y]>=5))\n"
                         "2 Objects selected\n"
                         "50\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("MouseMode\t0\n"), std::string::npos);
  EXPECT_NE(printed.find("PickState\t0\nAreaMode\t1\n"), std::string::npos);
  // The abandoned second pick starts no search, so c and d are still selected at the end.
  EXPECT_NE(out.str().find("1\tc\t"), std::string::npos);
  EXPECT_NE(out.str().find("1\td\t"), std::string::npos);
}

// A missing number is reported like a malformed one, with the command's usage added. Sizes and
// frame counts start at 1, though the area test shows that "frame" may also stand without a
// number.
TEST_F(CliTest, RejectsMalformedViewCommands) {
  const std::pair<std::string, std::string> cases[] = {
      {"view 0 10", "at least 1 (usage: view W H)"},
      {"view 10", "is not a whole number (usage: view W H)"},
      {"mouse 1", "is not a whole number (usage: mouse X Y)"},
      {"lbutton 1 y", "\"y\" is not a whole number (usage: lbutton X Y)"},
      {"rbutton 99999999999 0", "is out of range"},
      {"frame 0", "at least 1 (usage: frame [N])"},
      {"frame two", "\"two\" is not a whole number"},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_EQ(Run({"--script", "-", Scene()}, line + "\n"), kExitUsage) << line;
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
  }
}

// Each input line is an expression, answered by one line with its type and value. An expression
// that fails is answered on stdout too, with its error number and text, and the status stays 0.
TEST_F(CliTest, EvaluatesExpressions) {
  EXPECT_EQ(Run({"--eval"}, "1+1\ninstr(\"paris\",\"ar\")>0\n1/0\n"), kExitOk);
  EXPECT_EQ(out.str(), "Integer\t2\nBoolean\tTrue\nerror\t11\tDivision by zero\n");
}

TEST_F(CliTest, ASceneThatIsNoJsonIsReportedWithLineAndColumn) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"{\"layers\": [\n  {\"group\": }]}",
       "scene.json: parse error at line 2, column 13: syntax error while parsing value"},
      {"{\"layers\": [{\"object\": \"o\", \"x\": 1e400, \"y\": 0}]}",
       "scene.json: parse error at line 1, column 38: number overflow parsing '1e400'"},
      {"{\"layers\": [{\"group\": \"\xC3\"}]}",
       "scene.json: parse error at line 1, column 25: syntax error while parsing value - invalid "
       "string: ill-formed UTF-8 byte"},
      {"{\"layers\": [], \"layers\": []}",
       "scene.json: parse error at line 1, column 16: duplicate key \"layers\""},
  };
  // The exact columns hold only while the texts above stay as they are: a blank added to one of
  // them moves its column.
  for (const Case& c : cases) {
    EXPECT_EQ(Run({Write("scene.json", c.text)}), kExitSource) << c.text;
    EXPECT_NE(err.str().find("vxsearch: " + c.message), std::string::npos) << err.str();
  }
}

// A stream whose every write fails, as stdout on a full disk does.
struct FullBuffer : std::streambuf {
  // No buffer is ever set, so each single character comes here, and whole strings go to xsputn.
  // Both report failure, which makes the stream set its error state.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
  FullBuffer full;
  std::ostream unwritable(&full);
  std::istringstream in("1+1\n");
  // Calls the program directly, since the fixture's Run would write to `out`. This also means that
  // `err` is not emptied between these calls.
  EXPECT_EQ(cli::Run({Scene()}, in, unwritable, err), kExitOutput);
  EXPECT_NE(err.str().find("vxsearch: cannot write the output"), std::string::npos);
  // A stream that has failed stays failed, so the second case gets a new one.
  std::ostream alsoUnwritable(&full);
  EXPECT_EQ(cli::Run({"--eval"}, in, alsoUnwritable, err), kExitOutput);
  // The folders "no" and "such" do not exist, so the log file cannot be created. That gives the
  // same status as output that cannot be written.
  EXPECT_EQ(Run({"--log-calls", (dir_ / "no" / "such" / "dir.log").string(), Scene()}),
            kExitOutput);
  EXPECT_NE(err.str().find("cannot write the file"), std::string::npos);
}

TEST_F(CliTest, StrayArgumentsDirectoriesAndItemsThatAreNoLayerAreReported) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // The statuses differ by cause: a wrong argument is a usage error, even when it is a folder
    // given as the script. Item 2 exists but is a feature, so choosing it as a layer is an error
    // of the source.
    std::string message;
  } cases[] = {
      {{Scene(), "extra"}, kExitUsage, "unexpected argument extra"},
      {{"--eval", "extra"}, kExitUsage, "--eval takes no SOURCE"},
      {{"--eval", "--print-state"}, kExitUsage, "--eval takes no SOURCE"},
      {{"--script", dir_.string(), Scene()}, kExitUsage, "is a directory"},
      {{"--layer", "2", Scene()}, kExitSource, "item 2 is no layer: it is not a group"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Nothing may reach stdout, so a caller that reads the table never gets half of one.
    EXPECT_TRUE(out.str().empty()) << c.message;
  }
}

TEST_F(CliTest, AShapefileWithoutItsDbfIsLoadedWithAWarning) {
  GDALAllRegister();
  const fs::path shp = dir_ / "roads.shp";
  {
    // The inner block matters: the dataset is closed when `ds` leaves it, which writes the files
    // out before the program opens them. The driver is checked first because the next line uses
    // the pointer.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    ASSERT_NE(driver, nullptr);
    GDALDatasetUniquePtr ds(driver->Create(shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer* layer = ds->CreateLayer("roads", nullptr, wkbPoint, nullptr);
    OGRFieldDefn name("name", OFTString);
    ASSERT_EQ(layer->CreateField(&name), OGRERR_NONE);
    OGRFeature f(layer->GetLayerDefn());
    f.SetField(0, "Main St");
    OGRPoint point(1, 2);
    f.SetGeometry(&point);
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  // The complete shapefile is loaded first and gives no warning, which proves that the later one
  // comes from the missing .dbf file.
  EXPECT_EQ(Run({shp.string()}), kExitOk);
  EXPECT_EQ(err.str().find("warning"), std::string::npos);
  // Removes the attributes and keeps the geometry, so the layer can still be loaded with status 0.
  fs::remove(dir_ / "roads.dbf");
  EXPECT_EQ(Run({shp.string()}), kExitOk);
  EXPECT_NE(err.str().find("vxsearch: warning: 'roads.shp' has no .dbf file"), std::string::npos)
      << err.str();
}

TEST_F(CliTest, FeaturesWithCoordinatesThatAreNotFiniteAreLeftOutOfTableAndMap) {
  // A CSV whose coordinate cells read as NaN or an infinity: those rows are left out with a
  // warning, an empty cell gives a feature without geometry at 0, 0, and the map fits the
  // finite points (0..100 x 0..50), where a pick finds g.
  const std::string csv = Write("sites.csv",
                                "name,lon,lat\na,0,0\nb,nan,5\nc,100,50\nd,,\ne,inf,10\n"
                                "f,20,1e400\ng,40,30\n");
  const std::string script =
      "view 220 120\n"
      "select SearchAttribute 0\n"
      "click GetPoint1\n"
      "lbutton 30 20\n"
      "lbutton 150 100\n"
      "print query\n"
      "click NewSearch\n";
  EXPECT_EQ(Run({"--script", "-", csv}, script), kExitOk) << err.str();
  // The names keep the row numbers of the file, 1, 3, 4 and 7, although rows between them are
  // gone. Row d has empty cells but is listed at 0, 0, and only g, at (40, 30), lies in the picked
  // area.
  EXPECT_EQ(out.str(),
            " (([X]>=10 AND [X]<=70) AND ([Y]<=45 AND [Y]>=5))\n"
            "Selected\tObjID\tAnnotationID\tX\tY\tname\tlon\tlat\n"
            "0\tsites:1\t\t0\t0\ta\t0\t0\n"
            "0\tsites:3\t\t100\t50\tc\t100\t50\n"
            "0\tsites:4\t\t0\t0\td\t\t\n"
            "1\tsites:7\t\t40\t30\tg\t40\t30\n");
  EXPECT_EQ(err.str(),
            "vxsearch: warning: layer 'sites': 3 features with a coordinate that is not a finite "
            "number are left out (the first: sites:2)\n"
            "count: 1 Objects selected\n");
}

TEST_F(CliTest, FaultsArmedFromTheCommandLineStrikeAndTheStateIsPrintedLast) {
  const std::string log = (dir_ / "calls.log").string();
  // The third GetObject (the catalogue's is the first) fails: the loader shows the error and
  // ends the layer after the first row; the unlock after it fails as well and is tried again.
  EXPECT_EQ(Run({"--fail", "KXTree.GetObject:3", "--fail", "KXRender.SetRenderLock:2",
                 "--log-calls", log, "--print-state", Scene()}),
            kExitPanelError);
  EXPECT_NE(err.str().find("message: Injected host failureKestrane.Viewer"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("error 5: Injected host failure (Kestrane.Viewer)"), std::string::npos)
      << err.str();
  const std::string printed = out.str();
  // The 18 characters are the name, a TAB, the 0 and the line end. They show that the lock was
  // released although the first attempt failed.
  EXPECT_EQ(printed.substr(printed.find("RenderLockDepth")).substr(0, 18), "RenderLockDepth\t0\n");
  EXPECT_EQ(printed.substr(printed.size() - 17), "HasAnnotations\t0\n");  // the last line
  // If the row of Paris were missing, find would return the largest value and the comparison would
  // fail as well.
  EXPECT_LT(printed.find("0\tp\t"), printed.find("RenderLockDepth"));     // after the table
  std::ifstream file(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(file, line);)
    calls.push_back(line);
  // Stops here when the log is too short, since the checks below index into it.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "KX.Advise");
  EXPECT_EQ(calls[1], "KXRender.SetRenderLock 1");
  EXPECT_EQ(calls.back(), "KXRender.SetRenderLock 0");
  EXPECT_EQ(calls[calls.size() - 2], "KXRender.SetRenderLock 0");  // the failed one, then again

  // Every call fails: the panel cannot even be created.
  EXPECT_EQ(Run({"--fail", "KX.Advise", Scene()}), kExitPanelError);
  EXPECT_NE(err.str().find("error 5: Injected host failure"), std::string::npos);
}

// A misspelled operation is answered with the list of known ones. The count must be a whole number
// from 1 that fits its type, and a colon with nothing after it is refused, not read as no count.
TEST_F(CliTest, MalformedFaultsAreUsageErrors) {
  struct Case {
    std::string fault, message;
  } cases[] = {
      {"KXTree.GetObjet", "\"KXTree.GetObjet\" is not a host operation (one of KX.Advise, "},
      {"KXTree.GetObject:0", "N must be a whole number from 1"},
      {"KXTree.GetObject:x", "N must be a whole number from 1"},
      {"KXTree.GetObject:", "N must be a whole number from 1"},
      {"KXTree.GetObject:99999999999999999999", "N must be a whole number from 1"},
      {":3", "\"\" is not a host operation"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({"--fail", c.fault, Scene()}), kExitUsage) << c.fault;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

TEST_F(CliTest, ActsOnTheSelectionFromTheCommandLine) {
  const std::string shp = (dir_ / "big.shp").string();
  EXPECT_EQ(Run({"--query", "[Pop] > 2000000", "--perform", "export", "--output", shp, Scene()}),
            kExitOk)
      << err.str();
  // The exported name holds the real TAB and one backslash: the escapes belong to the printed
  // table, not to the data.
  EXPECT_EQ(ReadShapefile(shp).Column("Name"),
            (std::vector<std::optional<std::string>>{"Paris", "Ro\tme\\"}));
  // After an export that succeeds nothing is selected any more, so the count is 0 although two
  // features were written.
  EXPECT_EQ(err.str(), "count: 0 Objects selected\n");

  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      // Without --answer the question is answered No.
      {{"--select", "all", "--perform", "delete", "--selected"},
       "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n"
       "1\tp\t\t2.35\t48.85\tParis\t2100000\n"
       "1\tr\t\t12.5\t41.9\tRo\\tme\\\\\t2800000\n"
       "1\ts\t\t2.1\t41.4\tBarcelona\t1600000\n",
       "message: Are you sure you want to delete selected items ? [Delete Objects]\n"
       "count: 3 Objects selected\n"},
      {{"--query", "[Pop] < 2000000", "--select", "invert", "--perform", "delete", "--answer",
        "yes", "--print-tree"},
       "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n"
       "0\ts\t\t2.1\t41.4\tBarcelona\t1600000\n"
       "0\t1\tgroup\tCities\t1\n"
       "1\t4\tfeature\ts\t1\n"
       "0\t5\tgroup\tRivers\t1\n",
       "message: Are you sure you want to delete selected items ? [Delete Objects]\n"
       "count: 0 Objects selected\n"},
      {{"--query", "[Pop] < 2000000", "--perform", "hide", "--selected", "--print-tree"},
       "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n"
       "1\ts\t\t2.1\t41.4\tBarcelona\t1600000\n"
       "0\t1\tgroup\tCities\t1\n"
       "1\t2\tfeature\tp\t1\n"
       "1\t3\tfeature\tr\t1\n"
       "1\t4\tfeature\ts\t0\n"
       "0\t5\tgroup\tRivers\t1\n",
       "count: 1 Objects selected\n"},
      {{"--query", "[Pop] > 0", "--select", "clear", "--perform", "group", "--answer", "yes",
        "--selected"},
       "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n",
       "count: 0 Objects selected\n"},
      // Without --output the save dialog is cancelled.
      {{"--select", "all", "--perform", "export", "--selected"},
       "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n"
       "1\tp\t\t2.35\t48.85\tParis\t2100000\n"
       "1\tr\t\t12.5\t41.9\tRo\\tme\\\\\t2800000\n"
       "1\ts\t\t2.1\t41.4\tBarcelona\t1600000\n",
       "count: 3 Objects selected\n"},
  };
  // Each case is a new run on a freshly written scene, so the deletions of one do not reach the
  // next. Both outputs are compared as a whole, which also proves that no question is asked when
  // "group" finds nothing selected.
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(Scene());
    EXPECT_EQ(Run(args), kExitOk) << args[1] << ' ' << err.str();
    EXPECT_EQ(out.str(), c.out) << args[1];
    EXPECT_EQ(err.str(), c.err) << args[1];
  }
  EXPECT_TRUE(fs::exists(dir_ / "big.shp"));
  // Five files mean that the export whose dialog was cancelled left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 5)
      << "scene.json and big.shp, .shx, .dbf, .cpg";
}

// An export into a folder that does not exist shows its message and fails the run. The selection
// of three stays, unlike after a successful export, and the table is still printed.
TEST_F(CliTest, AFailedActionIsShownAndFailsTheRun) {
  const std::string shp = (dir_ / "missing" / "out.shp").string();
  EXPECT_EQ(Run({"--select", "all", "--perform", "export", "--output", shp, Scene()}),
            kExitPanelError);
  EXPECT_EQ(err.str(), "message: Cannot write '" + shp +
                           "': no such folderKestrane.Viewer\n"
                           "count: 3 Objects selected\n");
  EXPECT_NE(out.str().find("1\tp\t"), std::string::npos);
}

TEST_F(CliTest, AnExportThatDoesNotCompleteFailsTheRun) {
  // A shapefile of the three features is there already.
  const std::string keep = (dir_ / "keep.shp").string();
  // This file is the export target of the first two cases, so they can show that a failed export
  // does not damage what is there.
  ASSERT_EQ(Run({"--select", "all", "--perform", "export", "--output", keep, Scene()}), kExitOk);
  ASSERT_EQ(ReadShapefile(keep).rows.size(), 3u);
  fs::create_directory(dir_ / "outdir");
  const std::string missing = (dir_ / "missing" / "x.shp").string();
  // The same kinds of failure are tried from the arguments and from a script; `script` stays empty
  // where the arguments do all the work.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string script;
    std::string message;
  } cases[] = {
      {"nothing gathered",
       {"--select", "all", "--perform", "export", "--output", keep, "--fail",
        "KXCreator.ObjectIDToItemID"},
       "",
       "message: Nothing was exported: none of the selected objects could be gathered. "
       "[Export Result]\n"},
      {"nothing gathered, from a script",
       {"--fail", "KXCreator.ObjectIDToItemID", "--script", "-"},
       "click SelectAll\noutput " + keep + "\nperform export\n",
       "message: Nothing was exported"},
      {"not all gathered",
       {"--select", "all", "--perform", "export", "--output", (dir_ / "part.shp").string(),
        "--fail", "KXTree.MoveItem:2"},
       "",
       "message: 1 of the 3 selected objects was not exported. [Export Result]\n"},
      {"a target that cannot be written, from a script",
       {"--script", "-"},
       "click SelectAll\noutput " + missing + "\nperform export\n",
       "message: Cannot write '" + missing + "': no such folder"},
      {"a folder as the target",
       {"--select", "all", "--perform", "export", "--output", (dir_ / "outdir").string()},
       "",
       "message: Cannot write '" + (dir_ / "outdir").string() + "': a folder has that name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.push_back(Scene());
    EXPECT_EQ(Run(args, c.script), kExitPanelError) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Checked after each case, so the message of the failing case tells which one touched the
    // file.
    EXPECT_EQ(ReadShapefile(keep).rows.size(), 3u);
  }
  // The second move fails, so one of three features is missing, and the other two are still
  // written. The run fails all the same.
  EXPECT_EQ(ReadShapefile((dir_ / "part.shp").string()).rows.size(), 2u);
  // A folder as the target must not lead to a shapefile beside it or inside it.
  EXPECT_FALSE(fs::exists(dir_ / "outdir.shp"));
  EXPECT_TRUE(fs::is_empty(dir_ / "outdir"));
}

TEST_F(CliTest, TheSaveDialogAddsTheShapefileExtension) {
  const std::string log = (dir_ / "calls.log").string();
  EXPECT_EQ(Run({"--select", "all", "--perform", "export", "--output", (dir_ / "plain").string(),
                 "--log-calls", log, Scene()}),
            kExitOk)
      << err.str();
  std::ifstream in(log);
  const std::string calls{std::istreambuf_iterator<char>(in), {}};
  const std::string shp = (dir_ / "plain.shp").string();
  // The log shows the name handed to the viewer, which proves that the extension was added before
  // the call.
  EXPECT_NE(calls.find("<FileName>" + shp + "</FileName>"), std::string::npos) << calls;
  EXPECT_EQ(ReadShapefile(shp).rows.size(), 3u);
  // A name with a dot in it is handed on as it is (as a desktop dialog does), and refused.
  for (const char* name : {"table.dbf", "v1.2"}) {
    EXPECT_EQ(Run({"--select", "all", "--perform", "export", "--output", (dir_ / name).string(),
                   Scene()}),
              kExitPanelError)
        << name;
    EXPECT_NE(err.str().find("a shapefile's name ends in .shp"), std::string::npos) << err.str();
  }
}

// The names are matched exactly, so "Delete" with a capital is unknown. Each refusal comes with
// the usage text.
TEST_F(CliTest, RejectsUnknownSelectionsActionsAndAnswers) {
  const std::vector<std::string> cases[] = {
      {"--select", "some"},    {"--select"},          {"--perform", "copy all"},
      {"--perform", "Delete"}, {"--answer", "maybe"}, {"--output"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c;
    // For "--select" and "--output", which stand alone in their rows, the scene's path lands where
    // the missing value belongs.
    args.push_back(Scene());
    EXPECT_EQ(Run(args), kExitUsage) << c[0];
    EXPECT_NE(err.str().find("usage: vxsearch"), std::string::npos) << c[0];
  }
}

// Rows are counted from 1 in table order. Rows 1 and 3 give the edit set 4 and 2, the items of
// Barcelona and Paris, and Invert then leaves Rome. A cancelled export keeps that selection, while
// a completed one clears it. Answering no keeps the features; after yes the grouping moves them
// into a new group and empties the table, so the last line fails.
TEST_F(CliTest, ScriptsClickRowsPerformAndPrintTheEditSet) {
  const std::string shp = (dir_ / "two.shp").string();
  const std::string script =
      "rows 1,3\n"
      "print count\n"
      "perform edit\n"
      "print edit\n"
      "click Invert\n"
      "print FoundObjects\n"
      "output cancel\n"
      "perform export\n"
      "print count\n"
      "rows 3, 1\n"
      "output " +
      shp +
      "\n"
      "perform export\n"
      "print count\n"
      "click SelectAll\n"
      "answer no\n"
      "perform delete\n"
      "answer yes\n"
      "perform group\n"
      "print tree\n"
      "rows 1\n";
  EXPECT_EQ(Run({"--script", "-", Scene()}, script), kExitPanelError);
  // The count after clicking rows ends with a blank, unlike the counts after a search or an
  // export.
  EXPECT_EQ(out.str(),
            "2 Objects selected \n"
            "4\n2\n"
            "1 Objects selected\n"
            "1 Objects selected\n"
            "0 Objects selected\n"
            "0\t1\tgroup\tCities\t1\n"
            "0\t5\tgroup\tRivers\t1\n"
            "0\t7\tgroup\tAttributeResult_\t1\n"
            "1\t2\tfeature\tp\t1\n"
            "1\t3\tfeature\tr\t1\n"
            "1\t4\tfeature\ts\t1\n"
            "Selected\tObjID\tAnnotationID\tX\tY\tName\tPop\n");
  // The file follows the table's order, although the script names row 3 before row 1.
  EXPECT_EQ(ReadShapefile(shp).Column("Name"),
            (std::vector<std::optional<std::string>>{"Paris", "Barcelona"}));
  EXPECT_NE(err.str().find("No row 1 in a table of 0 rows"), std::string::npos) << err.str();
}

TEST_F(CliTest, AScriptLineForALayerThatIsNotThereFailsAndTheScriptGoesOn) {
  const std::string script =
      "layer 0\n"
      "print count\n"
      "layer -1\n"
      "layer Lakes\n"
      "layer 5\n"
      "print count\n";
  EXPECT_EQ(Run({"--print-state", "--script", "-", Scene()}, script), kExitPanelError);
  EXPECT_NE(err.str().find("vxsearch: script line 1: no item with ID 0\n"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("vxsearch: script line 3: no item with ID -1\n"), std::string::npos);
  EXPECT_NE(err.str().find("vxsearch: script line 4: no layer named \"Lakes\"\n"),
            std::string::npos);
  // The later lines ran: "Rivers" (item 5) was assigned, and the state is printed last.
  EXPECT_TRUE(out.str().starts_with("0 Objects Selected\n0 Objects Selected\nSelected\n"))
      << out.str();
  EXPECT_NE(out.str().find("LayerID\t5\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\nHasAnnotations\t0\n"), std::string::npos);
}

// "Copy Selected" is refused for both layers, while "Edit Annotations ..." is offered only where
// the features have labels. The label l1 belongs to the feature through its AnnotationID.
TEST_F(CliTest, APerformEntryTheMenuDoesNotOfferIsRefused) {
  // A layer of the "Cities" features in a group of their own beside a group of labels.
  const std::string annotated = Write("towns.json", R"({"layers": [
      {"group": "Towns", "children": [
        {"group": "features", "children": [
          {"object": "t1", "x": 1, "y": 1,
           "text": "<FieldsData AnnotationID=\"l1\"><Name t=\"0,20\">One</Name></FieldsData>"}]},
        {"group": "labels", "children": [{"label": "l1", "x": 1, "y": 1, "text": "l1"}]}]}]})");
  struct Case {
    std::string entry;
    bool annotatedLayer;
    int status;
    std::string message;  // on stderr
  } cases[] = {
      {"copy", false, kExitUsage, "the Perform menu's \"Copy Selected\" cannot be chosen now"},
      {"annotations", false, kExitUsage,
       "the Perform menu's \"Edit Annotations ...\" cannot be chosen now"},
      {"copy", true, kExitUsage, "the Perform menu's \"Copy Selected\" cannot be chosen now"},
      {"annotations", true, kExitOk, "count: 1 Objects selected"},
  };
  for (const Case& c : cases) {
    // Both scenes can lie in the folder at once, since they have different file names.
    const std::string source = c.annotatedLayer ? annotated : Scene();
    const std::string what = c.entry + (c.annotatedLayer ? " (annotated layer)" : "");
    EXPECT_EQ(Run({"--select", "all", "--perform", c.entry, source}), c.status) << what;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << what << ": " << err.str();
    // A script's perform line is refused alike.
    EXPECT_EQ(Run({"--script", "-", source}, "click SelectAll\nperform " + c.entry + "\n"),
              c.status)
        << what;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << what << ": " << err.str();
  }
}

// The empty part in "1,,2" is no number, so it is refused and not skipped. "output" needs a path
// or the word cancel, because nothing else would say how the save dialog ends.
TEST_F(CliTest, RejectsMalformedActionLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"rows 1,x", "\"x\" is not a whole number (usage: rows N,N,...)"},
      {"rows 1,,2", "is not a whole number"},
      {"perform explode", "no Perform entry named \"explode\""},
      {"output", "output takes a path or cancel"},
      {"print nothing", "nothing to print named \"nothing\""},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_EQ(Run({"--script", "-", Scene()}, line + "\n"), kExitUsage) << line;
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace vx::cli
