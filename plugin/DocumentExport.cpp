/*
 * Serves a document's node as interned MathML text, with the text's address, 0 and DOM error codes
 * sharing one integer result.
 */
#include "plugin/DocumentExport.h"

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomNode.h"
#include "core/XObject.h"
#include "format/TFmtNode.h"

intptr_t QVDocument_getMmlString(QVDomNode* document, QVDomNode* node) {
  try {
    if (!IsNodeOfDocument(document, node)) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
    TFmtNode* formatted = ToFmtNode(GetOuterOf(NodeFromInterface(node)));
    if (!formatted) return 0;
    CString text;
    formatted->WriteMathML(text, 0);
    return reinterpret_cast<intptr_t>(InternSymbol(text));
  } catch (DOMException* e) {
    // The code is read out first because Delete ends the exception object.
    const int code = e->GetCode();
    e->Delete();
    return code;
  }
}

intptr_t QVDocument_getXmlString(QVDomNode* document, QVDomNode* node) {
  return QVDocument_getMmlString(document, node);
}
