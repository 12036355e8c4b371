// Character data: the clamped text operations, text nodes that span parts,
// splitText and the rebuild of a text node in a namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XText.h"
#include "core/XType.h"
#include "tests/support/DomTestSupport.h"

namespace qvtest {
namespace {

TEST(DomCharacterData, TextOperationsClampOffsetsAndCounts) {
  struct Row {
    const char* what;
    std::function<void(XCharacterData&)> edit;
    const char* expected;
    int code;
  };
  const Row rows[] = {
      {"deleteData(1,2)", [](XCharacterData& d) { d.deleteData(1, 2); }, "ade", 0},
      {"deleteData(4,9)", [](XCharacterData& d) { d.deleteData(4, 9); }, "abcd", 0},
      {"deleteData(7,1)", [](XCharacterData& d) { d.deleteData(7, 1); }, "abcde", 0},
      {"deleteData(-1,2)", [](XCharacterData& d) { d.deleteData(-1, 2); }, "bcde", 0},
      {"deleteData(2,INT_MAX)", [](XCharacterData& d) { d.deleteData(2, 0x7fffffff); }, "ab", 0},
      {"deleteData(1,-1)", [](XCharacterData& d) { d.deleteData(1, -1); }, "abcde", -1},
      {"insertData(99,x)", [](XCharacterData& d) { d.insertData(99, "x"); }, "abcdex", 0},
      {"insertData(-3,x)", [](XCharacterData& d) { d.insertData(-3, "x"); }, "xabcde", 0},
      {"insertData(2,xy)", [](XCharacterData& d) { d.insertData(2, "xy"); }, "abxycde", 0},
      {"replaceData(0,1,x)", [](XCharacterData& d) { d.replaceData(0, 1, "x"); }, "xbcde", 0},
      {"replaceData(3,9,x)", [](XCharacterData& d) { d.replaceData(3, 9, "x"); }, "abcx", 0},
      {"replaceData(1,-2,x)", [](XCharacterData& d) { d.replaceData(1, -2, "x"); }, "abcde", -1},
      {"appendData(fg)", [](XCharacterData& d) { d.appendData("fg"); }, "abcdefg", 0},
      {"appendData(null)", [](XCharacterData& d) { d.appendData(nullptr); }, "abcde", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    XComment plain("abcde");
    XText text("abcde");
    for (XCharacterData* d : {static_cast<XCharacterData*>(&plain), static_cast<XCharacterData*>(&text)}) {
      EXPECT_EQ(DomErrorOf([&] { row.edit(*d); }), row.code);
      EXPECT_STREQ(d->getData(), row.expected);
      EXPECT_EQ(d->getLength(), int(std::string(row.expected).size()));
    }
  }
}

TEST(DomCharacterData, SubstringData) {
  struct Row {
    int offset, count;
    const char* expected;
  };
  const Row rows[] = {{2, 10, "cde"}, {9, 1, ""}, {-1, 2, "ab"}, {0, 5, "abcde"}, {1, -1, ""}, {5, 1, ""}};
  XComment data("abcde");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.offset) + "," + std::to_string(row.count));
    EXPECT_STREQ(data.substringData(row.offset, row.count), row.expected);
  }
  EXPECT_STREQ(data.getData(), "abcde");
}

TEST(DomCharacterData, NewDataIsOneBlankAndCopiesKeepTheText) {
  XCharacterData fresh;
  EXPECT_STREQ(fresh.getData(), " ");
  EXPECT_EQ(fresh.getLength(), 1);
  EXPECT_FALSE(fresh.IsEmpty());
  XComment comment("note");
  XComment copy(comment);
  EXPECT_STREQ(copy.getData(), "note");
  EXPECT_EQ(copy.GetInterface()->table->getNodeType(copy.GetInterface()), QV_DOM_COMMENT_NODE);
}

TEST(DomCharacterData, PartsMakeTheTextOfATextNode) {
  XTextData text;
  auto* a = new XCharacterData;
  auto* b = new XCharacterData;
  a->setData("a");
  b->setData("b");
  text.AppendPart(a);
  text.AppendPart(b);
  EXPECT_STREQ(text.getData(), "ab");
  EXPECT_EQ(text.GetPartCount(), 2);
  EXPECT_EQ(text.FirstPart(), a);
  EXPECT_EQ(text.NextPart(), b);
  EXPECT_EQ(text.NextPart(), nullptr);
  EXPECT_EQ(text.RemoveFirstPart(), a);
  EXPECT_STREQ(text.getData(), "b");
  EXPECT_EQ(a->GetContainer(), nullptr);
  text.PrependPart(a);
  EXPECT_STREQ(text.getData(), "ab");
  // A part that is destroyed leaves its text node.
  delete a;
  EXPECT_STREQ(text.getData(), "b");
  EXPECT_EQ(text.GetPartCount(), 1);
  // Moving to the namespace it is already in changes nothing.
  text.MoveToNamespace(nullptr);
  EXPECT_EQ(text.GetPartCount(), 1);
  text.DeleteAllParts();
  EXPECT_TRUE(text.IsEmpty());
}

// A run of many parts changed one part at a time, as a long paragraph's
// run is built word by word and taken apart when its items go: the parts
// visited stay within a constant per part (no search for the part, no move
// of the parts after it, no join of the whole text per change), and the
// text and the walk stay right.
TEST(DomCharacterData, LongRunsChangeAtAConstantCostPerPart) {
  constexpr int kParts = 20000;
  std::vector<XCharacterData*> parts;
  for (int i = 0; i < kParts; ++i) {
    parts.push_back(new XCharacterData);
    parts.back()->setData(std::to_string(i % 10).c_str());
  }
  auto expected = [&](auto keep) {
    std::string text;
    for (int i = 0; i < kParts; ++i)
      if (keep(i)) text += std::to_string(i % 10);
    return text;
  };
  auto walked = [](XTextData& run) {
    std::string text;
    for (XCharacterData* part = run.FirstPart(); part; part = run.NextPart()) text += part->DataImpl();
    return text;
  };
  const uint64_t start = XTextData::PartSteps();
  XTextData run;
  // Built from the middle out: the second half appended, the first prepended.
  for (int i = kParts / 2; i < kParts; ++i) run.AppendPart(parts[size_t(i)]);
  for (int i = kParts / 2 - 1; i >= 0; --i) run.PrependPart(parts[size_t(i)]);
  EXPECT_EQ(run.GetPartCount(), kParts);
  EXPECT_TRUE(run.getData() == expected([](int) { return true; }));
  // Every third part leaves from the middle, in an order that is neither
  // the text's nor its reverse.
  constexpr int kThirds = (kParts + 2) / 3;
  for (int k = 0; k < kThirds; ++k) run.RemovePart(parts[size_t(3 * ((k * 7919) % kThirds))]);
  auto kept = [](int i) { return i % 3 != 0; };
  EXPECT_TRUE(run.getData() == expected(kept));
  EXPECT_TRUE(walked(run) == expected(kept));
  // A part destroyed leaves its run; the ends go one by one.
  delete parts[1];
  run.RemoveLastPart();
  auto keptEnds = [&](int i) { return kept(i) && i != 1 && i != kParts - 1; };
  EXPECT_TRUE(walked(run) == expected(keptEnds));
  while (run.GetPartCount() > kParts / 3) run.RemoveFirstPart();
  EXPECT_TRUE(run.getData() == walked(run));
  EXPECT_EQ(run.GetPartCount(), kParts / 3);
  run.RemoveAllParts();
  EXPECT_TRUE(run.IsEmpty());
  const uint64_t steps = XTextData::PartSteps() - start;
  EXPECT_LE(steps, uint64_t(8) * kParts);
  for (int i = 0; i < kParts; ++i)
    if (i != 1) delete parts[size_t(i)];
}

// Parts taken out while the parts are walked, the one the walk stands on
// or others ahead of it, so many that the part list is compacted under the
// walk: the walk goes on with the next part still in the run, in order,
// as a walk of a linked list would.
TEST(DomCharacterData, AWalkOverThePartsGoesOnPastPartsTakenOut) {
  constexpr int kParts = 300;
  struct Row {
    const char* what;
    std::vector<int> (*taken)(int at);  // offsets from the part visited
  } rows[] = {
      {"the part visited", [](int) { return std::vector<int>{0}; }},
      {"the part visited and the one after", [](int) { return std::vector<int>{0, 1}; }},
      {"the next two", [](int) { return std::vector<int>{1, 2}; }},
      {"the next three of every other", [](int at) { return at % 2 ? std::vector<int>{} : std::vector<int>{1, 2, 3}; }},
      {"the part visited and the third after it", [](int) { return std::vector<int>{3, 0}; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<XCharacterData*> parts;
    XTextData run;
    for (int i = 0; i < kParts; ++i) {
      parts.push_back(new XCharacterData);
      run.AppendPart(parts.back());
    }
    std::list<int> model;
    for (int i = 0; i < kParts; ++i) model.push_back(i);
    std::vector<int> expected;
    for (auto it = model.begin(); it != model.end();) {
      expected.push_back(*it);
      bool self = false;
      for (int offset : row.taken(*it)) {
        if (offset == 0) {
          self = true;
        } else if (auto gone = std::find(model.begin(), model.end(), *it + offset); gone != model.end()) {
          model.erase(gone);
        }
      }
      it = self ? model.erase(it) : std::next(it);
    }
    std::vector<int> visited;
    for (XCharacterData* part = run.FirstPart(); part; part = run.NextPart()) {
      const int at = int(std::find(parts.begin(), parts.end(), part) - parts.begin());
      visited.push_back(at);
      for (int offset : row.taken(at))
        if (at + offset < kParts) run.RemovePart(parts[size_t(at + offset)]);
    }
    EXPECT_EQ(visited, expected);
    run.RemoveAllParts();
    for (XCharacterData* part : parts) delete part;
  }
}

class DomTextTest : public DomFixture {
 protected:
  const QVDomTextTable* T(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
  std::vector<std::string> Texts(QVDomNode* node) {
    std::vector<std::string> out;
    for (QVDomNode* c = node->table->getFirstChild(node); c; c = c->table->getNextSibling(c))
      out.push_back(T(c)->characterData.getData(c));
    return out;
  }
};

TEST_F(DomTextTest, CreatedTextIsAPlainDomNodeUntilInserted) {
  QVDomNode* x = document_->createTextNode("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(GetNamespaceOfInterface(x), g_atomXNode);
  EXPECT_STREQ(T(x)->characterData.getData(x), "x");
  EXPECT_EQ(x->table->getOwnerDocument(x), doc_);
  EXPECT_EQ(x->table->getParentNode(x), nullptr);
  rootIface_->table->appendChild(rootIface_, x);
  EXPECT_FALSE(document_->IsDetachedNode(x));
  EXPECT_EQ(static_cast<XTextData*>(DomNodeFromInterface(x))->GetNamespace(), InternSymbol("test"));
  EXPECT_STREQ(T(x)->characterData.getData(x), "x");
}

TEST_F(DomTextTest, SplitTextPutsTheHeadBeforeTheNode) {
  QVDomNode* hello = document_->createTextNode("hello");
  rootIface_->table->appendChild(rootIface_, hello);
  QVDomNode* head = T(hello)->splitText(hello, 2);
  EXPECT_EQ(Texts(rootIface_), (std::vector<std::string>{"he", "llo"}));
  EXPECT_EQ(rootIface_->table->getFirstChild(rootIface_), head);
  EXPECT_EQ(head->table->getNextSibling(head), hello);
  EXPECT_FALSE(document_->IsDetachedNode(head));

  // A loose text node splits without a parent; the head stays detached.
  QVDomNode* loose = document_->createTextNode("abc");
  QVDomNode* looseHead = T(loose)->splitText(loose, 9);
  EXPECT_STREQ(T(looseHead)->characterData.getData(looseHead), "abc");
  EXPECT_STREQ(T(loose)->characterData.getData(loose), "");
  EXPECT_TRUE(document_->IsDetachedNode(looseHead));
}

TEST_F(DomTextTest, SplitTextUnderAReadOnlyParentChangesNothing) {
  TTestContainer* parent = NewContainer(2);
  QVDomNode* p = Iface(parent);
  QVDomNode* hello = document_->createTextNode("hello");
  p->table->appendChild(p, hello);
  int detached = document_->GetDetachedNodes()->getLength();
  for (int type : {0, 1}) {
    parent->SetModificationType(type);
    EXPECT_EQ(DomErrorOf([&] { T(hello)->splitText(hello, 2); }), -7);
    EXPECT_EQ(Texts(p), std::vector<std::string>{"hello"});
    EXPECT_EQ(document_->GetDetachedNodes()->getLength(), detached);
  }
}

TEST_F(DomTextTest, RefusedRebuildLeavesTheText) {
  TTestContainer* parent = NewContainer(2);
  QVDomNode* p = Iface(parent);
  QVDomNode* word = document_->createTextNode("ab");
  p->table->appendChild(p, word);
  auto* text = static_cast<XTextData*>(DomNodeFromInterface(word));
  auto* part = new XCharacterData;
  part->setData("ab");
  text->AppendPart(part);
  parent->SetModificationType(0);
  EXPECT_EQ(DomErrorOf([&] { T(word)->characterData.appendData(word, "c"); }), -7);
  EXPECT_EQ(DomErrorOf([&] { T(word)->characterData.setData(word, "xyz"); }), -7);
  EXPECT_STREQ(text->getData(), "ab");
  EXPECT_EQ(text->GetPartCount(), 1);
  text->DeleteAllParts();
}

}  // namespace
}  // namespace qvtest
