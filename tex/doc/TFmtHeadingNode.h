// A sectioning heading: \part, \chapter, \section, \subsection,
// \subsubsection, \paragraph, \subparagraph, their starred forms, and
// \head{level}{title}{label}, which names the level in an argument. A
// heading steps its counter while it is read and, when its depth is within
// "secnumdepth", takes its number from \the<level>. It is laid out as one
// paragraph (number, a quad, title) in the level's size, bold or italic,
// with space above and below that depends on the level, and it is the
// target of the \label that follows it.
#pragma once

#include <cstdint>

#include "format/TFmtEltNode.h"

class TFmtCompoundNode;
class TFmtControlSequenceNode;
class TFmtParagraphNode;

class TFmtHeadingNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtHeadingNode)
 public:
  enum : int {
    kPart = 0,
    kChapter = 1,
    kSection = 2,
    kSubsection = 3,
    kSubsubsection = 4,
    kParagraph = 5,
    kSubparagraph = 6,
    kLevelCount = 7,
  };
  enum : uint8_t { kStarred = 0x01 };

  explicit TFmtHeadingNode(int level = kChapter);
  // The level named ("section", ...); kLevelCount for any other name.
  explicit TFmtHeadingNode(const char* levelName);
  TFmtHeadingNode(const TFmtHeadingNode& source);
  ~TFmtHeadingNode() override;

  XObject* Clone() const override;
  TFmtHeadingNode* Duplicate() override;

  int GetLevel() const { return m_level; }
  bool IsStarred() const { return (m_headingFlags & kStarred) != 0; }
  TFmtParagraphNode* GetDisplay() const { return m_display; }
  TFmtNode* GetLabel() const { return m_label; }
  TFmtNode* GetNumber() const { return m_number; }
  TFmtNode* GetShortTitle() const { return m_shortTitle; }

  // The display becomes number, quad and title (the number only when the
  // heading is numbered). Takes the title material over.
  void BuildDisplay(TFmtNode* title);
  // The node's plain text names the label (nothing when it is empty); the
  // node is deleted.
  void SetLabel(TFmtNode* node);
  // Takes the node over; null leaves none.
  void SetShortTitle(TFmtNode* node);
  // A name ending in "*" stars the heading; otherwise the document's
  // counter steps and, within "secnumdepth", the number is the parse of
  // the number text in the document. Without a document nothing is
  // stepped or numbered.
  void NumberHeading(TFmtControlSequenceNode* node, TTexTokenSource* source, const char* counterName,
                     const char* theText);

  int GetSpaceBelow() override;
  int GetSpaceAbove() override { return 5 * GetSpaceBelow(); }
  const char* GetCommandName() override;
  void Draw(TFmtContext* context) override;
  // The display, the label and the short title, each when not empty.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  BOOL IsBlockLevel() override { return TRUE; }
  BOOL IsSelectable() override { return FALSE; }
  // The optional short title, then the title.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  void DefineLabelTarget(TFmtContext* context);
  void SelectLevelFont(TFmtContext* context);
  // How many items at the front of the display are the number and its quad
  // (0 when they are not both still there).
  int NumberItemCount() const;

  int m_level;
  uint8_t m_headingFlags = 0;
  TFmtParagraphNode* m_display = nullptr;  // owned, adopted
  TFmtNode* m_label = nullptr;             // owned, adopted
  TFmtNode* m_number = nullptr;            // owned
  TFmtNode* m_shortTitle = nullptr;        // owned, adopted
  // The number and quad the display begins with, which the writer leaves
  // out; they belong to the display.
  TFmtNode* m_shownNumber = nullptr;
  TFmtNode* m_quad = nullptr;
};

// \part .. \subparagraph, their starred forms, and \head.
void RegisterHeadingPrimitives();
