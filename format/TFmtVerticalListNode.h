// A vertical list stacks its children from top to bottom: paragraphs,
// displayed formulas, headings, rules, skips. The document's body is one;
// \vbox, \vtop, verbatim blocks, figures and the footnote section make
// others.
//
// BuildParagraphs turns the flat material the TeX reader produced into the
// stack: each run of inline material becomes a paragraph, \par and the
// commands the name tables mark as paragraph starters and enders begin and
// end paragraphs, and block-level nodes stand between the paragraphs.
// While the document is printed, layout decides where pages begin.
//
// A minipage is a vertical list of a given width that stands in a line as
// a box.
#pragma once

#include <cstdint>

#include "format/TFmtCompoundNode.h"

class TFmtUnitNode;

// Plain text of blocks, one a line: a line end between two blocks that
// show text, unless the first already ends with one.
class TBlockText {
 public:
  explicit TBlockText(CString& text) : m_text(text) {}
  void Add(TFmtNode* block);

 private:
  CString& m_text;
  bool m_shown = false;
};

class TFmtVerticalListNode : public TFmtCompoundNode {
  DECLARE_XTYPE(TFmtVerticalListNode)
 public:
  // Where the list's baseline lies: its top edge (\vtop), its middle, or
  // the baseline of its last child (\vbox).
  enum : int { kPositionTop = 0, kPositionCenter = 1, kPositionBottom = 2 };
  enum : uint8_t {
    // 3 points of space above the first child; written back as one
    // verbatim environment.
    kVerbatim = 0x01,
    // The document's body: nothing after \end{document} is laid out, the
    // footnote section is appended when printing, label targets are set
    // and no space is counted below children.
    kBody = 0x02,
    // Set by the layout when the children stand one below the other, each
    // from its height to its depth above the next (what a hit test may
    // search from where it last answered); cleared when an item is added.
    kStacked = 0x04,
  };

  TFmtVerticalListNode();
  explicit TFmtVerticalListNode(int position);
  TFmtVerticalListNode(const TFmtVerticalListNode& source);

  XObject* Clone() const override;
  TFmtVerticalListNode* Duplicate() override;

  int GetPosition() const { return m_position; }
  int GetBaselineOffset() const { return m_baselineOffset; }
  uint8_t GetListFlags() const { return m_listFlags; }
  void SetListFlag(uint8_t flag, BOOL on) { m_listFlags = on ? uint8_t(m_listFlags | flag) : uint8_t(m_listFlags & ~flag); }
  // The command that made the list ("vbox", "vtop"), written around its
  // material so that it reads back as the same box; null for lists the
  // document's structure makes.
  void SetBoxCommand(const char* name) { m_boxCommand = name; }
  // A list that a command of an upper library built is written back as
  // that command by the writer the command gives it (copies keep it). The
  // writer answers false when the list no longer has the shape the
  // command builds; the list is then written as any other.
  using TListWriter = bool (*)(TFmtVerticalListNode* list, CString& text, int& column);
  void SetWriter(TListWriter writer) { m_writer = writer; }

  // Fills the list from a horizontal list of parsed material, which it
  // takes over and deletes. The list's present children are deleted.
  void BuildParagraphs(TFmtCompoundNode* list);
  // The first child whose lower edge is at or below the point's y; null
  // when there is none.
  TFmtNode* ChildAtY(POINT point);

  BOOL IsEmpty() override;
  BOOL NoBreakBefore() override { return TRUE; }
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // The first child that answers the point, as for any list; a stacked list
  // looks from the child it answered last, up or down, so that a mouse
  // moving over a long document does not test from the top at each move.
  TFmtNode* ChildAtPoint(POINT point) override;
  BOOL IsBlockLevel() override { return TRUE; }
  BOOL IsSelectable() override { return FALSE; }
  TFmtNode* Parse(TTexTokenSource* source) override { return this; }
  void WriteLaTeX(CString& text, int& column) override;
  // The children's plain text, one block a line (TBlockText).
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  // Adding to a vertical list never merges.
  void PrependItem(TFmtNode* item) override { InsertFirstItem(item); }
  void AddItem(TFmtNode* item) override { InsertLastItem(item); }

 protected:
  void AdoptItem(TFmtNode* item) override;
  // The items' LaTeX, with the paragraph ends the reader needs to put each
  // item where it stands.
  void WriteItemsLaTeX(CString& text, int& column);

 private:
  void DropAfterEnddocument();
  // Whether the children stand one below the other; sets kStacked so.
  bool ChildrenStacked();
  void SetStacked();

  int m_position = kPositionTop;
  uint8_t m_listFlags = 0;
  int m_baselineOffset = 0;
  const char* m_boxCommand = nullptr;
  TListWriter m_writer = nullptr;
};

class TFmtMiniPageNode : public TFmtVerticalListNode {
  DECLARE_XTYPE(TFmtMiniPageNode)
 public:
  // 1 in wide: a minipage the DOM makes has a width to lay out with.
  TFmtMiniPageNode();
  // The width is taken over; null gives 1 in.
  TFmtMiniPageNode(TFmtUnitNode* width, int position);
  TFmtMiniPageNode(const TFmtMiniPageNode& source);
  ~TFmtMiniPageNode() override;

  XObject* Clone() const override;
  TFmtMiniPageNode* Duplicate() override;

  TFmtUnitNode* GetWidth() const { return m_width; }

  void Draw(TFmtContext* context) override;
  // A minipage is inline material.
  BOOL IsBlockLevel() override { return FALSE; }
  // Reads the content up to \end{minipage}.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  TFmtUnitNode* m_width = nullptr;  // owned, adopted
};

// The four name tables of paragraph building ("_VERTICALLIST",
// "_PARAGRAPHSTARTER", "_PARAGRAPHENDER", "_GOESANYWHERE"), set on the
// names in the global symbol table.
void RegisterParagraphNameTables();
// \vbox, \vtop and \begin{minipage}.
void RegisterVboxPrimitives();
void RegisterMinipagePrimitive();
