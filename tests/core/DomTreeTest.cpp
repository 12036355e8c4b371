// The tree-changing Node operations, their checks and the detached-node
// bookkeeping, on test containers under a document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "core/XFragment.h"
#include "tests/support/DomTestSupport.h"

namespace qvtest {
namespace {

// The fixture reads a tree by two independent routes, Children by index and Walk by sibling links,
// so a test can catch an edit that updates one and leaves the other stale. The inherited
// document_, doc_ and rootIface_ name the document and root that the tests edit.
class DomTreeTest : public DomFixture {
 protected:
  // The children of a node, as the child list shows them.
  std::vector<QVDomNode*> Children(QVDomNode* node) {
    std::vector<QVDomNode*> out;
    QVDomNodeList* list = node->table->getChildNodes(node);
    // The length is asked for again on each pass, so the loop follows the list as it stands and
    // takes no count in advance.
    for (int k = 0; k < list->table->getLength(list); ++k) out.push_back(list->table->item(list, k));
    return out;
  }
  // The children again, walked by getFirstChild and getNextSibling.
  std::vector<QVDomNode*> Walk(QVDomNode* node) {
    std::vector<QVDomNode*> out;
    // The walk ends only at a null sibling. If an edit linked siblings into a ring, this would
    // hang instead of failing an expectation.
    for (QVDomNode* c = node->table->getFirstChild(node); c; c = c->table->getNextSibling(c)) out.push_back(c);
    return out;
  }
  // The default of 2 is the modification type that permits all four edits, as the table in
  // ModificationTypeDecidesWhichEditsAreAllowed shows. A new child starts with no parent and
  // counts as a detached node of the document.
  QVDomNode* NewChild(int modificationType = 2) { return Iface(NewContainer(modificationType)); }
};

TEST_F(DomTreeTest, AppendInsertAndWalkKeepOrderAndParents) {
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  QVDomNode* c = NewChild();
  EXPECT_EQ(rootIface_->table->appendChild(rootIface_, a), a);
  EXPECT_EQ(rootIface_->table->appendChild(rootIface_, c), c);
  // The second argument is the new node and the third the reference. With a and c in place,
  // inserting b before c has to give a, b, c, which a plain append would not.
  EXPECT_EQ(rootIface_->table->insertBefore(rootIface_, b, c), b);
  std::vector<QVDomNode*> expected = {a, b, c};
  EXPECT_EQ(Children(rootIface_), expected);
  EXPECT_EQ(Walk(rootIface_), expected);
  EXPECT_EQ(rootIface_->table->getLastChild(rootIface_), c);
  EXPECT_EQ(c->table->getPreviousSibling(c), b);
  EXPECT_EQ(a->table->getPreviousSibling(a), nullptr);
  EXPECT_EQ(b->table->getParentNode(b), rootIface_);
  EXPECT_TRUE(rootIface_->table->hasChildNodes(rootIface_));
  EXPECT_FALSE(a->table->hasChildNodes(a));
  // In the tree a node finds its document through its ancestors.
  EXPECT_EQ(b->table->getOwnerDocument(b), doc_);
  EXPECT_FALSE(document_->IsDetachedNode(b));
}

TEST_F(DomTreeTest, AppendingANodeWithAParentMovesIt) {
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  rootIface_->table->appendChild(rootIface_, a);
  rootIface_->table->appendChild(rootIface_, b);
  // There is no removeChild first: appendChild itself must take b from the root. If it only added
  // b to a, the same node would appear in both child lists, which the next two checks rule out.
  a->table->appendChild(a, b);
  EXPECT_EQ(Children(rootIface_), std::vector<QVDomNode*>{a});
  EXPECT_EQ(Children(a), std::vector<QVDomNode*>{b});
  EXPECT_EQ(b->table->getParentNode(b), a);
}

TEST_F(DomTreeTest, RemoveAndReplaceDetachAndReattach) {
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  QVDomNode* c = NewChild();
  rootIface_->table->appendChild(rootIface_, a);
  rootIface_->table->appendChild(rootIface_, b);
  // The new child comes before the old one in the arguments, and the call returns the old one.
  // Node c takes the place of a, so a, b becomes c, b rather than b, c.
  EXPECT_EQ(rootIface_->table->replaceChild(rootIface_, c, a), a);
  EXPECT_EQ(Children(rootIface_), (std::vector<QVDomNode*>{c, b}));
  EXPECT_TRUE(document_->IsDetachedNode(a));
  EXPECT_FALSE(document_->IsDetachedNode(c));
  EXPECT_EQ(a->table->getParentNode(a), nullptr);
  // With its parent gone, a has no ancestors to lead it to the document, yet it must still answer
  // with the same one. That is why removed nodes have to be known to the document as detached.
  EXPECT_EQ(a->table->getOwnerDocument(a), doc_);

  EXPECT_EQ(rootIface_->table->removeChild(rootIface_, b), b);
  EXPECT_EQ(Children(rootIface_), std::vector<QVDomNode*>{c});
  EXPECT_TRUE(document_->IsDetachedNode(b));
  // Put back in, it leaves the list again.
  rootIface_->table->appendChild(rootIface_, b);
  EXPECT_FALSE(document_->IsDetachedNode(b));
}

TEST_F(DomTreeTest, ModificationTypeDecidesWhichEditsAreAllowed) {
  // Each row gives the error code expected from the four operations for one modification type,
  // where 0 means that the edit goes through. Type 1 lets children be swapped or taken out but not
  // added.
  struct Row {
    int type;
    int insert, append, replace, remove;
  };
  const Row rows[] = {
      {0, -3, -3, -3, -3},
      {1, -3, -3, 0, 0},
      {2, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("modification type " + std::to_string(row.type));
    // Every row gets its own target, because permitted edits change the children. It is built with
    // type 2 and switched only after it has been filled, since types 0 and 1 would refuse the two
    // appends.
    TTestContainer* target = NewContainer(2);
    QVDomNode* t = Iface(target);
    QVDomNode* first = NewChild();
    QVDomNode* second = NewChild();
    t->table->appendChild(t, first);
    t->table->appendChild(t, second);
    target->SetModificationType(row.type);
    // The four edits run in turn on one target, so each must leave the later ones valid. For type
    // 2, first stays until replaceChild takes it out, and second is still a child when removeChild
    // asks for it.
    EXPECT_EQ(DomErrorOf([&] { t->table->insertBefore(t, NewChild(), first); }), row.insert);
    EXPECT_EQ(DomErrorOf([&] { t->table->appendChild(t, NewChild()); }), row.append);
    EXPECT_EQ(DomErrorOf([&] { t->table->replaceChild(t, NewChild(), first); }), row.replace);
    EXPECT_EQ(DomErrorOf([&] { t->table->removeChild(t, second); }), row.remove);
  }
}

TEST_F(DomTreeTest, RefusedEditsLeaveTheTreeUnchanged) {
  // A second document is needed to have a node with a different owner. Its root is built first,
  // passed to the document, and then told its parent; foreign is created but never inserted, so it
  // starts out detached.
  TTestContainer* otherRoot = new TTestContainer(2);
  XDocument other(Iface(otherRoot));
  otherRoot->SetParent(&other);
  QVDomNode* foreign = other.createElement("test:container");

  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  QVDomNode* inner = NewChild();
  QVDomNode* loose = NewChild();
  rootIface_->table->appendChild(rootIface_, a);
  rootIface_->table->appendChild(rootIface_, b);
  a->table->appendChild(a, inner);
  const std::vector<QVDomNode*> before = {a, b};

  // The edits are stored as callables so that DomErrorOf can run each one inside the loop. They
  // capture the local nodes by reference and are valid only within this test.
  struct Row {
    const char* what;
    std::function<void()> edit;
    int code;
  };
  // Three codes are told apart here. An edit that would put a node inside itself, or that inserts
  // into or moves the document, gives -3; a node owned by another document gives -4; and a
  // reference or removed node that is not a direct child gives -8, even when it is a deeper
  // descendant, as inner is for the root.
  const Row rows[] = {
      {"append itself", [&] { a->table->appendChild(a, a); }, -3},
      {"append an ancestor", [&] { inner->table->appendChild(inner, a); }, -3},
      {"append the root below itself", [&] { inner->table->appendChild(inner, rootIface_); }, -3},
      {"insert an ancestor", [&] { inner->table->insertBefore(inner, rootIface_, nullptr); }, -3},
      {"replace with an ancestor", [&] { a->table->replaceChild(a, rootIface_, inner); }, -3},
      {"append the document", [&] { a->table->appendChild(a, doc_); }, -3},
      {"append a node of another document", [&] { rootIface_->table->appendChild(rootIface_, foreign); }, -4},
      {"replace with a node of another document", [&] { rootIface_->table->replaceChild(rootIface_, foreign, a); },
       -4},
      {"remove a grandchild", [&] { rootIface_->table->removeChild(rootIface_, inner); }, -8},
      {"remove a loose node", [&] { rootIface_->table->removeChild(rootIface_, loose); }, -8},
      {"replace a non-child", [&] { rootIface_->table->replaceChild(rootIface_, loose, inner); }, -8},
      {"replace nothing", [&] { rootIface_->table->replaceChild(rootIface_, loose, nullptr); }, -8},
      {"insert before a non-child", [&] { rootIface_->table->insertBefore(rootIface_, loose, inner); }, -8},
      {"edit the document", [&] { doc_->table->appendChild(doc_, loose); }, -3},
  };
  // All rows share one tree, so the full state is compared after each. An edit that detached a
  // node before finding its error would show up in its own row, named by the trace, and not as a
  // puzzling failure in a later one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(DomErrorOf(row.edit), row.code);
    EXPECT_EQ(Children(rootIface_), before);
    EXPECT_EQ(Walk(rootIface_), before);
    EXPECT_EQ(Children(a), std::vector<QVDomNode*>{inner});
    EXPECT_EQ(inner->table->getParentNode(inner), a);
    // A refused edit must not touch the bookkeeping either: loose and foreign stay listed with
    // their own documents, which would otherwise lose track of them.
    EXPECT_TRUE(document_->IsDetachedNode(loose));
    EXPECT_TRUE(other.IsDetachedNode(foreign));
  }
  // The root is deleted by hand because a document does not free the root it was given;
  // DetachedSubtreeIsFreedWithItsDocument counts this.
  delete otherRoot;
}

TEST_F(DomTreeTest, NullAndSelfEditsChangeNothing) {
  QVDomNode* a = NewChild();
  rootIface_->table->appendChild(rootIface_, a);
  // A null new child is answered with null and no error, even where a valid reference is passed. A
  // null old child is different: replaceChild reports -8 for it in the test above.
  EXPECT_EQ(rootIface_->table->appendChild(rootIface_, nullptr), nullptr);
  EXPECT_EQ(rootIface_->table->insertBefore(rootIface_, nullptr, a), nullptr);
  EXPECT_EQ(rootIface_->table->replaceChild(rootIface_, nullptr, a), nullptr);
  EXPECT_EQ(rootIface_->table->removeChild(rootIface_, nullptr), nullptr);
  // Here the new node is also the reference. Taking it out first would leave nothing to place it
  // against, so the call must return it and keep it where it is.
  EXPECT_EQ(rootIface_->table->replaceChild(rootIface_, a, a), a);
  EXPECT_EQ(rootIface_->table->insertBefore(rootIface_, a, a), a);
  EXPECT_EQ(Children(rootIface_), std::vector<QVDomNode*>{a});
  EXPECT_EQ(a->table->getParentNode(a), rootIface_);
}

TEST_F(DomTreeTest, FragmentChildrenMoveOneByOne) {
  QVDomNode* fragment = document_->createDocumentFragment();
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(fragment->table->getNodeType(fragment), QV_DOM_DOCUMENT_FRAGMENT_NODE);
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  QVDomNode* c = NewChild();
  fragment->table->appendChild(fragment, a);
  fragment->table->appendChild(fragment, b);
  EXPECT_EQ(Children(fragment), (std::vector<QVDomNode*>{a, b}));
  EXPECT_EQ(a->table->getParentNode(a), fragment);

  rootIface_->table->appendChild(rootIface_, c);
  // Inserting a fragment inserts its children in their order, a then b, before c. The call returns
  // the fragment, which ends up empty and without a parent, so it never becomes part of the tree.
  EXPECT_EQ(rootIface_->table->insertBefore(rootIface_, fragment, c), fragment);
  EXPECT_EQ(Children(rootIface_), (std::vector<QVDomNode*>{a, b, c}));
  EXPECT_EQ(Children(fragment), std::vector<QVDomNode*>{});
  EXPECT_EQ(fragment->table->getParentNode(fragment), nullptr);
  EXPECT_TRUE(document_->IsDetachedNode(fragment));
  EXPECT_FALSE(document_->IsDetachedNode(a));

  // replaceChild with a fragment puts its children in the old child's place.
  QVDomNode* d = NewChild();
  // The emptied fragment is used again, which works because it is still a detached node of the
  // document. Replacing b with it turns a, b, c into a, d, c.
  fragment->table->appendChild(fragment, d);
  EXPECT_EQ(rootIface_->table->replaceChild(rootIface_, fragment, b), b);
  EXPECT_EQ(Children(rootIface_), (std::vector<QVDomNode*>{a, d, c}));
  EXPECT_TRUE(document_->IsDetachedNode(b));
}

TEST_F(DomTreeTest, FragmentInsertionStopsWhenATargetRefusesSilently) {
  QVDomNode* fragment = document_->createDocumentFragment();
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  fragment->table->appendChild(fragment, a);
  fragment->table->appendChild(fragment, b);
  TTestContainer* refusing = NewContainer(2);
  // This container takes no children and reports no error, so the insertion loop can notice the
  // refusal only by looking at the result.
  refusing->SetRefuseChildren(true);
  QVDomNode* r = Iface(refusing);
  // The first refusal ends the loop. The refused child has already left
  // the fragment: it is a detached node of the document, not lost.
  EXPECT_EQ(r->table->appendChild(r, fragment), fragment);
  EXPECT_EQ(Children(fragment), std::vector<QVDomNode*>{b});
  EXPECT_TRUE(document_->IsDetachedNode(a));
  // The second attempt takes b out in the same way: one child leaves the fragment per refused
  // call, so two calls empty it while the target stays at zero.
  EXPECT_EQ(r->table->insertBefore(r, fragment, nullptr), fragment);
  EXPECT_EQ(Children(fragment), std::vector<QVDomNode*>{});
  EXPECT_TRUE(document_->IsDetachedNode(b));
  EXPECT_EQ(refusing->ChildCount(), 0);
}

TEST_F(DomTreeTest, FragmentThatHoldsTheTargetIsRefused) {
  QVDomNode* fragment = document_->createDocumentFragment();
  QVDomNode* a = NewChild();
  fragment->table->appendChild(fragment, a);
  // Node a is a child of the fragment, so moving the fragment's children into a would put a inside
  // itself. The check has to come before any child is moved, and the fragment therefore still
  // holds a.
  EXPECT_EQ(DomErrorOf([&] { a->table->appendChild(a, fragment); }), -3);
  EXPECT_EQ(Children(fragment), std::vector<QVDomNode*>{a});
}

TEST_F(DomTreeTest, CloneNodeDeepCopiesAndRegistersTheCopy) {
  QVDomNode* a = NewChild();
  QVDomNode* b = NewChild();
  rootIface_->table->appendChild(rootIface_, a);
  a->table->appendChild(a, b);
  // A shallow copy is refused with -9; only a nonzero deep argument gives a copy.
  EXPECT_EQ(DomErrorOf([&] { a->table->cloneNode(a, 0); }), -9);

  QVDomNode* copy = a->table->cloneNode(a, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(copy->table->getParentNode(copy), nullptr);
  EXPECT_EQ(copy->table->getOwnerDocument(copy), doc_);
  EXPECT_TRUE(document_->IsDetachedNode(copy));
  std::vector<QVDomNode*> copied = Children(copy);
  ASSERT_EQ(copied.size(), 1u);
  // The child must be a new node whose parent is the copy. Sharing b would give it two parents,
  // and moving it would empty a, which the last check excludes.
  EXPECT_NE(copied[0], b);
  EXPECT_EQ(copied[0]->table->getParentNode(copied[0]), copy);
  EXPECT_EQ(Children(a), std::vector<QVDomNode*>{b});
}

TEST_F(DomTreeTest, DetachedSubtreeIsFreedWithItsDocument) {
  // The counts are compared with this starting value, because containers made by the fixture may
  // already be alive.
  int live = TTestContainer::LiveCount();
  {
    TTestContainer* otherRoot = new TTestContainer(2);
    auto other = std::make_unique<XDocument>(Iface(otherRoot));
    otherRoot->SetParent(other.get());
    QVDomNode* otherRootIface = Iface(otherRoot);
    QVDomNode* top = other->createElement("test:container");
    QVDomNode* below = other->createElement("test:container");
    otherRootIface->table->appendChild(otherRootIface, top);
    top->table->appendChild(top, below);
    top->table->appendChild(top, other->createElement("test:container"));
    // Taken out of the tree, the subtree belongs to the document again.
    otherRootIface->table->removeChild(otherRootIface, top);
    QVDomNode* copy = top->table->cloneNode(top, 1);
    EXPECT_TRUE(other->IsDetachedNode(copy));
    // Only the top of a detached subtree is listed. Its descendants are freed through their
    // parent, so listing below as well would give it two owners.
    EXPECT_FALSE(other->IsDetachedNode(below));
    // One root, three nodes under and including top, and three in its copy make seven more than at
    // the start. After the document goes, only the root remains.
    EXPECT_EQ(TTestContainer::LiveCount(), live + 1 + 3 + 3);
    other.reset();
    EXPECT_EQ(TTestContainer::LiveCount(), live + 1);
    delete otherRoot;
  }
  EXPECT_EQ(TTestContainer::LiveCount(), live);
}

}  // namespace
}  // namespace qvtest
