// A run of 8-bit characters as one node: a word or a number the reader read
// as one run, a raw argument, a label name, a counter value. It is measured
// as a whole in the current font (a word keeps the spacing of the font),
// its height and depth come from its characters one by one, and in
// mathematics a run that begins with a digit or a point is a number, set
// upright. The find engine marks found text in a word by character ranges,
// which are drawn highlighted.
#pragma once

#include <memory>
#include <vector>

#include "format/TFmtCharacterDataNode.h"

class TFmtSequenceNode : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TFmtSequenceNode)
 public:
  // A range of highlighted characters, start to end inclusive, with the
  // place and width it was last drawn at.
  struct HighlightRange {
    int start = -1;
    int end = -1;
    TFmtExtent extent;
    int x = 0;
    int y = 0;
  };

  // The LaTeX line length the writers share: a word that starts past it
  // starts a new line.
  static constexpr int kLaTeXLineLength = 66;
  // Ends the line before a word that starts with FIRST when the column is
  // past the line length. A run of letters, digits and points is not
  // broken inside, however its characters were read (a word, or characters
  // a macro gave one by one), so that what is written breaks at the same
  // places when it is read again.
  static void BreakLineBeforeWord(CString& text, int& column, char first);
  // A letter, digit or point: a character a word read again may hold.
  static bool ContinuesRun(char c);

  // The word is a raw argument's text (a file name, an address, a key),
  // which the reader takes as it stands: it is written with no control
  // spaces or character codes, which would read back as text of its own.
  // The word is a text of plain characters the tokenizer kept as it was
  // read (a \verb's text where the \verb stands unexpanded): each character
  // the reader takes as markup is written by its code.
  // The word is the codes of characters nothing else shows ("0x4E00
  // 0x4E01", shown in red for a MathML text): as a MathML token's text it
  // stands for those characters, not for the letters of their codes.
  enum : uint8_t { kRawText = 0x20, kPlainCharacters = 0x40, kCharacterCodes = 0x80 };

  TFmtSequenceNode() : TFmtCharacterDataNode(MadeOnFirstUse{}) {}
  // An interned text.
  explicit TFmtSequenceNode(const char* text);
  // The text and no highlight ranges.
  TFmtSequenceNode(const TFmtSequenceNode& source);
  ~TFmtSequenceNode() override = default;

  XObject* Clone() const override;
  TFmtSequenceNode* Duplicate() override;

  const char* GetSequenceText() const { return m_text; }
  // Stores an interned text as the word and as its DOM data.
  void SetText(const char* text);
  int GetTextLength() const;

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  void DrawBackground(TFmtContext* context) override;
  BOOL IsTextLeaf() override { return GetExtent().width != 0; }
  // "$$" starts a displayed formula, which takes this word's place.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteMathML(CString& text, int indent) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

  // The find engine marks a match from the start offset in the word where
  // it begins to the end offset in the word where it ends. Ranges are
  // clamped to the word; a range that lies beyond it marks nothing.
  void HighlightFrom(int offset) override;
  void HighlightTo(int offset) override;
  void ClearHighlight() override { m_ranges.reset(); }
  const std::vector<HighlightRange>& GetHighlightRanges() const;
  // Characters laid out one by one (for measuring, small capitals and
  // highlighted drawing) since the process started: the cost of drawing
  // highlighted words.
  static long long CharactersLaidOut() { return s_charactersLaidOut; }

 protected:
  // For a subclass that keeps its text in storage of its own: the copy
  // takes no text, and the word refers to the subclass's text (which must
  // live as long as the node) without interning it.
  struct WithoutText {};
  TFmtSequenceNode(const TFmtSequenceNode& source, WithoutText) : TFmtCharacterDataNode(source, MadeOnFirstUse{}) {}
  void ReferToText(const char* text);
  const char* CompanionText() override { return m_text ? m_text : ""; }

 private:
  // The first character is a digit or a point, in mathematics.
  bool IsNumber() const;
  // Lays out each character of the stored text as a character node at its
  // place, left to right from the node's x; the visitor sees each.
  template <class Visit>
  void CharacterPass(TFmtContext* context, Visit visit);
  void DrawPlain(TFmtContext* context);
  void DrawHighlighted(TFmtContext* context);

  bool IsHighlightedInPart() const { return m_ranges && !m_ranges->empty(); }
  std::vector<HighlightRange>& Ranges();

  const char* m_text = nullptr;
  // Made by the first highlight (a document has a word node for every
  // word, and few are ever found).
  std::unique_ptr<std::vector<HighlightRange>> m_ranges;
  static inline long long s_charactersLaidOut = 0;
};
