// A paragraph: a horizontal list set as a block of lines.
//
// At every layout it breaks its material into lines no wider than the
// available width by greedy first fit, inserting soft line breaks at the
// last place a break is allowed; aligns the lines by inserting fill glue
// (flush right: fill on the left, centred: on both sides) that the
// justification shares each line's free width among; stacks the lines with
// a strut and the font's line gap; and, while printing, starts a new page
// between two lines when the next one no longer fits. What a layout inserts
// (soft breaks, alignment fill) is taken out again before the next one, so
// the material stays the document's whatever the widths it was set at.
//
// \parbox makes a paragraph with a width of its own, which stands in a line
// as a box aligned on its top line, its centre or its bottom line.
#pragma once

#include <cstdint>
#include <vector>

#include <cstddef>
#include <memory>

#include "format/TFmtCompoundNode.h"

class TFmtUnitNode;

class TFmtParagraphNode : public TFmtCompoundNode {
  DECLARE_XTYPE(TFmtParagraphNode)
 public:
  // Which line the baseline follows when the paragraph has a width.
  enum : int { kPositionTop = 0, kPositionCenter = 1, kPositionBottom = 2 };
  enum : uint8_t { kHasFillGlue = 0x01 };

  TFmtParagraphNode();
  // A \parbox: the width is taken over (null: none).
  TFmtParagraphNode(int position, TFmtUnitNode* width);
  TFmtParagraphNode(const TFmtParagraphNode& source);
  ~TFmtParagraphNode() override;

  XObject* Clone() const override;
  TFmtParagraphNode* Duplicate() override;

  int GetPosition() const { return m_position; }
  int GetAlignment() const { return m_alignment; }
  int GetBaselineOffset() const { return m_baselineOffset; }
  TFmtUnitNode* GetWidth() const { return m_width; }
  BOOL HasFillGlue() const { return (m_paragraphFlags & kHasFillGlue) != 0; }
  // Takes the width over (null: none); the previous one is deleted.
  void SetWidth(TFmtUnitNode* width);

  // Fills the paragraph with parsed material: a plain group keeps its scope
  // between the group markers, a plain list gives its items, anything else
  // is appended itself. Takes the node over.
  void AppendContent(TFmtNode* node);

  // The paragraph indent of the font preferences, as space above.
  int GetSpaceAbove() override;
  void Draw(TFmtContext* context) override;
  // Soft breaks and program fill glue are the layout's, not the
  // document's: walks and the DOM never see them.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // A \parbox with a width is inline material.
  BOOL IsBlockLevel() override;
  // The first item that holds the point, as a test of every item gives;
  // after a layout the paragraph tests only the items of the lines whose
  // bands hold the point, found by a binary search of its lines.
  TFmtNode* ChildAtPoint(POINT point) override;
  TFmtNode* Parse(TTexTokenSource* source) override { return this; }
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  // A paragraph does not merge what is added to it.
  void PrependItem(TFmtNode* item) override;
  void AppendItem(TFmtNode* item) override;
  void AddItem(TFmtNode* item) override { AppendItem(item); }

 private:
  // The steps of a layout, in order.
  void PrepareLines(TFmtContext* context);
  void ReadAlignment(TFmtContext* context);
  void ResetFillGlue();
  void RemoveSoftBreaks();
  void BreakLines(TFmtContext* context);
  void InsertAlignmentGlue();
  void JustifyLines(TFmtContext* context);
  void MeasureLines(TFmtContext* context, TFmtExtent* last);
  void MeasureLine(TFmtContext* context, TFmtExtent& line, int n);
  void AlignParbox(const TFmtExtent& last);
  void SetLineBaselines(const TFmtExtent& last);
  void PlaceItems(TFmtContext* context);
  // The width of a \parbox in logical units; 0 without one.
  int ParboxWidth(TFmtContext* context);
  void SetFillFlag() { m_paragraphFlags |= kHasFillGlue; }

  int m_position = kPositionTop;
  uint8_t m_paragraphFlags = 0;
  int m_baselineOffset = 0;
  TFmtUnitNode* m_width = nullptr;  // owned, adopted
  int m_alignment = 1;
  // The lines of the last layout or drawing, made by the first hit test
  // after it (null until then).
  struct TLineIndex;
  std::unique_ptr<TLineIndex> m_lineIndex;
  // The index of the lines as the items stand now: made afresh when the
  // list changed since it was made.
  TLineIndex* LineIndex();
  // The lines a drawing on screen walks, FROM to past TO, when the index
  // of the last drawing holds.
  bool LinesInClip(TFmtContext* context, int left, std::size_t* from, std::size_t* to);
};

// The optional [t] or [b] of a box, by its first letter: 0 top, 2 bottom;
// 1 (centred) without the option, and for any other text after reporting
// the message through the source.
int ReadBoxPosition(TTexTokenSource* source, UINT message);

// \parbox[pos][height][inner]{width}{text}.
void RegisterParboxPrimitive();
// \begin{center}, \centering and their kin: the alignment paragraphs read.
void RegisterAlignmentCommands();
