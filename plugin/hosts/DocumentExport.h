// The document operations of the host table (the QVDocument entries): a
// node of the shown document as LaTeX or MathML text, new content read from
// TeX or MathML text, scrolling to a node, redrawing and recomposing the
// view, and the instance's ownership check. Each is the core of its entry:
// the bridge's frame (plugin/hosts/DomBridge.h) finds the caller, catches what
// is thrown and turns DOM errors into their codes.
//
// Node arguments are checked always, whatever the ownership check says: a
// node that is not a live node handle of the caller's document gives -4.
// Text results are interned: the same address for the same text, valid
// for as long as the symbol table lives (add-ins rely on them lasting
// until the plug-in is unloaded). Without a view the view operations do
// nothing and answer 0.
#pragma once

#include <cstdint>

#include "core/AddInInterface.h"

struct TBridgeCaller;

namespace bridge {

// The node's LaTeX, or its MathML at indent 0 (the XML form is the same);
// 0 when the node is no formatted node. The document argument is not used.
intptr_t GetTexString(const TBridgeCaller& caller, QVDomNode* document, QVDomNode* node);
intptr_t GetMmlString(const TBridgeCaller& caller, QVDomNode* document, QVDomNode* node);

// New content, a detached node of the document given (which must be a live
// document handle, else -4): TeX read with the caller's document as the
// reader's document, or MathML read for the document. 0 for a null text or
// when nothing was read.
intptr_t CreateFromTexString(const TBridgeCaller& caller, QVDomNode* document, const char* text);
intptr_t CreateFromMmlString(const TBridgeCaller& caller, QVDomNode* document, const char* text);

// The view: the node becomes the view's scroll target (a node that is no
// formatted node clears it) and the view is redrawn; the whole view redrawn;
// the whole document recomposed and redrawn (the node is not used).
intptr_t ScrollToNode(const TBridgeCaller& caller, QVDomNode* document, QVDomNode* node);
intptr_t Invalidate(const TBridgeCaller& caller, QVDomNode* document);
intptr_t RecomposeAndRedraw(const TBridgeCaller& caller, QVDomNode* document);
intptr_t RecomposeAndRedrawNode(const TBridgeCaller& caller, QVDomNode* document, QVDomNode* node);

// The instance's ownership check; 0 for a caller without an instance.
intptr_t GetOwnershipCheck(const TBridgeCaller& caller, QVDomNode* document);
intptr_t SetOwnershipCheck(const TBridgeCaller& caller, QVDomNode* document, int32_t flag);

// The caller's document handle, for a null or a live implementation handle.
intptr_t GetDocumentNode(const TBridgeCaller& caller, QVDomImplementation* implementation);

// The handle checks the entries share; each raises -4 on failure.
// A live node handle (not null).
QVDomNode* RequireNode(QVDomNode* node);
// A live node handle of the caller's document.
QVDomNode* RequireNodeOfCaller(const TBridgeCaller& caller, QVDomNode* node);
// A live handle of a document node.
QVDomNode* RequireDocument(QVDomNode* document);

}  // namespace bridge
