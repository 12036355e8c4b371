// A nucleus with an optional subscript and superscript: x_1, x^2, \sum_i^n.
// Made by "^", "_" and the prime in mathematics, usually with an empty
// nucleus: the horizontal list then makes the item before it the nucleus,
// or moves the scripts into a scripted node before it whose slot is still
// empty, so that x_1^2 becomes one node. Scripts are set one math style
// smaller, beside the nucleus or, as limits, centred above and below it.
#pragma once

#include "format/TFmtCompoundNode.h"
#include "format/TFmtEltNode.h"

class TFmtScriptedNode : public TFmtFixedSlots<TFmtEltNode>, public IFmtScriptedNode {
  DECLARE_XTYPE(TFmtScriptedNode)
 public:
  enum { kPlacementNone = 0, kPlacementLimits = 1, kPlacementNoLimits = 2, kPlacementDisplayLimits = 3 };

  // Three empty groups named "nucleus", "subscript" and "superscript".
  TFmtScriptedNode();
  TFmtScriptedNode(TFmtNode* nucleus, TFmtNode* subscript, TFmtNode* superscript);
  TFmtScriptedNode(const TFmtScriptedNode& source);
  ~TFmtScriptedNode() override;

  XObject* Clone() const override;
  TFmtScriptedNode* Duplicate() override;

  // IFmtScriptedNode: the slots are never null.
  TFmtCompoundNode* GetNucleus() override { return m_nucleus; }
  TFmtCompoundNode* GetSubscript() override { return m_subscript; }
  TFmtCompoundNode* GetSuperscript() override { return m_superscript; }
  int GetLimitsPlacement() override { return m_placement; }
  void SetLimitsPlacement(int placement) override { m_placement = placement; }
  bool HasScriptReadOutsideMath() override { return m_outsideMath; }
  void MarkScriptReadOutsideMath() override { m_outsideMath = true; }
  void SetNucleus(TFmtNode* node) override;
  // Each also sets the script's offset back to 0.
  void SetSubscript(TFmtNode* node) override;
  void SetSuperscript(TFmtNode* node) override;

  int GetSubscriptOffset() const { return m_subscriptOffset; }
  int GetSuperscriptOffset() const { return m_superscriptOffset; }
  bool HasLimits() const { return m_limits; }

  // DOM: the three slots are the children; replaceChild and removeChild
  // work on a slot (removing leaves an empty group), others raise -3.
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  void Draw(TFmtContext* context) override;
  // Reads one argument as the script the source's script flag names
  // (0 superscript, 1 subscript).
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // msub, msup, msubsup by the scripts present, or munder, mover,
  // munderover when the scripts stand as limits: always for \limits,
  // never for \nolimits, else as the last layout placed them.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void SetSlot(TFmtCompoundNode*& slot, TFmtNode* node, const char* role);
  void ResolveLimits();
  TFmtNode* ReadPrimes(TFmtNode* first, TTexTokenSource* source);
  void WriteScriptLaTeX(TFmtCompoundNode* slot, const char* opening, CString& text, int& column);

  int m_placement = kPlacementNone;
  bool m_limits = false;
  int m_subscriptOffset = 0;
  int m_superscriptOffset = 0;
  // Read outside mathematics: each script begins with the reader's red
  // colour, which the write-back leaves out (reading the script again
  // marks it again).
  bool m_outsideMath = false;
  TFmtCompoundNode* m_nucleus = nullptr;
  TFmtCompoundNode* m_subscript = nullptr;
  TFmtCompoundNode* m_superscript = nullptr;
};

// \sb, \sp, \limits, \nolimits and \displaylimits.
void RegisterScriptCommands();
