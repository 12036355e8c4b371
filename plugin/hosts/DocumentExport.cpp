#include "plugin/hosts/DocumentExport.h"

#include <new>
#include <vector>

#include "core/AddInInstances.h"
#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomNode.h"
#include "core/XObject.h"
#include "core/XTextData.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtNode.h"
#include "mathml/MathMLEntities.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlNode.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"

namespace bridge {
namespace {

// The formatted node behind a node handle; null when it is none.
TFmtNode* FormattedNodeOf(QVDomNode* node) { return ToFmtNode(GetOuterOf(NodeFromInterface(node))); }

// The formatted material a node handle stands for, in order: its formatted
// node, or, for a DOM text without one that spans formatted parts (a run
// of words and spaces), each part. Empty when it stands for none.
std::vector<TFmtNode*> FormattedMaterialOf(QVDomNode* node) {
  XObject* object = NodeFromInterface(node);
  if (TFmtNode* formatted = ToFmtNode(GetOuterOf(object))) return {formatted};
  std::vector<TFmtNode*> parts;
  if (auto* text = CheckedCast<XTextData>(object))
    for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart())
      if (TFmtNode* formatted = ToFmtNode(GetOuterOf(part))) parts.push_back(formatted);
  return parts;
}

intptr_t Interned(const CString& text) { return reinterpret_cast<intptr_t>(InternSymbol(text)); }

// A handle the entry answers, registered first.
intptr_t Answer(QVDomNode* node) {
  if (!node) return 0;
  if (!RegisterHandle(node, THandleKind::kNode)) throw std::bad_alloc();
  return reinterpret_cast<intptr_t>(node);
}

CQuorvexPlugInView* ViewOf(const TBridgeCaller& caller) {
  return caller.document ? caller.document->GetView() : nullptr;
}

}  // namespace

QVDomNode* RequireNode(QVDomNode* node) {
  if (!IsHandleOfKind(node, THandleKind::kNode)) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  return node;
}

QVDomNode* RequireNodeOfCaller(const TBridgeCaller& caller, QVDomNode* node) {
  if (!IsNodeOfDocument(caller.domDocument, RequireNode(node))) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  return node;
}

QVDomNode* RequireDocument(QVDomNode* document) {
  if (RequireNode(document)->table->getNodeType(document) != QV_DOM_DOCUMENT_NODE)
    ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  return document;
}

intptr_t GetTexString(const TBridgeCaller& caller, QVDomNode*, QVDomNode* node) {
  const std::vector<TFmtNode*> material = FormattedMaterialOf(RequireNodeOfCaller(caller, node));
  if (material.empty()) return 0;
  CString text;
  int column = 0;
  for (TFmtNode* formatted : material) formatted->WriteLaTeX(text, column);
  return Interned(text);
}

intptr_t GetMmlString(const TBridgeCaller& caller, QVDomNode*, QVDomNode* node) {
  const std::vector<TFmtNode*> material = FormattedMaterialOf(RequireNodeOfCaller(caller, node));
  if (material.empty()) return 0;
  CString text;
  for (TFmtNode* formatted : material) formatted->WriteMathML(text, 0);
  // Add-ins hand it to XML parsers of their own.
  return Interned(MathMLWithCharacterReferences(text));
}

// The TeX is read in the scope of the document it is made for (an add-in
// that turned its ownership check off may name another instance's): that
// document's definitions, its address's rights. A document that no live
// plug-in document shows gets nothing.
intptr_t CreateFromTexString(const TBridgeCaller& caller, QVDomNode* document, const char* text) {
  XDocument* owner = XDocument::FromInterface(RequireDocument(document));
  if (!text || !owner) return 0;
  CQuorvexPlugInDocument* scope = caller.domDocument == document ? caller.document : nullptr;
  if (!scope) {
    auto* table = reinterpret_cast<const QVDomDocumentTable*>(document->table);
    if (QVDomNode* element = table->getDocumentElement(document))
      scope = FindLiveDocumentOf(dynamic_cast<IFmtDocument*>(FormattedNodeOf(element)));
  }
  if (!scope || !scope->GetTree()) return 0;
  TFmtNode* node = ParseTeXString(text, scope->GetTree()->GetDocument());
  if (!node) return 0;
  QVDomNode* handle = InterfaceFromNode(node);
  owner->AddDetachedNode(handle);
  return Answer(handle);
}

intptr_t CreateFromMmlString(const TBridgeCaller&, QVDomNode* document, const char* text) {
  XDocument* owner = XDocument::FromInterface(RequireDocument(document));
  if (!text || !owner) return 0;
  TMmlNode* root = ParseInlineMathML(owner, text);
  return root ? Answer(InterfaceFromNode(root)) : 0;
}

// The view keeps its scroll target as a plain pointer until it paints, and
// an add-in may delete the node before then: the paint that scrolls
// follows at once, so the target never outlives the call.
intptr_t ScrollToNode(const TBridgeCaller& caller, QVDomNode*, QVDomNode* node) {
  CQuorvexPlugInView* view = ViewOf(caller);
  if (!view || !view->m_hWnd) return 0;
  view->SetScrollTarget(FormattedNodeOf(RequireNodeOfCaller(caller, node)), TRUE);
  view->Invalidate(TRUE);
  view->UpdateWindow();
  return 0;
}

intptr_t Invalidate(const TBridgeCaller& caller, QVDomNode*) {
  CQuorvexPlugInView* view = ViewOf(caller);
  if (view && view->m_hWnd) view->Invalidate(TRUE);
  return 0;
}

intptr_t RecomposeAndRedraw(const TBridgeCaller& caller, QVDomNode*) {
  if (CQuorvexPlugInView* view = ViewOf(caller)) view->RecomposeAndRedraw();
  return 0;
}

intptr_t RecomposeAndRedrawNode(const TBridgeCaller& caller, QVDomNode* document, QVDomNode*) {
  return RecomposeAndRedraw(caller, document);
}

intptr_t GetOwnershipCheck(const TBridgeCaller& caller, QVDomNode*) {
  return caller.record ? caller.record->GetOwnershipCheck() : 0;
}

intptr_t SetOwnershipCheck(const TBridgeCaller& caller, QVDomNode*, int32_t flag) {
  if (caller.record) caller.record->SetOwnershipCheck(flag);
  return 0;
}

intptr_t GetDocumentNode(const TBridgeCaller& caller, QVDomImplementation* implementation) {
  if (implementation && !IsHandleOfKind(implementation, THandleKind::kImplementation))
    ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  return Answer(caller.domDocument);
}

}  // namespace bridge
