// DOM child lists that a caller holds while the children change through
// insertBefore, removeChild and replaceChild: the list object stays the
// same and shows the children as they stand after every call, edited in
// place (counted in list entries moved and searched, never refilled per
// edit), for an element and for a horizontal list.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/XNodeList.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "platform/CList.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/ModelDomEdits.h"

namespace qvtest {
namespace {

class DomListEditsTest : public FmtDocumentFixture {
 protected:
  QVDomNode* Leaf(char letter) { return (new TTestLeaf(letter))->GetInterface(); }
  static XNodeList* Held(QVDomNode* parent) { return XNodeList::FromInterface(parent->table->getChildNodes(parent)); }

  // A horizontal list and an element, the root's children, each with its
  // list held from the start.
  void MakeParents() {
    group_ = new TFmtCompoundNode;
    element_ = NewElement("element");
    QVDomNode* r = root_->GetInterface();
    r->table->appendChild(r, group_->GetInterface());
    r->table->appendChild(r, element_->GetInterface());
  }

  // The held list is the parent's list and shows the model, entry by entry,
  // with siblings that agree.
  static void ExpectShows(QVDomNode* parent, XNodeList* held, const std::vector<QVDomNode*>& model) {
    ASSERT_EQ(Held(parent), held);
    ASSERT_EQ(held->getLength(), int(model.size()));
    for (int k = 0; k < held->getLength(); ++k) {
      ASSERT_EQ(held->item(k), model[std::size_t(k)]) << "entry " << k;
      ASSERT_EQ(model[std::size_t(k)]->table->getParentNode(model[std::size_t(k)]), parent) << "entry " << k;
    }
    if (!model.empty()) {
      EXPECT_EQ(parent->table->getFirstChild(parent), model.front());
      EXPECT_EQ(parent->table->getLastChild(parent), model.back());
      QVDomNode* middle = model[model.size() / 2];
      EXPECT_EQ(middle->table->getPreviousSibling(middle), model.size() / 2 ? model[model.size() / 2 - 1] : nullptr);
    }
  }

  TFmtCompoundNode* group_ = nullptr;
  TFmtElementNode* element_ = nullptr;
};

void EraseValue(std::vector<QVDomNode*>& model, QVDomNode* node) {
  for (auto it = model.begin(); it != model.end(); ++it)
    if (*it == node) {
      model.erase(it);
      return;
    }
}

// Each step edits the tree and the two models the same way; both held
// lists must show their model after it.
TEST_F(DomListEditsTest, HeldListsFollowEveryEdit) {
  MakeParents();
  QVDomNode* g = group_->GetInterface();
  QVDomNode* e = element_->GetInterface();
  QVDomNode* r = root_->GetInterface();
  XNodeList* groupList = Held(g);
  XNodeList* elementList = Held(e);
  std::vector<QVDomNode*> gm, em;
  for (int k = 0; k < 6; ++k) {
    gm.push_back(g->table->appendChild(g, Leaf(char('a' + k))));
    em.push_back(e->table->appendChild(e, Leaf(char('A' + k))));
  }
  struct Step {
    const char* name;
    std::function<void(QVDomNode* p, std::vector<QVDomNode*>& m, QVDomNode* other, std::vector<QVDomNode*>& om)> run;
  };
  const Step steps[] = {
      {"insert a new child in the middle",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* n = Leaf('n');
         p->table->insertBefore(p, n, m[3]);
         m.insert(m.begin() + 3, n);
       }},
      {"insert at the front and at the end (null reference)",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* f = Leaf('f');
         p->table->insertBefore(p, f, m[0]);
         m.insert(m.begin(), f);
         QVDomNode* z = Leaf('z');
         p->table->insertBefore(p, z, nullptr);
         m.push_back(z);
       }},
      {"move a child forward within the parent",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* moving = m[0];
         QVDomNode* ref = m[4];
         p->table->insertBefore(p, moving, ref);
         EraseValue(m, moving);
         m.insert(m.begin() + 3, moving);
       }},
      {"move a child backward within the parent",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* moving = m[5];
         p->table->insertBefore(p, moving, m[1]);
         EraseValue(m, moving);
         m.insert(m.begin() + 1, moving);
       }},
      {"remove the first, a middle and the last child",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         for (std::size_t at : {std::size_t(0), m.size() / 2, m.size() - 3}) {
           p->table->removeChild(p, m[at]);
           m.erase(m.begin() + std::ptrdiff_t(at));
         }
       }},
      {"replace by a new child",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* n = Leaf('r');
         EXPECT_EQ(p->table->replaceChild(p, n, m[2]), m[2]);
         m[2] = n;
       }},
      {"replace by a sibling",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto&) {
         QVDomNode* sibling = m[4];
         QVDomNode* old = m[1];
         p->table->replaceChild(p, sibling, old);
         m[1] = sibling;
         m.erase(m.begin() + 4);
       }},
      {"take a child of the other parent",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto& om) {
         QVDomNode* moving = om[1];
         p->table->insertBefore(p, moving, m[2]);
         om.erase(om.begin() + 1);
         m.insert(m.begin() + 2, moving);
       }},
      {"replace by a child of the other parent",
       [&](QVDomNode* p, auto& m, QVDomNode*, auto& om) {
         QVDomNode* moving = om.back();
         p->table->replaceChild(p, moving, m.back());
         om.pop_back();
         m.back() = moving;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run(g, gm, e, em);
    ExpectShows(g, groupList, gm);
    ExpectShows(e, elementList, em);
    step.run(e, em, g, gm);
    ExpectShows(g, groupList, gm);
    ExpectShows(e, elementList, em);
  }
  // The parents themselves leave the root and come back: their own held
  // lists are untouched, the root's follows.
  XNodeList* rootList = Held(r);
  r->table->removeChild(r, g);
  ExpectShows(r, rootList, {e});
  ExpectShows(g, groupList, gm);
  r->table->insertBefore(r, g, e);
  ExpectShows(r, rootList, {g, e});
  e->table->appendChild(e, g);  // the list holding the element's list moves under it
  ExpectShows(r, rootList, {e});
  em.push_back(g);
  ExpectShows(e, elementList, em);
  ExpectShows(g, groupList, gm);
}

// Calls that are refused or change nothing leave the held lists as they
// were; an append of a child already there moves it to the end.
TEST_F(DomListEditsTest, OddCallsLeaveHeldListsRight) {
  MakeParents();
  QVDomNode* g = group_->GetInterface();
  QVDomNode* e = element_->GetInterface();
  XNodeList* groupList = Held(g);
  XNodeList* elementList = Held(e);
  std::vector<QVDomNode*> gm, em;
  for (int k = 0; k < 4; ++k) {
    gm.push_back(g->table->appendChild(g, Leaf(char('a' + k))));
    em.push_back(e->table->appendChild(e, Leaf(char('A' + k))));
  }
  QVDomNode* spare = Leaf('s');
  struct Call {
    const char* name;
    int error;
    std::function<void()> run;
  };
  const Call calls[] = {
      {"a child before itself", 0, [&] { g->table->insertBefore(g, gm[1], gm[1]); }},
      {"a child in its own place", 0, [&] { g->table->replaceChild(g, gm[2], gm[2]); }},
      {"before a child of another parent", -8, [&] { g->table->insertBefore(g, spare, em[1]); }},
      {"replacing a child of another parent", -8, [&] { g->table->replaceChild(g, spare, em[1]); }},
      {"removing a child of another parent", -8, [&] { g->table->removeChild(g, em[0]); }},
      {"removing a node that is nobody's child", -8, [&] { g->table->removeChild(g, spare); }},
      {"an ancestor below its descendant", -3, [&] { g->table->insertBefore(g, root_->GetInterface(), gm[0]); }},
      {"the parent below itself", -3, [&] { g->table->replaceChild(g, g, gm[0]); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    EXPECT_EQ(DomErrorOf(call.run), call.error);
    ExpectShows(g, groupList, gm);
    ExpectShows(e, elementList, em);
  }
  g->table->appendChild(g, gm[0]);
  gm.push_back(gm.front());
  gm.erase(gm.begin());
  ExpectShows(g, groupList, gm);
  e->table->appendChild(e, spare);
  em.push_back(spare);
  ExpectShows(e, elementList, em);
}

// Thousands of insertions next to one child in the middle of a long list,
// then as many removals there, with a read of the held list after each:
// each costs a constant in entries moved and searched, and no edit
// refills the list.
TEST_F(DomListEditsTest, EditsInTheMiddleOfALongListCostAConstantEach) {
  constexpr int kLength = 3000;
  MakeParents();
  for (QVDomNode* p : {group_->GetInterface(), element_->GetInterface()}) {
    SCOPED_TRACE(p == group_->GetInterface() ? "horizontal list" : "element");
    XNodeList* held = Held(p);
    std::vector<QVDomNode*> model;
    for (int k = 0; k < kLength; ++k) model.push_back(p->table->appendChild(p, Leaf(char('a' + k % 26))));
    QVDomNode* reference = model[kLength / 2];
    const uint64_t appended = XNodeList::EntriesAppended();
    const uint64_t moved = XNodeList::EntriesMoved();
    const uint64_t searched = qv::g_listSearchSteps.load();
    for (int k = 0; k < kLength; ++k) {
      p->table->insertBefore(p, Leaf('i'), reference);
      ASSERT_EQ(held->getLength(), kLength + k + 1);
      ASSERT_EQ(held->item(kLength / 2 + k + 1), reference);
    }
    for (int k = 0; k < kLength; ++k) {
      p->table->removeChild(p, reference->table->getPreviousSibling(reference));
      ASSERT_EQ(held->item(kLength / 2 + (kLength - k - 1)), reference);
    }
    const uint64_t edits = 2 * kLength;
    // Each removed child goes on the document's list of detached nodes; a
    // refill of the child list would add thousands more.
    EXPECT_LE(XNodeList::EntriesAppended() - appended, uint64_t(kLength + kLength / 10)) << "the list was refilled";
    EXPECT_LE(XNodeList::EntriesMoved() - moved, 8 * edits);
    EXPECT_LE(qv::g_listSearchSteps.load() - searched, 12 * edits);
    ExpectShows(p, held, model);
  }
}

// The items of a long horizontal list edited far from one another, by
// reference: each finds its item's place in a constant number of steps.
TEST_F(DomListEditsTest, ItemEditsFarApartFindTheirPlaceInAConstant) {
  constexpr int kLength = 3000;
  auto* list = new TFmtCompoundNode;
  root_->AppendItem(list);
  std::vector<TFmtNode*> items;
  for (int k = 0; k < kLength; ++k) {
    items.push_back(new TTestLeaf('a'));
    list->InsertLastItem(items.back());
  }
  const uint64_t searched = qv::g_listSearchSteps.load();
  std::vector<TFmtNode*> added;
  for (int k = 0; k < kLength; ++k) {
    TFmtNode* reference = items[std::size_t(k % 2 ? kLength / 3 + k / 2 : 2 * kLength / 3 + k / 4)];
    added.push_back(new TTestLeaf('n'));
    list->InsertItemBefore(reference, added.back());
    ASSERT_EQ(list->NextChild(added.back()), reference);
  }
  for (TFmtNode* item : added) TFmtNode::DeleteNode(list->RemoveItem(item));
  EXPECT_LE(qv::g_listSearchSteps.load() - searched, uint64_t(16 * kLength));
  ASSERT_EQ(list->GetItemCount(), kLength);
  int k = 0;
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) ASSERT_EQ(item, items[std::size_t(k++)]);
}

// Random edits of two parents from fixed seeds, moving leaves between
// them and a pool of detached leaves, against a model of both lists.
TEST_F(DomListEditsTest, RandomEditsMatchAModel) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    MakeParents();
    TModelDomEdits edits(seed, group_->GetInterface(), element_->GetInterface(),
                         [this](std::mt19937& random) { return Leaf(char('a' + random() % 26)); });
    XNodeList* held[2] = {Held(edits.Parent(0)), Held(edits.Parent(1))};
    for (int step = 0; step < 600; ++step) {
      edits.Step();
      for (int side : {0, 1}) ExpectShows(edits.Parent(side), held[side], edits.Model(side));
      if (HasFatalFailure()) return;
    }
    QVDomNode* r = root_->GetInterface();
    r->table->removeChild(r, edits.Parent(0));
    r->table->removeChild(r, edits.Parent(1));
  }
}

}  // namespace
}  // namespace qvtest
