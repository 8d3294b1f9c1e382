// PP, IP and CP, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/between_lines.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::AddLines;
using test::ListedAt;
using test::RulerAt;
using test::Texts;
using test::Row;

TEST(MoveMatch, SameLineOtherLinesAndSkippedSources) {
  struct Case {
    const char* name;
    int code;
    std::vector<std::string> texts;
    std::vector<int> datasets;
    int first, last;
    std::string pattern, mask, anchor;
    int offset;
    int window;
    std::vector<std::string> expected;
    std::vector<int> listed;
  };
  const std::string x152(152, 'x');
  const std::string x153(153, 'x');
  const std::string z156(156, 'z');
  const std::vector<Case> cases = {
      {"PP 0: the digits take the anchor's place", kPP, {"ab 34 Total"}, {}, 1, 1, "12", "NN", "Total", 0, 1,
       {"ab  34"}, {1}},
      {"IP 0: after the anchor, removed from where they were", kIP, {"ab 34 Total"}, {}, 1, 1, "12", "NN", "Total",
       0, 1, {"ab  Total34"}, {1}},
      {"CP 0: a copy after the anchor", kCP, {"ab 34 Total"}, {}, 1, 1, "12", "NN", "Total", 0, 1,
       {"ab 34 Total34"}, {1}},
      {"PP 0: where found text and anchor overlap the anchor stays", kPP, {"x12y"}, {}, 1, 1, "12", "NN", "2y", 0,
       1, {"x12"}, {1}},
      {"IP 0: overlap", kIP, {"x12y"}, {}, 1, 1, "12", "NN", "2y", 0, 1, {"x2y12"}, {1}},
      {"PP 0: a character of code 0 stays", kPP, {std::string("\0 12 Total", 10)}, {}, 1, 1, "12", "NN", "Total",
       0, 1, {std::string("\0  12", 5)}, {1}},
      {"PP 0: both searches look only at the window", kPP, {"12 Total 34"}, {}, 1, 1, "12", "NN", "Total", 0, 4,
       {"12 34 "}, {1}},
      {"IP 0 within a full line keeps every character", kIP, {"12Total" + x153}, {}, 1, 1, "12", "NN", "Total", 0,
       1, {"Total12" + x153}, {1}},
      {"PP 0 within a full line keeps every character", kPP, {"12 Total" + x152}, {}, 1, 1, "12", "NN", "Total", 0,
       1, {" 12" + x152}, {1}},
      {"IP 0 with overlap on a full line is cut at 160 only at the end", kIP, {"x12y" + z156}, {}, 1, 1, "12", "NN",
       "2y", 0, 1, {"x2y12" + z156.substr(1)}, {1}},
      {"PP 1: out of one line into the anchor of the next", kPP, {"a 12 b", "x Total y"}, {}, 1, 1, "12", "NN",
       "Total", 1, 1, {"a  b", "x 12 y"}, {1, 2}},
      {"IP 1", kIP, {"a 12 b", "Total"}, {}, 1, 1, "12", "NN", "Total", 1, 1, {"a  b", "Total12"}, {1, 2}},
      {"CP 1 leaves the source as it was", kCP, {"a 12 b", "Total"}, {}, 1, 1, "12", "NN", "Total", 1, 1,
       {"a 12 b", "Total12"}, {1, 2}},
      {"IP -1: the first line has no target", kIP, {"Total 56", "a 12"}, {}, 1, 2, "12", "NN", "Total", -1, 1,
       {"Total12 56", "a "}, {1, 2}},
      {"a hidden target is never changed", kIP, {"a 12", "Total"}, {1, 0}, 1, 2, "12", "NN", "Total", 1, 1,
       {"a 12", "Total"}, {}},
      {"a hidden source is passed over", kCP, {"a 12", "Total"}, {0, 1}, 1, 2, "12", "NN", "Total", 1, 1,
       {"a 12", "Total"}, {}},
      {"no anchor or no match: nothing happens", kPP, {"a 12", "b", "Total"}, {}, 1, 3, "12", "NN", "Total", 1, 1,
       {"a 12", "b", "Total"}, {}},
      {"a target inside the range is searched again", kIP, {"12", "Total", "Total"}, {}, 1, 3, "12", "NN", "Total",
       1, 1, {"", "Total", "Total12"}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    EditorState state(console);
    AddLines(state, c.texts, c.datasets);
    CommandRecord& command = state.command;
    command.firstLine = c.first;
    command.lastLine = c.last;
    command.text1 = c.pattern;
    command.text2 = c.mask;
    command.text3 = c.anchor;
    command.number2 = c.offset;
    command.windowColumn = c.window;
    EXPECT_TRUE(MoveMatch(state, Row(c.code)));
    EXPECT_EQ(Texts(state), c.expected);
    EXPECT_EQ(command.modified, !c.listed.empty());
    std::string listing;
    for (int p : c.listed) listing += ListedAt(p, c.window, c.expected[static_cast<std::size_t>(p - 1)]);
    EXPECT_EQ(console.output, listing + RulerAt(c.window));
  }
}

TEST(MoveMatch, EchoOffMarksNothing) {
  MemoryConsole console;
  EditorState state(console);
  AddLines(state, {"a 12", "Total"});
  CommandRecord& command = state.command;
  command.firstLine = 1;
  command.lastLine = 1;
  command.text1 = "12";
  command.text2 = "NN";
  command.text3 = "Total";
  command.number2 = 1;
  command.echo = false;
  MoveMatch(state, Row(kCP));
  EXPECT_EQ(Texts(state), (std::vector<std::string>{"a 12", "Total12"}));
  EXPECT_EQ(console.output, "");
  EXPECT_TRUE(command.modified);
  EXPECT_FALSE(state.lines.Line(1).listMark);
  EXPECT_FALSE(state.lines.Line(2).listMark);
}

}  // namespace
}  // namespace tarnwick
