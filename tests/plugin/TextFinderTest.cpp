// The find engine over small trees of words and symbols: the four modes in
// both directions, case folding by the code page's table in any locale,
// symbols, whole leaves, empty leaves, where a search from a node begins,
// Find Next inside the leaf of the last hit, and the cost of Find All.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format/Selection.h"
#include "platform/CString.h"
#include "plugin/view/TextFinder.h"
#include "tests/plugin/FindTestSupport.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {
namespace {

// An element that counts the steps of walks over its children.
class TCountingElement : public TFmtElementNode {
 public:
  TCountingElement() : TFmtElementNode("counting") {}
  TFmtNode* NextChild(TFmtNode* after) override {
    ++steps;
    return TFmtElementNode::NextChild(after);
  }
  TFmtNode* PreviousChild(TFmtNode* after) override {
    ++steps;
    return TFmtElementNode::PreviousChild(after);
  }
  long long steps = 0;
};

enum Flags { C = 1, W = 2, S = 4 };

class TextFinderTest : public FmtDocumentFixture {
 protected:
  // Leaves from the words of the text: "\name" a symbol, "_" a leaf whose
  // search text is empty, "{" and "}" a group. Leaf i lies at x = 10 i on
  // the baseline 0, 10 high, 2 deep and 8 wide.
  void Build(const std::string& text) {
    std::istringstream words(text);
    std::vector<TFmtElementNode*> open{root_};
    for (std::string word; words >> word;) {
      if (word == "{") {
        open.push_back(static_cast<TFmtElementNode*>(open.back()->AppendItem(new TFmtElementNode("group"))));
      } else if (word == "}") {
        open.pop_back();
      } else {
        const bool symbol = word[0] == '\\' && word.size() > 1;
        auto* leaf = new TWord(symbol ? word.substr(1) : word == "_" ? "" : word, symbol);
        leaf->SetPosition(10 * int(leaves_.size()), 0);
        leaf->GetExtent().Set(10, 2, 8);
        leaves_.push_back(leaf);
        open.back()->AppendItem(leaf);
      }
    }
  }

  std::string Describe(const CTextFinder::Hit& hit) {
    const std::string a = std::to_string(Index(hit.start)), b = std::to_string(Index(hit.end));
    if (hit.start == hit.end) return a + "@" + std::to_string(hit.from) + ".." + std::to_string(hit.to);
    return a + "@" + std::to_string(hit.from) + "-" + b + "@" + std::to_string(hit.to);
  }
  int Index(TFmtNode* node) {
    for (size_t i = 0; i < leaves_.size(); ++i)
      if (leaves_[i] == node) return int(i);
    return -1;
  }

  // Every hit from the start of the tree (the end, going backwards), each
  // search going on where the last one stopped.
  std::string Hits(const char* pattern, int flags, bool forward, TFmtNode* start = nullptr) {
    CSelection selection;
    finder_.GetCursor()->Reset();
    finder_.Start(start ? start : root_, pattern, flags & C, flags & W, flags & S, forward);
    std::string out;
    for (int guard = 0; guard < 1000 && finder_.FindStep(&selection, forward); ++guard)
      out += (out.empty() ? "" : " ") + Describe(finder_.GetLastHit());
    EXPECT_EQ(selection.GetCount(), out.empty() ? 0 : int(std::count(out.begin(), out.end(), ' ')) + 1);
    return out;
  }

  static std::string Reversed(const std::string& hits) {
    std::istringstream in(hits);
    std::vector<std::string> each;
    for (std::string h; in >> h;) each.insert(each.begin(), h);
    std::string out;
    for (const std::string& h : each) out += (out.empty() ? "" : " ") + h;
    return out;
  }

  std::vector<TWord*> leaves_;
  CTextFinder finder_;
};

struct Row {
  const char* tree;
  const char* pattern;
  int flags;
  const char* hits;
  const char* backward;  // null: the forward hits in reverse order
};

// Each row's tree is built afresh; leaves are numbered from 0 in document
// order ("_" leaves and symbols count).
const Row kRows[] = {
    // Case folding, within leaves and across them.
    {"hello HELLO hElLo He ll o", "Hello", 0, "0@0..4 1@0..4 2@0..4 3@0-5@0", nullptr},
    {"hello HELLO hElLo He ll o", "Hello", C, "3@0-5@0", nullptr},
    {"caf\xe9 CAF\xc9 cafe", "CAF\xc9", 0, "0@0..3 1@0..3", nullptr},
    {"\x9c\x8c\xff", "\x8c\x9c\x9f", 0, "0@0..2", nullptr},
    // A pattern longer than what remains finds nothing.
    {"ab cd", "bcde", 0, "", nullptr},
    {"ab cd", "bcd", 0, "0@1-1@1", nullptr},
    // One character never hits in a symbol's name; a string gives up at a
    // symbol and goes on after it, never matching through it.
    {"a \\alpha b", "a", 0, "0@0..0", nullptr},
    {"a \\alpha b", "l", 0, "", nullptr},
    {"x \\alpha pha ph a", "pha", 0, "2@0..2 3@0-4@0", nullptr},
    {"x \\alpha pha", "xpha", 0, "", nullptr},
    // Symbols: with or without the backslash and blanks, case-sensitive
    // always; with whole words too it is a symbol search.
    {"\\alpha alpha \\Alpha { \\alpha }", "\\alpha", S, "0@0..4 3@0..4", nullptr},
    {"\\alpha alpha \\Alpha { \\alpha }", "  alpha ", S, "0@0..4 3@0..4", nullptr},
    {"\\alpha alpha \\Alpha { \\alpha }", "ALPHA", S, "", nullptr},
    {"\\alpha alpha \\Alpha { \\alpha }", "Alpha", S, "2@0..4", nullptr},
    {"\\alpha alpha \\Alpha { \\alpha }", "alpha", S | W, "0@0..4 3@0..4", nullptr},
    {"\\alpha alpha", "alpha", 0, "1@0..4", nullptr},
    // Whole words: whole leaves only, the first leaf's text beginning the
    // pattern.
    {"ab cd x b cd", "abcd", W, "0@0-1@1", nullptr},
    {"ab cd x b cd", "bcd", W, "3@0-4@1", nullptr},
    {"ab cd x b cd", "bcd", 0, "0@1-1@1 3@0-4@1", nullptr},
    {"ab cd x b cd", "dx", W, "", nullptr},
    {"ab cd x b cd", "cdx", W, "1@0-2@0", nullptr},
    {"a a a", "aa", W, "0@0-1@0", "1@0-2@0"},
    // Hits do not overlap; a search goes on inside the leaf of its hit.
    {"aaaa", "aa", 0, "0@0..1 0@2..3", nullptr},
    {"aaa", "aa", 0, "0@0..1", "0@1..2"},
    {"ab abab", "abab", 0, "0@0-1@1", "1@0..3"},
    // Leaves without search text are passed over: what follows them is
    // found, and matches run across them.
    {"ab _ _ cd _ ab", "b", 0, "0@1..1 5@1..1", nullptr},
    {"ab _ _ cd _ ab", "bc", 0, "0@1-3@0", nullptr},
    {"ab _ _ cd _ ab", "abcd", W, "0@0-3@1", nullptr},
    {"_ ab { _ } cd _", "d", 0, "3@1..1", nullptr},
    {"_ _", "a", 0, "", nullptr},
    // An empty pattern finds nothing.
    {"ab", "", 0, "", nullptr},
};

TEST_F(TextFinderTest, ModesAndDirectionsOverSmallTrees) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.tree) + " / " + row.pattern + " / " + std::to_string(row.flags));
    TearDown();
    SetUp();
    leaves_.clear();
    Build(row.tree);
    EXPECT_EQ(Hits(row.pattern, row.flags, true), row.hits);
    EXPECT_EQ(Hits(row.pattern, row.flags, false), row.backward ? row.backward : Reversed(row.hits));
  }
}

// The table decides, not the process's locale: a Turkish or German locale
// folds the same as C.
TEST_F(TextFinderTest, CaseFoldingIsTheSameInEveryLocale) {
  Build("HI I\xc9 i\xe9 \xdd");
  const std::string expected = Hits("i", 0, true);
  EXPECT_EQ(expected, "0@1..1 1@0..0 2@0..0");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8", "tr_TR.ISO-8859-9", "tr_TR.UTF-8", "de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
    if (!std::setlocale(LC_ALL, locale)) continue;
    SCOPED_TRACE(locale);
    EXPECT_EQ(Hits("i", 0, true), expected);
    EXPECT_EQ(Hits("I\xc9", 0, true), "1@0..1 2@0..1");
    CString text("I\xc9\xdd\x8a");
    text.MakeLower();
    EXPECT_EQ(text, "i\xe9\xfd\x9a");
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// Word steps remember whether the current leaf was read: a fresh backward
// search examines the leaf just before its start, and a backward search
// right after a forward hit does not find that hit again.
TEST_F(TextFinderTest, AFreshBackwardWordSearchReadsTheLeafBeforeItsStart) {
  Build("one two \\alpha three");
  EXPECT_EQ(Hits("two", W, false, leaves_[2]), "1@0..2");
  EXPECT_EQ(Hits("alpha", S, false, leaves_[3]), "2@0..4");
  CSelection selection;
  finder_.GetCursor()->Reset();
  finder_.Start(root_, "two", FALSE, TRUE, FALSE, TRUE);
  ASSERT_TRUE(finder_.FindStep(&selection, TRUE));
  finder_.Start(finder_.GetCursor()->GetNode(), "two", FALSE, TRUE, FALSE, FALSE);
  EXPECT_FALSE(finder_.FindStep(&selection, FALSE));
}

// From the reference point above the tree, the first leaf is where a
// forward search begins; from below it, the last where a backward one
// begins. Neither outermost leaf is passed over.
TEST_F(TextFinderTest, ASearchFromTheTopBeginsWithTheFirstLeaf) {
  Build("ab cd ab");
  finder_.SetPoint(POINT{0, 100});
  TFmtNode* start = finder_.AdjustStart(root_, TRUE);
  EXPECT_EQ(start, root_);
  EXPECT_EQ(Hits("ab", 0, true, start), "0@0..1 2@0..1");
  finder_.SetPoint(POINT{1000, -100});
  start = finder_.AdjustStart(root_, FALSE);
  EXPECT_EQ(start, root_);
  EXPECT_EQ(Hits("ab", 0, false, start), "2@0..1 0@0..1");
  // From a point on the line, left of the second leaf: the scan begins
  // with it, after the leaf before it.
  finder_.SetPoint(POINT{5, 0});
  EXPECT_EQ(finder_.AdjustStart(root_, TRUE), leaves_[0]);
  EXPECT_EQ(finder_.FirstLeafAfterPoint(root_), leaves_[1]);
  EXPECT_EQ(finder_.LastLeafBeforePoint(root_), leaves_[0]);
  // A leaf is its own answer.
  EXPECT_EQ(finder_.AdjustStart(leaves_[1], TRUE), leaves_[1]);
}

// After a hit across leaves the caret stands at the hit's start; Find Next
// from there goes on after the hit's end, not from its start again.
TEST_F(TextFinderTest, FindNextFromTheStartOfAHitAcrossLeavesGoesOnAfterIt) {
  Build("ab ab ab ab");
  CSelection selection;
  finder_.Start(root_, "bab", FALSE, FALSE, FALSE, TRUE);
  ASSERT_TRUE(finder_.FindStep(&selection, TRUE));
  EXPECT_EQ(Describe(finder_.GetLastHit()), "0@1-1@1");
  TFmtNode* start = finder_.AdjustStart(leaves_[0], TRUE);
  EXPECT_EQ(start, leaves_[1]);
  finder_.Start(start, "bab", FALSE, FALSE, FALSE, TRUE);
  ASSERT_TRUE(finder_.FindStep(&selection, TRUE));
  EXPECT_EQ(Describe(finder_.GetLastHit()), "2@1-3@1");
  // Each hit highlighted its first leaf from its start and its last to its
  // end.
  EXPECT_EQ(leaves_[0]->marks, "<1");
  EXPECT_EQ(leaves_[1]->marks, ">1");
  EXPECT_EQ(leaves_[3]->marks, ">1");
}

// Random trees of short words (empty ones and symbols among them, in
// nested groups) against a plain reference over the flattened leaves:
// leftmost hits that do not overlap, text never running through a symbol,
// whole words on leaf boundaries; backwards the same from the right.
TEST_F(TextFinderTest, RandomTreesAgreeWithAPlainReference) {
  std::mt19937 random(59);
  for (int round = 0; round < 300; ++round) {
    TearDown();
    SetUp();
    leaves_.clear();
    std::string tree;
    int depth = 0;
    for (int i = 0, n = int(random() % 12); i < n; ++i) {
      const int kind = int(random() % 10);
      if (kind == 0) tree += " {", ++depth;
      if (kind == 1 && depth > 0) tree += " }", --depth;
      std::string word;
      for (int k = 0, length = int(random() % 4); k < length; ++k) word += "aAb"[random() % 3];
      tree += " " + (kind == 2 && !word.empty() ? "\\" + word : word.empty() ? std::string("_") : word);
    }
    while (depth-- > 0) tree += " }";
    Build(tree);
    std::string pattern;
    for (int k = 0, length = 1 + int(random() % 3); k < length; ++k) pattern += "ab"[random() % 2];
    const int flags = random() % 2 ? W : 0;
    SCOPED_TRACE(tree + " / " + pattern + " / " + std::to_string(flags));
    // The reference: the text of every leaf, folded; a symbol is a barrier
    // for text and a word for whole words.
    std::vector<std::pair<int, int>> at;  // leaf and position of each character
    std::string text;
    for (size_t i = 0; i < leaves_.size(); ++i) {
      if (leaves_[i]->symbol_ && !(flags & W)) {
        text += '\n';
        at.emplace_back(-1, -1);
        continue;
      }
      for (size_t k = 0; k < leaves_[i]->text_.size(); ++k) {
        text += char(std::tolower(static_cast<unsigned char>(leaves_[i]->text_[k])));
        at.emplace_back(int(i), int(k));
      }
    }
    auto hitAt = [&](size_t p) {
      const size_t q = p + pattern.size() - 1;
      if (text.compare(p, pattern.size(), pattern) != 0) return false;
      if (!(flags & W)) return true;
      return at[p].second == 0 && at[q].second == int(leaves_[size_t(at[q].first)]->text_.size()) - 1;
    };
    auto describe = [&](size_t p) {
      const auto a = at[p], b = at[p + pattern.size() - 1];
      const std::string start = std::to_string(a.first) + "@" + std::to_string(a.second);
      return a.first == b.first ? start + ".." + std::to_string(b.second)
                                : start + "-" + std::to_string(b.first) + "@" + std::to_string(b.second);
    };
    std::string forward, backward;
    for (size_t p = 0; p + pattern.size() <= text.size();) {
      if (!hitAt(p)) {
        ++p;
        continue;
      }
      forward += (forward.empty() ? "" : " ") + describe(p);
      p += pattern.size();
    }
    for (size_t end = text.size(); end >= pattern.size();) {
      const size_t p = end - pattern.size();
      if (!hitAt(p)) {
        --end;
        continue;
      }
      backward += (backward.empty() ? "" : " ") + describe(p);
      end = p;
    }
    EXPECT_EQ(Hits(pattern.c_str(), flags, true), forward);
    EXPECT_EQ(Hits(pattern.c_str(), flags, false), backward);
  }
}

// Find All reads each leaf once, however many hits there are, and marking
// the hits' ranges steps over each range's own items only: a long list of
// hits across leaves costs in proportion to its length.
TEST_F(TextFinderTest, FindAllAndMarkingItsRangesAreLinear) {
  constexpr int kPairs = 3000;
  auto* line = static_cast<TCountingElement*>(root_->AppendItem(new TCountingElement));
  for (int i = 0; i < kPairs; ++i) {
    line->AppendItem(new TWord("xa", false));
    line->AppendItem(new TWord("bx", false));
  }
  CSelection selection;
  const long long loadedBefore = finder_.GetCursor()->GetLeavesLoaded();
  finder_.Start(root_, "ab", FALSE, FALSE, FALSE, TRUE);
  line->steps = 0;
  ASSERT_TRUE(finder_.FindAllHits(&selection));
  EXPECT_EQ(selection.GetCount(), kPairs);
  EXPECT_LE(finder_.GetCursor()->GetLeavesLoaded() - loadedBefore, 2 * kPairs + 1);
  EXPECT_LE(line->steps, 4 * kPairs);
  line->steps = 0;
  long long items = 0;
  for (CNodeRange* range = selection.FirstRange(); range; range = selection.NextRange())
    for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) ++items;
  EXPECT_EQ(items, 2 * kPairs);
  EXPECT_LE(line->steps, 8 * kPairs);
  // A pattern as long as the document is matched without going back.
  std::string whole;
  for (int i = 0; i < kPairs; ++i) whole += "xabx";
  CSelection once;
  finder_.Start(root_, whole.c_str(), FALSE, FALSE, FALSE, TRUE);
  line->steps = 0;
  ASSERT_TRUE(finder_.FindStep(&once, TRUE));
  EXPECT_EQ(finder_.GetLastHit().start, line->ItemAt(0));
  EXPECT_EQ(finder_.GetLastHit().end, line->ItemAt(2 * kPairs - 1));
  EXPECT_LE(line->steps, 4 * kPairs);
}

}  // namespace
}  // namespace qvtest
