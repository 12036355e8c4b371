// Braced groups and inline formulas, the frame of mathematics.
//
// A group «{...}» is a horizontal list that saves the formatting state
// before its items are laid out or drawn and restores it afterwards, so
// font, colour, case and style changes inside the braces stay inside.
// Groups are also the named slots of mathematical constructs (nucleus,
// subscript, superscript, exponent).
//
// An inline formula «$...$» or «\(...\)» is a group that switches the
// layout into inline mathematics: math italic, text style, the formula's
// background and text colour.
#pragma once

#include "format/TFmtCompoundNode.h"

// Whether NODE stands inside a formula with no text box between: the
// nearest enclosing formula or text material (a paragraph, a vertical
// list, a text box's argument) decides.
bool IsInsideFormula(TFmtNode* node);

class TFmtGroupNode : public TFmtCompoundNode {
  DECLARE_XTYPE(TFmtGroupNode)
 public:
  TFmtGroupNode() = default;
  // A group named by its role ("nucleus", "subscript", ...).
  explicit TFmtGroupNode(const char* name) : TFmtCompoundNode(name) {}
  TFmtGroupNode(const TFmtGroupNode& source) = default;
  TFmtGroupNode(const TFmtGroupNode& source, TWithoutItems without) : TFmtCompoundNode(source, without) {}

  XObject* Clone() const override;
  TFmtGroupNode* Duplicate() override;

  BOOL IsGroup() override { return TRUE; }
  // Every drawing of a group (and of its kinds) scopes the state it sets.
  BOOL DrawKeepsContextState() override { return TRUE; }
  // True for this class only: formulas and lines made as groups are no
  // plain groups.
  BOOL IsPlainGroup() override;
  void Draw(TFmtContext* context) override;
  // Reads up to the "}" that closes the group (the "{" was read); message
  // 25022 when the input ends first.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // An mrow of the items.
  void WriteMathML(CString& text, int indent) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
};

class TFmtMathNode : public TFmtGroupNode {
  DECLARE_XTYPE(TFmtMathNode)
 public:
  TFmtMathNode() = default;
  TFmtMathNode(const TFmtMathNode& source) = default;
  TFmtMathNode(const TFmtMathNode& source, TWithoutItems without) : TFmtGroupNode(source, without) {}

  XObject* Clone() const override;
  TFmtMathNode* Duplicate() override;

  void Draw(TFmtContext* context) override;
  // Reads the formula in mathematics (after "$" or "\("), up to "$", "$$"
  // or "\)", whichever comes first.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // The items one level in; the caller writes the math element.
  void WriteMathML(CString& text, int indent) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  // A formula that holds an item that must always be drawn is itself never
  // skipped by the clip test.
  void PrependItem(TFmtNode* item) override;
  void AppendItem(TFmtNode* item) override;
  void AddItem(TFmtNode* item) override;

 private:
  // Case, style and math family of inline mathematics, set inside the group
  // the caller holds.
  void EnterFormula(TFmtContext* context);
};

// A parsed argument made to behave as a group: a group as it is, a plain
// list between the group markers "_BEGINGROUP" and "_ENDGROUP", any other
// node in a new group.
TFmtNode* MakeGroupArgument(TFmtNode* node);

// The list a construct keeps in a named slot: null becomes an empty group,
// a list of any kind is taken as it is, any other node goes into a new
// group.
TFmtCompoundNode* MakeSlotList(TFmtNode* node);
// Puts the node (made a list) into the owner's slot under the role's name:
// the old slot list is detached and deleted, the new one adopted.
void ReplaceSlot(TFmtNode* owner, TFmtCompoundNode*& slot, TFmtNode* node, const char* role);

// Appends the part's plain text, in parentheses unless it is exactly one
// character long.
void AppendParenthesized(CString& text, TFmtNode* part);
