// The DOM child list of a MathML element held by a caller while thousands
// of children are appended, inserted in the middle and removed through the
// DOM: the list follows every call, and each call costs a constant in list
// entries moved and searched (counted, not timed).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/XNodeList.h"
#include "mathml/TMmlElementNode.h"
#include "platform/CList.h"
#include "tests/mathml/MathMLTestSupport.h"
#include "tests/support/ModelDomEdits.h"

namespace qvtest {
namespace {

class MathMLDomList : public MathMLFixture {
 protected:
  QVDomNode* NewElement(const char* name) {
    QVDomNode* doc = document_->GetInterface();
    return reinterpret_cast<const QVDomDocumentTable*>(doc->table)
        ->createElement(doc, (std::string("mml:") + name).c_str());
  }
  static XNodeList* Held(QVDomNode* parent) { return XNodeList::FromInterface(parent->table->getChildNodes(parent)); }
  // The held list, the element's own children and the model agree.
  static void ExpectShows(QVDomNode* parent, XNodeList* held, const std::vector<QVDomNode*>& model) {
    ASSERT_EQ(Held(parent), held);
    auto* element = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(parent));
    ASSERT_EQ(held->getLength(), int(model.size()));
    ASSERT_EQ(element->ChildCount(), int(model.size()));
    for (int k = 0; k < held->getLength(); ++k) {
      ASSERT_EQ(held->item(k), model[std::size_t(k)]) << k;
      ASSERT_EQ(element->ChildAt(k)->GetInterface(), model[std::size_t(k)]) << k;
    }
  }
};

TEST_F(MathMLDomList, AppendsInsertsAndRemovalsCostAConstantEach) {
  constexpr int kCount = 3000;
  QVDomNode* row = Read("<mrow><mi>a</mi></mrow>")->GetInterface();
  XNodeList* held = Held(row);
  std::vector<QVDomNode*> model{held->item(0)};
  uint64_t appended = XNodeList::EntriesAppended();
  uint64_t searched = qv::g_listSearchSteps.load();
  for (int k = 0; k < kCount; ++k) {
    model.push_back(row->table->appendChild(row, NewElement(k % 2 ? "mi" : "mn")));
    ASSERT_EQ(held->getLength(), k + 2);
    ASSERT_EQ(held->item(k + 1), model.back());
  }
  // A refill per append would put kCount squared over two entries.
  EXPECT_LE(XNodeList::EntriesAppended() - appended, uint64_t(2 * kCount));
  EXPECT_LE(qv::g_listSearchSteps.load() - searched, uint64_t(8 * kCount));
  ExpectShows(row, held, model);

  QVDomNode* reference = model[kCount / 2];
  appended = XNodeList::EntriesAppended();
  searched = qv::g_listSearchSteps.load();
  const uint64_t moved = XNodeList::EntriesMoved();
  for (int k = 0; k < kCount; ++k) {
    row->table->insertBefore(row, NewElement("mo"), reference);
    ASSERT_EQ(held->item(kCount / 2 + k + 1), reference);
  }
  for (int k = 0; k < kCount; ++k) {
    QVDomNode* before = reference->table->getPreviousSibling(reference);
    row->table->removeChild(row, before);
    ASSERT_EQ(held->item(kCount / 2 + (kCount - k - 1)), reference);
  }
  const uint64_t edits = 2 * kCount;
  // Each new element and each removed child goes on the document's list
  // of detached nodes; a refill of the child list would add thousands more.
  EXPECT_LE(XNodeList::EntriesAppended() - appended, uint64_t(2 * kCount + kCount / 10)) << "the list was refilled";
  EXPECT_LE(XNodeList::EntriesMoved() - moved, 8 * edits);
  EXPECT_LE(qv::g_listSearchSteps.load() - searched, 12 * edits);
  ExpectShows(row, held, model);
}

// Replacements, moves within the element and between elements, and the
// element's own repairs: the held lists follow each.
TEST_F(MathMLDomList, HeldListsFollowReplacementsMovesAndRepairs) {
  QVDomNode* left = Read("<mrow><mi>a</mi><mi>b</mi><mi>c</mi></mrow>")->GetInterface();
  QVDomNode* right = Read("<mrow><mn>1</mn><mn>2</mn></mrow>")->GetInterface();
  XNodeList* l = Held(left);
  XNodeList* r = Held(right);
  std::vector<QVDomNode*> lm{l->item(0), l->item(1), l->item(2)};
  std::vector<QVDomNode*> rm{r->item(0), r->item(1)};
  // Replace by a new element, then by a sibling.
  QVDomNode* x = NewElement("mo");
  left->table->replaceChild(left, x, lm[1]);
  lm[1] = x;
  ExpectShows(left, l, lm);
  left->table->replaceChild(left, lm[2], lm[0]);
  lm = {lm[2], x};
  ExpectShows(left, l, lm);
  // Moves between the two, and within one.
  left->table->insertBefore(left, rm[0], lm[1]);
  lm.insert(lm.begin() + 1, rm[0]);
  rm.erase(rm.begin());
  ExpectShows(left, l, lm);
  ExpectShows(right, r, rm);
  left->table->insertBefore(left, lm[0], nullptr);
  lm.push_back(lm[0]);
  lm.erase(lm.begin());
  ExpectShows(left, l, lm);
  right->table->appendChild(right, lm[1]);
  rm.push_back(lm[1]);
  lm.erase(lm.begin() + 1);
  ExpectShows(left, l, lm);
  ExpectShows(right, r, rm);
  // The element's repairs change the children without the DOM.
  auto* element = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(right));
  element->InferRow();
  ASSERT_EQ(r->getLength(), 1);
  EXPECT_EQ(r->item(0), element->ChildAt(0)->GetInterface());
  element->ForceArity(3);
  ASSERT_EQ(r->getLength(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r->item(k), element->ChildAt(k)->GetInterface()) << k;
  TMmlNode::DeleteNode(element->TakeFirstChild());
  ASSERT_EQ(r->getLength(), 2);
  EXPECT_EQ(r->item(0), element->ChildAt(0)->GetInterface());
}

// Random edits of two rows from fixed seeds, moving elements between them
// and a pool of detached elements, against a model of both lists (under
// the sanitizers a freed or doubly owned node fails the run as well).
TEST_F(MathMLDomList, RandomEditsMatchAModel) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    TModelDomEdits edits(seed, Read("<mrow/>")->GetInterface(), Read("<mrow/>")->GetInterface(),
                         [this](std::mt19937& random) { return NewElement(random() % 2 ? "mi" : "mo"); });
    XNodeList* held[2] = {Held(edits.Parent(0)), Held(edits.Parent(1))};
    for (int step = 0; step < 800; ++step) {
      edits.Step();
      for (int side : {0, 1}) ExpectShows(edits.Parent(side), held[side], edits.Model(side));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qvtest
