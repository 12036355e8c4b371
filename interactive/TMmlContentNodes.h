// Content MathML: elements that say what an expression means (apply an
// operator, bind variables, build a set) rather than how it looks. Each
// element builds a live expression (MakeMarkup) whose heads name markup
// templates of the current markup table of the document it is read or
// shown for (GetMathMLDocument), and its display is a content node
// that owns that expression, so the look of every construct comes from the
// table. Normalize repairs malformed content with error elements; nothing
// is rejected.
//
// The heads: "op:NAME" (an operator applied, a constructor, a lambda),
// "qop:NAME" with the argument count (an operator with qualifiers),
// "id:NAME" (an operator standing alone), "interval:CLOSURE", "cn:TYPE",
// "ci:TYPE", "tendsto:TYPE", and "declare", "define", "bvars", "base",
// "csymbol", "internal". A repair keeps what it replaces in its error
// element, so the source written back is what was read.
//
// The classes are MathML elements of the library below; they live here
// because their expressions, links and table lookups do, and register with
// this library's classes under every element name they stand for.
#pragma once

#include "mathml/TMmlElementNode.h"

class CLiveExpr;

// The base of the content classes: the display is a content node owning
// the element's expression, built anew at each request.
class TMmlContentElement : public TMmlElementNode {
  DECLARE_XTYPE(TMmlContentElement)
 public:
  TMmlContentElement() = default;
  explicit TMmlContentElement(const char* name) : TMmlElementNode(name) {}
  TMmlContentElement(const TMmlContentElement& source) = default;
  XObject* Clone() const override { return new TMmlContentElement(*this); }
  TMmlContentElement* Duplicate() override { return new TMmlContentElement(*this); }

  TFmtNode* MakeFmtNode() override;
  CLiveContent* MakeMarkup() override;
  bool IsContentMathML() override { return true; }
  // The expression itself; the base gives an empty one.
  virtual CLiveExpr* BuildMarkup();
};

// The same for the content elements that hold character data.
class TMmlContentToken : public TMmlTokenNode {
  DECLARE_XTYPE(TMmlContentToken)
 public:
  TMmlContentToken() = default;
  TMmlContentToken(const TMmlContentToken& source) = default;
  XObject* Clone() const override { return new TMmlContentToken(*this); }
  TMmlContentToken* Duplicate() override { return new TMmlContentToken(*this); }

  TFmtNode* MakeFmtNode() override;
  CLiveContent* MakeMarkup() override;
  bool IsContentMathML() override { return true; }
  virtual CLiveExpr* BuildMarkup();
};

#define QV_CONTENT_ELEMENT_CLASS(Class)                   \
  DECLARE_XTYPE(Class)                                          \
 public:                                                        \
  Class() = default;                                            \
  Class(const Class& source) = default;                         \
  XObject* Clone() const override { return new Class(*this); }  \
  Class* Duplicate() override { return new Class(*this); }      \
  CLiveExpr* BuildMarkup() override;

// list, matrix, matrixrow, set, vector: op:NAME of the children, or
// qop:NAME of the children after the bound variables when a qualifier
// comes first. A set or list keeps its bound variables, its condition and
// exactly one more child.
class TMmlConstructorNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlConstructorNode)
  explicit TMmlConstructorNode(const char* name) : TMmlContentElement(name) {}
  void Normalize() override;
};

// fn: its first child.
class TMmlFunctionNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlFunctionNode)
};

// interval: one child is that child; more are interval:CLOSURE of them.
class TMmlIntervalNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlIntervalNode)
};

// declare: declare(first, type) when typed, define(..., second) with two
// children.
class TMmlDeclareNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlDeclareNode)
};

// lambda: op:lambda(bvars(...), body); the bound variables and exactly one
// body remain.
class TMmlLambdaNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlLambdaNode)
  void Normalize() override;
};

// annotation, annotation-xml: shown as nothing.
class TMmlAnnotationNode : public TMmlContentToken {
  QV_CONTENT_ELEMENT_CLASS(TMmlAnnotationNode)
  // The data of the first child when it is character data; null otherwise.
  const char* GetText();
};

// semantics: the display of its first child; with an annotation whose
// encoding is "Maple" and which holds text, that display inside an
// evaluation link that hands the text to a Maple engine when the reader
// activates it (never while the display is built or laid out).
class TMmlSemanticsNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSemanticsNode)
  TFmtNode* MakeFmtNode() override;
  bool IsContentMathML() override { return true; }
};

// apply, reln: the operator (first child) checked against its symbol in
// the current markup table, the arguments and qualifiers repaired to what
// it takes, and the expression in the form its qualifiers call for.
class TMmlApplyNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlApplyNode)
  void Normalize() override;
  // The common end of the qualifier rules: for n above 1 exactly n
  // children after the head; a qualifier last is replaced by
  // "<invalid arg/>".
  void ForceQualifiedArity(int n);

 private:
  void ApplyQualifierRule(const char* name);
  CLiveExpr* BuildQualifiedForm(TMmlElementNode* head);
};

// The 75 operator elements: id:NAME standing alone (op:NAME as the head of
// an apply); no children.
class TMmlOperatorNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlOperatorNode)
  explicit TMmlOperatorNode(const char* name) : TMmlContentElement(name) {}
  void Normalize() override;
};

// bvar, condition, degree, logbase, lowlimit, sep, uplimit: the markup of
// the first child.
class TMmlQualifierNode : public TMmlContentElement {
  QV_CONTENT_ELEMENT_CLASS(TMmlQualifierNode)
  void Normalize() override;
};

// cn: cn:TYPE of its parts (base(..., BASE) with a base); ci: its one
// child, or ci:TYPE of its children when typed (a type the table has no
// template for shows as ci:real does).
class TMmlCNumberNode : public TMmlContentToken {
  QV_CONTENT_ELEMENT_CLASS(TMmlCNumberNode)
};

class TMmlCIdNode : public TMmlContentToken {
  QV_CONTENT_ELEMENT_CLASS(TMmlCIdNode)
};

// csymbol: csymbol(...) of its children, a symbol shown by its name as an
// operator's; an apply may have one as its head.
class TMmlCSymbolNode : public TMmlContentToken {
  QV_CONTENT_ELEMENT_CLASS(TMmlCSymbolNode)
};

// Registers the classes under their element names.
void RegisterContentMathMLClasses();
// Installs the expression maker of the MathML library (the opaque
// "internal" atom of presentation elements and character data).
void InstallContentMathMLMarkup();
