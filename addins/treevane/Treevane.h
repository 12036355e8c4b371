// The add-in's dialogs: the explorer of the document tree, the node panel
// that supplies a node to insert, and the info dialog that shows a text.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "addins/treevane/Wrappers.h"
#include "platform/CDialog.h"
#include "platform/ComboBox.h"
#include "platform/ListBox.h"
#include "platform/TreeView.h"

namespace treevane {

// Shows the message box of a DOM error code (strings 1 to 10 for -1 to
// -10, string 11 for any other code).
void ShowDOMError(intptr_t code);

// The kinds a node panel creates and the control sequences of "argumented".
const std::vector<std::string>& NodeKinds();
const std::vector<std::string>& ControlSequences();

// The XML text of a node and its subtree: names as the host gives them;
// text, and attribute values with their quotes, escaped.
std::string WriteNodeXml(DOMNode* node);

class CExplorerDialog;

class CNodePanelDialog : public CDialog {
 public:
  CNodePanelDialog(std::vector<DOMNode*>* recycled, CExplorerDialog* explorer);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void UpdateValueControls();
  DOMNode* CreateChosen();

  int m_mode = 0;  // 0 create a node, 1 pick a recycled node
  std::vector<DOMNode*>* m_recycled;
  CExplorerDialog* m_explorer;
};

class CInfoDialog : public CDialog {
 public:
  explicit CInfoDialog(const char* text);
  BOOL OnInitDialog() override;
  // The text with every line ended by CR LF and lone CRs dropped.
  static std::string WithLineEnds(const std::string& text);

 private:
  std::string m_text;
};

class CExplorerDialog : public CDialog {
 public:
  explicit CExplorerDialog(QAInstance* instance);
  ~CExplorerDialog() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnContextMenu(CWnd* wnd, POINT point) override;

  DOMDocument* Document() const { return m_document; }
  // The node panel's OK: the node it chose, or none; whether it came from
  // the recycled list.
  void HandOver(DOMNode* node, bool recycled) {
    m_handed = node;
    m_handedRecycled = recycled;
  }

 private:
  DOMNode* SelectedNode();
  void FillTree(DOMNode* node, HTREEITEM parent);
  void RebuildTree(DOMNode* show);
  void Finish(DOMNode* node);
  HMENU BuildNodeMenu(DOMNode* node);
  void InsertFromPanel(UINT command);
  void Run(UINT command);

  QAInstance* m_instance;
  CTreeCtrl m_tree;
  std::vector<DOMNode*> m_recycled;
  std::unordered_map<HTREEITEM, DOMNode*> m_items;
  std::unordered_map<DOMNode*, HTREEITEM> m_firstItem;  // the first item of each node
  DOMDocument* m_document = nullptr;
  DOMNode* m_clipboard = nullptr;
  DOMNode* m_handed = nullptr;
  bool m_handedRecycled = false;
};

}  // namespace treevane
