#include "format/CLiveContent.h"

#include <algorithm>

#include "core/SymbolTable.h"
#include "format/TFmtContentNode.h"

IMPLEMENT_DYNCREATE(CLiveContent, CObject)

CLiveContent::~CLiveContent() {
  TFmtContentNode* primary = m_primary;
  m_primary = nullptr;
  while (!m_nodes.empty()) m_nodes.front()->SourceGone(this);
  if (primary && !primary->GetParent()) TFmtNode::DeleteNode(primary);
}

TFmtContentNode* CLiveContent::CreateContentNode(BOOL ownsSource) {
  auto* node = new TFmtContentNode(this);
  node->SetOwnsSource(ownsSource);
  return node;
}

TFmtContentNode* CLiveContent::GetPrimaryNode() {
  if (m_primary) return m_primary;
  m_primary = new TFmtContentNode;
  m_primary->SetSource(this);
  return m_primary;
}

// A primary node made late stands where one made with the source would.
void CLiveContent::AttachNode(TFmtContentNode* node) {
  if (!node) return;
  if (node == m_primary)
    m_nodes.push_back(node);
  else
    m_nodes.insert(m_nodes.begin(), node);
}

// A primary node that leaves the source is the source's no longer: it is
// being deleted, or whoever moved it to another source keeps it.
void CLiveContent::DetachNode(TFmtContentNode* node) {
  auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
  if (found != m_nodes.end()) m_nodes.erase(found);
  if (node == m_primary) m_primary = nullptr;
}

BOOL CLiveContent::IsKindOf(const char* name) { return name && name == InternSymbol("CLiveContent"); }

void CLiveContent::GetText(CString& text) {
  CString auxiliary("String");
  WriteLinear(auxiliary, text);
}
