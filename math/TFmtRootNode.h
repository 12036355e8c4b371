// A radical: a nucleus under a hand-drawn radical sign with an overline,
// and an optional index in the crook of the sign. Made by \sqrt,
// \sqrt[n]{...} and \root n \of x. The sign is no glyph: it is a polyline
// of five points worked out at every layout, so it fits any nucleus.
#pragma once

#include "format/TFmtCompoundNode.h"
#include "format/TFmtEltNode.h"

class TFmtRootNode : public TFmtFixedSlots<TFmtEltNode> {
  DECLARE_XTYPE(TFmtRootNode)
 public:
  // A square root with an empty nucleus.
  TFmtRootNode();
  // A null index makes a square root.
  TFmtRootNode(TFmtNode* nucleus, TFmtNode* index);
  TFmtRootNode(const TFmtRootNode& source);
  ~TFmtRootNode() override;

  XObject* Clone() const override;
  TFmtRootNode* Duplicate() override;

  TFmtCompoundNode* GetNucleus() const { return m_nucleus; }
  TFmtCompoundNode* GetExponent() const { return m_exponent; }
  // Null becomes an empty group, a node that is no list goes into a new
  // group. The nucleus resets its offset, the index both of its own.
  void SetNucleus(TFmtNode* node);
  void SetExponent(TFmtNode* node);

  int GetNucleusOffset() const { return m_nucleusHorizontal; }
  int GetIndexHorizontalOffset() const { return m_indexHorizontal; }
  int GetIndexVerticalOffset() const { return m_indexVertical; }
  // The sign's points from the reference point, y upward.
  const POINT* GetSign() const { return m_sign; }

  CString& GetDescription(CString& text) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  void Draw(TFmtContext* context) override;
  // After \root: the index, then \of and the nucleus.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // msqrt without an index, else mroot of the nucleus and the index.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void SetSlot(TFmtCompoundNode*& slot, TFmtNode* node, const char* role);

  int m_indexVertical = 0;
  int m_indexHorizontal = 0;
  int m_nucleusHorizontal = 0;
  TFmtCompoundNode* m_nucleus = nullptr;
  TFmtCompoundNode* m_exponent = nullptr;
  POINT m_sign[5] = {};
};

// \root, and \sqrt while no other library binds it.
void RegisterRootCommand();
