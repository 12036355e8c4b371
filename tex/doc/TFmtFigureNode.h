// The figure and table environments (figure, figure*, table, table*). The
// float is not floated: it stands where it was read, a block holding its
// material as a vertical list with the caption paragraph below it. Each
// \caption inside steps the figure or table counter, adds a line "Figure n:"
// (or "Table n:") and the caption text to the caption paragraph, and lists
// the float in the document's figures or tables.
#pragma once

#include <cstdint>
#include <vector>

#include "format/TFmtEltNode.h"

class TFmtParagraphNode;
class TFmtVerticalListNode;

class TFmtFigureNode final : public TFmtEltNode {
  DECLARE_XTYPE(TFmtFigureNode)
 public:
  enum : uint8_t { kStarred = 0x01, kFigure = 0x02 };

  // What a list of figures shows of one caption: the plain text of the
  // numbered prefix ("Figure 1:") and of the caption argument, taken when
  // the caption was added, so they outlive the material the caption
  // paragraph merges.
  struct TCaptionEntry {
    CString prefix;
    CString text;
  };

  // A figure, not starred, with an empty body.
  TFmtFigureNode();
  TFmtFigureNode(bool starred, bool figure);
  TFmtFigureNode(const TFmtFigureNode& source);
  ~TFmtFigureNode() override;

  XObject* Clone() const override;
  TFmtFigureNode* Duplicate() override;

  bool IsStarred() const { return (m_floatFlags & kStarred) != 0; }
  bool IsFigure() const { return (m_floatFlags & kFigure) != 0; }
  TFmtNode* GetPlacement() const { return m_placement; }
  TFmtVerticalListNode* GetBody() const { return m_body; }
  TFmtParagraphNode* GetCaptionParagraph() const { return m_caption; }
  const std::vector<TCaptionEntry>& GetCaptions() const { return m_captions; }

  // Adds a caption line for the text (copied) to the caption paragraph,
  // numbered by the counter the document stepped.
  void AddCaption(TFmtNode* text, TFmtNode* document);

  // Reads the placement and the material up to the float's own \end.
  TFmtNode* Parse(TTexTokenSource* source) override;
  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  BOOL IsBlockLevel() override { return TRUE; }
  BOOL IsSelectable() override { return FALSE; }
  void WriteLaTeX(CString& text, int& column) override;
  // The body's plain text, then the caption lines', one block a line.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  void NewCaptionParagraph();

  uint8_t m_floatFlags = kFigure;
  TFmtNode* m_placement = nullptr;         // owned, adopted
  TFmtVerticalListNode* m_body = nullptr;  // owned, adopted
  TFmtParagraphNode* m_caption = nullptr;  // owned, adopted
  std::vector<TCaptionEntry> m_captions;
};

// The figure and table environments and \caption.
void RegisterFigurePrimitives();
