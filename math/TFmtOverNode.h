// Every two-part vertical construct: fractions (\over, \frac), fractions
// without a rule (\atop), binomials (\choose), continued fractions and the
// zig and zag brackets. The kind selects the style of the parts, the
// margin, the rule and the LaTeX written back.
//
// The infix commands (\over, \atop, \choose) make an empty fraction marked
// infix; the horizontal list then moves everything before it into its
// numerator and everything after it into its denominator, so that
// {a+b \over c} is one fraction.
#pragma once

#include "format/TFmtCompoundNode.h"
#include "format/TFmtEltNode.h"

class TFmtUnitNode;

class TFmtOverNode : public TFmtFixedSlots<TFmtEltNode>, public IFmtInfixFraction {
  DECLARE_XTYPE(TFmtOverNode)
 public:
  enum {
    kAtop = 0,
    kCfrac = 1,
    kChoose = 2,
    kDfrac = 3,
    kFrac = 4,
    kCfracLeft = 5,
    kOver = 6,
    kCfracRight = 7,
    kTfrac = 8,
    kZag = 9,
    kZig = 10,
    kKindCount = 11,
  };

  // An infix \over with empty parts.
  TFmtOverNode();
  TFmtOverNode(TFmtNode* top, TFmtNode* bottom, int kind, int infix, TFmtUnitNode* thickness);
  TFmtOverNode(const TFmtOverNode& source);
  ~TFmtOverNode() override;

  XObject* Clone() const override;
  TFmtOverNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  TFmtNode* GetTop() const { return m_top; }
  TFmtNode* GetBottom() const { return m_bottom; }
  TFmtUnitNode* GetThickness() const { return m_thickness; }
  // What a \choose is laid out and drawn as, once it has been laid out.
  TFmtNode* GetSubstitute() const { return m_substitute; }
  // Null becomes an empty list; each resets its part's offsets.
  void SetTop(TFmtNode* node);
  void SetBottom(TFmtNode* node);

  // IFmtInfixFraction: the parts as lists (a part that is no list is put
  // into one).
  TFmtCompoundNode* GetNumeratorList() override;
  TFmtCompoundNode* GetDenominatorList() override;

  BOOL IsInfixFraction() override { return m_infix; }
  CString& GetDescription(CString& text) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  void Draw(TFmtContext* context) override;
  void WriteLaTeX(CString& text, int& column) override;
  // mfrac of both parts, whatever the kind.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void SetPart(TFmtNode*& part, TFmtNode* node, const char* role);
  TFmtCompoundNode* PartAsList(TFmtNode*& part, const char* role);
  int PartStyle(int style) const;
  int Margin() const;
  void DropSubstitute();
  TFmtNode* Substitute();

  int m_kind = kOver;
  BOOL m_infix = TRUE;
  int m_topVertical = 0;
  int m_bottomVertical = 0;
  int m_topHorizontal = 0;
  int m_bottomHorizontal = 0;
  TFmtNode* m_top = nullptr;
  TFmtNode* m_bottom = nullptr;
  TFmtUnitNode* m_thickness = nullptr;
  // What \choose is shown as: a rule-less copy of the fraction between
  // stretched parentheses, made at layout; dropped whenever a part changes.
  TFmtNode* m_substitute = nullptr;
};

// \atop, \choose, \over, \cfrac, \dfrac, \frac, \tfrac, \zag, \zig, and the
// macros \lcfrac and \rcfrac.
void RegisterFractionCommands();
