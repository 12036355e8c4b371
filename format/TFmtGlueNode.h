// Glue: the formatter's space. Every blank between words, every \quad and
// math space is a glue node in a horizontal list: a natural width, an
// optional stretch and shrink, a set width that stretching assigns, and a
// kind that says which command made it and fixes the width of the fixed
// kinds (a blank is as wide as a space of the current font, \quad as an
// "M", \, five math units).
//
// The glue shows in the DOM as character data: one blank for the glue of
// the document's own horizontal spaces, nothing for other glue.
#pragma once

#include <memory>

#include <cstdint>
#include <span>

#include "format/TFmtCharacterDataNode.h"

class TFmtCompoundNode;
class TFmtUnitNode;
class TTexTokenSource;

enum TFmtGlueKind : int {
  kGlueGeneral = 0,
  kGlueIndent = 1,
  kGlueKern = 2,
  kGlueNoIndent = 3,
  kGlueUnspecified = 4,
  kGlueControlSpace = 5,
  kGlueTextSpace = 6,
  kGlueSpace = 7,
  kGlueTie = 8,
  kGlueEnSpace = 9,
  kGlueEnSkip = 10,
  kGlueQuad = 11,
  kGlueQQuad = 12,
  kGlueNegThickMuskip = 13,
  kGlueNegMedMuskip = 14,
  kGlueNegThinMuskip = 15,
  kGlueNegVeryThinMuskip = 16,
  kGlueNegZeroMuskip = 17,
  kGlueVeryThinMuskip = 18,
  kGlueThinMuskip = 19,
  kGlueMedMuskip = 20,
  kGlueThickMuskip = 21,
  kGlueNegThickSpace = 22,
  kGlueNegMedSpace = 23,
  kGlueNegThinSpace = 24,
  kGlueNegVeryThinSpace = 25,
  kGlueZeroSpace = 26,
  kGlueVeryThinSpace = 27,
  kGlueThinSpace = 28,
  kGlueMedSpace = 29,
  kGlueThickSpace = 30,
  kGlueKindCount = 31,
};

class TFmtGlueNode final : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TFmtGlueNode)
 public:
  enum : uint8_t {
    kUserSupplied = 0x01,  // made from the document's text
    kHorizontal = 0x02,    // else vertical
    // The natural width is m_fixedWidth internal units, set by the last
    // layout of a fixed kind; its length node is made when first asked
    // for (a document has a glue for every blank, and a length node costs
    // more than the glue).
    kFixedWidthPending = 0x04,
  };

  // User-supplied horizontal glue of kind 0 with a zero natural width.
  TFmtGlueNode();
  explicit TFmtGlueNode(int kind);
  TFmtGlueNode(BOOL userSupplied, BOOL horizontal);
  // Kind, flags and copies of the lengths.
  TFmtGlueNode(const TFmtGlueNode& source);
  ~TFmtGlueNode() override;

  XObject* Clone() const override;
  TFmtGlueNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  void SetKind(int kind) {
    MakePendingWidth();
    m_kind = uint8_t(kind);
  }
  BOOL IsUserSupplied() const { return (m_glueFlags & kUserSupplied) != 0; }
  BOOL IsHorizontal() const { return (m_glueFlags & kHorizontal) != 0; }

  // The lengths; the glue owns them and holds them as its children. Each
  // setter deletes the length it replaces; null leaves none. The natural
  // width is never none: a glue made without one has a zero length, made
  // when first asked for (a document has a glue for every blank).
  TFmtUnitNode* GetNaturalWidth();
  TFmtUnitNode* GetSetWidth() const { return LengthIn(&Lengths::set); }
  TFmtUnitNode* GetStretch() const { return LengthIn(&Lengths::stretch); }
  TFmtUnitNode* GetShrink() const { return LengthIn(&Lengths::shrink); }
  void SetNaturalWidth(TFmtUnitNode* length);
  void SetSetWidth(TFmtUnitNode* length);
  void SetStretch(TFmtUnitNode* length);
  void SetShrink(TFmtUnitNode* length);
  void ClearSetWidth() { SetSetWidth(nullptr); }

  CString& GetDescription(CString& text) override;
  BOOL NoBreakAfter() override;
  BOOL NoBreakBefore() override;
  void Draw(TFmtContext* context) override;
  BOOL IsBlockLevel() override { return !IsHorizontal(); }
  BOOL IsTextLeaf() override;
  BOOL IsSelectable() override { return IsUserSupplied() && IsHorizontal(); }
  BOOL IsDiscardableSpace() override { return m_kind == kGlueTextSpace; }
  // A glue size read from the source; the glue is then of the
  // unspecified kind.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // A horizontal space of the formula: an mspace of its width.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void ResetLayout() override;

  // The width of a fixed kind (5 to 30) in logical units for the current
  // fonts of the context.
  static int FixedKindWidth(int kind, TFmtContext* context);
  // The order of infinity of the stretch: 1 fil, 2 fill, 3 filll; 0 for a
  // finite or no stretch.
  int GetStretchOrder() const;

 private:
  // The lengths, made with the first of them (a document has a glue for
  // every blank, and a blank keeps its width without a length node).
  struct Lengths {
    TFmtUnitNode* set = nullptr;
    TFmtUnitNode* natural = nullptr;
    TFmtUnitNode* stretch = nullptr;
    TFmtUnitNode* shrink = nullptr;
  };
  using LengthSlot = TFmtUnitNode* Lengths::*;
  TFmtUnitNode* LengthIn(LengthSlot slot) const { return m_lengths ? m_lengths.get()->*slot : nullptr; }

  const char* CompanionText() override;
  void ReplaceLength(LengthSlot slot, TFmtUnitNode* length);
  // Makes the length node of a pending fixed width (kFixedWidthPending).
  void MakePendingWidth();

  // A byte each for the kind and the flags (a document has a glue for
  // every blank).
  uint8_t m_kind = kGlueGeneral;
  uint8_t m_glueFlags = kUserSupplied | kHorizontal;
  int m_fixedWidth = 0;
  std::unique_ptr<Lengths> m_lengths;
};

// The glue of a control symbol: \  5, \! 15, \, 19, \: and \> 20, \; 21,
// any other character 0.
TFmtGlueNode* GlueForControlSymbol(int c);
// Whether TEXT ends with a control word and the blank that ends it, with
// a control space, or with a character written by its code and the blank
// that ends the number: TeX skips a blank written next, so a writer puts
// an empty group before one.
bool EndsWithSkippingBlank(const CString& text);
// Writes a blank that reads back as a blank of its own, not skipped and
// not joined to one before it: behind an empty group where TeX would skip
// it (EndsWithSkippingBlank, a glue's size), as a control space in a
// FORMULA (where TeX drops blanks) or right after a written blank.
void AppendOwnBlank(CString& text, int& column, bool formula);
// The glue of a space character: a blank 6, '~' 8, any other character 0.
TFmtGlueNode* GlueForSpaceChar(int c);
// The fill a paragraph's alignment puts into a line: program-supplied
// horizontal glue that stretches by 1filll.
TFmtGlueNode* NewProgramFillGlue();
// The name of a kind in the glue kind table ("general" ... "thick-space");
// null outside 0..30.
const char* GlueKindName(int kind);

// Reads «d», «d plus s», «d minus s» or «d plus s minus t» (either order,
// a repeated keyword replaces the earlier value) into the glue: d becomes
// the natural width, except that a length in fill units («\fill») becomes
// the stretch and ends the glue size. Blanks after it are skipped.
void ParseGlueSpec(TFmtGlueNode* glue, TTexTokenSource* source);

// Stretches the infinite glue of a line or box by the slack (logical
// units): among the horizontal glues whose stretch is fil, fill or filll,
// only those of the highest order present share the slack, the first ones
// one unit more where it does not divide evenly. Each such glue's set width
// becomes its natural width plus its share. Nothing happens for no slack,
// a negative one, or a list without infinite glue.
void DistributeFillGlue(std::span<TFmtNode* const> items, int slack, TFmtContext* context);
// The same over the items of a horizontal list.
void DistributeFillGlue(TFmtCompoundNode* list, int slack, TFmtContext* context);
