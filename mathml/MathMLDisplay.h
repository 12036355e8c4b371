// What the presentation elements share when they build their displays
// (MakeFmtNode): the displays of their children, the red "<null/>" that
// stands for a missing child, and the bound on how deep a display nests.
//
// The displays read children by position. Normalisation gives every
// element the children it reads, but a DOM edit after reading is shown
// without normalising again, so every reader here copes with a child that
// is missing: it shows as "<null/>", as normalisation would have filled it.
#pragma once

class CLiveContent;
class IFmtDocument;
class TFmtCompoundNode;
class TFmtNode;
class TMmlElementNode;
class TMmlNode;

// MathML levels a display shows; below that a child shows as "<null/>"
// (the MathML tree keeps everything). The reader keeps trees of up to 1000
// levels, and the formatted nodes of a level nest a few deep, which the
// layout and drawing walks take on the stack.
constexpr int kMaxMathMLDisplayDepth = 1024;

// The display of a node, one level down; "<null/>" for a null node and
// below the depth bound.
TFmtNode* MakeChildFmt(TMmlNode* child);
// The live expression of a node (TMmlNode::MakeMarkup), one level down on
// the same count as the displays; for a null node and below the depth
// bound, the expression that shows "<null/>" (in OWNER's document).
CLiveContent* MakeChildMarkup(TMmlNode* child, TMmlNode* owner);
// The display of the element's child at the index, or "<null/>" when the
// element has no such child.
TFmtNode* MakeChildFmtAt(TMmlElementNode* element, int index);
// Appends the display of every child, in order; answers the list.
TFmtCompoundNode* AppendChildrenFmt(TMmlElementNode* element, TFmtCompoundNode* list);
// The display of a missing argument: the red bold "<null/>" of an error
// element.
TFmtNode* MakeNullFmt();
// A list that holds exactly one item gives that item (the list is
// deleted); any other node is answered as it is.
TFmtNode* UnwrapSingleItem(TFmtNode* node);
// The text of an element's first character-data child ("" for none).
const char* FirstChildText(TMmlElementNode* element);

// The document whose markup tables and live symbols content MathML uses
// while a tree is read and its display built (null: the process's): the
// heads and the operators' signatures are looked up in its tables, as its
// own \Apply is, and the symbols its content names are made in its scope
// and go with it. A reader sets it around what it reads for a document; an
// island in a document's tree builds in that document.
IFmtDocument* GetMathMLDocument();
class MathMLDocumentScope {
 public:
  explicit MathMLDocumentScope(IFmtDocument* document);
  ~MathMLDocumentScope();
  MathMLDocumentScope(const MathMLDocumentScope&) = delete;
  MathMLDocumentScope& operator=(const MathMLDocumentScope&) = delete;

 private:
  IFmtDocument* saved_;
};
