// Material that the tree shows through a copy (a caption's line, a list's
// label at each item, a citation's note in its link) nested inside itself:
// the tree that reading and layout make grows with the nest in proportion,
// not doubling (or growing by the nest's size) at each level.
#include <gtest/gtest.h>

#include <string>

#include "format/TFmtNode.h"
#include "tests/texdoc/LoadedDocument.h"

namespace qvtest {
namespace {

long long CountNodes(TFmtNode* node) {
  long long count = 1;
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) count += CountNodes(child);
  return count;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The nodes of a document read from the text and laid out once.
long long NodesAfterLayout(const std::string& text) {
  LoadedDocument document(text);
  return CountNodes(document.Node());
}

TEST(NestedCopies, TheTreeGrowsInProportionToTheNest) {
  const struct {
    const char* name;
    const char* open;
    const char* middle;
    const char* close;
  } rows[] = {
      {"floats inside captions", "\\begin{figure}\\caption{", "x", "}\\end{figure}"},
      {"lists inside list labels", "\\begin{list}{", "L", "}{}\\item x\\item y\\end{list}"},
      {"citations inside citation notes", "\\cite[", "n", "]{k}"},
  };
  // Each step of kLevels more levels adds about as many nodes as the one
  // before it (a nest that doubled per level would add 2^kLevels times as
  // many; one that copied the rest of the nest per level, ever more).
  constexpr int kLevels = 5;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto nest = [&](int levels) { return Repeat(row.open, levels) + row.middle + Repeat(row.close, levels); };
    const long long first = NodesAfterLayout(nest(kLevels));
    const long long second = NodesAfterLayout(nest(2 * kLevels));
    const long long third = NodesAfterLayout(nest(3 * kLevels));
    EXPECT_GT(second, first);
    EXPECT_LE(third - second, (second - first) * 11 / 10 + 4) << first << ", " << second << ", " << third;
  }
}

}  // namespace
}  // namespace qvtest
