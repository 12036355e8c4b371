// Random sequences of host-table calls over two documents, as a careless or
// hostile add-in makes them: every entry, with live handles of either
// document, stale handles (objects freed by reloads and edits), forged
// ones (addresses never handed out, addresses inside objects, handles of
// another kind), null, random texts and numbers, made-up instances, the
// ownership check switched on and off. Under the sanitizers nothing may be
// reported; every call with a stale or forged handle answers -4, every
// handle answered is registered, no id of a freed object resolves again,
// and the trees keep their invariants.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/AddInInterface.h"
#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/XDocument.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/support/BridgeDocument.h"
#include "tests/support/RandomDomEdits.h"

namespace qvtest {
namespace {

int SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 20;
}
constexpr int kCalls = 500;

const char* const kTexts[] = {"One \\emph{two} three.\n\nFour $a+b$.", "x", "\\section{S} Text.\n\n$$\\frac{1}{2}$$"};
const char* const kStrings[] = {nullptr, "", "x", "mi", "lang", "a b", "\\frac{a}{b}", "<math><mi>z</mi></math>",
                                "#text", "XML", "1.0", "paragraph"};
const int32_t kNumbers[] = {-1, 0, 1, 2, 5, 1000, INT32_MAX, INT32_MIN};

enum class Role { kLive, kStale, kForged, kNull };

THandleKind KindOfLetter(char letter) {
  switch (letter) {
    case 'n': return THandleKind::kNode;
    case 'l': return THandleKind::kNodeList;
    case 'm': return THandleKind::kNamedNodeMap;
    case 'p': return THandleKind::kImplementation;
    default: return THandleKind::kNone;
  }
}

struct Handed {
  intptr_t value;
  uint32_t id;
  THandleKind kind;
};

class RandomBridgeCalls {
 public:
  explicit RandomBridgeCalls(uint32_t seed) : random_(seed) {
    for (int i = 0; i < 2; ++i) documents_.push_back(std::make_unique<BridgeDocument>(kTexts[i]));
    for (auto& document : documents_) Keep(reinterpret_cast<intptr_t>(document->DomDocument()), THandleKind::kNode);
  }

  // One call; an empty text, or what went wrong.
  std::string Step() {
    std::ostringstream call;
    const uint32_t dice = Below(100);
    if (dice < 3) {
      // An add-in that walked the tree holds handles of the body a reload
      // frees.
      BridgeDocument& document = *documents_[Below(2)];
      HandOutTree(document);
      document.Reload(kTexts[Below(3)]);
      return "";
    }
    if (dice < 5) {
      documents_[Below(2)]->Record().SetOwnershipCheck(int32_t(Below(2)));
      return "";
    }
    const auto& entries = BridgeEntries();
    const TBridgeEntry& entry = entries[Below(uint32_t(entries.size()))];
    call << entry.name;
    std::vector<intptr_t> values;
    bool refused = false;  // a DOM entry's handle that must be refused
    const bool domEntry = std::strncmp(entry.name, "DOM", 3) == 0 &&
                          std::strcmp(entry.name, "DOMDOMImplementation_getDocumentNode") != 0;
    const bool exportEntry = std::strstr(entry.name, "String") && std::strstr(entry.name, "get");
    for (size_t i = 0; entry.arguments[i]; ++i) {
      const char letter = entry.arguments[i];
      intptr_t value = 0;
      if (letter == 's') {
        const char* text = kStrings[Below(sizeof kStrings / sizeof *kStrings)];
        value = reinterpret_cast<intptr_t>(text);
        call << " " << (text ? "\"" + std::string(text) + "\"" : "null");
      } else if (letter == 'i') {
        value = kNumbers[Below(sizeof kNumbers / sizeof *kNumbers)];
        call << " " << value;
      } else {
        Role role = Role::kNull;
        value = SomeHandle(KindOfLetter(letter), &role);
        call << " " << (role == Role::kLive ? "live" : role == Role::kStale ? "stale" : role == Role::kForged ? "forged" : "null");
        if (role == Role::kStale) ++stale_;
        if (role == Role::kForged) ++forged_;
        if ((role == Role::kStale || role == Role::kForged) && (domEntry || (exportEntry && i == 1))) refused = true;
      }
      values.push_back(value);
    }
    const uint32_t instanceDice = Below(20);
    QAInstance madeUp{sizeof(QAInstance), 2, 1, 0, nullptr, documents_[0]->Record().GetHeader()->hostData};
    QAInstance* instance = instanceDice == 0   ? nullptr
                           : instanceDice == 1 ? &madeUp
                                               : documents_[instanceDice % 2]->Instance();
    const intptr_t result = entry.invoke(instance, values.data());
    call << " -> " << result;
    if (instanceDice < 2 && result != 0) return call.str() + ": an unknown instance must answer 0";
    if (instanceDice >= 2 && refused && result != DOM_WRONG_DOCUMENT_ERR)
      return call.str() + ": a stale or forged handle must answer -4";
    const THandleKind kind = KindOfLetter(char(entry.result));
    if (kind != THandleKind::kNone && result > 0) {
      if (HandleKindOf(reinterpret_cast<const void*>(result)) != kind)
        return call.str() + ": a handle answered unregistered";
      Keep(result, kind);
    }
    return "";
  }

  int Stale() const { return stale_; }
  int Forged() const { return forged_; }

  // The ids of freed objects resolve to nothing; the trees are sound.
  std::string Check() {
    for (const Handed& h : handed_)
      if (HandleIdOf(reinterpret_cast<const void*>(h.value)) != h.id && HandleOfId(h.id, h.kind))
        return "a freed object's id resolves";
    for (auto& document : documents_) {
      TDomSurvey survey = SurveyDom(XDocument::FromInterface(document->DomDocument()));
      if (!survey.faults.empty()) return survey.faults.front();
    }
    return "";
  }

 private:
  uint32_t Below(uint32_t n) { return n ? uint32_t(random_() % n) : 0; }

  intptr_t Call(const char* name, QAInstance* instance, intptr_t argument) {
    return FindBridgeEntry(name)->invoke(instance, &argument);
  }

  // Every node of the document's tree, handed out through the entries.
  void HandOutTree(BridgeDocument& document) {
    QAInstance* instance = document.Instance();
    std::vector<intptr_t> stack{Call("DOMDOMImplementation_getDocumentNode", instance, 0)};
    while (!stack.empty()) {
      const intptr_t node = stack.back();
      stack.pop_back();
      if (node <= 0) continue;
      Keep(node, THandleKind::kNode);
      for (intptr_t child = Call("DOMNode_getFirstChild", instance, node); child > 0;
           child = Call("DOMNode_getNextSibling", instance, child))
        stack.push_back(child);
    }
  }

  void Keep(intptr_t value, THandleKind kind) {
    const uint32_t id = HandleIdOf(reinterpret_cast<const void*>(value));
    for (const Handed& h : handed_)
      if (h.value == value && h.id == id) return;
    handed_.push_back({value, id, kind});
  }

  bool IsLive(const Handed& h) const { return HandleIdOf(reinterpret_cast<const void*>(h.value)) == h.id; }

  const Handed* Pick(THandleKind kind, bool live) {
    std::vector<const Handed*> found;
    for (const Handed& h : handed_)
      if (h.kind == kind && IsLive(h) == live) found.push_back(&h);
    return found.empty() ? nullptr : found[Below(uint32_t(found.size()))];
  }

  intptr_t SomeHandle(THandleKind kind, Role* role) {
    const uint32_t dice = Below(100);
    if (dice < 66) {
      if (const Handed* h = Pick(kind, true)) {
        *role = Role::kLive;
        return h->value;
      }
    } else if (dice < 86) {
      // A freed object's address, unless something registered took it.
      if (const Handed* h = Pick(kind, false)) {
        if (HandleKindOf(reinterpret_cast<const void*>(h->value)) == THandleKind::kNone) {
          *role = Role::kStale;
          return h->value;
        }
      }
    } else if (dice < 96) {
      *role = Role::kForged;
      switch (Below(5)) {
        case 0: return reinterpret_cast<intptr_t>(&local_);
        case 1: return 1;
        case 2: return reinterpret_cast<intptr_t>(heap_.get());
        default:
          // Inside a live object, or a live handle of another kind.
          for (const Handed& h : handed_)
            if (IsLive(h) && Below(4) == 0) {
              if (h.kind == kind) return h.value + 8;
              return h.value;
            }
          return reinterpret_cast<intptr_t>(&local_);
      }
    }
    *role = Role::kNull;
    return 0;
  }

  std::mt19937 random_;
  std::vector<std::unique_ptr<BridgeDocument>> documents_;
  std::vector<Handed> handed_;
  int local_ = 0;
  int stale_ = 0;
  int forged_ = 0;
  std::unique_ptr<char[]> heap_ = std::make_unique<char[]>(64);
};

TEST(DomBridgeRandom, StaleAndForgedHandlesAreRefusedAndNothingBreaks) {
  const int seeds = SeedCount();
  // A longer search names each seed first, so that a sanitizer's report
  // can be traced to it.
  const bool search = std::getenv("QV_RANDOM_DOM_SEEDS") != nullptr;
  int stale = 0;
  int forged = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    if (search) std::fprintf(stderr, "seed %d\n", seed);
    RandomBridgeCalls calls{uint32_t(seed)};
    for (int step = 0; step < kCalls; ++step) {
      const std::string fault = calls.Step();
      ASSERT_EQ(fault, "") << "seed " << seed << " step " << step;
    }
    ASSERT_EQ(calls.Check(), "") << "seed " << seed;
    stale += calls.Stale();
    forged += calls.Forged();
  }
  // The calls did offer what they are meant to.
  EXPECT_GT(stale, seeds * 2);
  EXPECT_GT(forged, seeds * 20);
}

}  // namespace
}  // namespace qvtest
