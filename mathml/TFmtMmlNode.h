// A MathML island: an inline formula of the formatted tree whose DOM child
// is the root of a MathML tree and whose items are the display that root
// builds. The island owns the MathML tree. Every DOM child edit inside the
// tree rebuilds the display; edits of attributes and character data do not.
// Content MathML shows through the markup tables of the island's document:
// the one whose tree holds it, else the one it is read for
// (MathMLDocumentScope), else the process's.
//
// Islands come from \beginMathML ... \end{MathML}, \includeMathML{file},
// documents of the MathML types and createElement("mathml").
#pragma once

#include "math/TFmtGroupNode.h"

class TMmlNode;

class TFmtMmlNode : public TFmtMathNode {
  DECLARE_XTYPE(TFmtMmlNode)
 public:
  // An island with an empty math element as its root.
  TFmtMmlNode();
  // An island that takes the root over (null: an empty math element).
  explicit TFmtMmlNode(TMmlNode* root);
  // A deep copy of the source's MathML tree, shown anew.
  TFmtMmlNode(const TFmtMmlNode& source);
  ~TFmtMmlNode() override;

  XObject* Clone() const override;
  TFmtMmlNode* Duplicate() override;

  TMmlNode* GetMathMLRoot() const { return m_root; }
  // Deletes the current root, adopts the new one (null: an empty math
  // element) and rebuilds the display.
  void SetMathMLRoot(TMmlNode* root);
  // Deletes every display item and shows the root's display anew, with
  // the rights of the address the island was read from.
  void RefreshMathML();
  // The source address of the material the island was made from
  // (ReadingSourceUrl when it was made; a copy keeps it): its displays,
  // and the links and evaluations they make, are built inside a
  // TReadingSourceScope of it. Empty for the document's own material.
  const CString& GetSourceUrl() const { return m_sourceUrl; }

  // DOM: the root is the only child. Only replaceChild and removeChild of
  // the root change anything (removing installs an empty math element);
  // insertBefore and appendChild raise -3.
  XDomNode* FirstChildImpl() override;
  XDomNode* LastChildImpl() override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  BOOL HasChildNodesImpl() override { return TRUE; }
  // Only a MathML node can become the root (-3 for any other).
  void CheckNewChildNode(XDomNode* child) override;
  void FillChildList() override;
  // "mod-type" is "replace-only".
  const char* GetAttributeValue(const char* name) override;
  // As the formula it shows; an island that holds content MathML, whose
  // meaning its display does not keep, as the \beginMathML block of its
  // tree.
  void WriteLaTeX(CString& text, int& column) override;

 private:
  void DeleteRoot();

  TMmlNode* m_root = nullptr;
  CString m_sourceUrl;
};

// A document of a MathML type: the file read as MathML into a new island
// (the root taken off the document's list of detached nodes).
TFmtMmlNode* CreateMathMLNode(XDocument* document, const char* name, FILE* file);
// The same for a text (\beginMathML, \includeMathML); its errors name
// the text SOURCENAME ("Inline MathML" when null).
TFmtMmlNode* CreateInlineMathMLNode(XDocument* document, const char* text, const char* sourceName = nullptr);
// The "mmldata" of a page: a displayed formula holding the display of the
// text's MathML (read without a document; the tree is not kept).
TFmtNode* CreateInlineMathMLDisplay(const char* text);

// The island classes' start-up: the refresh routine that DOM edits of
// MathML trees call.
void InstallMathMLIslandRefresh();
