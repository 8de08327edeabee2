// The script language as every host must run it: each case a script on the scene below, and
// what the run prints and how it ends. The same table runs against each back end: vxsearch's
// session (tests/cli), and under wine vxhost's windows and the COM test client
// (tests/windows/script_language). The cases are where the hosts once read the language each
// in its own way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::testing {

// A layer "Cities" of three features, and a layer "Full" of 60 whose twelve long fields make
// rows and columns fill the panel's table at its design size.
inline const std::string& ScriptScene() {
  static const std::string scene = [] {
    std::string text = R"({"layers": [
  {"group": "Cities", "children": [
    {"object": "p", "x": 2.35, "y": 48.85,
     "text": "<FieldsData><Name t=\"0,20\">Paris</Name><Pop t=\"1,10\">2100000</Pop></FieldsData>"},
    {"object": "r", "x": 12.5, "y": 41.9,
     "text": "<FieldsData><Name t=\"0,20\">Rome</Name><Pop t=\"1,10\">2800000</Pop></FieldsData>"},
    {"object": "s", "x": 2.1, "y": 41.4,
     "text": "<FieldsData><Name t=\"0,20\">Barcelona</Name><Pop t=\"1,10\">1600000</Pop></FieldsData>"}
  ]},
  {"group": "Full", "children": [)";
    for (int i = 0; i < 60; ++i) {
      text += std::string(i ? "," : "") + "\n    {\"object\": \"f" + std::to_string(i) +
              "\", \"x\": " + std::to_string(i) + ", \"y\": 0, \"text\": \"<FieldsData>";
      for (int f = 0; f < 12; ++f)
        text += "<F" + std::to_string(f) +
                " t=\\\"0,40\\\">a value wide enough to fill its column</F" + std::to_string(f) +
                ">";
      text += "</FieldsData>\"}";
    }
    return text + "\n  ]}\n]}";
  }();
  return scene;
}
// The layer the scripts start on.
inline constexpr std::string_view kScriptLayer = "Cities";

// The hosts a case holds for (bits of ScriptCase::hosts).
enum ScriptHost : std::uint8_t {
  kSessionHost = 1,  // vxsearch
  kWindowsHost = 2,  // vxhost
  kComHost = 4,      // the COM test client
  kEveryHost = 7,
  kWithoutWindows = kSessionHost | kComHost,  // the hosts without windows of their own
};

struct ScriptCase {
  std::string_view name;
  std::string script;
  int status;
  std::string_view out;  // stdout before the table printed at the end
  // stderr line by line, "vxsearch: " where the program names itself; a line ending in "*"
  // is matched as far as the "*"
  std::vector<std::string> err;
  std::uint8_t hosts = kEveryHost;
};

// The message of malformed line `line`: why, and the form of its command.
inline std::string Malformed(int line, std::string_view why, std::string_view form) {
  return "vxsearch: script line " + std::to_string(line) + ": " + std::string(why) +
         " (usage: " + std::string(form) + ")";
}

inline const std::vector<ScriptCase>& ScriptCases() {
  constexpr std::string_view kPrint =
      "print table|fields|query|count|tree|edit|state|rects|menus|boxes|dialogs|NAME";
  constexpr std::string_view kPerform =
      "perform show|hide|copy|group|export|edit|annotations|delete";
  static const std::vector<ScriptCase> cases = {
      // Blanks after the commas, and a line ending in CR LF.
      {"rows with blanks",
       "rows 1, 3\r\nprint count\n",
       0,
       "2 Objects selected \n",
       {"count: 2 Objects selected "}},
      // The table's click counts the rows selected.
      {"the table's click",
       "click SelectAll\nprint count\nclick ListView1\nprint count\n",
       0,
       "3 Objects selected\n3 Objects selected \n",
       {"count: 3 Objects selected "}},
      // Where rows and columns fill the table, its click and a click beside every row are
      // still no click on a row.
      {"a full table",
       "layer Full\nrows 2,50\nrows\nprint count\nrows 2,50\nclick ListView1\nprint count\n",
       0,
       "0 Objects selected \n2 Objects selected \n",
       {"count: 2 Objects selected "}},
      {"rows without numbers",
       "click SelectAll\nrows\nprint count\n",
       0,
       "0 Objects selected \n",
       {"count: 0 Objects selected "}},
      // No entry selected: the field list's click and double click change nothing.
      {"no field selected",
       "select SearchAttribute 1\nselect SearchAttribute -1\ndblclick SearchAttribute\n"
       "click SearchAttribute\nclick FieldAdd\nprint query\n",
       0,
       "\n",
       {"count: 0 Objects Selected"}},
      // A row outside the table is a failing line, whatever its size; the script goes on.
      {"a row outside the table",
       "rows 99999999999\nprint count\n",
       1,
       "0 Objects Selected\n",
       {"error 35600: No row 99999999999 in a table of 3 rows (DIVuravoduvaVidiz)",
        "count: 0 Objects Selected"}},
      {"an entry beyond the field list",
       "select SearchAttribute 3\nprint count\n",
       1,
       "0 Objects Selected\n",
       {"error 380: Invalid property value (DIVuravoduvaVidiz)", "count: 0 Objects Selected"}},
      {"a layer that is not there",
       "layer Lakes\nprint count\n",
       1,
       "0 Objects Selected\n",
       {"vxsearch: script line 1: no layer named \"Lakes\"", "count: 0 Objects Selected"}},
      {"a failing action",
       "click SelectAll\noutput nofolder/x.shp\nperform export\nprint count\n",
       1,
       "3 Objects selected\n",
       {"message: *", "count: 3 Objects selected"}},
      // A press beyond what a mouse message carries is off the map as any other.
      {"a pixel far off the map",
       "view 400 200\nselect SearchAttribute 0\nclick GetPoint1\nlbutton 65636 60\n"
       "print X1Text\nrbutton 0 0\n",
       0,
       "\n",
       {"count: 0 Objects Selected"}},
      {"comments and blanks",
       "  # a comment\n\n\t print count \t\n",
       0,
       "0 Objects Selected\n",
       {"count: 0 Objects Selected"}},
      // Malformed lines: status 2, the line's number, why, and the command's form.
      {"a number out of range",
       "select SearchAttribute 99999999999\n",
       2,
       "",
       {Malformed(1, "\"99999999999\" is out of range (-2147483648 to 2147483647)",
                  "select SearchAttribute INDEX")}},
      {"a number missing",
       "resize 100\n",
       2,
       "",
       {Malformed(1, "\"\" is not a whole number", "resize W H")}},
      {"a sign",
       "select SearchAttribute +1\n",
       2,
       "",
       {Malformed(1, "\"+1\" is not a whole number", "select SearchAttribute INDEX")}},
      {"an empty row number",
       "rows 1,,2\n",
       2,
       "",
       {Malformed(1, "\"\" is not a whole number", "rows N,N,...")}},
      {"dblclick of another control",
       "dblclick Query\n",
       2,
       "",
       {Malformed(1, "dblclick takes SearchAttribute", "dblclick SearchAttribute")}},
      {"another answer",
       "answer maybe\n",
       2,
       "",
       {Malformed(1, "answer yes or no", "answer yes|no")}},
      {"an output without a path",
       "output\n",
       2,
       "",
       {Malformed(1, "output takes a path or cancel", "output PATH|cancel")}},
      {"no frame",
       "frame 0\n",
       2,
       "",
       {Malformed(1, "the number of frames must be at least 1", "frame [N]")}},
      {"an empty view",
       "view 0 10\n",
       2,
       "",
       {Malformed(1, "the map view needs a width and a height of at least 1", "view W H")}},
      {"a hidden Perform entry",
       "print count\nperform copy\n",
       2,
       "0 Objects Selected\n",
       {Malformed(2, "the Perform menu's \"Copy Selected\" cannot be chosen now", kPerform)}},
      {"a grayed Perform entry",
       "perform annotations\n",
       2,
       "",
       {Malformed(1, "the Perform menu's \"Edit Annotations ...\" cannot be chosen now",
                  kPerform)}},
      {"no such text box",
       "type Nowhere text\n",
       2,
       "",
       {Malformed(1, "no text box named \"Nowhere\"", "type BOX TEXT")}},
      {"a key in the table",
       "key ListView1 13\n",
       2,
       "",
       {Malformed(1, "no text box named \"ListView1\"", "key BOX CODE")}},
      {"a click on a label",
       "click FoundObjects\n",
       2,
       "",
       {Malformed(1, "nothing to click named \"FoundObjects\"", "click NAME")}},
      {"a frame printed",
       "print TextFrame\n",
       2,
       "",
       {Malformed(1, "nothing to print named \"TextFrame\"", kPrint)}},
      {"a long name quoted",
       "print " + std::string(1000, 'x') + "\n",
       2,
       "",
       {Malformed(1, "nothing to print named \"" + std::string(200, 'x') + "...\"", kPrint)}},
      {"a screenshot",
       "screenshot x.png\n",
       2,
       "",
       {Malformed(1, "this program does not offer \"screenshot\"", "screenshot FILE")},
       kWithoutWindows},
      {"the menus printed",
       "print menus\n",
       2,
       "",
       {Malformed(1, "this program does not offer \"print menus\"", kPrint)},
       kWithoutWindows},
      {"an unknown command",
       "frobnicate 1\n",
       2,
       "",
       {"vxsearch: script line 1: unknown command \"frobnicate\""}},
  };
  return cases;
}

// Checks one run of `c` by a program that names itself `program`: its exit status, its
// stdout, and its stderr line by line (carriage returns dropped).
inline void ExpectScriptRun(const ScriptCase& c, int status, std::string_view out,
                            std::string_view err, std::string_view program) {
  SCOPED_TRACE(std::string(c.name));
  EXPECT_EQ(status, c.status);
  std::string printed;
  for (const char ch : out)
    if (ch != '\r') printed += ch;
  // The table printed at the end begins with the last line that begins with "Selected".
  const std::size_t table = printed.rfind("\nSelected");
  if (c.status != 2)
    printed.erase(table == std::string::npos
                      ? (printed.starts_with("Selected") ? 0 : printed.size())
                      : table + 1);
  EXPECT_EQ(printed, c.out);
  std::vector<std::string> lines;
  std::string line;
  for (const char ch : err) {
    if (ch == '\r') continue;
    if (ch != '\n') {
      line += ch;
      continue;
    }
    const std::string own = std::string(program) + ": ";
    if (line.starts_with(own)) line = "vxsearch: " + line.substr(own.size());
    lines.push_back(std::exchange(line, {}));
  }
  ASSERT_EQ(lines.size(), c.err.size()) << err;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& expected = c.err[i];
    if (expected.ends_with('*'))
      EXPECT_TRUE(lines[i].starts_with(expected.substr(0, expected.size() - 1))) << lines[i];
    else
      EXPECT_EQ(lines[i], expected);
  }
}

}  // namespace vx::testing
