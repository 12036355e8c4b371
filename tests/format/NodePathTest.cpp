// Node paths: building and walking them, the shared ancestors of two paths,
// moving to a point or a node, taking the leaf out of the tree, and finding
// the node whose context menu a right-click shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format/ContextMenuInfo.h"
#include "format/NodePath.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "platform/CMenu.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

// The nodes of a path from the root down.
std::string Names(CNodePath& path) {
  std::string out;
  for (TFmtNode* n = path.FirstNode(); n; n = path.NextNode()) out += (out.empty() ? "" : " ") + NodeName(n);
  return out;
}

// y grows upward: a box spans y - depth to y + height. The tree:
//   root (0,0 200x100)
//     a (0,50 100x40): x (0,50 50x40), y (50,50 50x40)
//     b (100,50 50x40)
//     c (0,0 200x50): z, the same box
//     d, without width, at (150,95)
class NodePathTest : public FmtDocumentFixture {
 protected:
  void SetUp() override {
    FmtDocumentFixture::SetUp();
    Box(root_, 0, 0, 100, 200);
    a_ = Element("a", root_, 0, 50, 40, 100);
    x_ = Leaf('x', a_, 0, 50, 40, 50);
    y_ = Leaf('y', a_, 50, 50, 40, 50);
    b_ = Leaf('b', root_, 100, 50, 40, 50);
    c_ = Element("c", root_, 0, 0, 50, 200);
    z_ = Leaf('z', c_, 0, 0, 50, 200);
    d_ = Leaf('d', root_, 150, 95, 0, 0);
  }
  static void Box(TFmtNode* node, int x, int y, int height, int width) {
    node->SetPosition(x, y);
    node->GetExtent().Set(height, 0, width);
  }
  static TFmtElementNode* Element(const char* name, TFmtElementNode* parent, int x, int y, int h, int w) {
    auto* e = new TFmtElementNode(name);
    Box(e, x, y, h, w);
    parent->AppendItem(e);
    return e;
  }
  static TTestLeaf* Leaf(char letter, TFmtElementNode* parent, int x, int y, int h, int w) {
    auto* leaf = new TTestLeaf(letter);
    Box(leaf, x, y, h, w);
    parent->AppendItem(leaf);
    return leaf;
  }

  TFmtElementNode* a_ = nullptr;
  TFmtElementNode* c_ = nullptr;
  TTestLeaf *x_ = nullptr, *y_ = nullptr, *b_ = nullptr, *z_ = nullptr, *d_ = nullptr;
};

TEST_F(NodePathTest, APathRunsFromTheRootToTheNodeAndWalksBothWaysOnce) {
  struct Row {
    TFmtNode* node;
    const char* forward;
  } rows[] = {{root_, "root"}, {a_, "root a"}, {x_, "root a x"}, {b_, "root b"}, {z_, "root c z"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.forward);
    CNodePath path(row.node);
    EXPECT_EQ(Names(path), row.forward);
    EXPECT_EQ(path.GetLength(), int(std::count(row.forward, row.forward + std::strlen(row.forward), ' ')) + 1);
    // From the leaf back: each node above it once, then nothing.
    EXPECT_EQ(path.GetLeaf(), row.node);
    std::vector<TFmtNode*> back;
    for (TFmtNode* n = path.PreviousNode(); n; n = path.PreviousNode()) back.push_back(n);
    std::vector<TFmtNode*> expected;
    for (TFmtNode* n = row.node->GetParent(); n; n = n->GetParent()) expected.push_back(n);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(path.PreviousNode(), nullptr);
    std::unique_ptr<CNodePath> clone(path.Clone());
    EXPECT_EQ(Names(*clone), row.forward);
  }
  CNodePath none(nullptr);
  EXPECT_EQ(none.GetLength(), 0);
  EXPECT_EQ(none.FirstNode(), nullptr);
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CNodePath)->CreateObject());
  EXPECT_EQ(static_cast<CNodePath*>(made.get())->GetLength(), 0);
}

TEST_F(NodePathTest, TruncatingKeepsTheRootAndAOneNodePathKeepsItsNode) {
  TTestLeaf alone('q');
  for (TFmtNode* target :
       {static_cast<TFmtNode*>(nullptr), static_cast<TFmtNode*>(x_), static_cast<TFmtNode*>(&alone)}) {
    CNodePath path(&alone);
    path.TruncateTo(target);
    EXPECT_EQ(Names(path), "q");
  }
  struct Row {
    TFmtNode* target;
    const char* left;
  } rows[] = {{c_, "root c"}, {z_, "root c z"}, {root_, "root"}, {x_, "root"}, {nullptr, "root"}};
  for (const Row& row : rows) {
    CNodePath path(z_);
    path.TruncateTo(row.target);
    EXPECT_EQ(Names(path), row.left) << NodeName(row.target);
  }
}

// A view's caret path may still hold nodes that a rebuild deleted (a formula
// island made again after a DOM edit): truncating it drops them unread.
TEST_F(NodePathTest, TruncatingDropsDeletedNodesWithoutReadingThem) {
  auto* list = new TFmtCompoundNode("hlist");
  root_->AppendItem(list);
  auto* p = new TTestLeaf('p');
  list->AppendItem(p);
  CNodePath path(p);
  root_->RemoveItem(list);
  TFmtNode::DeleteNode(list);
  path.TruncateTo(nullptr);
  EXPECT_EQ(Names(path), "root");
}

TEST_F(NodePathTest, SharedAncestorsOfTwoPaths) {
  TTestLeaf alone('q');
  struct Row {
    TFmtNode* first;
    TFmtNode* second;
    const char* common;
    const char* proper;
  } rows[] = {
      {x_, x_, "x", "a"},    {x_, y_, "a", "a"},          {x_, z_, "root", "root"}, {a_, x_, "a", "root"},
      {x_, a_, "a", "root"}, {root_, root_, "root", "-"}, {root_, x_, "root", "-"}, {&alone, x_, "-", "-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(NodeName(row.first) + " " + NodeName(row.second));
    CNodePath p(row.first), q(row.second);
    EXPECT_EQ(NodeName(CommonAncestor(&p, &q)), row.common);
    EXPECT_EQ(NodeName(CommonProperAncestor(&p, &q)), row.proper);
  }
  // A path and its clone share every node: the leaf, and above it its parent.
  CNodePath path(z_);
  std::unique_ptr<CNodePath> clone(path.Clone());
  EXPECT_EQ(CommonAncestor(&path, clone.get()), z_);
  EXPECT_EQ(CommonProperAncestor(&path, clone.get()), c_);
  CNodePath empty;
  EXPECT_EQ(CommonAncestor(&path, &empty), nullptr);
  EXPECT_EQ(CommonProperAncestor(&empty, &empty), nullptr);
  EXPECT_EQ(CommonAncestor(&path, nullptr), nullptr);
}

TEST_F(NodePathTest, NodeBelowAndIsAbove) {
  CNodePath path(x_);
  EXPECT_EQ(path.NodeBelow(root_), a_);
  EXPECT_EQ(path.NodeBelow(a_), x_);
  EXPECT_EQ(path.NodeBelow(x_), nullptr);
  EXPECT_EQ(path.NodeBelow(b_), nullptr);
  struct Row {
    TFmtNode* upper;
    TFmtNode* lower;
    BOOL above;
  } rows[] = {{root_, x_, TRUE}, {a_, x_, TRUE},    {x_, x_, FALSE},      {x_, a_, FALSE},
              {b_, x_, FALSE},   {root_, a_, TRUE}, {nullptr, x_, FALSE}, {a_, b_, FALSE}};
  for (const Row& row : rows)
    EXPECT_EQ(path.IsAbove(row.upper, row.lower), row.above) << NodeName(row.upper) << NodeName(row.lower);
  // Walks inside the path leave its cursor where it was.
  EXPECT_EQ(path.FirstNode(), root_);
  path.NodeBelow(a_);
  path.IsAbove(root_, x_);
  EXPECT_EQ(path.NextNode(), a_);
}

TEST_F(NodePathTest, MovingToAPointDescendsToTheDeepestBoxAndStoresThePoint) {
  struct Row {
    TFmtNode* from;
    POINT point;
    const char* path;
  } rows[] = {
      {root_, {10, 60}, "root a x"}, {x_, {60, 60}, "root a y"},  {x_, {120, 60}, "root b"},
      {x_, {10, 10}, "root c z"},    {z_, {500, 500}, "root"},    {root_, {-1, 10}, "root"},
      {b_, {100, 90}, "root b"},     {b_, {100, 50}, "root c z"}, {b_, {200, 60}, "root"},
  };
  for (const Row& row : rows) {
    CNodePath path(row.from);
    path.MoveToPoint(row.point);
    EXPECT_EQ(Names(path), row.path) << row.point.x << "," << row.point.y;
    EXPECT_EQ(path.GetPoint().x, row.point.x);
    EXPECT_EQ(path.GetPoint().y, row.point.y);
  }
}

TEST_F(NodePathTest, MovingToANodeGoesToItsCaretPointUnlessItHasNone) {
  CNodePath path(x_);
  path.MoveToNode(d_);  // no width: no caret point
  EXPECT_EQ(Names(path), "root a x");
  EXPECT_EQ(path.GetPoint().x, 0);
  path.MoveToNode(nullptr);
  EXPECT_EQ(Names(path), "root a x");
  path.MoveToNode(z_);
  EXPECT_EQ(Names(path), "root c z");
  EXPECT_EQ(path.GetPoint().y, 1);  // a box on its baseline: just above it
  path.MoveToNode(c_);
  EXPECT_EQ(Names(path), "root c");
  path.MoveToNode(b_);
  EXPECT_EQ(Names(path), "root b");
}

TEST_F(NodePathTest, AnEmptyPathRefusesItsLeafAndPointOperationsHarmlessly) {
  CNodePath path;
  AssertCounter asserts;
  EXPECT_EQ(path.RemoveLeaf(), nullptr);
  EXPECT_EQ(path.GetLeaf(), nullptr);
  path.MoveToPoint(POINT{5, 5});
  EXPECT_EQ(asserts.Count(), AssertCounter::Expected(3));
  EXPECT_EQ(path.GetLength(), 0);
  EXPECT_EQ(path.GetPoint().x, 0);
  path.MoveToNode(z_);  // asks MoveToPoint, which refuses again
  EXPECT_EQ(path.GetLength(), 0);
  path.TruncateTo(nullptr);
  path.DeleteLeaf();
  EXPECT_EQ(path.FindContextMenuNode(nullptr), nullptr);
  EXPECT_EQ(path.NodeBelow(nullptr), nullptr);
}

// The leaf leaves the tree only when its parent on the path is a horizontal
// list that holds it; otherwise tree and path stay as they were.
TEST_F(NodePathTest, DeletingTheLeafTakesItOutOfAHorizontalListOnly) {
  auto* list = new TFmtCompoundNode("hlist");
  root_->AppendItem(list);
  auto* p = new TTestLeaf('p');
  auto* r = new TTestLeaf('r');
  list->AppendItem(p);
  list->AppendItem(r);
  const int live = TTestLeaf::LiveCount();

  CNodePath inList(p);
  inList.DeleteLeaf();
  EXPECT_EQ(TTestLeaf::LiveCount(), live - 1);
  EXPECT_EQ(Names(inList), "root hlist");
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->FirstItem(), r);

  struct Row {
    const char* what;
    std::function<CNodePath()> make;
  } rows[] = {
      {"parent is no list", [&] { return CNodePath(x_); }},
      {"one node",
       [&] {
         CNodePath path;
         path.AppendNode(r);
         return path;
       }},
      {"leaf not in that list",
       [&] {
         CNodePath path(list);
         path.AppendNode(y_);
         return path;
       }},
  };
  for (const Row& row : rows) {
    CNodePath path = row.make();
    const std::string before = Names(path);
    path.DeleteLeaf();
    EXPECT_EQ(Names(path), before) << row.what;
    EXPECT_EQ(TTestLeaf::LiveCount(), live - 1) << row.what;
  }
  EXPECT_EQ(x_->GetParent(), a_);
  EXPECT_EQ(y_->GetParent(), a_);
  EXPECT_EQ(r->GetParent(), list);
}

// A node that answers, among its own children at the point, itself or an
// ancestor: the descent stops instead of running on.
class TLoopingNode : public TTestLeaf {
 public:
  TLoopingNode() : TTestLeaf('L') {}
  TFmtNode* ChildAtPoint(POINT) override { return answer; }
  TFmtNode* answer = nullptr;
};

TEST_F(NodePathTest, ADescentThatComesBackToThePathStops) {
  auto* looping = new TLoopingNode;
  Box(looping, 150, 50, 40, 50);
  root_->AppendItem(looping);
  for (TFmtNode* answer : {static_cast<TFmtNode*>(looping), static_cast<TFmtNode*>(root_)}) {
    looping->answer = answer;
    CNodePath path(root_);
    path.MoveToPoint(POINT{160, 60});
    EXPECT_EQ(Names(path), "root L");
  }
}

// A node that records that it was asked for its menu and answers as told.
template <class Base>
class TAsking : public Base {
 public:
  template <class... A>
  explicit TAsking(std::string* log, char tag, bool answers, A... args)
      : Base(args...), log_(log), tag_(tag), answers_(answers) {}
  BOOL GetContextMenu(CContextMenuInfo*) override {
    *log_ += tag_;
    return answers_;
  }

 private:
  std::string* log_;
  char tag_;
  bool answers_;
};

// A chain of nested nodes, each the only child of the one before; a row
// gives each node's box (nodes with the same letter share a box), whether
// it answers, the order of the asks and the node found.
TEST(NodePathContextMenu, AmongNestedNodesWithOneBoxTheOutermostIsAskedFirst) {
  struct Row {
    const char* boxes;
    const char* answers;  // '1' answers
    bool documentRoot;
    const char* asked;
    int found;  // index in the chain, -1 for none
  } rows[] = {
      {"ABBB", "0111", false, "1", 1},     {"ABC", "011", false, "2", 2}, {"ABBC", "0010", false, "312", 2},
      {"ABBC", "0000", false, "3120", -1}, {"BBC", "110", true, "21", 1}, {"BBC", "100", true, "21", -1},
      {"AAAA", "0001", false, "0123", 3},  {"A", "1", false, "0", 0},
  };
  TTestDocumentNode::classType.Register();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.boxes + std::string(" ") + row.answers);
    std::string log;
    std::vector<TFmtNode*> chain;
    const size_t n = std::strlen(row.boxes);
    for (size_t i = 0; i < n; ++i) {
      const bool answers = row.answers[i] == '1';
      TFmtNode* node;
      if (i == 0 && row.documentRoot) {
        node = new TTestDocumentNode;
      } else if (i + 1 < n) {
        node = new TAsking<TFmtElementNode>(&log, char('0' + i), answers, "e");
      } else {
        node = new TAsking<TTestLeaf>(&log, char('0' + i), answers, 'l');
      }
      const int k = row.boxes[i] - 'A';
      node->SetPosition(10 * k, 0);
      node->GetExtent().Set(10, 0, 100 - 10 * k);
      if (!chain.empty()) static_cast<TFmtElementNode*>(chain.back())->AppendItem(node);
      chain.push_back(node);
    }
    CNodePath path(chain.back());
    CContextMenuInfo menu;
    TFmtNode* found = path.FindContextMenuNode(&menu);
    EXPECT_EQ(log, row.asked);
    EXPECT_EQ(found, row.found < 0 ? nullptr : chain[size_t(row.found)]);
    // The document's own menu is never loaded here.
    EXPECT_EQ(menu.GetPopup(), nullptr);
    TFmtNode::DeleteNode(chain.front());
  }
}

// A tree as deep as trees go: building, moving and asking stay iterative.
TEST(NodePathDepth, AThousandLevelsDeep) {
  std::string log;
  auto* root = new TAsking<TFmtElementNode>(&log, 'r', false, "e");
  root->GetExtent().Set(10, 0, 10);
  TFmtElementNode* parent = root;
  for (int i = 0; i < kMaxFmtTreeDepth - 1; ++i) {
    auto* e = new TAsking<TFmtElementNode>(&log, 'e', false, "e");
    e->GetExtent().Set(10, 0, 10);
    parent->AppendItem(e);
    parent = e;
  }
  CNodePath path(root);
  path.MoveToPoint(POINT{5, 5});
  EXPECT_EQ(path.GetLength(), kMaxFmtTreeDepth);
  EXPECT_EQ(path.GetLeaf(), parent);
  CNodePath built(parent);
  EXPECT_EQ(CommonAncestor(&path, &built), parent);
  EXPECT_EQ(path.FindContextMenuNode(nullptr), nullptr);
  EXPECT_EQ(log.size(), size_t(kMaxFmtTreeDepth));
  EXPECT_EQ(log[0], 'r');  // one box for all: the outermost first
  TFmtNode::DeleteNode(root);
}

}  // namespace
}  // namespace qvtest
