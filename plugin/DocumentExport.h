// The document operations through which a page's add-ins and scripts ask
// for a node of the shown document as text. Each checks that the node is
// of the caller's document (always, whatever the ownership check says) and
// never lets an exception out: a DOM error is answered as its negative
// code.
#pragma once

#include <cstdint>

#include "core/DomInterface.h"

// The node's MathML, as the formatted node writes it at indent 0 without a
// math element around it: the address of an interned copy of the text
// (the same address for the same text; it lives as long as the symbol
// table), or 0 when the node is no formatted node (a node of a MathML
// tree, an attribute). DOM_WRONG_DOCUMENT_ERR (-4) when the node is not of
// the document, or either is null.
intptr_t QVDocument_getMmlString(QVDomNode* document, QVDomNode* node);
// The same text as QVDocument_getMmlString.
intptr_t QVDocument_getXmlString(QVDomNode* document, QVDomNode* node);
