// The node panel (a new node by kind, or a recycled one) and the info
// dialog (a node's text).
#include "addins/treevane/Treevane.h"

namespace treevane {
namespace {

// Runs two small modal dialogs. The node panel works in one of two modes, toggled by the check
// box: OnOK either builds a node with CreateChosen or takes one out of the explorer's recycled
// vector, closes the dialog, and passes the result to HandOver, which InsertFromPanel reads once
// DoModal returns. Row numbers in the combo and list boxes serve directly as indices into the
// tables and that vector, so their order must stay the same. The info dialog copies a text,
// normalises its line ends and shows it.
enum : int {
  kRecycledCheck = 1001,
  kRecycledList = 1002,
  kRemove = 1003,
  kValue = 1005,
  kKind = 1007,
  kSequence = 1008,
};

// These kinds use the value field and all become plain text nodes in CreateChosen. The match is
// exact, so "#comment" is not one of them.
bool IsTextKind(const std::string& kind) {
  for (const char* t : {"#character-data", "#text-data", "#text", "character", "sequence", "glue"})
    if (kind == t) return true;
  return false;
}

}  // namespace

CNodePanelDialog::CNodePanelDialog(std::vector<DOMNode*>* recycled, CExplorerDialog* explorer)
    : CDialog(130), m_recycled(recycled), m_explorer(explorer) {}

BOOL CNodePanelDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND kinds = ::GetDlgItem(GetSafeHwnd(), kKind);
  HWND sequences = ::GetDlgItem(GetSafeHwnd(), kSequence);
  // CB_INSERTSTRING with an explicit index keeps the table's order, which lets the selected row be
  // used later as an index into NodeKinds(). The sequences below follow the same rule.
  const auto& k = NodeKinds();
  for (size_t i = 0; i < k.size(); ++i)
    ::SendMessage(kinds, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(k[i].c_str()));
  const auto& s = ControlSequences();
  for (size_t i = 0; i < s.size(); ++i)
    ::SendMessage(sequences, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(s[i].c_str()));
  ::SendMessage(kinds, CB_SETCURSEL, 0, 0);
  ::SendMessage(sequences, CB_SETCURSEL, 0, 0);
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kRecycledList), FALSE);
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kRemove), FALSE);
  HWND list = ::GetDlgItem(GetSafeHwnd(), kRecycledList);
  // One row is added per vector entry, nameless nodes included; skipping one would shift every
  // later row against m_recycled.
  for (DOMNode* node : *m_recycled) {
    const char* name = node->getNodeName();
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
  }
  // Setting a selection by message sends no CBN_SELCHANGE, so the fields are matched to the first
  // kind here.
  UpdateValueControls();
  return TRUE;
}

void CNodePanelDialog::UpdateValueControls() {
  LRESULT chosen = ::SendDlgItemMessage(GetSafeHwnd(), kKind, CB_GETCURSEL, 0, 0);
  // Without a selection the row is -1 and the kind becomes empty, which disables both the value
  // and the sequence field.
  std::string kind = chosen >= 0 && size_t(chosen) < NodeKinds().size() ? NodeKinds()[size_t(chosen)] : "";
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kValue), IsTextKind(kind));
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kSequence), kind == "argumented");
}

BOOL CNodePanelDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  HWND dialog = GetSafeHwnd();
  if (id == kRecycledCheck && code == BN_CLICKED) {
    // The mode follows the check mark, one step each click.
    if (m_mode == 1) {
      ::EnableWindow(::GetDlgItem(dialog, kKind), TRUE);
      ::EnableWindow(::GetDlgItem(dialog, kRecycledList), FALSE);
      ::EnableWindow(::GetDlgItem(dialog, kRemove), FALSE);
      m_mode = 0;
      // Value and sequence are not simply switched on again: which of them applies depends on the
      // kind still selected.
      UpdateValueControls();
    } else {
      for (int c : {kKind, kValue, kSequence}) ::EnableWindow(::GetDlgItem(dialog, c), FALSE);
      ::EnableWindow(::GetDlgItem(dialog, kRecycledList), TRUE);
      ::EnableWindow(::GetDlgItem(dialog, kRemove), TRUE);
      m_mode = 1;
    }
    return TRUE;
  }
  if (id == kKind && code == CBN_SELCHANGE) {
    UpdateValueControls();
    return TRUE;
  }
  if (id == kRemove && code == BN_CLICKED) {
    LRESULT row = ::SendDlgItemMessage(dialog, kRecycledList, LB_GETCURSEL, 0, 0);
    if (row < 0 || size_t(row) >= m_recycled->size()) return TRUE;
    // Vector entry and list row are removed as a pair to keep their numbering equal. The node only
    // leaves the list; its wrapper stays with the cache. This takes effect at once, even if the
    // panel is then cancelled.
    m_recycled->erase(m_recycled->begin() + row);
    ::SendDlgItemMessage(dialog, kRecycledList, LB_DELETESTRING, WPARAM(row), 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Null when no kind is selected, which the explorer takes as nothing to insert. DOM errors are
// left for OnOK to catch.
DOMNode* CNodePanelDialog::CreateChosen() {
  HWND dialog = GetSafeHwnd();
  LRESULT kindRow = ::SendDlgItemMessage(dialog, kKind, CB_GETCURSEL, 0, 0);
  if (kindRow < 0 || size_t(kindRow) >= NodeKinds().size()) return nullptr;
  const std::string kind = NodeKinds()[size_t(kindRow)];
  CString value;
  GetDlgItemText(kValue, value);
  LRESULT sequenceRow = ::SendDlgItemMessage(dialog, kSequence, CB_GETCURSEL, 0, 0);
  std::string sequence = sequenceRow >= 0 && size_t(sequenceRow) < ControlSequences().size()
                             ? ControlSequences()[size_t(sequenceRow)]
                             : "";
  DOMDocument* document = m_explorer->Document();
  if (IsTextKind(kind)) return document->createTextNode(value.c_str());
  // Comments and CDATA sections start out empty, as the value field is disabled for them.
  if (kind == "#comment") return document->createComment("");
  if (kind == "#cdata-section") return document->createCDATASection("");
  // For "argumented" the chosen control sequence is the element's name; for the remaining kinds
  // the kind itself is.
  return document->createElement(kind == "argumented" ? sequence.c_str() : kind.c_str());
}

void CNodePanelDialog::OnOK() {
  HWND dialog = GetSafeHwnd();
  if (m_mode == 1) {
    LRESULT row = ::SendDlgItemMessage(dialog, kRecycledList, LB_GETCURSEL, 0, 0);
    DOMNode* picked = nullptr;
    if (row >= 0 && size_t(row) < m_recycled->size()) {
      picked = (*m_recycled)[size_t(row)];
      // The node leaves the list before it is inserted; InsertFromPanel appends it again if the
      // insertion fails.
      m_recycled->erase(m_recycled->begin() + row);
    }
    CDialog::OnOK();
    // With no row selected this hands over null and false, so the explorer changes nothing.
    m_explorer->HandOver(picked, picked != nullptr);
    return;
  }
  // Created while the controls are there; a node the document refuses to
  // make is told, and nothing is handed over.
  DOMNode* made = nullptr;
  try {
    made = CreateChosen();
  } catch (DOMException* e) {
    intptr_t code = e->m_code;
    e->Delete();
    ShowDOMError(code);
  }
  // The dialog closes even when creation failed; made is then still null.
  CDialog::OnOK();
  m_explorer->HandOver(made, false);
}

CInfoDialog::CInfoDialog(const char* text) : CDialog(131), m_text(text ? text : "") {}

// For example, "a\nb\r\nc\rd" becomes "a\r\nb\r\ncd".
std::string CInfoDialog::WithLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        out += "\r\n";
        // Skips the line feed of the pair just written; otherwise the next round would add a
        // second line end.
        ++i;
      }
      continue;  // a carriage return alone is dropped
    }
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

BOOL CInfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemText(GetSafeHwnd(), 1010, WithLineEnds(m_text).c_str());
  return TRUE;
}

}  // namespace treevane
