/*
 * Edits a live DOM at random through its interface tables and checks after each edit that the tree
 * still agrees with itself. A surveyor gathers the nodes reachable from the document and its
 * detached list and records contradictions between links, child lists, formatted children, text
 * parts and owners. An editor makes one seeded call per step on the nodes of the latest survey and
 * takes a DOMException as an ordinary result. The runner alternates the two and stops at the first
 * fault, answering the seed and the latest calls so that the run can be repeated.
 */
#include "tests/support/RandomDomEdits.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unordered_set>

#include "core/DOMException.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XTextData.h"
#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

// This cast and the ones below only reinterpret the node's table, so the caller must know the
// node's type first. Reading element entries from the table of a text node would call through the
// wrong slot.
const QVDomElementTable* ElementTable(QVDomNode* n) { return reinterpret_cast<const QVDomElementTable*>(n->table); }
const QVDomCharacterDataTable* DataTable(QVDomNode* n) {
  return reinterpret_cast<const QVDomCharacterDataTable*>(n->table);
}
const QVDomTextTable* TextTable(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
const QVDomDocumentTable* DocumentTable(QVDomNode* n) {
  return reinterpret_cast<const QVDomDocumentTable*>(n->table);
}

int TypeOf(QVDomNode* n) { return n->table->getNodeType(n); }

XNodeList* ChildList(QVDomNode* n) { return XNodeList::FromInterface(n->table->getChildNodes(n)); }

XObject* OuterOf(QVDomNode* n) { return GetOuterOf(NodeFromInterface(n)); }

// A text without an outer object that spans parts: a run of words, or a
// DOM text rebuilt as formatted material. Its parts stand for it.
XTextData* PartText(XObject* object) {
  // A text wrapped by another object, or one without parts, gives null and is then treated like
  // any other object.
  auto* text = CheckedCast<XTextData>(object);
  return text && GetOuterOf(text) == text && text->GetPartCount() > 0 ? text : nullptr;
}

// ----- The survey -----

class Surveyor {
 public:
  // The survey of the document as it is now; the containers are kept from
  // one survey to the next.
  TDomSurvey Run(XDocument* document) {
    // Order matters from here on: the reachable nodes are gathered first, because the later checks
    // walk that list and the parents recorded while gathering it.
    m_document = document;
    m_doc = document->GetInterface();
    m_survey = TDomSurvey();
    m_seen.clear();
    m_pending.clear();
    m_listedIn.clear();
    m_owners.clear();
    m_owned.clear();
    m_outers.clear();
    Reach(m_doc);
    XNodeList* detached = m_document->GetDetachedNodes();
    for (int k = 0; k < detached->getLength(); ++k) Reach(detached->item(k));
    // Checking a node also reaches its children, so the loop ends when no new node turns up. A
    // node that is listed twice, or lies on a cycle, is still walked only once.
    while (!m_pending.empty()) {
      QVDomNode* node = m_pending.back();
      m_pending.pop_back();
      CheckChildren(node);
    }
    // This waits until the child lists have been walked, since only then is it known whether a
    // detached node is also listed under some parent.
    for (int k = 0; k < detached->getLength(); ++k) CheckDetached(detached->item(k));
    for (QVDomNode* node : m_survey.nodes) {
      // The document is exempt, as it is not expected to answer itself as its owner document.
      if (node != m_doc && node->table->getOwnerDocument(node) != m_doc) Fault(node, "answers another document");
      CheckFormattedChildren(node);
      CheckTextData(node);
    }
    CheckOwners();
    return std::move(m_survey);
  }

 private:
  // A fault is only recorded and the survey goes on, so one bad edit can show several
  // contradictions at once.
  void Fault(QVDomNode* node, const std::string& what) {
    std::ostringstream out;
    out << Name(node) << ": " << what;
    m_survey.faults.push_back(out.str());
  }

  // The address tells nodes of the same name apart, but it changes from run to run, unlike the
  // numbers the editor gives in its call texts.
  static std::string Name(QVDomNode* node) {
    if (!node) return "(null)";
    std::ostringstream out;
    out << node->table->getNodeName(node) << '@' << static_cast<const void*>(node);
    return out.str();
  }

  void Reach(QVDomNode* node) {
    // The insertion doubles as the test for a new node, so a node enters the survey and the
    // pending stack once.
    if (node && m_seen.insert(node).second) {
      m_survey.nodes.push_back(node);
      m_pending.push_back(node);
    }
  }

  // Takes the child list as the reference and compares the node's links with it. For children a
  // and b, a must answer no previous sibling and b as its next, while b answers a and then null.
  // An empty or absent list means that first and last child must be null.
  void CheckChildren(QVDomNode* node) {
    XNodeList* list = ChildList(node);
    int count = list ? list->getLength() : 0;
    if (node->table->getFirstChild(node) != (count ? list->item(0) : nullptr)) Fault(node, "first child is not the list's");
    if (node->table->getLastChild(node) != (count ? list->item(count - 1) : nullptr)) Fault(node, "last child is not the list's");
    if ((node->table->hasChildNodes(node) != 0) != (count > 0)) Fault(node, "hasChildNodes disagrees with the list");
    for (int k = 0; k < count; ++k) {
      QVDomNode* child = list->item(k);
      if (!child) {
        Fault(node, "null entry in the child list");
        continue;
      }
      // The first parent seen is kept, so a child that turns up again, under another node or twice
      // in the same list, is reported with both places.
      auto [it, fresh] = m_listedIn.emplace(child, node);
      if (!fresh) Fault(child, "listed as a child of " + Name(it->second) + " and of " + Name(node));
      if (child->table->getParentNode(child) != node)
        Fault(child, "listed under " + Name(node) + " but answers parent " + Name(child->table->getParentNode(child)));
      if (child->table->getPreviousSibling(child) != (k > 0 ? list->item(k - 1) : nullptr))
        Fault(child, "previous sibling is not the list's");
      if (child->table->getNextSibling(child) != (k + 1 < count ? list->item(k + 1) : nullptr))
        Fault(child, "next sibling is not the list's");
      Reach(child);
    }
  }

  void CheckDetached(QVDomNode* node) {
    // Attributes are exempt from the parent check; the check against child lists below applies to
    // them too.
    if (TypeOf(node) != QV_DOM_ATTRIBUTE_NODE && node->table->getParentNode(node))
      Fault(node, "detached but answers parent " + Name(node->table->getParentNode(node)));
    if (auto it = m_listedIn.find(node); it != m_listedIn.end())
      Fault(node, "detached but listed as a child of " + Name(it->second));
  }

  // Walks the formatted children and the DOM child list side by side, with k counting DOM entries.
  // A text run takes one entry but several formatted children: for word, space, word, box the
  // first entry covers three children and the second the box, so k ends at 2.
  void CheckFormattedChildren(QVDomNode* node) {
    TFmtNode* formatted = CheckedCast<TFmtNode>(OuterOf(node));
    // Nothing is compared when there is no formatted node behind the interface, or when that node
    // shows itself through another interface.
    if (!formatted || InterfaceFromNode(formatted) != node) return;
    XNodeList* list = ChildList(node);
    int k = 0;
    for (TFmtNode* child = formatted->NextChild(nullptr); child; child = formatted->NextChild(child), ++k) {
      QVDomNode* entry = InterfaceFromNode(child);
      if (k >= list->getLength() || list->item(k) != entry) {
        Fault(node, "child list does not follow the formatted children at " + std::to_string(k));
        // One mismatch shifts everything behind it, so the comparison stops instead of reporting
        // each later child.
        return;
      }
      // A run of words, spaces and characters is one DOM text: its parts
      // are the formatted children that follow, exactly and in order.
      XTextData* run = PartText(OuterOf(entry));
      if (!run || run->GetPartCount() < 2) continue;
      int part = 0;
      for (XCharacterData* data = run->FirstPart(); data; data = run->NextPart(), ++part) {
        // This moves the outer loop's own variable, so that loop goes on behind the last part of
        // the run. Part 0 is the child the loop already stands on.
        if (part > 0) child = formatted->NextChild(child);
        if (!child || GetOuterOf(data) != child) {
          Fault(node, "text run at " + std::to_string(k) + " is not the formatted children that follow it");
          return;
        }
      }
    }
    // Only surplus entries can be left to report here; a list that is too short has already
    // returned inside the loop.
    if (k != list->getLength()) Fault(node, "child list is longer than the formatted children");
  }

  void CheckTextData(QVDomNode* node) {
    int type = TypeOf(node);
    if (type != QV_DOM_TEXT_NODE && type != QV_DOM_CDATA_SECTION_NODE) return;
    auto* text = dynamic_cast<XTextData*>(DomNodeFromInterface(node));
    // A text without parts keeps nothing to compare its data with.
    if (!text || text->GetPartCount() == 0) return;
    CString parts;
    // The parts' data joined in order must equal what the DOM answers for the whole text.
    for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart()) parts += part->DataImpl();
    CString data = DataTable(node)->getData(node);
    if (data != parts) Fault(node, std::string("data '") + data.c_str() + "' is not its parts' '" + parts.c_str() + "'");
  }

  // Who owns an object: how, and through which object (null for the
  // document itself).
  struct Owner {
    const char* how;
    XObject* by;
  };

  std::string Describe(const Owner& owner) {
    std::string text = owner.how;
    if (owner.by) text += std::string(" of ") + Name(InterfaceFromNode(owner.by)) + " (" + owner.by->GetType()->GetClassName() + ")";
    return text;
  }

  // The first claim on an object is kept and queues it, so that what it owns is claimed later. A
  // second claim is a fault and queues nothing, which also keeps a cycle of owners from running
  // for ever.
  void Own(XObject* object, Owner owner) {
    if (!object) return;
    auto [it, fresh] = m_owners.emplace(object, owner);
    if (fresh) {
      m_owned.push_back(object);
      return;
    }
    Fault(InterfaceFromNode(object), "owned twice: by " + Describe(it->second) + " and by " + Describe(owner));
  }

  // A DOM owner of a text without outer owns the text's parts as well: it
  // deletes them with the text.
  void OwnWithParts(XObject* object, Owner owner) {
    Own(object, owner);
    // The claims go to the parts' outer objects, the same pointers that a walk over formatted
    // children claims, so a part owned both ways shows up as owned twice.
    if (XTextData* text = PartText(object))
      for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart())
        Own(GetOuterOf(part), {"a part of a text held as child", owner.by});
  }

  // Claims what one owned object holds, by its kind. A text that is not a formatted node claims
  // nothing here, because its parts were already claimed together with it by OwnWithParts.
  void OwnChildrenOf(XObject* object) {
    auto* node = CheckedCast<TFmtNode>(object);
    if (!node) {
      // A DOM object that keeps children (a fragment) owns its DOM children.
      if (CheckedCast<XTextData>(object)) return;
      if (QVDomNode* self = InterfaceFromNode(object)) {
        XNodeList* list = ChildList(self);
        for (int k = 0; k < list->getLength(); ++k) OwnWithParts(OuterOf(list->item(k)), {"the children", object});
      }
      return;
    }
    // An element's children are its items; any other formatted node owns
    // the children it walks.
    auto* element = CheckedCast<TFmtElementNode>(node);
    // Only an element that keeps its children and is not transparent is required to be the parent
    // its items answer; for others that link is not compared.
    bool adopts = element && element->KeepsChildren() && !element->IsTransparent();
    int count = 0;
    for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child), ++count) {
      Own(child, {element ? "the items" : "the children", node});
      if (adopts && child->GetParent() != element)
        Fault(InterfaceFromNode(child), "an item that answers another parent than its element");
    }
    // The walk ends at the first null answer, so a count below the item count means that some
    // items were not reached. An element of three items whose walk gives two is reported.
    if (element && count != element->GetItemCount()) Fault(InterfaceFromNode(node), "a null item or a walk that misses items");
    // A formatted text holds parts besides the children it walks, and they need an owner as well.
    if (auto* text = CheckedCast<TFmtTextDataNode>(node))
      for (TFmtNode* part = text->FirstPartNode(); part; part = text->NextPartNode()) Own(part, {"the parts", node});
  }

  // Starts from the two roots of ownership, the document element and the detached list, and
  // follows the claims downwards. What the DOM shows but no claim reached is then reported as
  // owned by nothing.
  void CheckOwners() {
    Own(OuterOf(m_document->getDocumentElement()), {"the document element", nullptr});
    XNodeList* detached = m_document->GetDetachedNodes();
    for (int k = 0; k < detached->getLength(); ++k) OwnWithParts(OuterOf(detached->item(k)), {"the detached list", nullptr});
    // Indexed on purpose: OwnChildrenOf appends to this vector, which would invalidate an
    // iterator, and the size is read again each time so that newly claimed objects get their turn.
    for (size_t i = 0; i < m_owned.size(); ++i) OwnChildrenOf(m_owned[i]);
    // Every formatted node the DOM shows has an owner (a text without outer
    // stands for its parts, which do).
    for (QVDomNode* node : m_survey.nodes) {
      XObject* object = OuterOf(node);
      if (XTextData* text = PartText(object)) {
        for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart())
          if (!m_owners.count(GetOuterOf(part))) Fault(node, "has a part that nothing owns");
      } else if (CheckedCast<TFmtNode>(object) && !m_owners.count(object)) {
        Fault(node, "nothing owns it");
      }
    }
  }

  // The outer object behind an interface, looked up once per survey.
  XObject* OuterOf(QVDomNode* node) {
    // The entry itself marks the lookup as done, so a null result is kept too. The qualified name
    // below reaches the free function, which this method hides; without it the method would call
    // itself.
    auto [it, fresh] = m_outers.emplace(node, nullptr);
    if (fresh) it->second = qvtest::OuterOf(node);
    return it->second;
  }

  XDocument* m_document = nullptr;
  QVDomNode* m_doc = nullptr;
  TDomSurvey m_survey;
  std::unordered_set<QVDomNode*> m_seen;
  // Nodes already reached whose children are still to be checked.
  std::vector<QVDomNode*> m_pending;
  // Each listed child with the parent whose list named it first.
  std::unordered_map<QVDomNode*, QVDomNode*> m_listedIn;
  // The first owner found for each object.
  std::unordered_map<XObject*, Owner> m_owners;
  // The owned objects in the order they were claimed, which serves as the work queue of
  // CheckOwners.
  std::vector<XObject*> m_owned;
  std::unordered_map<QVDomNode*, XObject*> m_outers;
};

}  // namespace

// Makes a new surveyor for a single survey; RunRandomDomEdits holds on to one to reuse its
// containers.
TDomSurvey SurveyDom(XDocument* document) { return Surveyor().Run(document); }

// ----- The editor -----

TRandomDomEditor::TRandomDomEditor(XDocument* document, uint32_t seed) : m_document(document), m_random(seed) {}

// Makers are picked by their index, so the order in which they are added is part of what a seed
// reproduces.
void TRandomDomEditor::AddMaker(std::string name, Maker maker) { m_makers.emplace_back(std::move(name), std::move(maker)); }

QVDomNode* TRandomDomEditor::DocumentInterface() { return m_document->GetInterface(); }

// Empty and blank texts are mixed with words to reach the edge cases of text handling. The strings
// are static, so the pointer stays good for the whole call and for the text that describes it.
const char* TRandomDomEditor::SomeText() {
  static const char* const kTexts[] = {"", " ", "x", "ab", "a b", "zz", "\t", "abc def", "  q  ", "\n"};
  return kTexts[Below(sizeof kTexts / sizeof kTexts[0])];
}

// The makers capture the small doc lambda by value and fetch the document's table through the
// editor they are handed, so nothing refers to this call's stack afterwards. A node they create
// can be picked by later steps once a survey has reached it.
void TRandomDomEditor::AddDocumentMakers() {
  auto doc = [](TRandomDomEditor& e) { return DocumentTable(e.DocumentInterface()); };
  AddMaker("createElement", [doc](TRandomDomEditor& e) {
    // The bound passed to Below must match the number of names here.
    static const char* const kNames[] = {"column-info", "array-row", "left", "right", "element", "box"};
    return doc(e)->createElement(e.DocumentInterface(), kNames[e.Below(6)]);
  });
  AddMaker("createTextNode", [doc](TRandomDomEditor& e) { return doc(e)->createTextNode(e.DocumentInterface(), e.SomeText()); });
  AddMaker("createCDATASection",
           [doc](TRandomDomEditor& e) { return doc(e)->createCDATASection(e.DocumentInterface(), e.SomeText()); });
  AddMaker("createComment", [doc](TRandomDomEditor& e) { return doc(e)->createComment(e.DocumentInterface(), e.SomeText()); });
  AddMaker("createDocumentFragment",
           [doc](TRandomDomEditor& e) { return doc(e)->createDocumentFragment(e.DocumentInterface()); });
  AddMaker("createProcessingInstruction", [doc](TRandomDomEditor& e) {
    return doc(e)->createProcessingInstruction(e.DocumentInterface(), "t", e.SomeText());
  });
  AddMaker("createAttribute", [doc](TRandomDomEditor& e) { return doc(e)->createAttribute(e.DocumentInterface(), "width"); });
  AddMaker("createEntityReference",
           [doc](TRandomDomEditor& e) { return doc(e)->createEntityReference(e.DocumentInterface(), "amp"); });
}

std::string TRandomDomEditor::Describe(QVDomNode* node) {
  if (!node) return "null";
  // A node gets its number when it is first named: the size is taken before the insertion, so the
  // first is n0 and the second n1. Numbers go by address and make call texts comparable between
  // runs.
  auto [it, fresh] = m_ids.emplace(node, int(m_ids.size()));
  std::ostringstream out;
  out << 'n' << it->second << ' ';
  int type = TypeOf(node);
  const char* name = node->table->getNodeName(node);
  if (type == QV_DOM_ELEMENT_NODE)
    out << '<' << name << '>';
  else
    out << (name ? name : "?");
  // Only these types have the character data table, so the data of other nodes must not be read
  // this way.
  if (type == QV_DOM_TEXT_NODE || type == QV_DOM_CDATA_SECTION_NODE || type == QV_DOM_COMMENT_NODE) {
    const char* data = DataTable(node)->getData(node);
    out << " '" << (data ? data : "") << "'";
  }
  return out.str();
}

// Answers null for an empty list, so a caller that filtered the nodes has to expect it.
QVDomNode* TRandomDomEditor::Any(const std::vector<QVDomNode*>& nodes) {
  return nodes.empty() ? nullptr : nodes[Below(uint32_t(nodes.size()))];
}

// Collects the matches before choosing, which gives each matching node the same chance wherever it
// stands. The types must differ from each other, or a node would count twice.
QVDomNode* TRandomDomEditor::OfTypes(const std::vector<QVDomNode*>& nodes, std::initializer_list<int> types) {
  std::vector<QVDomNode*> matching;
  for (QVDomNode* node : nodes)
    for (int type : types)
      if (TypeOf(node) == type) matching.push_back(node);
  return Any(matching);
}

QVDomNode* TRandomDomEditor::SomeParent(const std::vector<QVDomNode*>& nodes) {
  // One time in five the parent may be any node, even one that cannot have children, so that
  // refused calls are tried too.
  if (Below(5) == 0) return Any(nodes);
  QVDomNode* element = OfTypes(nodes, {QV_DOM_ELEMENT_NODE, QV_DOM_DOCUMENT_FRAGMENT_NODE});
  return element ? element : Any(nodes);
}

// Of ten rolls, 0 to 6 give a real child, 7 gives null, and 8 and 9 give any node, often no child
// of this parent. With an empty child list the rolls 0 to 6 fall through to the second test and
// give null as well.
QVDomNode* TRandomDomEditor::SomeChildOf(QVDomNode* parent, const std::vector<QVDomNode*>& nodes) {
  XNodeList* list = ChildList(parent);
  uint32_t roll = Below(10);
  if (roll < 7 && list->getLength() > 0) return list->item(int(Below(uint32_t(list->getLength()))));
  if (roll < 8) return nullptr;
  return Any(nodes);
}

void TRandomDomEditor::Make(std::ostringstream& call) {
  // The count is that of the last survey, so the limit stops creation while the tree is large and
  // lets it resume after nodes have gone.
  if (m_makers.empty() || m_nodeCount > m_nodeLimit) {
    call << "make: skipped";
    return;
  }
  auto& [name, maker] = m_makers[Below(uint32_t(m_makers.size()))];
  // The name is written before the maker runs, so a call that raises is still named in the text.
  call << name;
  call << " -> " << Describe(maker(*this));
}

// Makes one call chosen by a roll of sixteen; a kind with several case labels comes up that much
// more often. Arguments are described before the call, because the call may raise, change them or
// delete them. The nodes include the document, so a pick without a wanted type finds something,
// while a pick by type may find nothing and skips.
void TRandomDomEditor::Edit(const std::vector<QVDomNode*>& nodes, std::ostringstream& call) {
  switch (Below(16)) {
    case 0:
    case 1: {
      QVDomNode* parent = SomeParent(nodes);
      // One time in thirty the child is null, to try that argument too.
      QVDomNode* child = Below(30) ? Any(nodes) : nullptr;
      call << "appendChild(" << Describe(parent) << ", " << Describe(child) << ')';
      parent->table->appendChild(parent, child);
      break;
    }
    case 2:
    case 3: {
      QVDomNode* parent = SomeParent(nodes);
      // The child is not filtered: it can be the parent itself, one of its ancestors or the
      // reference node, cases in which the DOM has to refuse or leave the tree consistent.
      QVDomNode* child = Any(nodes);
      // A null reference means insertion at the end.
      QVDomNode* ref = SomeChildOf(parent, nodes);
      call << "insertBefore(" << Describe(parent) << ", " << Describe(child) << ", " << Describe(ref) << ')';
      parent->table->insertBefore(parent, child, ref);
      break;
    }
    case 4: {
      QVDomNode* parent = SomeParent(nodes);
      QVDomNode* child = Any(nodes);
      // The node to replace may be null or no child of this parent, as SomeChildOf allows.
      QVDomNode* old = SomeChildOf(parent, nodes);
      call << "replaceChild(" << Describe(parent) << ", " << Describe(child) << ", " << Describe(old) << ')';
      parent->table->replaceChild(parent, child, old);
      break;
    }
    case 5: {
      QVDomNode* parent = SomeParent(nodes);
      QVDomNode* old = SomeChildOf(parent, nodes);
      call << "removeChild(" << Describe(parent) << ", " << Describe(old) << ')';
      parent->table->removeChild(parent, old);
      break;
    }
    case 6: {
      QVDomNode* node = Any(nodes);
      int deep = Below(10) != 0;
      // A deep copy can add a whole subtree in one step and so nearly double the tree, hence the
      // lower bound: with a limit of 400, deep copies stop above 200 nodes.
      if (deep && m_nodeCount > m_nodeLimit / 2) {
        call << "cloneNode: skipped";
        return;
      }
      call << "cloneNode(" << Describe(node) << ", " << deep << ")";
      call << " -> " << Describe(node->table->cloneNode(node, deep));
      break;
    }
    case 7:
    case 8:
    case 9: {
      QVDomNode* node = OfTypes(nodes, {QV_DOM_TEXT_NODE, QV_DOM_CDATA_SECTION_NODE, QV_DOM_COMMENT_NODE});
      if (!node) {
        call << "data: no character data";
        return;
      }
      const QVDomCharacterDataTable* t = DataTable(node);
      // The offset runs from -2 to 6 and the count from -1 to 7, so negative values and ranges
      // past the end of the short texts are tried beside valid ones.
      int offset = int(Below(9)) - 2, count = int(Below(9)) - 1;
      const char* text = SomeText();
      // Described before the edit, so the text shows the data that the call started from.
      call << Describe(node) << '.';
      switch (Below(6)) {
        case 0:
          call << "setData('" << text << "')";
          t->setData(node, text);
          break;
        case 1:
          call << "insertData(" << offset << ", '" << text << "')";
          t->insertData(node, offset, text);
          break;
        case 2:
          call << "appendData('" << text << "')";
          t->appendData(node, text);
          break;
        case 3:
          call << "deleteData(" << offset << ", " << count << ")";
          t->deleteData(node, offset, count);
          break;
        case 4:
          call << "replaceData(" << offset << ", " << count << ", '" << text << "')";
          t->replaceData(node, offset, count, text);
          break;
        default:
          call << "substringData(" << offset << ", " << count << ") -> '" << t->substringData(node, offset, count)
               << "' of " << t->getLength(node);
          break;
      }
      break;
    }
    case 10: {
      // Comments are left out here although they hold character data, since splitText belongs to
      // texts and CDATA sections only.
      QVDomNode* node = OfTypes(nodes, {QV_DOM_TEXT_NODE, QV_DOM_CDATA_SECTION_NODE});
      if (!node) {
        call << "splitText: no text";
        return;
      }
      // From -1 to 5, so both ends and places outside a short text occur.
      int offset = int(Below(7)) - 1;
      call << Describe(node) << ".splitText(" << offset << ")";
      call << " -> " << Describe(TextTable(node)->splitText(node, offset));
      break;
    }
    case 11: {
      // Any type of node is taken, including those for which the DOM gives a node value no
      // meaning.
      QVDomNode* node = Any(nodes);
      const char* text = SomeText();
      call << Describe(node) << ".setNodeValue('" << text << "')";
      node->table->setNodeValue(node, text);
      break;
    }
    case 12: {
      QVDomNode* node = OfTypes(nodes, {QV_DOM_ELEMENT_NODE});
      if (!node) {
        call << "normalize: no element";
        return;
      }
      call << Describe(node) << ".normalize()";
      // Normalizing can join neighbouring texts and remove nodes, so the list of nodes may be out
      // of date afterwards. This is one reason why a step makes a single call per survey.
      ElementTable(node)->normalize(node);
      break;
    }
    case 13: {
      QVDomNode* node = OfTypes(nodes, {QV_DOM_ELEMENT_NODE});
      if (!node) {
        call << "attributes: no element";
        return;
      }
      const QVDomElementTable* t = ElementTable(node);
      static const char* const kNames[] = {"mod-type", "serial", "is-selected", "width"};
      const char* name = kNames[Below(4)];
      call << Describe(node) << '.';
      switch (Below(5)) {
        case 0: {
          static const char* const kValues[] = {"true", "read-only", "replace-only", "read-write"};
          const char* value = kValues[Below(4)];
          call << "setAttribute(" << name << ", '" << value << "')";
          t->setAttribute(node, name, value);
          break;
        }
        case 1: {
          const char* value = t->getAttribute(node, name);
          call << "getAttribute(" << name << ") -> " << (value ? value : "null");
          break;
        }
        case 2:
          call << "removeAttribute(" << name << ")";
          t->removeAttribute(node, name);
          break;
        case 3: {
          // This is null when the survey holds no attribute, and the attribute may already belong
          // to an element; either way it is passed on as it is.
          QVDomNode* attribute = OfTypes(nodes, {QV_DOM_ATTRIBUTE_NODE});
          call << "setAttributeNode(" << Describe(attribute) << ")";
          t->setAttributeNode(node, attribute);
          break;
        }
        default:
          call << "getAttributeNode(" << name << ") -> " << Describe(t->getAttributeNode(node, name));
          break;
      }
      break;
    }
    case 14: {
      QVDomNode* node = OfTypes(nodes, {QV_DOM_ELEMENT_NODE});
      if (!node) {
        call << "getElementsByTagName: no element";
        return;
      }
      const char* name = Below(2) ? "*" : "left";
      auto* list = XNodeList::FromInterface(ElementTable(node)->getElementsByTagName(node, name));
      call << Describe(node) << ".getElementsByTagName(" << name << ") -> " << list->getLength() << " elements";
      break;
    }
    default: {
      // Reading walks make text runs and child lists on demand.
      QVDomNode* node = Any(nodes);
      call << Describe(node) << " read: first " << Describe(node->table->getFirstChild(node)) << ", next "
           << Describe(node->table->getNextSibling(node)) << ", previous "
           << Describe(node->table->getPreviousSibling(node)) << ", value "
           << (node->table->getNodeValue(node) ? "set" : "null");
      break;
    }
  }
}

// Makes one call, a new node one time in five and an edit otherwise, and answers its text. The
// nodes must come from a survey made after the previous step, because pointers from before it may
// be dead.
std::string TRandomDomEditor::Step(const std::vector<QVDomNode*>& nodes) {
  m_nodeCount = nodes.size();
  std::ostringstream call;
  try {
    if (Below(5) == 0)
      Make(call);
    else
      Edit(nodes, call);
  } catch (DOMException* e) {
    // The code joins the text written so far, giving for example a removeChild call followed by
    // the error it raised. The exception was thrown as a pointer and is freed here.
    call << " raises " << e->GetCode();
    e->Delete();
  }
  return call.str();
}

// Answers an empty string when the steps pass without a fault. The seed is only printed here; the
// editor has been given its own already, so the two must agree for a report to repeat the run.
std::string RunRandomDomEdits(TRandomDomEditor& editor, uint32_t seed, int steps,
                              const std::function<std::string(int step)>& after) {
  std::vector<std::string> calls;
  auto report = [&](int step, const TDomSurvey& survey) {
    std::ostringstream out;
    out << "seed " << seed << ", after step " << step << ":\n";
    for (const std::string& fault : survey.faults) out << "  fault: " << fault << '\n';
    // Shows at most the last 40 calls: of 100 calls, numbers 60 to 99. Numbers start at 0, so call
    // k was made by step k + 1.
    size_t from = calls.size() > 40 ? calls.size() - 40 : 0;
    for (size_t k = from; k < calls.size(); ++k) out << "  call " << k << ": " << calls[k] << '\n';
    return out.str();
  };
  Surveyor surveyor;
  // The survey before any edit keeps a document that was already inconsistent from being blamed on
  // the first call, and gives that call its nodes.
  TDomSurvey survey = surveyor.Run(editor.Document());
  if (!survey.faults.empty()) return report(0, survey);
  // QV_RANDOM_DOM_TRACE names every call on stderr as it returns, so the
  // calls before one that stops the program under the sanitizers are known.
  const bool trace = std::getenv("QV_RANDOM_DOM_TRACE") != nullptr;
  for (int step = 1; step <= steps; ++step) {
    calls.push_back(editor.Step(survey.nodes));
    // One less than the step, to match the call numbers in a report.
    if (trace) std::fprintf(stderr, "call %d: %s\n", step - 1, calls.back().c_str());
    if (after) {
      // The caller's check runs before the survey, so it sees the tree as the edit left it, before
      // the survey's own reading. An empty function is skipped, and an empty answer means no
      // fault.
      std::string fault = after(step);
      if (!fault.empty()) {
        TDomSurvey failed;
        failed.faults.push_back(fault);
        return report(step, failed);
      }
    }
    // Replaces the node list before the next step uses it.
    survey = surveyor.Run(editor.Document());
    if (!survey.faults.empty()) return report(step, survey);
  }
  return std::string();
}

ReadDocument::ReadDocument(const char* text) {
  // The root comes first because the document is made from its interface; the parent link back to
  // the document can only be set once that exists.
  root = new TFmtElementNode("root");
  document = std::make_unique<XDocument>(root->GetInterface());
  root->SetParent(document.get());
  TexTree tree = ReadTexTree(text, nullptr);
  list = tree.List();
  QVDomNode* r = root->GetInterface();
  // Releasing the pointer keeps the read tree from being deleted when the local tree goes out of
  // scope; the append puts it under the root instead.
  r->table->appendChild(r, tree.root.release()->GetInterface());
}

ReadDocument::~ReadDocument() {
  // The root goes first, while the document it answers as its parent still exists.
  TFmtNode::DeleteNode(root);
  document.reset();
}

std::string ReadDocument::Faults() {
  std::string out;
  // Gives one fault per line, and an empty string for a consistent tree.
  for (const std::string& fault : SurveyDom(document.get()).faults) out += fault + "\n";
  return out;
}

}  // namespace qvtest
