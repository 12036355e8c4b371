// A displayed formula: mathematics set on a line of its own in display
// style, centred when the setting "CenterMathDisplays" is on, optionally
// numbered by \eqno (flush with the right margin) or \leqno (at the left,
// the formula moved right to make room). Made by $$...$$, \[...\],
// \begin{displaymath} and \begin{equation}, and without delimiters as the
// wrapper of an eqnarray. It stands in vertical lists as a block; inside a
// tabular or spreadsheet cell it is flagged inline and set as an inline
// formula.
#pragma once

#include <cstdint>

#include "math/TFmtGroupNode.h"

class TFmtDisplayMathNode : public TFmtMathNode {
  DECLARE_XTYPE(TFmtDisplayMathNode)
 public:
  // The delimiters the node was read with, which the writer gives back.
  enum : int { kDollarDollar = 0, kDisplayMath = 1, kEqnArray = 2, kEquation = 3, kLBracket = 4 };
  enum : uint8_t {
    kNumberLeft = 0x01,  // \leqno
    kChanged = 0x02,     // lay the content out again at the next layout of recompose mode 1
    kInline = 0x04,      // laid out and drawn as an inline formula
  };

  explicit TFmtDisplayMathNode(int kind = kDollarDollar);
  // The content, the kind, the number side and inline flags, the layout
  // values and a duplicate of the number; the copy is marked changed.
  TFmtDisplayMathNode(const TFmtDisplayMathNode& source);
  ~TFmtDisplayMathNode() override;

  XObject* Clone() const override;
  TFmtDisplayMathNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  uint8_t GetDisplayFlags() const { return m_displayFlags; }
  void SetDisplayFlag(uint8_t flag, bool on) {
    m_displayFlags = on ? uint8_t(m_displayFlags | flag) : uint8_t(m_displayFlags & ~flag);
  }
  bool IsInline() const { return (m_displayFlags & kInline) != 0; }
  void SetInline(bool on) { SetDisplayFlag(kInline, on); }
  int GetNumberX() const { return m_numberX; }
  int GetIndent() const { return m_indent; }
  int GetContentWidth() const { return m_contentWidth; }
  TFmtCompoundNode* GetNumber() const { return m_number; }
  // Takes the list over as the equation number (null: none).
  void SetNumber(TFmtCompoundNode* number, bool left);

  // One sixth (below) and one third (above) of the current font's height.
  int GetSpaceBelow() override;
  int GetSpaceAbove() override;
  void Draw(TFmtContext* context) override;
  // The content only, without the number.
  void GetBoundingRect(RECT* rect) override;
  // The content's items, then the number when it is not empty.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // The number is the last DOM child: a DOM call that puts a node before
  // it appends, and removing it leaves the display unnumbered.
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  BOOL GetCaretPoint(POINT* point) override;
  BOOL IsBlockLevel() override { return TRUE; }
  BOOL HitTest(POINT point) override;
  // Reads the formula up to "$$", "\]", \enddisplaymath or \endequation,
  // with an \eqno or \leqno number before the closer; any of the closers
  // ends any display. The end of the input ends it too.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // The formula's plain text with the number after it (before it for
  // \leqno), a blank between.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void RequestRelayout() override { SetDisplayFlag(kChanged, true); }

 private:
  bool IsNumber(XDomNode* child) const;
  void EnterDisplay(TFmtContext* context);
  bool ContentNeedsLayout(TFmtContext* context) const;
  bool HasNumber() const;

  int m_kind;
  uint8_t m_displayFlags = kChanged;
  int m_numberX = 0;
  int m_indent = 0;
  int m_contentWidth = 0;
  TFmtCompoundNode* m_number = nullptr;  // owned, adopted
};

// \begin{displaymath} and \begin{equation} (the names "begindisplaymath" and
// "beginequation"): a display of kind DisplayMath.
void RegisterDisplayMathPrimitives();
