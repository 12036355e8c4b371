/*
 * Joins a MathML tree to the formatted tree: the island owns the tree's root, shows it to the DOM
 * as its one child and keeps display items built from it. Each change of root ends in
 * SetMathMLRoot, which deletes the old root, adopts the new one and has RefreshMathML build the
 * display again; construction, copying and the DOM's replace and remove all go that way. A display
 * is built inside two scopes, one for the document whose tables it uses and one for the source
 * address. The functions at the end parse a file or a text into an island, or keep its display
 * alone.
 */
#include "mathml/TFmtMmlNode.h"

#include <cstring>

#include "core/DOMException.h"
#include "core/HostServices.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/RuntimeValues.h"
#include "math/TFmtDisplayMathNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLReader.h"
#include "mathml/MathMLSource.h"
#include "mathml/TMmlNode.h"
#include "mathml/TMmlTokenNodes.h"

IMPLEMENT_XTYPE(TFmtMmlNode)

void TFmtMmlNode::RegisterType(XType& t) {
  t.Describe({"TFmtMmlNode", "mathml", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtMathNode::classType,
              &XType::CreateObject<TFmtMmlNode>, &xdom::ToOwnInterface<TFmtMmlNode>, &xdom::FromOwnInterface});
}

TFmtMmlNode::TFmtMmlNode() : TFmtMmlNode(nullptr) {}

// The address is stored by the initializer, before SetMathMLRoot runs, because RefreshMathML opens
// its scope with it.
TFmtMmlNode::TFmtMmlNode(TMmlNode* root) : m_sourceUrl(ReadingSourceUrl()) { SetMathMLRoot(root); }

// The display is made anew from the copied root, so the source's display
// items are not copied.
TFmtMmlNode::TFmtMmlNode(const TFmtMmlNode& source)
    : TFmtMathNode(source, TWithoutItems{}), m_sourceUrl(source.m_sourceUrl) {
  // The copy stands in no tree yet: it shows its tree as the source does,
  // in the source's document.
  IFmtDocument* document = DocumentOfNode(const_cast<TFmtMmlNode*>(&source));
  MathMLDocumentScope scope(document ? document : GetMathMLDocument());
  // RefreshMathML finds no document for the new node and falls back to GetMathMLDocument, so the
  // scope above must already stand here.
  SetMathMLRoot(source.m_root ? source.m_root->Duplicate() : nullptr);
}

TFmtMmlNode::~TFmtMmlNode() { DeleteRoot(); }

XObject* TFmtMmlNode::Clone() const { return new TFmtMmlNode(*this); }

TFmtMmlNode* TFmtMmlNode::Duplicate() { return new TFmtMmlNode(*this); }

void TFmtMmlNode::DeleteRoot() {
  if (!m_root) return;
  TMmlNode* root = m_root;
  // Cleared first, so that a call reaching the island during the detaching finds no root instead
  // of one about to be deleted.
  m_root = nullptr;
  DetachChild(static_cast<XDomNode*>(root->GetImplementation()));
  // Through the deletion queue, so that a tree of any depth goes with
  // constant stack.
  TMmlNode::DeleteNode(root);
}

void TFmtMmlNode::SetMathMLRoot(TMmlNode* root) {
  if (!root) root = new TMmlMathNode;
  // The new root must be another node than the current one, which is deleted here before the new
  // one is adopted.
  DeleteRoot();
  m_root = root;
  auto* implementation = static_cast<XDomNode*>(root->GetImplementation());
  // A root fresh from the reader may stand on its document's list of detached nodes; the island
  // owns it from here on, so it leaves that list.
  if (XNode* node = AsXNode(implementation))
    if (XDocument* document = node->GetOwnerDocumentField()) document->RemoveDetachedNode(root->GetInterface());
  AdoptChild(implementation);
  RefreshMathML();
}

void TFmtMmlNode::RefreshMathML() {
  DeleteItems();
  if (!m_root) return;
  // An island of a document's tree shows its content through that
  // document's tables; one that a reader is making, through the document
  // being read.
  IFmtDocument* document = DocumentOfNode(this);
  MathMLDocumentScope scope(document ? document : GetMathMLDocument());
  TReadingSourceScope rights(m_sourceUrl);
  AddItem(m_root->MakeFmtNode());
}

XDomNode* TFmtMmlNode::FirstChildImpl() {
  return m_root ? static_cast<XDomNode*>(m_root->GetImplementation()) : nullptr;
}

XDomNode* TFmtMmlNode::LastChildImpl() { return FirstChildImpl(); }

XDomNode* TFmtMmlNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  TMmlNode* old = AsMathMLNode(GetOuterOf(oldChild));
  TMmlNode* replacement = newChild ? AsMathMLNode(GetOuterOf(newChild)) : nullptr;
  if (newChild && !replacement) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // A child that is not the root changes nothing and raises no error; it is simply handed back.
  if (!old || old != m_root) return oldChild;
  // The old root leaves the island without being deleted: the DOM puts it
  // on the document's list of detached nodes.
  DetachChild(static_cast<XDomNode*>(m_root->GetImplementation()));
  // With m_root null, SetMathMLRoot has nothing to delete, so the old root outlives the exchange.
  // A null replacement, as RemoveChildImpl passes, becomes an empty math element there.
  m_root = nullptr;
  SetMathMLRoot(replacement);
  return oldChild;
}

XDomNode* TFmtMmlNode::RemoveChildImpl(XDomNode* oldChild) { return ReplaceChildImpl(nullptr, oldChild); }

XDomNode* TFmtMmlNode::InsertBeforeImpl(XDomNode*, XDomNode*) { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }

XDomNode* TFmtMmlNode::AppendChildImpl(XDomNode*) { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }

void TFmtMmlNode::CheckNewChildNode(XDomNode* child) {
  if (!AsMathMLNode(GetOuterOf(child))) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

void TFmtMmlNode::FillChildList() {
  if (m_root) AddToChildList(m_root->GetInterface());
}

const char* TFmtMmlNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("replace-only");
  return TFmtMathNode::GetAttributeValue(name);
}

void TFmtMmlNode::WriteLaTeX(CString& text, int& column) {
  if (!m_root || !HoldsContentMathML(m_root)) {
    TFmtMathNode::WriteLaTeX(text, column);
    return;
  }
  std::string& out = text.str();
  const size_t start = out.size();
  out += "\\beginMathML";
  AppendMathMLSource(m_root, out);
  out += "\\end{MathML}";
  // The column counts from the last line end this call wrote; one found before START belongs to
  // earlier output. With 19 bytes after such a line end the column is 19; with none, 60 bytes
  // written from column 5 give 65.
  const size_t line = out.rfind('\n');
  column = line != std::string::npos && line >= start ? int(out.size() - line - 1) : column + int(out.size() - start);
}

TFmtMmlNode* CreateMathMLNode(XDocument* document, const char* name, FILE* file) {
  // Without a file an empty text is parsed, so the caller still gets an island.
  if (!file) return new TFmtMmlNode(ParseInlineMathML(document, ""));
  return new TFmtMmlNode(ParseMathMLStream(document, CreateXmlFileInput(name ? name : "", file)));
}

TFmtMmlNode* CreateInlineMathMLNode(XDocument* document, const char* text, const char* sourceName) {
  return new TFmtMmlNode(ParseInlineMathML(document, text, sourceName));
}

TFmtNode* CreateInlineMathMLDisplay(const char* text) {
  TMmlNode* root = ParseInlineMathML(nullptr, text);
  auto* display = new TFmtDisplayMathNode;
  // The display is built while the tree still exists; the tree then goes, so this display cannot
  // be refreshed from it later.
  display->AddItem(root->MakeFmtNode());
  TMmlNode::DeleteNode(root);
  return display;
}

namespace {

void RefreshIsland(TFmtNode* island) {
  // A node of another type is passed over.
  if (auto* node = CheckedCast<TFmtMmlNode>(island)) node->RefreshMathML();
}

}  // namespace

void InstallMathMLIslandRefresh() { SetIslandRefreshRoutine(&RefreshIsland); }
