#include "format/TFmtDocumentScope.h"

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"

namespace {

// A document's table: small, as the document's own names are few.
constexpr unsigned kDocumentBuckets = 31;

}  // namespace

TFmtDocumentScope::TFmtDocumentScope()
    : m_table(std::make_unique<TSymbolTable>(kDocumentBuckets, GetGlobalSymbolTable())) {}

TFmtDocumentScope::~TFmtDocumentScope() = default;

TProperty* TFmtDocumentScope::GetSymbolProperty(const char* text, const char* key) {
  return text && key ? m_table->GetProperty(text, key) : nullptr;
}

const char* TFmtDocumentScope::SetSymbolProperty(const char* text, const char* key, TProperty* value) {
  if (!text || !key) {
    delete value;
    return nullptr;
  }
  return m_table->SetProperty(text, key, value);
}

// A label is the "_LABEL" property of its name in the document's table,
// referring to the target node.
void TFmtDocumentScope::DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode*) {
  if (!labelNode || !target || !labelNode->GetSequenceText()) return;
  m_table->SetProperty(labelNode->GetSequenceText(), g_symLABEL, new TNodeProperty(target, FALSE));
}

TFmtNode* TFmtDocumentScope::FindLabel(const char* name) {
  auto* label = name ? dynamic_cast<TNodeProperty*>(m_table->GetProperty(name, g_symLABEL)) : nullptr;
  return label ? CheckedCast<TFmtNode>(label->m_node) : nullptr;
}

void TFmtDocumentScope::AddPageStart(TFmtNode* breakNode) { m_pageStarts.push_back(breakNode); }

int TFmtDocumentScope::GetPageCount() { return int(m_pageStarts.size()); }

TFmtNode* TFmtDocumentScope::GetPageStartNode(int page) {
  return page >= 1 && page <= int(m_pageStarts.size()) ? m_pageStarts[size_t(page - 1)] : nullptr;
}

void TFmtDocumentScope::SetPageSize(int width, int height) {
  m_pageWidth = width;
  m_pageHeight = height;
}

COLORREF TFmtDocumentScope::GetPageColor(BOOL* isSet) {
  if (isSet) *isSet = m_pageColorSet;
  return m_pageColor;
}

void TFmtDocumentScope::SetPageColor(COLORREF color) {
  m_pageColor = color;
  m_pageColorSet = TRUE;
}

int TFmtDocumentScope::SetRecomposeMode(int mode) {
  const int previous = m_recomposeMode;
  m_recomposeMode = mode;
  return previous;
}
