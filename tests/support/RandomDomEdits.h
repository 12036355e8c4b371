// Random sequences of DOM calls on a small document, made through the
// interface tables the way an add-in makes them, and a survey of the
// invariants that the DOM tree and the formatted tree behind it keep after
// every call. The editor makes its nodes through makers: the document's own
// factory by default, and any node class adds its own, so that new classes
// are edited and checked the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DomInterface.h"

class TFmtCompoundNode;
class TFmtElementNode;
class XDocument;

namespace qvtest {

// What a survey of a document found: every node reachable from the
// document and from its detached nodes (in the order reached), and one line
// per broken invariant.
struct TDomSurvey {
  std::vector<QVDomNode*> nodes;
  std::vector<std::string> faults;
};

// Walks the document's tree and the trees of its detached nodes through the
// DOM interfaces and the formatted nodes behind them, and checks that
// - every child names the node whose list holds it as its parent, and the
//   first, last and sibling answers and hasChildNodes agree with the list;
// - no node is in two child lists (or twice in one), a detached node is in
//   none and answers no parent, and every node answers the document;
// - the child list of a formatted node lists its formatted children;
// - every formatted node has exactly one owner: the document (its element
//   or its detached list, where a text without outer also owns its parts),
//   an element's item list, another node's children or a text's parts;
// - an item names its element as parent, and a text's data is the data of
//   its parts.
TDomSurvey SurveyDom(XDocument* document);

class TRandomDomEditor {
 public:
  // Makes a new node, a detached node of the editor's document; null when
  // it cannot.
  using Maker = std::function<QVDomNode*(TRandomDomEditor& editor)>;

  TRandomDomEditor(XDocument* document, uint32_t seed);

  void AddMaker(std::string name, Maker maker);
  // The document's factory: elements under the names of formatted
  // containers, texts, CDATA sections, comments, fragments, processing
  // instructions, attributes and entity references.
  void AddDocumentMakers();

  // One random DOM call on the nodes of the last survey; returns the call
  // as text. A DOMException the call raises is expected (its code goes
  // into the text); anything else goes to the caller.
  std::string Step(const std::vector<QVDomNode*>& nodes);

  // Above this many nodes the editor makes and clones no more.
  void SetNodeLimit(size_t limit) { m_nodeLimit = limit; }

  uint32_t Below(uint32_t n) { return n ? uint32_t(m_random() % n) : 0; }
  // A short text: empty, blanks, tabs, letters, words.
  const char* SomeText();
  XDocument* Document() { return m_document; }
  QVDomNode* DocumentInterface();
  // "n12 <left>", "n3 #text 'ab'": a node as the call texts show it.
  std::string Describe(QVDomNode* node);

 private:
  QVDomNode* Any(const std::vector<QVDomNode*>& nodes);
  QVDomNode* OfTypes(const std::vector<QVDomNode*>& nodes, std::initializer_list<int> types);
  // Mostly an element, sometimes any node.
  QVDomNode* SomeParent(const std::vector<QVDomNode*>& nodes);
  // Mostly a child of the parent, else null or any node.
  QVDomNode* SomeChildOf(QVDomNode* parent, const std::vector<QVDomNode*>& nodes);
  void Make(std::ostringstream& call);
  void Edit(const std::vector<QVDomNode*>& nodes, std::ostringstream& call);

  XDocument* m_document;
  std::mt19937 m_random;
  std::vector<std::pair<std::string, Maker>> m_makers;
  std::unordered_map<QVDomNode*, int> m_ids;
  size_t m_nodeLimit = 60;
  size_t m_nodeCount = 0;
};

// Runs `steps` random calls from the seed on the document, surveying it
// after each; returns the first fault with the seed, the step and the
// calls made, or an empty text when every survey was clean. AFTER, when
// given, runs after each call and before its survey (a relayout, say); a
// text it returns is a fault.
std::string RunRandomDomEdits(TRandomDomEditor& editor, uint32_t seed, int steps,
                              const std::function<std::string(int step)>& after = {});

// A document over a formatted root holding the list a text reads as.
struct ReadDocument {
  explicit ReadDocument(const char* text);
  ~ReadDocument();
  // The survey's faults, a line each.
  std::string Faults();
  TFmtElementNode* root;
  std::unique_ptr<XDocument> document;
  TFmtCompoundNode* list;
};

}  // namespace qvtest
