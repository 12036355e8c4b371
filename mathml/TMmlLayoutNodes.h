// The presentation layout elements mrow, mfrac, msqrt, mroot, mstyle,
// merror, mpadded, mphantom and mfenced, the text element mtext, and the
// repair function that makes error elements.
#pragma once

#include "mathml/TMmlElementNode.h"

// mrow and mfenced: their children are normalised, nothing else.
// mrow shows its children in a group; between two fence operators (mo
// with fence="true") as a fenced expression whose fences stretch.
class TMmlRowNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlRowNode)
  TFmtNode* MakeFmtNode() override;
};

// mfenced: its children side by side (no separators) between stretching
// delimiters, "open" (default "(") and "close" (default ")"); a value given
// empty is no delimiter.
class TMmlFencedNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlFencedNode)
  TFmtNode* MakeFmtNode() override;
};

// mfrac and mroot: exactly two children (padded with "<null/>" errors,
// surplus deleted from the end).
class TMmlFractionNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlFractionNode)
  void Normalize() override;
  // Child 0 over child 1 as \frac does (written back as \frac{a}{b}).
  TFmtNode* MakeFmtNode() override;
};

class TMmlRootNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlRootNode)
  void Normalize() override;
  // Child 0 under a radical with child 1 as its index.
  TFmtNode* MakeFmtNode() override;
};

// msqrt, mstyle, merror, mpadded and mphantom: one child, an inferred row
// when they have none or several.
class TMmlSqrtNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSqrtNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

class TMmlStyleNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlStyleNode)
  void Normalize() override;
  // A group, as mrow; no attribute has an effect.
  TFmtNode* MakeFmtNode() override;
};

class TMmlErrorNode : public TMmlElementNode {
  DECLARE_XTYPE(TMmlErrorNode)
 public:
  TMmlErrorNode() = default;
  // The copy has a copy of what the source replaced.
  TMmlErrorNode(const TMmlErrorNode& source);
  ~TMmlErrorNode() override;
  TMmlErrorNode& operator=(const TMmlErrorNode&) = delete;
  XObject* Clone() const override { return new TMmlErrorNode(*this); }
  TMmlErrorNode* Duplicate() override { return new TMmlErrorNode(*this); }

  void Normalize() override;
  // The child in red bold inside a box.
  TFmtNode* MakeFmtNode() override;

  // The element a repair put this one in place of (the element takes it;
  // null for none). It is no child: the display shows the error, and the
  // source written back (AppendMathMLSource) writes what was read.
  void SetReplaced(TMmlNode* replaced);
  TMmlNode* GetReplaced() const { return m_replaced; }
  // Whether a repair put this element where a child was missing: it
  // stands for nothing that was read, and the source written back leaves
  // it out (reading that text repeats the repair).
  bool StandsForMissingChild() const { return m_missingChild; }
  void SetStandsForMissingChild() { m_missingChild = true; }
  // Whether a reader put this element in place of text it found among
  // elements: its text child stands for that text, and the source written
  // back writes the text where the element stands (reading that repeats
  // the repair at the same depth).
  bool StandsForStrayText() const { return m_strayText; }
  void SetStandsForStrayText() { m_strayText = true; }

 private:
  TMmlNode* m_replaced = nullptr;
  bool m_missingChild = false;
  bool m_strayText = false;
};

class TMmlPaddedNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlPaddedNode)
  void Normalize() override;
  // A group, as mrow; no attribute has an effect.
  TFmtNode* MakeFmtNode() override;
};

class TMmlPhantomNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlPhantomNode)
  void Normalize() override;
  // Nothing: the children are not shown and take no space.
  TFmtNode* MakeFmtNode() override;
};

// mtext: a token element that accepts any children.
// Shown as its children in a box (\mbox).
class TMmlTextNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTextNode)
  TFmtNode* MakeFmtNode() override;
};

// A new merror holding an mtext holding the text as character data: how a
// missing argument ("<null/>"), a missing root or stray text shows.
TMmlErrorNode* MakeErrorElement(const char* text);
// The same in place of a child a repair takes out: the error keeps it
// (SetReplaced).
TMmlErrorNode* MakeReplacingErrorElement(const char* text, TMmlNode* replaced);
// An error element that a repair puts where a child is missing (see
// TMmlErrorNode::StandsForMissingChild).
TMmlErrorNode* MakeMissingChildErrorElement(const char* text);
// An error element a reader puts in place of text among elements (see
// TMmlErrorNode::StandsForStrayText).
TMmlErrorNode* MakeStrayTextErrorElement(const char* text);

// The class records of this family, in registration order.
void RegisterMathMLLayoutClasses();
