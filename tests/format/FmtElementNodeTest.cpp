// The generic container: its item operations with the parent links they
// keep, the DOM edits that reach them and the DOM child list that follows
// them, ownership of items, and the depth bound of formatted trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtEltNode.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {
namespace {

class FmtElementNodeTest : public FmtDocumentFixture {
 protected:
  QVDomNode* Leaf(char letter) { return (new TTestLeaf(letter))->GetInterface(); }
  static QVDomNode* Iface(TFmtNode* node) { return node->GetInterface(); }
};

TEST_F(FmtElementNodeTest, NamesAndRegistration) {
  for (const char* name : {"left", "right", "array-row", "column-info", "element"}) {
    SCOPED_TRACE(name);
    TFmtElementNode* node = NewElement(name);
    ASSERT_NE(node, nullptr);
    // An upper library may answer a name with a class of its own (rows of
    // arrays); it is still an element of this class.
    EXPECT_NE(CheckedCast<TFmtElementNode>(node), nullptr);
    if (std::string(name) != "array-row") EXPECT_EQ(node->GetType(), &TFmtElementNode::classType);
    EXPECT_STREQ(Iface(node)->table->getNodeName(Iface(node)), name);
  }
  TFmtElementNode unnamed;
  EXPECT_STREQ(unnamed.getNodeName(), "element");
  // A name given later maps its interface back to the node.
  unnamed.SetNodeName("renamed");
  EXPECT_EQ(NodeFromInterface(unnamed.GetInterface()), unnamed.GetImplementation());
}

TEST_F(FmtElementNodeTest, DomChildListFollowsEveryEdit) {
  QVDomNode* r = Iface(root_);
  EXPECT_EQ(Children(r), "");
  QVDomNode* a = Leaf('a');
  QVDomNode* c = Leaf('c');
  r->table->appendChild(r, a);
  r->table->appendChild(r, c);
  EXPECT_EQ(Children(r), "ac");
  r->table->insertBefore(r, Leaf('b'), c);
  EXPECT_EQ(Children(r), "abc");
  QVDomNode* old = r->table->replaceChild(r, Leaf('x'), a);
  EXPECT_EQ(old, a);
  EXPECT_EQ(Children(r), "xbc");
  EXPECT_EQ(a->table->getParentNode(a), nullptr);
  EXPECT_TRUE(document_->IsDetachedNode(a));  // the document frees it
  r->table->removeChild(r, c);
  EXPECT_EQ(Children(r), "xb");
  EXPECT_EQ(root_->GetItemCount(), 2);

  // Through the node API the list catches up at the next refresh.
  root_->AppendItem(new TTestLeaf('y'));
  root_->PrependItem(new TTestLeaf('w'));
  TFmtNode* gone = root_->RemoveItem(root_->ItemAt(1));
  root_->RefreshChildList();
  EXPECT_EQ(Children(r), "wby");
  EXPECT_EQ(gone->GetParent(), nullptr);
  TFmtNode::DeleteNode(gone);
  // getFirstChild does not use the list at all.
  EXPECT_EQ(r->table->getFirstChild(r), Iface(root_->NextChild(nullptr)));
}

// An append through the DOM to a long child list costs a constant: the
// list is extended in place, so a read between appends finds it ready.
// Insertions and removals after them leave the list as a fill from the
// items gives it. Counted as entries put into child lists.
TEST_F(FmtElementNodeTest, AppendsToALongChildListCostAConstantEach) {
  constexpr int kChildren = 3000;
  QVDomNode* r = Iface(root_);
  auto* group = new TFmtCompoundNode;
  r->table->appendChild(r, Iface(group));
  for (QVDomNode* parent : {r, Iface(group)}) {
    SCOPED_TRACE(parent == r ? "element" : "horizontal list");
    QVDomNode* const before = parent->table->getLastChild(parent);
    const uint64_t start = XNodeList::EntriesAppended();
    std::vector<QVDomNode*> added;
    for (int k = 0; k < kChildren; ++k) {
      // Words among the leaves: a text joins no run here, each is a child.
      QVDomNode* child = k % 5 == 4 ? document_->createTextNode("w") : Leaf(char('a' + k % 26));
      parent->table->appendChild(parent, child);
      QVDomNode* last = parent->table->getLastChild(parent);
      ASSERT_EQ(last->table->getPreviousSibling(last), added.empty() ? before : added.back());
      added.push_back(last);
    }
    EXPECT_LE(XNodeList::EntriesAppended() - start, uint64_t(2 * kChildren));
    // Insertions at the front, removals at both ends.
    for (int k = 0; k < 5; ++k)
      parent->table->insertBefore(parent, Leaf('i'), parent->table->getFirstChild(parent));
    for (int k = 0; k < 5; ++k) parent->table->removeChild(parent, parent->table->getFirstChild(parent));
    for (int k = 0; k < 5; ++k) {
      parent->table->removeChild(parent, parent->table->getLastChild(parent));
      added.pop_back();
    }
    parent->table->appendChild(parent, Leaf('z'));
    added.push_back(parent->table->getLastChild(parent));
    if (before) added.insert(added.begin(), before);
    XNodeList* list = XNodeList::FromInterface(parent->table->getChildNodes(parent));
    ASSERT_EQ(list->getLength(), int(added.size()));
    for (int k = 0; k < list->getLength(); ++k) ASSERT_EQ(list->item(k), added[std::size_t(k)]) << k;
    // What the edits left is what a fill from the items gives.
    ToFmtNode(GetOuterOf(NodeFromInterface(parent)))->RefreshChildList();
    list = XNodeList::FromInterface(parent->table->getChildNodes(parent));
    ASSERT_EQ(list->getLength(), int(added.size()));
    for (int k = 0; k < list->getLength(); ++k) ASSERT_EQ(list->item(k), added[std::size_t(k)]) << k;
  }
}

TEST_F(FmtElementNodeTest, DomEditsMoveNodesBetweenContainers) {
  TFmtElementNode* left = NewElement("left");
  QVDomNode* l = Iface(left);
  QVDomNode* r = Iface(root_);
  r->table->appendChild(r, l);
  QVDomNode* a = Leaf('a');
  l->table->appendChild(l, a);
  EXPECT_EQ(a->table->getParentNode(a), l);
  EXPECT_EQ(a->table->getOwnerDocument(a), doc_);
  r->table->appendChild(r, a);  // taken out of left first
  EXPECT_EQ(left->GetItemCount(), 0);
  EXPECT_EQ(Children(r), "<left>a");
  // A deep clone through the DOM copies the items.
  left->AppendItem(new TTestLeaf('k'));
  QVDomNode* clone = l->table->cloneNode(l, TRUE);
  EXPECT_EQ(Children(clone), "k");
  EXPECT_TRUE(document_->IsDetachedNode(clone));
}

TEST_F(FmtElementNodeTest, ChildrenWithoutAFormattedNodeAreRefused) {
  QVDomNode* r = Iface(root_);
  for (QVDomNode* child : {document_->createProcessingInstruction("t", "d"), document_->createEntityReference("e")}) {
    ASSERT_NE(child, nullptr);
    SCOPED_TRACE(child->table->getNodeName(child));
    EXPECT_EQ(DomErrorOf([&] { r->table->appendChild(r, child); }), -3);
    EXPECT_EQ(DomErrorOf([&] { r->table->insertBefore(r, child, nullptr); }), -3);
    EXPECT_TRUE(document_->IsDetachedNode(child));
  }
  EXPECT_EQ(root_->GetItemCount(), 0);
  EXPECT_EQ(root_->NextChild(nullptr), nullptr);
}

// The edit hooks take a reference or an old child only from the lists of
// the element: a node that merely names the element as its parent (a part
// of a text that is the element's child) is no place to insert at and no
// child to give away.
TEST_F(FmtElementNodeTest, HooksRefuseNodesTheElementDoesNotHold) {
  auto* text = new TFmtTextNode("ab");
  root_->AppendItem(text);
  TFmtNode* part = text->FirstPartNode();
  ASSERT_EQ(part->GetParent(), root_);
  auto* leaf = new TTestLeaf('n');
  auto companion = [](TFmtNode* node) { return static_cast<XDomNode*>(node->GetImplementation()); };
  EXPECT_EQ(DomErrorOf([&] { root_->InsertBeforeImpl(companion(leaf), companion(part)); }), -8);
  EXPECT_EQ(DomErrorOf([&] { root_->RemoveChildImpl(companion(part)); }), -8);
  EXPECT_EQ(DomErrorOf([&] { root_->ReplaceChildImpl(companion(leaf), companion(part)); }), -8);
  EXPECT_EQ(root_->GetItemCount(), 1);
  EXPECT_EQ(text->FirstPartNode(), part);
  EXPECT_EQ(leaf->GetParent(), nullptr);
  TFmtNode::DeleteNode(leaf);
}

// A node the DOM made and the node API put into a tree belongs to the
// tree alone: the document does not free it again.
TEST_F(FmtElementNodeTest, TreeTakesANodeTheDocumentHeld) {
  TFmtElementNode* left = NewElement("left");
  ASSERT_TRUE(document_->IsDetachedNode(Iface(left)));
  root_->AppendItem(left);
  EXPECT_FALSE(document_->IsDetachedNode(Iface(left)));
  EXPECT_EQ(Iface(left)->table->getOwnerDocument(Iface(left)), doc_);
}

// A DOM text put into a formatted element is rebuilt in the formatted
// namespace; the element holds the word that the rebuild made.
TEST_F(FmtElementNodeTest, TextBecomesAFormattedWord) {
  QVDomNode* r = Iface(root_);
  QVDomNode* text = document_->createTextNode("abc");
  EXPECT_EQ(r->table->appendChild(r, text), text);
  ASSERT_EQ(root_->GetItemCount(), 1);
  auto* word = CheckedCast<TFmtCharacterDataNode>(root_->FirstItem());
  ASSERT_NE(word, nullptr);
  EXPECT_STREQ(word->getData(), "abc");
  EXPECT_FALSE(document_->IsDetachedNode(text));
}

TEST_F(FmtElementNodeTest, ItemsKeepParentLinks) {
  TFmtNode* a = root_->AppendItem(new TTestLeaf('a'));
  EXPECT_EQ(Iface(a)->table->getParentNode(Iface(a)), Iface(root_));

  // A transparent element lets its parent adopt its items.
  auto* inner = static_cast<TFmtElementNode*>(root_->AppendItem(new TFmtElementNode("inner")));
  inner->SetContainerFlag(TFmtElementNode::kTransparent, TRUE);
  TFmtNode* b = inner->AppendItem(new TTestLeaf('b'));
  EXPECT_EQ(b->GetParent(), root_);
  std::unique_ptr<TFmtElementNode> copy(inner->Duplicate());
  EXPECT_FALSE(copy->IsTransparent());
  EXPECT_TRUE(copy->KeepsChildren());
  EXPECT_EQ(copy->ItemAt(0)->GetParent(), copy.get());

  TFmtNode* old = root_->ReplaceItemAt(0, new TTestLeaf('z'));
  EXPECT_EQ(old, a);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(root_->ItemAt(0)->GetParent(), root_);
  TFmtNode::DeleteNode(a);

  // Out of range nothing is stored and nothing adopted.
  TTestLeaf stray('s');
  EXPECT_EQ(root_->ReplaceItemAt(7, &stray), nullptr);
  EXPECT_EQ(stray.GetParent(), nullptr);
  EXPECT_EQ(root_->ItemAt(7), nullptr);
  EXPECT_EQ(root_->ItemAt(-1), nullptr);

  root_->InsertItemAt(1, new TTestLeaf('m'));
  root_->InsertItemAt(99, new TTestLeaf('e'));
  root_->RefreshChildList();
  EXPECT_EQ(Children(Iface(root_)), "zm<inner>e");
  TFmtNode::DeleteNode(root_->RemoveLastItem());
  TFmtNode::DeleteNode(root_->RemoveFirstItem());
  root_->RefreshChildList();
  EXPECT_EQ(Children(Iface(root_)), "m<inner>");
}

// The items of a transparent element have its parent as DOM parent; DOM
// edits made through that parent reach the list that holds them, so the
// document never frees a node that a list still holds.
TEST_F(FmtElementNodeTest, DomEditsReachItemsOfATransparentElement) {
  QVDomNode* r = Iface(root_);
  auto* inner = static_cast<TFmtElementNode*>(root_->AppendItem(new TFmtElementNode("inner")));
  inner->SetContainerFlag(TFmtElementNode::kTransparent, TRUE);
  auto* nested = static_cast<TFmtElementNode*>(inner->AppendItem(new TFmtElementNode("nested")));
  nested->SetContainerFlag(TFmtElementNode::kTransparent, TRUE);
  TFmtNode* a = inner->AppendItem(new TTestLeaf('a'));
  TFmtNode* b = nested->AppendItem(new TTestLeaf('b'));
  TFmtNode* c = inner->AppendItem(new TTestLeaf('c'));
  ASSERT_EQ(Iface(b)->table->getParentNode(Iface(b)), r);

  EXPECT_EQ(r->table->removeChild(r, Iface(a)), Iface(a));
  EXPECT_EQ(inner->GetItemCount(), 2);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_TRUE(document_->IsDetachedNode(Iface(a)));

  QVDomNode* x = Leaf('x');
  EXPECT_EQ(r->table->replaceChild(r, x, Iface(b)), Iface(b));
  ASSERT_EQ(nested->GetItemCount(), 1);
  EXPECT_EQ(nested->ItemAt(0), ToFmtNode(GetOuterOf(NodeFromInterface(x))));
  EXPECT_EQ(b->GetParent(), nullptr);

  QVDomNode* y = Leaf('y');
  r->table->insertBefore(r, y, Iface(c));
  ASSERT_EQ(inner->GetItemCount(), 3);
  EXPECT_EQ(inner->ItemAt(1), ToFmtNode(GetOuterOf(NodeFromInterface(y))));
  EXPECT_EQ(root_->GetItemCount(), 1);

  // Moved elsewhere, c leaves the list that held it.
  TFmtElementNode* other = NewElement("left");
  QVDomNode* o = Iface(other);
  r->table->appendChild(r, o);
  o->table->appendChild(o, Iface(c));
  EXPECT_EQ(inner->GetItemCount(), 2);
  EXPECT_EQ(other->ItemAt(0), c);

  // Taken out of the tree, the transparent element takes its items with
  // it: they no longer name the old parent, which cannot remove them.
  TFmtNode* yNode = inner->ItemAt(1);
  r->table->removeChild(r, Iface(inner));
  EXPECT_EQ(yNode->GetParent(), inner);
  EXPECT_EQ(nested->ItemAt(0)->GetParent(), inner);
  EXPECT_EQ(DomErrorOf([&] { r->table->removeChild(r, y); }), -8);
  EXPECT_EQ(inner->GetItemCount(), 2);
  // Put back, they are the new parent's again.
  o->table->appendChild(o, Iface(inner));
  EXPECT_EQ(yNode->GetParent(), other);
  EXPECT_EQ(nested->ItemAt(0)->GetParent(), other);
}

TEST_F(FmtElementNodeTest, ChildWalksInBothDirectionsThroughEdits) {
  auto letters = [&](bool forward) {
    std::string out;
    for (TFmtNode* n = forward ? root_->NextChild(nullptr) : root_->PreviousChild(nullptr); n;
         n = forward ? root_->NextChild(n) : root_->PreviousChild(n))
      out += static_cast<TTestLeaf*>(n)->Letter();
    return out;
  };
  for (char c : std::string("abcde")) root_->AppendItem(new TTestLeaf(c));
  EXPECT_EQ(letters(true), "abcde");
  EXPECT_EQ(letters(false), "edcba");
  TFmtNode* c = root_->ItemAt(2);
  EXPECT_EQ(root_->NextChild(c), root_->ItemAt(3));
  TFmtNode::DeleteNode(root_->RemoveItem(root_->NextChild(c)));  // the remembered place goes
  EXPECT_EQ(static_cast<TTestLeaf*>(root_->NextChild(c))->Letter(), 'e');
  EXPECT_EQ(static_cast<TTestLeaf*>(root_->PreviousChild(c))->Letter(), 'b');
  root_->InsertItemBefore(c, new TTestLeaf('x'));
  EXPECT_EQ(letters(true), "abxce");
  TTestLeaf stranger;
  EXPECT_EQ(root_->NextChild(&stranger), nullptr);
}

TEST_F(FmtElementNodeTest, DeletingAnElementDeletesItsItemsOnlyWhenItKeepsThem) {
  const int live = TTestLeaf::LiveCount();
  auto* keeper = new TFmtElementNode("k");
  keeper->AppendItem(new TTestLeaf);
  keeper->AppendItem(new TTestLeaf);
  EXPECT_EQ(TTestLeaf::LiveCount(), live + 2);
  TFmtNode::DeleteNode(keeper);
  EXPECT_EQ(TTestLeaf::LiveCount(), live);

  TTestLeaf kept;
  auto* borrower = new TFmtElementNode("b");
  borrower->SetContainerFlag(TFmtElementNode::kKeepsChildren, FALSE);
  borrower->AppendItem(&kept);
  EXPECT_EQ(kept.GetParent(), nullptr);  // not adopted either
  delete borrower;
  EXPECT_EQ(TTestLeaf::LiveCount(), live + 1);
}

// The subtree walk visits in document order with each node's level, and
// each visit's answer prunes or ends it.
TEST_F(FmtElementNodeTest, WalksSkipAndStopAsTheVisitAnswers) {
  // top(a, mid(b, c), d, low(f))
  auto* top = new TFmtElementNode("top");
  auto* mid = new TFmtElementNode("mid");
  auto* low = new TFmtElementNode("low");
  top->AppendItem(new TTestLeaf('a'));
  top->AppendItem(mid);
  top->AppendItem(new TTestLeaf('d'));
  top->AppendItem(low);
  mid->AppendItem(new TTestLeaf('b'));
  mid->AppendItem(new TTestLeaf('c'));
  low->AppendItem(new TTestLeaf('f'));
  auto label = [](TFmtNode* node) {
    auto* leaf = dynamic_cast<TTestLeaf*>(node);
    return leaf ? std::string(1, leaf->Letter()) : std::string(node->getNodeName());
  };
  const struct {
    const char* at;  // the node whose visit answers
    TFmtWalk answer;
    const char* visited;
    bool whole;
  } kCases[] = {
      {"", TFmtWalk::kEnter, "top0 a1 mid1 b2 c2 d1 low1 f2", true},
      {"mid", TFmtWalk::kSkipChildren, "top0 a1 mid1 d1 low1 f2", true},
      {"b", TFmtWalk::kSkipSiblings, "top0 a1 mid1 b2 d1 low1 f2", true},
      {"mid", TFmtWalk::kSkipSiblings, "top0 a1 mid1", true},
      {"c", TFmtWalk::kStop, "top0 a1 mid1 b2 c2", false},
      {"top", TFmtWalk::kSkipChildren, "top0", true},
      {"top", TFmtWalk::kStop, "top0", false},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(std::string(row.at) + " " + row.visited);
    std::string visited;
    const bool whole = top->WalkSubtree([&](TFmtNode* node, int level) {
      const std::string name = label(node);
      visited += (visited.empty() ? "" : " ") + name + std::to_string(level);
      return name == row.at ? row.answer : TFmtWalk::kEnter;
    });
    EXPECT_EQ(visited, row.visited);
    EXPECT_EQ(whole, row.whole);
  }
  TFmtNode::DeleteNode(top);
}

// A DOM edit that would nest the tree deeper than the bound is refused;
// trees of any depth built through the node API are walked and deleted
// without recursion.
TEST_F(FmtElementNodeTest, TreesAreBoundedInDepth) {
  TFmtElementNode* bottom = root_;
  for (int level = 1; level < kMaxFmtTreeDepth; ++level)
    bottom = static_cast<TFmtElementNode*>(bottom->AppendItem(new TFmtElementNode("e")));
  EXPECT_EQ(bottom->GetDepth(), kMaxFmtTreeDepth - 1);
  QVDomNode* b = Iface(bottom);
  QVDomNode* leaf = Leaf('a');
  b->table->appendChild(b, leaf);  // exactly at the bound
  TFmtElementNode* below = NewElement("left");
  below->AppendItem(new TTestLeaf('q'));
  EXPECT_EQ(DomErrorOf([&] { b->table->appendChild(b, Iface(below)); }), -3);
  EXPECT_EQ(DomErrorOf([&] { b->table->replaceChild(b, Iface(below), leaf); }), -3);
  // The height of the subtree counts as well as the depth of the place.
  QVDomNode* wrapper = Iface(NewElement("right"));
  wrapper->table->appendChild(wrapper, Iface(below));
  QVDomNode* bl = Iface(below);
  EXPECT_EQ(DomErrorOf([&] { bl->table->appendChild(bl, Iface(root_->ItemAt(0))); }), -3);
  // A refused child stays where it was.
  EXPECT_EQ(Children(b), "a");
  EXPECT_EQ(root_->GetSubtreeHeight(), kMaxFmtTreeDepth);
  EXPECT_EQ(below->GetParent(), ToFmtNode(GetOuterOf(NodeFromInterface(wrapper))));
  // The deepest tree the DOM allows clones within the stack.
  QVDomNode* top = Iface(root_->ItemAt(0));
  QVDomNode* clone = top->table->cloneNode(top, TRUE);
  EXPECT_EQ(ToFmtNode(GetOuterOf(NodeFromInterface(clone)))->GetSubtreeHeight(), kMaxFmtTreeDepth - 1);

  auto* deep = new TFmtElementNode("deep");
  TFmtElementNode* end = deep;
  for (int level = 0; level < 100000; ++level)
    end = static_cast<TFmtElementNode*>(end->AppendItem(new TFmtElementNode("e")));
  end->AppendItem(new TTestLeaf('z'));
  int count = 0;
  deep->ForEachNode([](TFmtNode*, void* n) { ++*static_cast<int*>(n); }, &count);
  EXPECT_EQ(count, 100002);
  EXPECT_EQ(deep->NextLeaf(nullptr), end->ItemAt(0));
  TFmtNode::DeleteNode(deep);
}

TEST_F(FmtElementNodeTest, EnsureItemCountAppendsEmptyLists) {
  TFmtElementNode* element = NewElement("left");
  element->AppendItem(new TTestLeaf('a'));
  element->EnsureItemCount(3);
  ASSERT_EQ(element->GetItemCount(), 3);
  EXPECT_EQ(element->ItemAt(1)->GetType(), &TFmtCompoundNode::classType);
  EXPECT_TRUE(element->ItemAt(2)->IsEmpty());
  EXPECT_EQ(element->ItemAt(2)->GetParent(), element);
  element->AppendItem(new TTestLeaf('b'));
  element->EnsureItemCount(3);
  EXPECT_EQ(element->GetItemCount(), 4);  // the document frees the element
}

}  // namespace
}  // namespace qvtest
