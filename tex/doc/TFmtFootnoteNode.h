// A footnote made by \footnote or \thanks. On screen it shows as its mark,
// raised as a superscript of an invisible "x"; the document collects every
// footnote in reading order for the footnote section of a printed layout.
#pragma once

#include <cstdint>

#include "format/IFmtFootnote.h"
#include "format/TFmtEltNode.h"

class TFmtCompoundNode;
class TFmtParagraphNode;

class TFmtFootnoteNode : public TFmtEltNode, public IFmtFootnote {
  DECLARE_XTYPE(TFmtFootnoteNode)
 public:
  enum : int { kStandard = 0, kThanks = 1, kTypeCount = 2 };
  // Numbered by the footnote counter (clear when the mark was given).
  enum : uint8_t { kAutomatic = 0x01 };

  // An empty standard footnote with the mark "0".
  TFmtFootnoteNode();
  // Takes the mark (null keeps "0") and the text material over.
  TFmtFootnoteNode(TFmtNode* mark, TFmtNode* text, bool automatic, int type);
  TFmtFootnoteNode(const TFmtFootnoteNode& source);
  ~TFmtFootnoteNode() override;

  XObject* Clone() const override;
  TFmtFootnoteNode* Duplicate() override;

  int GetFootnoteType() const { return m_type; }
  bool IsAutomatic() const { return (m_footnoteFlags & kAutomatic) != 0; }
  TFmtNode* GetMark() const { return m_mark; }
  TFmtParagraphNode* GetTextParagraph() const { return m_text; }
  // What the printed footnote section shows of this note.
  TFmtNode* GetFootnoteMarker() override { return m_mark; }
  TFmtNode* GetFootnoteText() override;
  // The notes nested in the text keep their marks but not their texts:
  // those have entries of their own, and a copy of each inside every note
  // around it would grow with the square of the nesting.
  TFmtNode* DuplicateFootnoteText() override;
  TFmtNode* DuplicateFootnoteMarker() override;
  // Null until the first layout.
  TFmtNode* GetDisplay() const { return m_display; }

  CString& GetDescription(CString& text) override;
  // Nothing before the first layout has built the display.
  void Draw(TFmtContext* context) override;
  // The mark, the text and the display, each when present and not empty.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  BOOL IsSelectable() override { return FALSE; }
  void WriteLaTeX(CString& text, int& column) override;
  // The mark's plain text, then a blank and the note's text.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  // The on-screen form: the mark raised, as a pop-up link of the text when
  // asked for.
  void BuildDisplay(bool withLink = true);
  // The pop-up link of the mark: a copy of the text (notes inside it with
  // their marks only) under "Footnote" and the mark.
  TFmtNode* MarkLink();

  int m_type = kStandard;
  uint8_t m_footnoteFlags = kAutomatic;
  TFmtNode* m_mark = nullptr;          // owned, adopted
  TFmtNode* m_display = nullptr;       // owned, adopted
  TFmtParagraphNode* m_text = nullptr;  // owned, adopted
};

// \footnote and \thanks.
void RegisterFootnotePrimitives();
