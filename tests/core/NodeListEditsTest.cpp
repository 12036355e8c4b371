// The DOM node list edited in place (the gap it keeps where the last edit
// in the middle was, the map of places its edits keep up), and the item
// lists' map of cells, each checked against a plain vector and counted in
// entries moved and search steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/ObLists.h"
#include "core/XNodeList.h"
#include "tests/core/TestClasses.h"

namespace {

// Distinct fake interfaces: the list never looks into its entries.
std::vector<QVDomNode> MakeNodes(int count) { return std::vector<QVDomNode>(std::size_t(count), QVDomNode{nullptr}); }

void ExpectSame(const XNodeList& list, const std::vector<QVDomNode*>& model, const char* step) {
  ASSERT_EQ(list.getLength(), int(model.size())) << step;
  for (int k = 0; k < list.getLength(); ++k) ASSERT_EQ(list.item(k), model[std::size_t(k)]) << step << " at " << k;
  EXPECT_EQ(list.item(-1), nullptr);
  EXPECT_EQ(list.item(list.getLength()), nullptr);
}

// Random inserts, removals and appends anywhere, with lookups mixed in so
// that the map of places is made and must follow every move of the gap.
TEST(NodeListEdits, RandomEditsMatchAVector) {
  std::vector<QVDomNode> nodes = MakeNodes(4000);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    XNodeList list;
    std::vector<QVDomNode*> model;
    std::size_t unused = 0;
    QVDomNode stranger{nullptr};
    for (int step = 0; step < 3000; ++step) {
      const int size = int(model.size());
      const int choice = int(random() % 10);
      if ((choice < 4 || size == 0) && unused < nodes.size()) {
        const int at = int(random() % std::uint32_t(size + 1));
        QVDomNode* node = &nodes[unused++];
        list.InsertAt(at, node);
        model.insert(model.begin() + at, node);
      } else if (choice < 5 && unused < nodes.size()) {
        QVDomNode* node = &nodes[unused++];
        list.Append(node);
        model.push_back(node);
      } else if (choice < 8 && size > 0) {
        const int at = int(random() % std::uint32_t(size));
        ASSERT_TRUE(list.RemoveAt(at));
        model.erase(model.begin() + at);
      } else if (size > 0) {
        // A lookup of an entry, and of a node the list does not hold.
        const int at = int(random() % std::uint32_t(size));
        ASSERT_EQ(list.IndexOf(model[std::size_t(at)]), at);
        ASSERT_EQ(list.IndexOf(&stranger), -1);
      }
      if (step % 97 == 0) ExpectSame(list, model, "random");
    }
    ExpectSame(list, model, "end");
    for (std::size_t k = 0; k < model.size(); ++k) ASSERT_EQ(list.IndexOf(model[k]), int(k));
    EXPECT_FALSE(list.RemoveAt(list.getLength()));
    EXPECT_FALSE(list.RemoveAt(-1));
  }
}

// The cursor stays on the entry it would answer next while entries come
// and go before it; Remove, RemoveHead and Prepend go through the same gap.
TEST(NodeListEdits, CursorAndEndEditsFollowTheEntries) {
  std::vector<QVDomNode> nodes = MakeNodes(8);
  XNodeList list;
  for (int k = 0; k < 5; ++k) list.Append(&nodes[std::size_t(k)]);
  EXPECT_EQ(list.First(), &nodes[0]);
  EXPECT_EQ(list.Next(), &nodes[1]);
  list.InsertAt(1, &nodes[5]);  // before the cursor
  EXPECT_EQ(list.Next(), &nodes[2]);
  list.RemoveAt(0);  // before the cursor
  EXPECT_EQ(list.Next(), &nodes[3]);
  list.Prepend(&nodes[6]);
  EXPECT_EQ(list.RemoveHead(), &nodes[6]);
  EXPECT_TRUE(list.Remove(&nodes[5]));
  EXPECT_FALSE(list.Remove(&nodes[5]));
  EXPECT_EQ(list.Next(), &nodes[4]);
  EXPECT_EQ(list.Next(), nullptr);
  ExpectSame(list, {&nodes[1], &nodes[2], &nodes[3], &nodes[4]}, "after");
  // A node listed twice keeps answering its first place.
  list.InsertAt(3, &nodes[1]);
  for (int k = 0; k < 200; ++k) ASSERT_EQ(list.IndexOf(&nodes[1]), 0);
  list.RemoveAt(0);
  EXPECT_EQ(list.IndexOf(&nodes[1]), 2);
  list.Clear();
  ExpectSame(list, {}, "cleared");
  // The shared empty list never changes.
  XNodeList* empty = XNodeList::SharedEmpty();
  empty->InsertAt(0, &nodes[7]);
  empty->Append(&nodes[7]);
  EXPECT_EQ(empty->getLength(), 0);
}

// A gap used up by insertions, then a list that shrinks from its end
// below where the gap was: no entry appears from the old gap.
TEST(NodeListEdits, UsedUpGapLeavesNoEntriesBehind) {
  std::vector<QVDomNode> nodes = MakeNodes(40);
  for (int inserted : {15, 16, 17, 33}) {
    SCOPED_TRACE(inserted);
    XNodeList list;
    std::vector<QVDomNode*> model;
    for (int k = 0; k < 3; ++k) {
      list.Append(&nodes[std::size_t(k)]);
      model.push_back(&nodes[std::size_t(k)]);
    }
    for (int k = 0; k < inserted; ++k) {
      list.InsertAt(1 + k, &nodes[std::size_t(3 + k)]);
      model.insert(model.begin() + 1 + k, &nodes[std::size_t(3 + k)]);
    }
    while (model.size() > 1) {
      list.RemoveAt(list.getLength() - 1);
      model.pop_back();
      ExpectSame(list, model, "shrinking");
    }
    list.RemoveAt(0);
    list.Append(&nodes[0]);
    ExpectSame(list, {&nodes[0]}, "refilled");
  }
}

// Edits next to one another in the middle of a long list move a constant
// number of entries each (the gap stays where they are), and finding the
// reference costs a constant once the map is made.
TEST(NodeListEdits, EditsInTheMiddleCostAConstantEach) {
  constexpr int kLength = 3000;
  std::vector<QVDomNode> nodes = MakeNodes(3 * kLength);
  XNodeList list;
  std::vector<QVDomNode*> model;
  for (int k = 0; k < kLength; ++k) {
    list.Append(&nodes[std::size_t(k)]);
    model.push_back(&nodes[std::size_t(k)]);
  }
  QVDomNode* reference = model[kLength / 2];
  const uint64_t moved = XNodeList::EntriesMoved();
  const uint64_t steps = qv::g_listSearchSteps.load();
  for (int k = 0; k < kLength; ++k) {
    const int at = list.IndexOf(reference);
    ASSERT_GE(at, 0);
    list.InsertAt(at, &nodes[std::size_t(kLength + k)]);
    ASSERT_EQ(list.item(at + 1), reference);
  }
  for (int k = 0; k < kLength; ++k) {
    const int at = list.IndexOf(reference) - 1;
    ASSERT_TRUE(list.RemoveAt(at));
    ASSERT_EQ(list.item(at), reference);
  }
  ExpectSame(list, model, "back to the start");
  // Opening the gap moves half the list, a few times over; a copy per edit
  // would move kLength times that.
  EXPECT_LE(XNodeList::EntriesMoved() - moved, uint64_t(12 * kLength));
  EXPECT_LE(qv::g_listSearchSteps.load() - steps, uint64_t(12 * kLength));
}

// Item lists: once the searches for elements far from the remembered
// places have cost more than the list is long, Locate finds any element
// in a step, and the list's own edits keep the map; an edit through the
// base list drops it, and Locate stays right.
TEST(NodeListEdits, LocateFarFromTheLastPlaceCostsAConstant) {
  constexpr int kLength = 3000;
  std::vector<TTestCounted*> elements;
  XObList list;
  for (int k = 0; k < kLength; ++k) {
    elements.push_back(new TTestCounted(k));
    list.AddTail(elements.back());
  }
  const uint64_t steps = qv::g_listSearchSteps.load();
  std::mt19937 random(7);
  std::vector<TTestCounted*> inserted;
  for (int k = 0; k < kLength; ++k) {
    // Alternately near a quarter and three quarters of the way along.
    TTestCounted* reference = elements[std::size_t(k % 2 ? kLength / 4 : 3 * kLength / 4) + random() % 16];
    POSITION pos = list.Locate(reference);
    ASSERT_NE(pos, nullptr);
    ASSERT_EQ(static_cast<CObList&>(list).GetAt(pos), reference);
    inserted.push_back(new TTestCounted(-1));
    list.InsertBeforePosition(pos, inserted.back());
  }
  for (TTestCounted* element : inserted) {
    POSITION pos = list.Locate(element);
    ASSERT_NE(pos, nullptr);
    list.RemoveAt(pos);
    delete element;
  }
  EXPECT_LE(qv::g_listSearchSteps.load() - steps, uint64_t(8 * kLength));
  EXPECT_EQ(list.GetCount(), kLength);
  // Edits behind the map's back, as a paragraph's line breaking makes
  // them: an insertion and a replacement through the base list.
  TTestCounted extra(-3);
  POSITION added = static_cast<CObList&>(list).InsertBefore(list.Locate(elements[kLength / 2]), &extra);
  TTestCounted stand(-2);
  POSITION middle = list.Locate(elements[kLength / 3]);
  static_cast<CObList&>(list).SetAt(middle, &stand);
  EXPECT_EQ(list.Locate(&extra), added);
  EXPECT_EQ(list.Locate(elements[kLength / 3]), nullptr);
  EXPECT_EQ(list.Locate(&stand), middle);
  for (int k = 0; k < kLength; k += 7) {
    if (k == kLength / 3) continue;
    POSITION pos = list.Locate(elements[std::size_t(k)]);
    ASSERT_NE(pos, nullptr) << k;
    ASSERT_EQ(static_cast<CObList&>(list).GetAt(pos), elements[std::size_t(k)]);
  }
  list.RemoveAll();
  EXPECT_EQ(list.Locate(elements[1]), nullptr);
  for (TTestCounted* element : elements) delete element;
}

}  // namespace
