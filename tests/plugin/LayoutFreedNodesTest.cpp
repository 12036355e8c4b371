// Layout makes and deletes nodes of its own: an item's label, what follows
// \end{document}. A node it deletes leaves every DOM list first: the child
// list of the node that held it, lists handed out before the layout, and
// the document's snapshots (getElementsByTagName); its handle is refused
// as any freed node's is. Each row edits a document through the host
// table as an add-in would, takes lists and handles, lays the document out
// again and walks it all; under the sanitizers nothing may be reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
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

QAHostFuncs& Host() { return *HostFunctions(); }

QVDomNode* AsNode(intptr_t value) { return value > 0 ? reinterpret_cast<QVDomNode*>(value) : nullptr; }
QVDomNodeList* AsList(intptr_t value) { return value > 0 ? reinterpret_cast<QVDomNodeList*>(value) : nullptr; }

// A document seen through the host table, as an add-in sees it.
class Client {
 public:
  explicit Client(BridgeDocument& document) : document_(document) {
    doc_ = AsNode(Host().DOMDOMImplementation_getDocumentNode(I(), nullptr));
  }

  QAInstance* I() { return document_.Instance(); }
  QVDomNode* Doc() { return doc_; }

  QVDomNodeList* Elements(const char* name) {
    return AsList(Host().DOMDocument_getElementsByTagName(I(), doc_, name));
  }
  QVDomNode* Element(const char* name, int index) {
    return AsNode(Host().DOMNodeList_item(I(), Elements(name), index));
  }
  QVDomNode* First(QVDomNode* node) { return AsNode(Host().DOMNode_getFirstChild(I(), node)); }
  QVDomNode* Parent(QVDomNode* node) { return AsNode(Host().DOMNode_getParentNode(I(), node)); }
  // A string entry's answer, or "error N" for a refusal.
  static std::string Text(intptr_t answer) {
    return answer > 0 ? reinterpret_cast<const char*>(answer) : "error " + std::to_string(answer);
  }
  std::string Data(QVDomNode* node) { return Text(Host().DOMCharacterData_getData(I(), node)); }
  std::string TeX(QVDomNode* node) { return Text(Host().QVDocument_getTexString(I(), doc_, node)); }
  bool HasChild(QVDomNode* node, QVDomNode* child) {
    for (QVDomNode* k = First(node); k; k = Next(k))
      if (k == child) return true;
    return false;
  }
  QVDomNode* Last(QVDomNode* node) { return AsNode(Host().DOMNode_getLastChild(I(), node)); }
  QVDomNode* Next(QVDomNode* node) { return AsNode(Host().DOMNode_getNextSibling(I(), node)); }
  QVDomNodeList* Children(QVDomNode* node) { return AsList(Host().DOMNode_getChildNodes(I(), node)); }
  std::string Name(QVDomNode* node) {
    const intptr_t name = Host().DOMNode_getNodeName(I(), node);
    return name > 0 ? reinterpret_cast<const char*>(name) : "";
  }
  void Recompose() { ASSERT_GE(Host().QVDocument_recomposeAndRedraw(I(), doc_), 0); }

  // Every node below the document, by first child and next sibling.
  std::vector<QVDomNode*> Walk() {
    std::vector<QVDomNode*> nodes;
    std::vector<QVDomNode*> stack{doc_};
    while (!stack.empty()) {
      QVDomNode* node = stack.back();
      stack.pop_back();
      nodes.push_back(node);
      for (QVDomNode* child = First(node); child; child = Next(child)) stack.push_back(child);
    }
    return nodes;
  }

  // Every entry of a list through the table: each one a live node handle
  // whose name can be read. Returns the entries.
  std::vector<QVDomNode*> ReadList(QVDomNodeList* list, std::string* fault) {
    std::vector<QVDomNode*> entries;
    const intptr_t length = Host().DOMNodeList_getLength(I(), list);
    if (length < 0) {
      *fault = "a list of the document answers " + std::to_string(length);
      return entries;
    }
    for (intptr_t k = 0; k < length; ++k) {
      QVDomNode* node = AsNode(Host().DOMNodeList_item(I(), list, int32_t(k)));
      if (!node || !IsHandleOfKind(node, THandleKind::kNode)) {
        *fault = "entry " + std::to_string(k) + " of a list is no live node";
        continue;
      }
      Name(node);
      entries.push_back(node);
    }
    return entries;
  }

 private:
  BridgeDocument& document_;
  QVDomNode* doc_ = nullptr;
};

struct TEditRow {
  const char* name;
  const char* tex;
  std::function<void(Client&)> edit;
};

const char kList[] =
    "\\documentclass{article}\\begin{document}\n"
    "A\\begin{itemize}\\item one\\end{itemize}\n"
    "\\end{document}\n";
const char kParagraphs[] =
    "\\documentclass{article}\\begin{document}\n"
    "A paragraph.\n\nB \\emph{second} one.\n"
    "\\end{document}\n";
const char kEnumerate[] =
    "\\documentclass{article}\\begin{document}\n"
    "\\begin{enumerate}\\item one\\item two\\item three\\end{enumerate}\n"
    "\\end{document}\n";

const TEditRow kRows[] = {
    // The list's start leaves the paragraph: its item gets a new label.
    {"label of an item whose list start was removed", kList,
     [](Client& c) {
       QVDomNode* paragraph = c.Element("paragraph", 0);
       QVDomNode* begin = c.Last(paragraph);
       ASSERT_EQ(c.Name(begin), "control-sequence");
       ASSERT_GT(Host().DOMNode_removeChild(c.I(), paragraph, begin), 0);
     }},
    // Everything after \end{document} is dropped by the layout.
    {"\\end{document} moved before the first paragraph", kParagraphs,
     [](Client& c) {
       QVDomNode* body = c.Element("vertical-list", 0);
       QVDomNode* end = c.Last(body);
       ASSERT_EQ(c.Name(end), "control-sequence");
       ASSERT_GT(Host().DOMNode_insertBefore(c.I(), body, end, c.First(body)), 0);
     }},
    // A node appended after \end{document} goes with the layout.
    {"a node appended after \\end{document}", kParagraphs,
     [](Client& c) {
       QVDomNode* body = c.Element("vertical-list", 0);
       QVDomNode* made = AsNode(Host().DOMDocument_createElement(c.I(), c.Doc(), "paragraph"));
       ASSERT_NE(made, nullptr);
       ASSERT_GT(Host().DOMNode_appendChild(c.I(), body, made), 0);
     }},
    // Items taken out renumber those after them: their labels change.
    {"an item removed from an enumeration", kEnumerate,
     [](Client& c) {
       QVDomNode* item = c.Element("item", 0);
       QVDomNode* parent = AsNode(Host().DOMNode_getParentNode(c.I(), item));
       ASSERT_GT(Host().DOMNode_removeChild(c.I(), parent, item), 0);
     }},
};

TEST(LayoutFreedNodes, ANodeLayoutDeletesLeavesEveryListAndItsHandleIsRefused) {
  for (const TEditRow& row : kRows) {
    SCOPED_TRACE(row.name);
    BridgeDocument document(row.tex);
    Client client(document);
    // An add-in that looked at everything before the layout: every node's
    // handle and child list, and the snapshot of all elements, taken
    // before the edit and after it (the child lists read, so that they are
    // filled when the layout changes the children).
    std::vector<QVDomNode*> handed;
    std::vector<QVDomNodeList*> lists;
    auto look = [&] {
      lists.push_back(client.Elements("*"));
      for (QVDomNode* node : client.Walk()) {
        handed.push_back(node);
        lists.push_back(client.Children(node));
        Host().DOMNodeList_getLength(client.I(), lists.back());
      }
    };
    look();
    row.edit(client);
    if (::testing::Test::HasFatalFailure()) continue;
    look();
    std::vector<uint32_t> ids;
    for (QVDomNode* node : handed) ids.push_back(HandleIdOf(node));
    client.Recompose();

    std::string fault;
    for (QVDomNodeList* list : lists) {
      // A list whose node was freed went with it: its handle is refused.
      if (!IsHandleOfKind(list, THandleKind::kNodeList)) {
        EXPECT_EQ(Host().DOMNodeList_getLength(client.I(), list), DOM_WRONG_DOCUMENT_ERR);
        continue;
      }
      client.ReadList(list, &fault);
    }
    EXPECT_EQ(fault, "");
    client.Walk();
    EXPECT_FALSE(client.ReadList(client.Elements("*"), &fault).empty());
    EXPECT_EQ(fault, "");
    // The layout did free nodes that had been handed out; their handles
    // are refused.
    int freed = 0;
    for (size_t k = 0; k < handed.size(); ++k) {
      if (HandleOfId(ids[k], THandleKind::kNode)) continue;
      ++freed;
      // (Unless a node made since took the address and was handed out.)
      if (!IsHandleOfKind(handed[k], THandleKind::kNode))
        EXPECT_EQ(Host().DOMNode_getNodeName(client.I(), handed[k]), DOM_WRONG_DOCUMENT_ERR);
    }
    EXPECT_GT(freed, 0);
  }
}

// Random DOM edits on documents whose layout makes and deletes nodes of
// its own, laid out again every few edits; an add-in keeps lists taken
// through the host table across the layouts and reads them after each.
const char* const kRandomTexts[] = {
    kList,
    kEnumerate,
    kParagraphs,
    "\\documentclass{article}\\begin{document}\n"
    "\\begin{itemize}\\item a\\begin{enumerate}\\item b\\item c\\end{enumerate}\\item d\\end{itemize}\n"
    "\\begin{description}\\item[x] y\\end{description} Text $x^2$.\n"
    "\\end{document}\nafter the end\n",
};

int RandomSeeds() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 30;
}

TEST(LayoutFreedNodes, RandomEditsWithRelayoutsEveryFewEditsLeaveNoFreedNodeListed) {
  for (int seed = 1; seed <= RandomSeeds(); ++seed) {
    BridgeDocument document(kRandomTexts[seed % std::size(kRandomTexts)]);
    Client client(document);
    TRandomDomEditor editor(XDocument::FromInterface(client.Doc()), uint32_t(seed));
    editor.AddDocumentMakers();
    std::mt19937 pick{uint32_t(seed)};
    std::vector<QVDomNodeList*> kept;
    auto relayout = [&](int step) -> std::string {
      // Lists taken now: the snapshot and the children of some nodes.
      std::vector<QVDomNode*> nodes = client.Walk();
      kept.push_back(client.Elements("*"));
      for (int k = 0; k < 3; ++k) {
        QVDomNodeList* children = client.Children(nodes[pick() % nodes.size()]);
        Host().DOMNodeList_getLength(client.I(), children);
        kept.push_back(children);
      }
      if (step % 3 != 0) return "";
      client.Recompose();
      std::string fault;
      for (QVDomNodeList* list : kept)
        if (IsHandleOfKind(list, THandleKind::kNodeList)) client.ReadList(list, &fault);
      return fault;
    };
    const std::string fault = RunRandomDomEdits(editor, uint32_t(seed), 60, relayout);
    ASSERT_EQ(fault, "");
  }
}

// ----- Texts put into lists through the DOM -----

// A Text or CDATA node put into a list stays the very node the caller
// holds, with its parent and its data: texts next to each other join only
// through normalize, never when the list is read or laid out. Each row puts
// a text into a container (a list made from TeX, one made by createElement,
// a paragraph of the document) by each of the three edits, reads the
// argument and the answer, lays the document out, draws and walks it, and
// reads them again. The list made from TeX ends in words whose text runs
// the list has not made yet: listing them after the edit once took the new
// text's words into the run before it and deleted the text.
struct TContainerKind {
  const char* name;
  // The container, and whether it stands in the document already.
  std::function<QVDomNode*(Client&)> make;
  bool inDocument;
};

struct TTextKind {
  const char* name;
  std::function<QVDomNode*(Client&)> make;
  const char* nodeName;
  // Whether its text is written as LaTeX (a CDATA section writes none).
  bool written;
};

enum class TInsertion { kAppend, kInsertBefore, kReplace };

const char kDocumentText[] = "Some \\emph{text} here.\n\nA second paragraph with $x^2$.";

const TContainerKind kContainers[] = {
    {"a list made from TeX",
     [](Client& c) { return AsNode(Host().QVDocument_createFromTexString(c.I(), c.Doc(), "\\textbf{Bold} words.")); },
     false},
    {"a list made by createElement",
     [](Client& c) {
       QVDomNode* list = AsNode(Host().DOMDocument_createElement(c.I(), c.Doc(), "compound"));
       QVDomNode* first = AsNode(Host().DOMDocument_createTextNode(c.I(), c.Doc(), "first words"));
       if (list && first) Host().DOMNode_appendChild(c.I(), list, first);
       return list;
     },
     false},
    {"a paragraph of the document", [](Client& c) { return c.Element("paragraph", 0); }, true},
};

const TTextKind kTexts[] = {
    {"a Text node", [](Client& c) { return AsNode(Host().DOMDocument_createTextNode(c.I(), c.Doc(), "more")); },
     "#text", true},
    {"a CDATA section",
     [](Client& c) { return AsNode(Host().DOMDocument_createCDATASection(c.I(), c.Doc(), "kept")); },
     "#cdata-section", false},
    {"text made from TeX",
     [](Client& c) {
       QVDomNode* made = AsNode(Host().QVDocument_createFromTexString(c.I(), c.Doc(), "made \\emph{from} TeX"));
       return made ? c.First(made) : nullptr;
     },
     "#text", true},
};

TEST(DomTextInsertion, AnInsertedTextStaysTheNodeTheCallerHolds) {
  for (const TContainerKind& container : kContainers) {
    for (const TTextKind& kind : kTexts) {
      for (TInsertion insertion : {TInsertion::kAppend, TInsertion::kInsertBefore, TInsertion::kReplace}) {
        const char* edit = insertion == TInsertion::kAppend         ? "appendChild"
                           : insertion == TInsertion::kInsertBefore ? "insertBefore"
                                                                    : "replaceChild";
        SCOPED_TRACE(std::string(kind.name) + " by " + edit + " into " + container.name);
        BridgeDocument document(kDocumentText);
        Client c(document);
        QVDomNode* list = container.make(c);
        QVDomNode* text = kind.make(c);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(c.Name(text), kind.nodeName);
        const std::string data = c.Data(text);
        // The child the edit names is read first; an append reads none, so
        // that the list shows its children only after the edit.
        QVDomNode* last = insertion == TInsertion::kAppend ? nullptr : c.Last(list);
        ASSERT_TRUE(last || insertion == TInsertion::kAppend);
        intptr_t answer = 0;
        switch (insertion) {
          case TInsertion::kAppend: answer = Host().DOMNode_appendChild(c.I(), list, text); break;
          case TInsertion::kInsertBefore: answer = Host().DOMNode_insertBefore(c.I(), list, text, last); break;
          case TInsertion::kReplace: answer = Host().DOMNode_replaceChild(c.I(), list, text, last); break;
        }
        QVDomNode* answered = AsNode(answer);
        ASSERT_EQ(answered, insertion == TInsertion::kReplace ? last : text) << answer;
        // Read at once, and again after the layout.
        auto check = [&](const char* when) {
          SCOPED_TRACE(when);
          EXPECT_TRUE(IsHandleOfKind(text, THandleKind::kNode));
          EXPECT_EQ(c.Name(text), kind.nodeName);
          EXPECT_EQ(c.Data(text), data);
          EXPECT_EQ(c.Parent(text), list);
          EXPECT_TRUE(c.HasChild(list, text));
          const std::string tex = c.TeX(text);
          EXPECT_EQ(tex.rfind("error", 0), std::string::npos) << tex;
          if (kind.written) {
            EXPECT_NE(tex.find(data), std::string::npos) << tex;
          }
          EXPECT_FALSE(c.Name(answered).empty());
          EXPECT_EQ(c.Parent(answered), insertion == TInsertion::kReplace ? nullptr : list);
          EXPECT_EQ(c.TeX(answered).rfind("error", 0), std::string::npos) << c.TeX(answered);
        };
        check("after the edit");
        if (!container.inDocument) {
          ASSERT_GT(Host().DOMNode_appendChild(c.I(), c.Element("paragraph", 0), list), 0);
        }
        c.Recompose();
        document.Paint();
        std::string fault;
        c.ReadList(c.Elements("*"), &fault);
        EXPECT_EQ(fault, "");
        const std::vector<QVDomNode*> walked = c.Walk();
        EXPECT_NE(std::find(walked.begin(), walked.end(), text), walked.end());
        check("after the layout");
      }
    }
  }
}

}  // namespace
}  // namespace qvtest
