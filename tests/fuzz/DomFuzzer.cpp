// libFuzzer target over the DOM bridge: an input is a sequence of calls of
// the host table, as an add-in or a page's applet would make them, on two
// plug-in documents shown by the plug-in's view on headless windows, each
// with an instance bound to it. Both are read from one small document that
// holds a bit of everything the DOM tree has nodes for: paragraphs, a
// formula, an array, a list, a link, an input box, a MathML island and a
// live expression.
//
// The input, read byte by byte (dom_seeds.py writes scripts of qv_bridge
// in this form):
//   call      E ARG...   E's high bit: the second instance calls; its low
//                        seven bits modulo the number of entries plus one
//                        choose the entry, the last choice lays out and
//                        draws both documents at once
//   handle    H          H's high bit: a handle answered to the other
//                        instance; low bits 0 null, 127 an address never
//                        handed out, k the k-th latest handle answered
//                        (any kind; the bridge checks kinds)
//   integer   I          a signed byte; -128 is followed by four bytes
//                        of a little-endian 32-bit integer
//   string    L BYTES    L bytes; L 255 is a null string
// Every instance starts with one handle, its document node. Every call of
// an entry that answers a handle adds one to the caller's list, null when
// it answered none or an error, so a script's handles are known before it
// runs.
//
// The documents are laid out and drawn every eight calls and at the end.
// What must hold (a failure traps):
//   - a handle answered is registered as its kind and reads as a node of
//     one of the two documents (a freed node fails under ASan here);
//   - with the caller's ownership check on, an entry whose first handle is
//     a live node, list or map of the other document answers -4;
//   - at every drawing, each document's tree is consistent: each child's
//     parent is the node it was listed under, siblings link both ways,
//     every node names its document, no node is met twice; and every
//     handle still registered reads as what it was registered as.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/ParseErrors.h"
#include "core/XNodeList.h"
#include "plugin/AppStartUp.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/support/BridgeDocument.h"

namespace {

const char kSource[] =
    "\\documentclass{article}\\begin{document}\n"
    "A first paragraph with \\emph{some} words and $x^2+\\frac{a}{b}$.\n\n"
    "$$\\left(\\begin{array}{cc} a & b \\\\ c & d \\end{array}\\right)$$\n"
    "\\begin{itemize}\\item one \\item two\\end{itemize}\n"
    "A \\docLink{a.html}{link}, a box \\inputbox{\\x}{t} and\n"
    "\\beginMathML <math><mi>y</mi><mo>+</mo><mn>1</mn></math>\\endMathML\n"
    "with $\\Apply{f}{{x}{y}}$ live.\n\n"
    "Last \\textbf{words}.\n"
    "\\end{document}\n";

constexpr int kPaintEvery = 8;
constexpr size_t kMaxCalls = 200;

// An address the bridge never handed out.
char g_forged[16];

void Start() {
  // The plug-in keeps its settings in a folder of its own.
  static char config[] = "/tmp/qvfuzz-dom-XXXXXX";
  if (!mkdtemp(config)) __builtin_trap();
  ::setenv("QUORVEX_CONFIG_HOME", config, 1);
  qv::AppStartUp();
}

}  // namespace

// The edit boxes' font is made once, at the first drawing of an input box,
// and kept by the font table for the plug-in's life; the table holds it by
// its handle, so at the exit of the process (which never unloads the
// plug-in) the leak check takes it for lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:GetEditControlFont\n"; }

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  bool Byte(uint8_t* b) {
    if (at_ >= size_) return false;
    *b = data_[at_++];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct Handle {
  intptr_t value = 0;
  THandleKind kind = THandleKind::kNone;
};

class Session {
 public:
  Session() {
    for (int i = 0; i < 2; ++i) {
      documents_[i] = std::make_unique<qvtest::BridgeDocument>(kSource);
      domDocuments_[i] = documents_[i]->DomDocument();
      handles_[i].push_back({reinterpret_cast<intptr_t>(domDocuments_[i]), THandleKind::kNode});
    }
  }

  void Run(Input& input) {
    const std::vector<TBridgeEntry>& entries = BridgeEntries();
    const size_t choices = entries.size() + 1;
    size_t calls = 0;
    uint8_t e = 0;
    while (calls < kMaxCalls && input.Byte(&e)) {
      const int caller = e >> 7;
      const size_t choice = (e & 0x7f) % choices;
      if (choice == entries.size()) {
        PaintAndCheck();
        continue;
      }
      if (!Call(input, caller, entries[choice])) break;
      if (++calls % kPaintEvery == 0) PaintAndCheck();
    }
    PaintAndCheck();
  }

 private:
  // One call; false when the input ends within its arguments.
  bool Call(Input& input, int caller, const TBridgeEntry& entry) {
    std::vector<intptr_t> values;
    std::vector<std::string> strings;
    firstFromOther_ = false;
    strings.reserve(std::strlen(entry.arguments));
    for (const char* letter = entry.arguments; *letter; ++letter) {
      uint8_t b = 0;
      if (!input.Byte(&b)) return false;
      switch (TBridgeType(*letter)) {
        case TBridgeType::kString: {
          if (b == 255) {
            values.push_back(0);
            break;
          }
          std::string text;
          for (int i = 0; i < b; ++i) {
            uint8_t c = 0;
            if (!input.Byte(&c)) return false;
            text += char(c);
          }
          strings.push_back(text);
          values.push_back(reinterpret_cast<intptr_t>(strings.back().c_str()));
          break;
        }
        case TBridgeType::kInt: {
          int32_t value = int8_t(b);
          if (value == -128) {
            uint32_t wide = 0;
            for (int i = 0; i < 4; ++i) {
              uint8_t c = 0;
              if (!input.Byte(&c)) return false;
              wide |= uint32_t(c) << (8 * i);
            }
            value = int32_t(wide);
          }
          values.push_back(value);
          break;
        }
        default:
          values.push_back(PickHandle(caller, b));
          if (letter == entry.arguments) firstFromOther_ = (b & 0x80) != 0;
      }
    }
    const bool mustRefuse = values.empty() ? false : MustRefuse(caller, entry, values[0]);
    const intptr_t result = entry.invoke(documents_[caller]->Instance(), values.data());
    if (mustRefuse && result != DOM_WRONG_DOCUMENT_ERR) __builtin_trap();
    if (std::strcmp(entry.name, "QVDocument_setOwnershipCheck") == 0 && result >= 0 && values.size() == 2)
      checks_[caller] = values[1] != 0;
    const THandleKind kind = HandleKindOfType(entry.result);
    if (kind != THandleKind::kNone) {
      const intptr_t kept = result > 0 ? result : 0;
      if (kept) CheckAnswer(reinterpret_cast<const void*>(kept), kind);
      handles_[caller].push_back({kept, kind});
    }
    return true;
  }

  intptr_t PickHandle(int caller, uint8_t b) {
    const int low = b & 0x7f;
    if (low == 0) return 0;
    if (low == 127) return reinterpret_cast<intptr_t>(g_forged);
    const std::vector<Handle>& list = handles_[(b & 0x80) ? 1 - caller : caller];
    return list[list.size() - 1 - (size_t(low) - 1) % list.size()].value;
  }

  // The document a live handle belongs to; null for anything else.
  static QVDomNode* OwnerOf(intptr_t value) {
    const void* object = reinterpret_cast<const void*>(value);
    switch (HandleKindOf(object)) {
      case THandleKind::kNode: {
        auto* node = static_cast<QVDomNode*>(const_cast<void*>(object));
        // A document is its own; a copy of one (cloneNode) names the
        // document it was copied from.
        QVDomNode* owner = node->table->getOwnerDocument(node);
        return owner || node->table->getNodeType(node) != QV_DOM_DOCUMENT_NODE ? owner : node;
      }
      case THandleKind::kNodeList: {
        auto* list = static_cast<QVDomNodeList*>(const_cast<void*>(object));
        if (list == XNodeList::SharedEmpty()) return nullptr;
        return XNodeList::FromInterface(list)->GetOwnerDocument();
      }
      case THandleKind::kNamedNodeMap:
        return XNamedNodeMap::FromInterface(static_cast<QVDomNamedNodeMap*>(const_cast<void*>(object)))
            ->GetOwnerDocument();
      default: return nullptr;
    }
  }

  // With the check on, an entry on the other document's object is refused
  // (the implementation entries take no document's object).
  bool MustRefuse(int caller, const TBridgeEntry& entry, intptr_t first) const {
    if (!checks_[caller] || !first || !firstFromOther_) return false;
    if (std::strncmp(entry.name, "DOMDOMImplementation_", 21) == 0) return false;
    return OwnerOf(first) == domDocuments_[1 - caller];
  }

  void CheckAnswer(const void* object, THandleKind kind) const {
    if (!IsHandleOfKind(object, kind)) __builtin_trap();
    if (kind == THandleKind::kNode) {
      // Reading the node: a freed one fails here under ASan.
      QVDomNode* owner = OwnerOf(reinterpret_cast<intptr_t>(object));
      if (owner != domDocuments_[0] && owner != domDocuments_[1]) __builtin_trap();
    }
  }

  void PaintAndCheck() {
    for (int i = 0; i < 2; ++i) {
      documents_[i]->Paint();
      CheckTree(domDocuments_[i]);
    }
    for (const auto& list : handles_)
      for (const Handle& handle : list)
        if (IsHandleOfKind(reinterpret_cast<const void*>(handle.value), handle.kind)) ReadHandle(handle);
  }

  static void ReadHandle(const Handle& handle) {
    switch (handle.kind) {
      case THandleKind::kNode: {
        auto* node = reinterpret_cast<QVDomNode*>(handle.value);
        node->table->getNodeType(node);
        break;
      }
      case THandleKind::kNodeList: {
        auto* list = reinterpret_cast<QVDomNodeList*>(handle.value);
        list->table->getLength(list);
        break;
      }
      case THandleKind::kNamedNodeMap: {
        auto* map = reinterpret_cast<QVDomNamedNodeMap*>(handle.value);
        map->table->getLength(map);
        break;
      }
      default: break;
    }
  }

  static void CheckTree(QVDomNode* document) {
    std::unordered_set<QVDomNode*> seen{document};
    std::vector<QVDomNode*> stack{document};
    while (!stack.empty()) {
      QVDomNode* node = stack.back();
      stack.pop_back();
      QVDomNode* previous = nullptr;
      for (QVDomNode* child = node->table->getFirstChild(node); child;
           child = child->table->getNextSibling(child)) {
        if (!seen.insert(child).second) __builtin_trap();
        if (child->table->getParentNode(child) != node) __builtin_trap();
        if (child->table->getPreviousSibling(child) != previous) __builtin_trap();
        if (child->table->getOwnerDocument(child) != document) __builtin_trap();
        previous = child;
        stack.push_back(child);
      }
      if (node->table->getLastChild(node) != previous) __builtin_trap();
    }
  }

  std::unique_ptr<qvtest::BridgeDocument> documents_[2];
  QVDomNode* domDocuments_[2] = {};
  std::vector<Handle> handles_[2];
  bool checks_[2] = {true, true};
  bool firstFromOther_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope(&Start);
  SetParseErrorMode(kParseErrorsCollect);
  {
    Session session;
    Input input(data, size);
    session.Run(input);
  }
  ClearCollectedParseErrors();
  return 0;
}
