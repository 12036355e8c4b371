// Node ranges and the selection: the items of a range, its single node and
// what it contains, extending the last range while dragging, copies and
// the archive form; random operations over random trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "format/NodePath.h"
#include "format/Selection.h"
#include "format/TFmtElementNode.h"
#include "platform/CArchive.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {
namespace {

// Walks the range with its own cursor and joins the names with single spaces; no items gives an
// empty string. The walk is left at its end, so a call in the middle of another walk over the same
// range would cut that walk short.
std::string Items(CNodeRange& range) {
  std::string out;
  for (TFmtNode* n = range.FirstItem(); n; n = range.NextItem()) out += (out.empty() ? "" : " ") + NodeName(n);
  return out;
}

// One row of boxes, 20 units wide and 10 high, on the baseline y = 0:
//   root: a (x, y), b, c (z), d
class SelectionTest : public FmtDocumentFixture {
 protected:
  // Positions are absolute, not relative to the parent: c_ and its child z_ both sit at x = 60. a_
  // covers 0 to 40 and holds x_ and y_, c_ covers 60 to 80, and the tests below pick their
  // coordinates from these spans.
  void SetUp() override {
    FmtDocumentFixture::SetUp();
    Box(root_, 0, 100);
    a_ = new TFmtElementNode("a");
    Box(a_, 0, 40);
    root_->AppendItem(a_);
    x_ = Leaf('x', a_, 0);
    y_ = Leaf('y', a_, 20);
    b_ = Leaf('b', root_, 40);
    c_ = new TFmtElementNode("c");
    Box(c_, 60, 20);
    root_->AppendItem(c_);
    z_ = Leaf('z', c_, 60);
    d_ = Leaf('d', root_, 80);
  }
  static void Box(TFmtNode* node, int x, int width) {
    node->SetPosition(x, 0);
    node->GetExtent().Set(10, 0, width);
  }
  static TTestLeaf* Leaf(char letter, TFmtElementNode* parent, int x) {
    auto* leaf = new TTestLeaf(letter);
    Box(leaf, x, 20);
    parent->AppendItem(leaf);
    return leaf;
  }
  std::vector<TFmtNode*> All() { return {root_, a_, x_, y_, b_, c_, z_, d_}; }
  std::string Marked() {
    std::string out;
    for (TFmtNode* n : All())
      if (n->GetFlags() & TFmtNode::kFlagRangeMark) out += NodeName(n);
    return out;
  }

  TFmtElementNode* a_ = nullptr;
  TFmtElementNode* c_ = nullptr;
  TTestLeaf *x_ = nullptr, *y_ = nullptr, *b_ = nullptr, *z_ = nullptr, *d_ = nullptr;
};

TEST_F(SelectionTest, TheItemsOfARangeAreWholeSiblingsWhicheverEndComesFirst) {
  // Each end rises to the child of the nearest proper ancestor both share. For x_ to z_ that is
  // the root, so x_ stands for a, z_ for c, and b between them comes along; x_ to y_ stay below a.
  // If one end lies inside the other, the outer one is the only item.
  struct Row {
    TFmtNode* start;
    TFmtNode* end;
    const char* items;
    const char* single;
  } rows[] = {
      {b_, b_, "b", "b"},          {z_, z_, "z", "z"},          {a_, x_, "a", "a"},     {x_, a_, "a", "a"},
      {root_, x_, "root", "root"}, {x_, root_, "root", "root"}, {b_, d_, "b c d", "-"}, {d_, b_, "b c d", "-"},
      {x_, z_, "a b c", "-"},      {z_, x_, "a b c", "-"},      {x_, y_, "x y", "-"},   {y_, x_, "x y", "-"},
      {y_, d_, "a b c d", "-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(NodeName(row.start) + " to " + NodeName(row.end));
    CNodeRange range(row.start, row.end);
    EXPECT_EQ(Items(range), row.items);
    EXPECT_EQ(NodeName(range.GetSingleNode()), row.single);
    // The walk starts again each time.
    EXPECT_EQ(Items(range), row.items);
    std::unique_ptr<CNodeRange> copy(range.Clone());
    EXPECT_EQ(Items(*copy), row.items);
  }
}

TEST_F(SelectionTest, RangesWithoutPathsOrWithEndsOutsideTheSharedParentHaveNoItems) {
  TTestLeaf stranger('q');
  struct Row {
    const char* what;
    std::function<CNodeRange*()> make;
  } rows[] = {
      {"made by class", [] { return static_cast<CNodeRange*>(RUNTIME_CLASS(CNodeRange)->CreateObject()); }},
      {"from no nodes", [] { return new CNodeRange(nullptr, nullptr); }},
      {"from no start", [&] { return new CNodeRange(nullptr, b_); }},
      {"fields cleared",
       [&] {
         auto* r = new CNodeRange(b_, d_);
         r->ClearFields();
         return r;
       }},
      {"end below a node outside the tree",
       [&] {
         auto* r = new CNodeRange(x_, x_);
         // The path from the root to q is put together by hand, although q has no parent. It is a
         // local, gone by the time the range is walked.
         CNodePath end(root_);
         end.AppendNode(&stranger);
         r->SetEndPath(&end);
         return r;
       }},
      {"ends in different trees", [&] { return new CNodeRange(x_, &stranger); }},
  };
  for (const Row& row : rows) {
    std::unique_ptr<CNodeRange> range(row.make());
    EXPECT_EQ(range->FirstItem(), nullptr) << row.what;
    EXPECT_EQ(range->NextItem(), nullptr) << row.what;
    EXPECT_EQ(range->GetSingleNode(), nullptr) << row.what;
    EXPECT_FALSE(range->ContainsNode(b_)) << row.what;
  }
}

TEST_F(SelectionTest, ARangeContainsNodesWithAnItemsBoxOrOriginInsideOne) {
  CNodeRange range(b_, z_);  // items b and c
  // b covers x from 40 to 60 and c from 60 to 80. sameBox matches b's box without being in the
  // tree, z_ has the same box as c, and inside has its origin (65, 5) within c. d_ starts at 80,
  // c's right edge, and is not contained, so that edge lies outside the box.
  TTestLeaf sameBox('s'), inside('i'), outside('o');
  Box(&sameBox, 40, 20);
  inside.SetPosition(65, 5);
  outside.SetPosition(5, 5);
  struct Row {
    TFmtNode* node;
    BOOL contained;
  } rows[] = {{b_, TRUE},        {c_, TRUE},  {z_, TRUE},  {&sameBox, TRUE}, {&inside, TRUE},
              {&outside, FALSE}, {x_, FALSE}, {d_, FALSE}, {nullptr, FALSE}};
  for (const Row& row : rows) EXPECT_EQ(range.ContainsNode(row.node), row.contained) << NodeName(row.node);
}

TEST_F(SelectionTest, RangesAreKeptInOrderNeverMergedAndWalkedWithTheirOwnCursor) {
  CSelection selection;
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(selection.LastRange(), nullptr);
  EXPECT_EQ(selection.GetLastStartPath(), nullptr);
  EXPECT_EQ(selection.RemoveFirstRange(), nullptr);
  EXPECT_EQ(selection.GetSingleNode(), nullptr);
  selection.SetLastRangeEnd(nullptr);

  selection.AddRange(b_, b_);
  EXPECT_EQ(selection.GetSingleNode(), b_);
  selection.AddRange(b_, b_);
  EXPECT_EQ(selection.GetCount(), 2);
  EXPECT_EQ(selection.GetSingleNode(), nullptr);
  selection.AddRange(x_, z_);
  EXPECT_EQ(selection.GetLastStartPath()->Leaf(), x_);

  // This leaves the walk on the second range; after the lookups it must go on with the third. All
  // three ranges contain b, and FindRangeContaining gives the earliest; insideA lies at x = 25,
  // which only the third range covers, through a.
  CNodeRange* first = selection.FirstRange();
  CNodeRange* second = selection.NextRange();
  EXPECT_NE(first, second);
  EXPECT_EQ(selection.FindRangeContaining(b_), first);
  TTestLeaf insideA('p');
  insideA.SetPosition(25, 5);
  EXPECT_EQ(selection.FindRangeContaining(&insideA), selection.LastRange());
  EXPECT_TRUE(selection.ContainsNode(z_));
  EXPECT_FALSE(selection.ContainsNode(d_));
  // Those lookups left the walk where it stood.
  EXPECT_EQ(selection.NextRange(), selection.LastRange());
  EXPECT_EQ(selection.NextRange(), nullptr);

  selection.SetDocumentNode(root_);
  selection.SetModeFlag(3);
  selection.SetMarkMode(1);
  // The clone carries the document node, mode flag and mark mode along with its own ranges, which
  // is why emptying the original at the end leaves the clone's count at 3.
  std::unique_ptr<CSelection> copy(selection.Clone());
  EXPECT_EQ(copy->GetDocumentNode(), root_);
  EXPECT_EQ(copy->GetModeFlag(), 3);
  EXPECT_EQ(copy->GetMarkMode(), 1);
  ASSERT_EQ(copy->GetCount(), 3);
  EXPECT_NE(copy->LastRange(), selection.LastRange());
  EXPECT_EQ(Items(*copy->LastRange()), "a b c");

  std::unique_ptr<CNodeRange> taken(selection.RemoveFirstRange());
  EXPECT_EQ(taken.get(), first);
  EXPECT_EQ(selection.GetCount(), 2);
  // RemoveFirstRange handed the range to the caller and AppendRange takes it back, so release()
  // must give it up here or it would be deleted twice. The order is now second, third, first.
  selection.AppendRange(taken.release());
  EXPECT_EQ(selection.LastRange(), first);
  // A range goes by itself, whatever its place; one the selection does not
  // hold stays with its owner.
  CNodeRange* middle = selection.FirstRange();
  // NextRange continues the walk begun by FirstRange in the line above, so the range removed is
  // the former third, now in the middle. The former second and first remain, in that order.
  ASSERT_TRUE(selection.RemoveRange(selection.NextRange()));
  EXPECT_EQ(selection.GetCount(), 2);
  EXPECT_EQ(selection.FirstRange(), middle);
  EXPECT_EQ(selection.NextRange(), first);
  EXPECT_FALSE(selection.RemoveRange(copy->LastRange()));
  EXPECT_FALSE(selection.RemoveRange(nullptr));
  EXPECT_EQ(copy->GetCount(), 3);
  selection.RemoveAll();
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(copy->GetCount(), 3);
}

TEST_F(SelectionTest, ExtendingTheLastRangeMovesTheRangeMark) {
  CSelection selection;
  EXPECT_EQ(selection.ExtendLastRange(nullptr), 0);
  CNodePath toD(d_);
  EXPECT_EQ(selection.ExtendLastRange(&toD), 0);  // no range yet
  selection.AddRange(b_, b_);
  // 0x80 is a flag other than the range mark, as the rows below never list x as marked. It is set
  // to show, at the end, that moving the mark leaves this bit alone.
  x_->SetFlag(0x80, TRUE);
  struct Row {
    // The start stays b while the end moves. Going from c_ to z_ counts as a change although the
    // items stay b and c, because the end is a different node; repeating an end gives 0. b_ takes
    // the mark off c and d again, and y_ lies before the start, so a, the item above y, is marked
    // together with b.
    TFmtNode* to;
    int changed;
    const char* marked;
    const char* items;
  } rows[] = {
      {c_, 1, "bc", "b c"},    {c_, 0, "bc", "b c"}, {z_, 1, "bc", "b c"}, {d_, 1, "bcd", "b c d"},
      {d_, 0, "bcd", "b c d"}, {b_, 1, "b", "b"},    {y_, 1, "ab", "a b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(NodeName(row.to));
    std::vector<uint8_t> before;
    for (TFmtNode* n : All()) before.push_back(n->GetFlags());
    CNodePath path(row.to);
    EXPECT_EQ(selection.ExtendLastRange(&path), row.changed);
    EXPECT_EQ(Marked(), row.marked);
    EXPECT_EQ(Items(*selection.LastRange()), row.items);
    if (!row.changed) {
      std::vector<uint8_t> after;
      for (TFmtNode* n : All()) after.push_back(n->GetFlags());
      EXPECT_EQ(after, before);
    }
  }
  // A start above its end and above the new end covers itself either way.
  selection.AddRange(a_, x_);
  // The range a to x has the single item a, and so would a to y. ExtendLastRange therefore reports
  // 0 and keeps x as the stored end, unlike the step from c_ to z_ above, where the start was not
  // an ancestor of the end.
  CNodePath toY(y_);
  const std::string marked = Marked();
  EXPECT_EQ(selection.ExtendLastRange(&toY), 0);
  EXPECT_EQ(selection.LastRange()->GetEndPath()->Leaf(), x_);
  EXPECT_EQ(Marked(), marked);
  EXPECT_TRUE(x_->GetFlags() & 0x80);
}

// Each byte becomes two digits and a space, so expected strings end in a space. Bytes are taken as
// unsigned char because a negative char would be widened and print as ffffffxx.
std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x ", c);
    out += buffer;
  }
  return out;
}

TEST_F(SelectionTest, TheArchiveFormIsTheNumberOfRangesAndLoadsRangesOfTheDocument) {
  CSelection selection;
  selection.AddRange(x_, z_);
  selection.AddRange(b_, b_);
  selection.AddRange(d_, y_);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    selection.Serialize(ar);
  }
  // Three as a 32-bit number, low byte first. The ends of the ranges are not written, so they
  // cannot come back on loading.
  EXPECT_EQ(Hex(file.Bytes()), "03 00 00 00 ");

  for (TFmtNode* document : {static_cast<TFmtNode*>(root_), static_cast<TFmtNode*>(nullptr)}) {
    CSelection loaded;
    loaded.SetDocumentNode(document);
    // Loading appends to what is there: this range plus the three from the file makes 4. The loop
    // below therefore skips the first range, and each loaded one stands for the document node, or
    // has an empty start path when there is none.
    loaded.AddRange(b_, b_);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ASSERT_EQ(loaded.GetCount(), 4);
    CNodeRange* range = loaded.FirstRange();
    for (range = loaded.NextRange(); range; range = loaded.NextRange()) {
      EXPECT_EQ(range->GetSingleNode(), document);
      EXPECT_EQ(range->FirstItem(), document);
      EXPECT_EQ(range->GetStartPath()->GetLength(), document ? 1 : 0);
    }
    TTestLeaf probe('p');
    // (5, 5) lies in the root's box but outside b's, which begins at x = 40, so only the loaded
    // ranges can contain the probe.
    probe.SetPosition(5, 5);
    EXPECT_EQ(loaded.ContainsNode(&probe), document != nullptr);
  }

  CSelection empty;
  CMemFile none;
  CArchive store(&none, CArchive::store);
  empty.Serialize(store);
  EXPECT_EQ(Hex(none.Bytes()), "00 00 00 00 ");
}

TEST_F(SelectionTest, AnArchiveThatEndsEarlyOrNamesTooManyRangesIsRefused) {
  // Strings with zero bytes get explicit lengths, since a plain literal would stop at the first
  // one. Two bytes are too few for the count. The last row reads, low byte first, as 0x00100001 or
  // 1,048,577 ranges, and is refused before any range is added.
  struct Row {
    std::string bytes;
    int cause;
  } rows[] = {
      {std::string("\x03\x00", 2), CArchiveException::endOfFile},
      {"", CArchiveException::endOfFile},
      {std::string("\xff\xff\xff\xff", 4), CArchiveException::badIndex},
      {std::string("\x01\x00\x10\x00", 4), CArchiveException::badIndex},
  };
  for (const Row& row : rows) {
    CSelection selection;
    selection.SetDocumentNode(root_);
    CMemFile file(row.bytes);
    CArchive ar(&file, CArchive::load);
    int cause = -1;
    try {
      selection.Serialize(ar);
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    EXPECT_EQ(cause, row.cause) << Hex(row.bytes);
    EXPECT_TRUE(selection.IsEmpty());
  }
}

TEST(SelectionClasses, AreMadeByClassAndOwnTheirRanges) {
  for (const CRuntimeClass* rtc : {RUNTIME_CLASS(CSelection), RUNTIME_CLASS(CNodeRange), RUNTIME_CLASS(CNodePath),
                                   RUNTIME_CLASS(COverlayNodeInfo)}) {
    std::unique_ptr<CObject> made(rtc->CreateObject());
    ASSERT_NE(made, nullptr) << rtc->m_lpszClassName;
    EXPECT_EQ(made->GetRuntimeClass(), rtc);
  }
  auto overlay = std::make_unique<COverlayNodeInfo>();
  overlay->GetRanges().AddTail(new CNodeRange);
  overlay->SetValue(7);
  EXPECT_EQ(overlay->GetValue(), 7);
  EXPECT_EQ(overlay->GetRanges().GetCount(), 1);
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  overlay->Serialize(ar);
  EXPECT_EQ(file.GetLength(), 0u);
}

// Random trees and random selection operations: walks end, items are
// siblings below the ends' shared proper ancestor, the range mark covers
// the last range's items after every change, and copies and archives keep
// the count. The sanitizers watch the memory.
TEST(SelectionRandom, OperationsOverRandomTreesKeepTheirInvariants) {
  // A fixed seed makes a failure repeat in the same build. Arguments such as pick(), pick() may be
  // evaluated in either order, so another compiler can build other trees and steps from the same
  // numbers.
  std::mt19937 random(20240601);
  for (int round = 0; round < 25; ++round) {
    auto* root = new TFmtElementNode("root");
    std::vector<TFmtNode*> nodes{root};
    std::vector<TFmtElementNode*> elements{root};
    const int count = 1 + int(random() % 60);
    for (int i = 0; i < count; ++i) {
      TFmtElementNode* parent = elements[random() % elements.size()];
      TFmtNode* node;
      if (random() % 3 == 0) {
        auto* e = new TFmtElementNode("e");
        elements.push_back(e);
        node = e;
      } else {
        node = new TTestLeaf(char('a' + i % 26));
      }
      node->SetPosition(int(random() % 100), int(random() % 100));
      node->GetExtent().Set(int(random() % 30), int(random() % 5), int(random() % 40));
      parent->AppendItem(node);
      nodes.push_back(node);
    }
    auto pick = [&] { return nodes[random() % nodes.size()]; };
    CSelection selection;
    selection.SetDocumentNode(root);
    for (int step = 0; step < 200; ++step) {
      switch (random() % 8) {
        case 0:
        case 1:
          selection.AddRange(pick(), pick());
          break;
        case 2:
        case 3: {
          CNodePath path(root);
          path.MoveToPoint(POINT{int(random() % 120) - 10, int(random() % 120) - 10});
          if (selection.ExtendLastRange(&path)) {
            CNodeRange* last = selection.LastRange();
            for (TFmtNode* item = last->FirstItem(); item; item = last->NextItem())
              EXPECT_TRUE(item->GetFlags() & TFmtNode::kFlagRangeMark);
          }
          break;
        }
        case 4: {
          CNodePath path(pick());
          // The two picks are independent, so the node to cut at is often not on the path. The
          // result is ignored: the step only has to leave a selection that passes the checks
          // below.
          path.TruncateTo(pick());
          selection.ExtendLastRange(&path);
          break;
        }
        case 5: {
          std::unique_ptr<CSelection> copy(selection.Clone());
          EXPECT_EQ(copy->GetCount(), selection.GetCount());
          CMemFile file;
          {
            CArchive ar(&file, CArchive::store);
            copy->Serialize(ar);
          }
          file.SeekToBegin();
          CSelection loaded;
          loaded.SetDocumentNode(root);
          CArchive ar(&file, CArchive::load);
          loaded.Serialize(ar);
          EXPECT_EQ(loaded.GetCount(), selection.GetCount());
          break;
        }
        case 6:
          if (random() % 4 == 0) delete selection.RemoveFirstRange();
          selection.ContainsNode(pick());
          selection.GetSingleNode();
          break;
        case 7:
          if (random() % 10 == 0) selection.RemoveAll();
          break;
      }
      for (CNodeRange* range = selection.FirstRange(); range; range = selection.NextRange()) {
        // A range with a single node is left out of the parent check because that node may be the
        // root, which has no parent. Otherwise each item has to be a direct child of the ends'
        // common proper ancestor.
        TFmtNode* parent = range->GetSingleNode() ? nullptr : range->CommonProperAncestor();
        int items = 0;
        for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) {
          // A walk cannot visit more items than the tree has nodes; a cursor caught in a loop
          // fails here instead of hanging the test.
          ASSERT_LE(++items, int(nodes.size()));
          if (parent) {
            EXPECT_EQ(item->GetParent(), parent);
          }
        }
      }
    }
    // The ranges go before the nodes, since their paths refer to nodes of this tree.
    selection.RemoveAll();
    TFmtNode::DeleteNode(root);
  }
}

}  // namespace
}  // namespace qvtest
