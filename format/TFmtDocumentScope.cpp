#include "format/TFmtDocumentScope.h"

#include <algorithm>
#include <cstdint>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TMediaFiles.h"
#include "format/TPictureStore.h"
#include "tex/TTexLoadState.h"

namespace {

// A document's table: small, as the document's own names are few.
constexpr unsigned kDocumentBuckets = 31;

}  // namespace

TFmtDocumentScope::TFmtDocumentScope()
    : m_table(std::make_shared<TSymbolTable>(kDocumentBuckets, GetGlobalSymbolTable())),
      m_contentLoad(std::make_unique<TTexLoadState>()) {}

// A pop-up may keep the table a while longer: it must not find labels
// that point into a body that went with the document.
TFmtDocumentScope::~TFmtDocumentScope() { ClearLabels(); }

void TFmtDocumentScope::LookUpNamesThrough(std::shared_ptr<TSymbolTable> opener) {
  if (!opener) return;
  ClearLabels();
  m_opener = std::move(opener);
  m_table = std::make_shared<TSymbolTable>(kDocumentBuckets, m_opener.get());
}

void TFmtDocumentScope::BeginContentLoad() { m_contentLoad = std::make_unique<TTexLoadState>(); }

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
// and the node that shows its number under "_NUMBER".
void TFmtDocumentScope::DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode* numberNode) {
  if (!labelNode || !target || !labelNode->GetSequenceText()) return;
  // Only this defines the property, so a name that has it is listed already:
  // no search of the list for each label.
  const bool listed = m_table->GetProperty(labelNode->GetSequenceText(), g_symLABEL) != nullptr;
  const char* name = m_table->SetProperty(labelNode->GetSequenceText(), g_symLABEL, new TNodeProperty(target, FALSE));
  if (numberNode) m_table->SetProperty(name, g_symNUMBER, new TNodeProperty(numberNode, FALSE));
  if (name && !listed) m_labelNames.push_back(name);
}

void TFmtDocumentScope::ClearLabels() {
  for (const char* name : m_labelNames) {
    m_table->RemoveProperty(name, g_symLABEL);
    m_table->RemoveProperty(name, g_symNUMBER);
  }
  m_labelNames.clear();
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

BOOL TFmtDocumentScope::IsWithinPage(int page, int y) {
  if (page > GetPageCount()) return TRUE;
  // In 64 bits: a page may start as low as the int range goes.
  return int64_t(y) >= int64_t(GetPageTop(page)) - m_pageHeight ? TRUE : FALSE;
}

int TFmtDocumentScope::GetPageTop(int page) {
  TFmtNode* start = GetPageStartNode(page);
  return start ? start->GetY() : 0;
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

// A request merges with the pending mode: 0 and 3 always hold, anything
// holds over 0, 3 stays, and 1 with 2 (changed nodes and skipped ones)
// asks for everything.
int TFmtDocumentScope::SetRecomposeMode(int mode) {
  const int previous = m_recomposeMode;
  if (mode == previous) return previous;
  if (mode == 0 || mode == 3 || previous == 0)
    m_recomposeMode = mode;
  else
    m_recomposeMode = 3;
  return previous;
}

std::shared_ptr<TPictureStore> TFmtDocumentScope::GetPictureStore() {
  if (!m_pictures) m_pictures = std::make_shared<TPictureStore>();
  return m_pictures;
}

std::shared_ptr<TMediaFiles> TFmtDocumentScope::GetMediaFiles() {
  if (!m_mediaFiles) m_mediaFiles = std::make_shared<TMediaFiles>();
  return m_mediaFiles;
}
