#include "format/RuntimeValues.h"

#include <unordered_set>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "platform/ResetRegistry.h"

namespace {

std::unordered_set<const char*>& NameSet() {
  static std::unordered_set<const char*> names;
  return names;
}

void ForgetNamesWithValues() { NameSet().clear(); }

// The interned names some document has held a value of: a filter only, so
// that a word whose name never had one does not look for its document. It
// lets go of its names whenever names are forgotten, so that it never holds
// a name that went (a later name could reuse its address) and does not grow
// from one read to the next in a process that forgets the names of each.
std::unordered_set<const char*>& NamesWithValues() {
  static const bool registered = [] {
    qv::RegisterReset("run-time value names", ForgetNamesWithValues);
    RegisterSymbolTableReset("run-time value names", ForgetNamesWithValues, true);
    return true;
  }();
  (void)registered;
  return NameSet();
}

}  // namespace

TFmtAnswerNode::TFmtAnswerNode(const char* text) : m_storage(text ? text : "") { ReferToText(m_storage.c_str()); }

TFmtAnswerNode::TFmtAnswerNode(const TFmtAnswerNode& source)
    : TFmtSequenceNode(source, WithoutText{}), m_storage(source.m_storage) {
  ReferToText(m_storage.c_str());
}

XObject* TFmtAnswerNode::Clone() const { return new TFmtAnswerNode(*this); }

TFmtAnswerNode* TFmtAnswerNode::Duplicate() { return static_cast<TFmtAnswerNode*>(Clone()); }

void SetRuntimeValue(IFmtDocument* document, const char* name, TFmtNode* value) {
  if (!document || !name || !*name) {
    TFmtNode::DeleteNode(value);
    return;
  }
  const char* interned = InternSymbol(name);
  if (value) NamesWithValues().insert(interned);
  document->SetSymbolProperty(interned, g_symRUNTIMEVALUE, value ? new TNodeProperty(value) : nullptr);
}

void SetRuntimeText(IFmtDocument* document, const char* name, const char* text) {
  SetRuntimeValue(document, name, new TFmtAnswerNode(text));
}

bool MayHaveRuntimeValue(const char* name) { return name && NamesWithValues().count(name) != 0; }

TFmtNode* GetRuntimeValue(IFmtDocument* document, const char* name) {
  if (!document || !MayHaveRuntimeValue(name)) return nullptr;
  auto* value = dynamic_cast<TNodeProperty*>(document->GetSymbolProperty(name, g_symRUNTIMEVALUE));
  return value ? CheckedCast<TFmtNode>(value->m_node) : nullptr;
}

IFmtDocument* DocumentOfNode(TFmtNode* node) { return node ? dynamic_cast<IFmtDocument*>(node->GetRoot()) : nullptr; }
