// The explorer: the live document as a tree of DOM nodes, with a context
// menu of DOM edits, a clipboard of one node, and views of a node's LaTeX,
// MathML and XML text. Every edit goes to the plug-in's document through
// the wrappers; the plug-in then recomposes and the tree is built again.
#include <cstdio>
#include <utility>

#include "addins/treevane/Treevane.h"
#include "platform/Menu.h"

namespace treevane {
namespace {

// Turns right-clicks on the document tree into DOM edits and text views. OnContextMenu selects the
// item hit and shows a menu; the chosen id returns through OnCommand to Run, which acts on the
// node behind the selection. Inserting commands take a detour through InsertFromPanel, where a
// modal panel leaves its node in m_handed. Edits of the tree end in Finish, which rebuilds the
// items and both item maps, so an HTREEITEM must not be kept across it. Detached nodes wait in
// m_recycled or m_clipboard as bare pointers; the wrapper cache owns them.
enum Command : UINT {
  kAttribute = 100,
  kInsertBefore = 201,
  kReplaceChild = 202,
  kRemoveChild = 203,
  kAppendChild = 204,
  kCloneNode = 205,
  kRecompose = 301,
  kRecomposeToNode = 302,
  kScrollToNode = 303,
  kInvalidate = 304,
  kGetLatex = 305,
  kGetMathML = 306,
  kGetXml = 307,
  kCut = 400,
  kCopy = 401,
  kPaste = 402,
  kHighlight = 403,
  kAbout = 500,
};

// Lists the ids one by one because they have gaps: 203 is a command, 206 is not. OnCommand leaves
// every id refused here to CDialog, so a new menu entry must be added here as well as to the enum.
bool IsCommand(UINT id) {
  switch (id) {
    case kAttribute: case kInsertBefore: case kReplaceChild: case kRemoveChild: case kAppendChild: case kCloneNode:
    case kRecompose: case kRecomposeToNode: case kScrollToNode: case kInvalidate: case kGetLatex: case kGetMathML:
    case kGetXml: case kCut: case kCopy: case kPaste: case kHighlight: case kAbout:
      return true;
  }
  return false;
}

// Runs a guarded DOM edit: a DOMException is shown and deleted; false then.
template <class F>
bool Guarded(F&& edit) {
  // DOM errors are thrown as pointers, hence the catch by pointer. Other exceptions pass through
  // to the caller.
  try {
    edit();
    return true;
  } catch (DOMException* e) {
    // The code is copied out before Delete, since the exception object may not be read afterwards.
    intptr_t code = e->m_code;
    e->Delete();
    ShowDOMError(code);
    return false;
  }
}

void AppendEscaped(std::string* out, const char* text, bool attribute) {
  // A null text appends nothing, the same as an empty one.
  for (const char* p = text; p && *p; ++p) {
    switch (*p) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      // A double quote would end an attribute value early, so it is escaped there only: a"b
      // becomes a&quot;b in an attribute and stays a"b in text.
      case '"':
        if (attribute) {
          *out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: *out += *p;
    }
  }
}

}  // namespace

void ShowDOMError(intptr_t code) {
  UINT id = code <= -1 && code >= -10 ? UINT(-code) : 11;
  CString text;
  // Used when the string resource cannot be loaded, so the user still gets a message.
  if (!text.LoadString(id)) text = "An unexpected error has occured during the operation.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
}

std::string WriteNodeXml(DOMNode* root) {
  std::string out;
  // Entered nodes and the end tags still to write, on a stack of our own:
  // a tree built through the DOM may be as deep as it is long.
  struct Step {
    DOMNode* node;
    std::string endTag;  // empty: the node is still to be entered
  };
  // Last in, first out: for a node a with children b and c the stack holds the end tag of a, then
  // c, then b on top, which writes a, b, c and the end of a in document order.
  std::vector<Step> stack;
  if (root) stack.push_back({root, {}});
  while (!stack.empty()) {
    // The step is moved out before the pop, because the pushes below may reallocate the vector and
    // would invalidate a reference into it.
    Step step = std::move(stack.back());
    stack.pop_back();
    // An end tag is never empty, even for a node without a name (it is then "</>" and a line
    // feed), so emptiness is a reliable mark for a node still to be entered.
    if (!step.endTag.empty()) {
      out += step.endTag;
      continue;
    }
    DOMNode* node = step.node;
    // Text nodes are written as an element called text, whatever name the host gives them; a null
    // name counts as empty.
    std::string tag = node->getNodeType() == QV_DOM_TEXT_NODE ? std::string("text") : std::string(node->getNodeName() ? node->getNodeName() : "");
    out += "<" + tag;
    if (DOMNamedNodeMap* attributes = node->getAttributes()) {
      int n = attributes->getLength();
      for (int i = 0; i < n; ++i) {
        DOMNode* a = attributes->item(i);
        if (!a) continue;
        const char* name = a->getNodeName();
        out += " ";
        out += name ? name : "";
        out += "=\"";
        AppendEscaped(&out, a->getNodeValue(), true);
        out += "\"";
      }
    }
    out += ">\n";
    if (const char* value = node->getNodeValue()) {
      AppendEscaped(&out, value, false);
      out += "\n";
    }
    // Pushed before the children, so that it is popped only after their whole subtrees are
    // written.
    stack.push_back({nullptr, "</" + tag + ">\n"});
    if (node->hasChildNodes()) {
      DOMNodeList* children = node->getChildNodes();
      int n = children ? children->getLength() : 0;
      for (int i = n - 1; i >= 0; --i)
        if (DOMNode* child = children->item(i)) stack.push_back({child, {}});
    }
  }
  return out;
}

CExplorerDialog::CExplorerDialog(QAInstance* instance) : CDialog(129), m_instance(instance) {}

CExplorerDialog::~CExplorerDialog() = default;

BOOL CExplorerDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(1000, this);
  // Evaluate opens the dialog only after the host has answered a document handle above zero, which
  // is why the wrapper is used without a null check.
  m_document = Cache()->GetDocumentWrapper(m_instance);
  // The explorer moves nodes between documents' owners as the user asks;
  // the host still checks every handle it is given.
  m_document->setOwnershipCheck(false);
  RebuildTree(nullptr);
  return TRUE;
}

// Null when nothing is selected and also when the root item is, since RebuildTree does not enter
// the root in m_items.
DOMNode* CExplorerDialog::SelectedNode() {
  HTREEITEM item = m_tree.GetSelectedItem();
  auto found = item ? m_items.find(item) : m_items.end();
  return found == m_items.end() ? nullptr : found->second;
}

// Walks the subtree depth first with its own stack, so that deep documents do not use up the call
// stack. A null node adds nothing.
void CExplorerDialog::FillTree(DOMNode* node, HTREEITEM parent) {
  std::vector<std::pair<DOMNode*, HTREEITEM>> pending;
  if (node) pending.push_back({node, parent});
  while (!pending.empty()) {
    auto [n, under] = pending.back();
    pending.pop_back();
    const char* name = n->getNodeName();
    const char* value = n->getNodeValue();
    HTREEITEM item = m_tree.InsertItem(name ? name : "", under);
    m_items[item] = n;
    // Only the name item is entered here, not the value item below, so Finish scrolls to the line
    // with the node's name.
    m_firstItem.emplace(n, item);
    HTREEITEM childrenUnder = item;
    if (value) {
      // The value gets an item of its own under the name, and any children hang below that value
      // item. Both items map to the same node, so a command works on either.
      childrenUnder = m_tree.InsertItem(value, item);
      m_items[childrenUnder] = n;
    }
    if (!n->hasChildNodes()) continue;
    DOMNodeList* children = n->getChildNodes();
    int count = children ? children->getLength() : 0;
    // Pushed last first, so the children are taken, and inserted as last
    // children, in their order.
    for (int i = count - 1; i >= 0; --i)
      if (DOMNode* child = children->item(i)) pending.push_back({child, childrenUnder});
  }
}

void CExplorerDialog::RebuildTree(DOMNode* show) {
  // The maps are emptied together with the control: their keys are item handles that die here, and
  // a later item could reuse one.
  m_tree.DeleteAllItems();
  m_items.clear();
  m_firstItem.clear();
  const char* name = m_document->getNodeName();
  // The root item stands for the document itself and stays out of m_items, so no context menu
  // opens on it.
  HTREEITEM root = m_tree.InsertItem(name ? name : "");
  FillTree(m_document->getFirstChild(), root);
  if (!show) return;
  auto found = m_firstItem.find(show);
  // The node is scrolled into view but not selected. A node that is no longer in the tree, such as
  // one just replaced, is simply not found.
  if (found != m_firstItem.end()) m_tree.EnsureVisible(found->second);
}

// Recomposition comes first, so the tree is read from the document as it stands afterwards. The
// argument only decides what is scrolled into view.
void CExplorerDialog::Finish(DOMNode* node) {
  m_document->recomposeAndRedraw();
  RebuildTree(node);
}

void CExplorerDialog::OnContextMenu(CWnd*, POINT point) {
  if (!m_tree.GetSafeHwnd()) return;
  // The hit test needs tree coordinates while TrackPopupMenu needs screen coordinates, so a copy
  // is converted and the original kept.
  POINT inTree = point;
  ::ScreenToClient(m_tree.GetSafeHwnd(), &inTree);
  HTREEITEM item = m_tree.HitTest(inTree);
  auto found = item ? m_items.find(item) : m_items.end();
  if (found == m_items.end()) return;
  // Run works on the selection, not on the item clicked, so the two must be made the same before
  // the menu opens.
  m_tree.SelectItem(item);
  HMENU menu = BuildNodeMenu(found->second);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, GetSafeHwnd(), nullptr);
  // Destroying the main menu also destroys the submenus attached to it.
  DestroyMenu(menu);
}

HMENU CExplorerDialog::BuildNodeMenu(DOMNode* node) {
  HMENU attributes = CreatePopupMenu();
  // Nodes without an attribute map get an empty submenu. The map is read afresh for each menu, so
  // attributes set since the last rebuild are shown.
  if (DOMNamedNodeMap* map = node->getAttributes()) {
    int n = map->getLength();
    for (int i = 0; i < n; ++i) {
      DOMNode* a = map->item(i);
      if (!a) continue;
      const char* name = a->getNodeName();
      const char* value = a->getNodeValue();
      std::string text = std::string(name ? name : "") + "=" + (value ? value : "");
      AppendMenu(attributes, MF_STRING, kAttribute, text.c_str());
    }
  }
  HMENU operations = CreatePopupMenu();
  AppendMenu(operations, MF_STRING, kInsertBefore, "Insert before ...");
  AppendMenu(operations, MF_STRING, kReplaceChild, "Replace child ...");
  AppendMenu(operations, MF_STRING, kRemoveChild, "Remove child");
  AppendMenu(operations, MF_STRING, kAppendChild, "Append child ...");
  AppendMenu(operations, MF_STRING, kCloneNode, "Clone node");
  HMENU document = CreatePopupMenu();
  AppendMenu(document, MF_STRING, kRecompose, "Recompose");
  AppendMenu(document, MF_STRING, kRecomposeToNode, "Recompose to node");
  AppendMenu(document, MF_STRING, kScrollToNode, "Scroll to node");
  AppendMenu(document, MF_STRING, kInvalidate, "Invalidate");
  AppendMenu(document, MF_SEPARATOR, 0, nullptr);
  AppendMenu(document, MF_STRING, kGetLatex, "Get LaTeX");
  AppendMenu(document, MF_STRING, kGetMathML, "Get MathML");
  AppendMenu(document, MF_STRING, kGetXml, "Get XML");
  HMENU main = CreatePopupMenu();
  AppendMenu(main, MF_STRING, kHighlight, "Highlight");
  AppendMenu(main, MF_SEPARATOR, 0, nullptr);
  AppendMenu(main, MF_POPUP, reinterpret_cast<UINT_PTR>(attributes), "Attributes");
  AppendMenu(main, MF_POPUP, reinterpret_cast<UINT_PTR>(operations), "Operations");
  AppendMenu(main, MF_POPUP, reinterpret_cast<UINT_PTR>(document), "Document");
  AppendMenu(main, MF_SEPARATOR, 0, nullptr);
  AppendMenu(main, MF_STRING, kCut, "Cut");
  AppendMenu(main, MF_STRING, kCopy, "Copy");
  AppendMenu(main, MF_STRING, kPaste, "Paste");
  AppendMenu(main, MF_SEPARATOR, 0, nullptr);
  AppendMenu(main, MF_STRING, kAbout, "About ...");
  return main;
}

BOOL CExplorerDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Menu commands arrive with a zero lParam, whereas control notifications carry a window handle
  // there. Everything that is not ours, such as OK and Cancel, goes to the base class.
  if (lParam != 0 || !IsCommand(id)) return CDialog::OnCommand(wParam, lParam);
  Run(id);
  return TRUE;
}

void CExplorerDialog::InsertFromPanel(UINT command) {
  // Cleared first, so that a cancelled panel cannot leave the node of an earlier round to be
  // inserted.
  m_handed = nullptr;
  m_handedRecycled = false;
  CNodePanelDialog panel(&m_recycled, this);
  if (panel.DoModal() != IDOK || !m_handed) return;
  DOMNode* handed = std::exchange(m_handed, nullptr);
  // A recycled node that does not arrive in the document goes back to the
  // end of the list rather than being lost.
  auto keep = [&] {
    if (m_handedRecycled) m_recycled.push_back(handed);
  };
  DOMNode* node = SelectedNode();
  // Appending uses the selected node itself as the parent; inserting and replacing need the parent
  // of the selected node and are given up without one.
  DOMNode* parent = node && command != kAppendChild ? node->getParentNode() : nullptr;
  if (!node || (command != kAppendChild && !parent)) {
    keep();
    return;
  }
  bool done = Guarded([&] {
    if (command == kInsertBefore) {
      parent->insertBefore(handed, node);
    } else if (command == kReplaceChild) {
      // The replaced node joins the recycled nodes.
      if (DOMNode* replaced = parent->replaceChild(handed, node)) m_recycled.push_back(replaced);
    } else {
      node->appendChild(handed);
    }
  });
  if (!done) keep();
  // Runs after a refused edit too, so the tree again matches the document in either case.
  Finish(node);
}

void CExplorerDialog::Run(UINT command) {
  if (command == kInsertBefore || command == kReplaceChild || command == kAppendChild) {
    InsertFromPanel(command);
    return;
  }
  DOMNode* node = SelectedNode();
  if (!node) return;
  switch (command) {
    case kRemoveChild:
    case kCut: {
      // A node without a parent cannot be taken out, so the command ends here.
      DOMNode* parent = node->getParentNode();
      if (!parent) return;
      DOMNode* removed = nullptr;
      if (!Guarded([&] { removed = parent->removeChild(node); })) return;
      // Cut and remove differ only in where the detached node goes. A cut overwrites whatever the
      // clipboard held before.
      if (command == kCut)
        m_clipboard = removed;
      else if (removed)
        m_recycled.push_back(removed);
      Finish(parent);
      return;
    }
    case kCloneNode:
      Guarded([&] {
        // The deep copy goes to the recycled list, from which the node panel can insert it. The
        // document is unchanged, so no Finish is needed.
        if (DOMNode* clone = node->cloneNode(true)) m_recycled.push_back(clone);
      });
      return;
    case kCopy:
      // If cloning throws, the assignment does not happen and the previous clipboard node stays.
      Guarded([&] { m_clipboard = node->cloneNode(true); });
      return;
    case kPaste: {
      if (!m_clipboard) return;
      DOMNode* parent = node->getParentNode();
      if (!parent) return;
      // Pasting puts the node directly after the selected one: with children a and b and a
      // selected, it goes before b; with b selected there is no next sibling, so it is appended to
      // the parent.
      DOMNode* next = node->getNextSibling();
      DOMNode* pasted = m_clipboard;
      bool done = Guarded([&] {
        if (next)
          parent->insertBefore(pasted, next);
        else
          parent->appendChild(pasted);
      });
      // A node that did not arrive stays on the clipboard (a Cut node would
      // otherwise be lost); one that did can be pasted once.
      if (done) m_clipboard = nullptr;
      Finish(pasted);
      return;
    }
    case kHighlight:
      Guarded([&] {
        // The cast holds because WrapNode makes a DOMElement for exactly this node type.
        if (node->getNodeType() == QV_DOM_ELEMENT_NODE)
          static_cast<DOMElement*>(node)->setAttribute("is-selected", "true");
      });
      m_document->invalidate();
      return;
    case kGetLatex:
    case kGetMathML: {
      intptr_t text = command == kGetLatex ? m_document->getTexString(node) : m_document->getMmlString(node);
      // Zero means no text and a negative value is an error code; neither may be read as a
      // pointer.
      if (text <= 0) return;
      // The dialog copies the text into a string of its own.
      CInfoDialog info(reinterpret_cast<const char*>(text));
      info.DoModal();
      return;
    }
    case kGetXml: {
      std::string xml = WriteNodeXml(node);
      CInfoDialog info(xml.c_str());
      info.DoModal();
      return;
    }
  }
}

}  // namespace treevane
