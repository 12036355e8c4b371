// One line set on its own: \centerline, \leftline and \rightline put their
// argument on a line of its own, centred, flush left or flush right; a
// verbatim line shows one line of verbatim text in the monospace font.
// \begin{verbatim}...\end{verbatim} and \includeverbatim{file} make a
// vertical list of verbatim lines, one per source line.
#pragma once

#include "math/TFmtGroupNode.h"

class TFmtVerticalListNode;
class TTexTokenSource;

class TFmtLineNode : public TFmtGroupNode {
  DECLARE_XTYPE(TFmtLineNode)
 public:
  enum : int { kCenter = 0, kLeft = 1, kRight = 2, kVerbatim = 3, kKindCount = 4 };

  // The content, when given, becomes the first item.
  explicit TFmtLineNode(TFmtNode* content = nullptr, int kind = kLeft);
  TFmtLineNode(const TFmtLineNode& source);

  XObject* Clone() const override;
  TFmtLineNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  int GetOffset() const { return m_offset; }
  int GetContentWidth() const { return m_contentWidth; }

  // The current font's line gap.
  int GetSpaceAbove() override;
  void Draw(TFmtContext* context) override;
  // The content only, at its offset.
  void GetBoundingRect(RECT* rect) override;
  BOOL GetCaretPoint(POINT* point) override;
  BOOL IsBlockLevel() override { return TRUE; }
  BOOL HitTest(POINT point) override;
  BOOL IsSelectable() override { return FALSE; }
  // The primitives read the argument.
  TFmtNode* Parse(TTexTokenSource* source) override { return this; }
  void WriteLaTeX(CString& text, int& column) override;
  // A verbatim line with text ends with a carriage return and a line feed.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  void EnterLine(TFmtContext* context);

  int m_kind;
  int m_offset = 0;
  int m_contentWidth = 0;
};

// A verbatim line of the text (a sequence node of the interned text).
TFmtLineNode* MakeVerbatimLine(const char* text);

// The lines of an included file's text as a vertical list: each line ends
// at a line feed (one carriage return before it dropped), a line longer
// than 4095 characters continues on further lines, an empty line is one
// blank and NUL bytes are dropped.
void AppendVerbatimLines(TFmtVerticalListNode* list, const char* text, size_t length);

// The lines of a raw-line environment, read from a source just switched
// into its raw-line mode up to the end line (the sequence endSequence) or
// the control word endCommand (interned, without its backslash), as a
// verbatim list; the mode ends with the read.
TFmtVerticalListNode* ReadRawLinesAsVerbatim(TTexTokenSource* source, const char* endSequence,
                                             const char* endCommand);

// Verbatim lines of a parsed argument, as a verbatim list: in a list each
// \\ ends a line and every other item adds its plain text; what follows
// the last \\ is a last line when it holds text, or with KEEP_EMPTY_LAST
// when anything stands there. Any other node is one line of its plain
// text, an empty one too.
TFmtVerticalListNode* VerbatimLinesOf(TFmtNode* argument, bool keepEmptyLast);

// \begin{verbatim}, \centerline, \includeverbatim, \leftline, \rightline,
// \verbatimlines.
void RegisterLinePrimitives();
