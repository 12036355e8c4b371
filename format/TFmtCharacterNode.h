// One 8-bit character: a punctuation mark, a digit, a single letter, or any
// character token the reader does not join into a run. Parsing turns the
// characters that mean something to TeX into other nodes (blanks into
// glue, "$" into a formula, braces into groups, scripts, quotes, the signs
// and relations of mathematics); a character that survives is measured and
// drawn as a glyph, with the spacing rules of mathematics for punctuation,
// parentheses and relations, and with the case changes of the context.
#pragma once

#include <cstdint>

#include "format/TFmtCharacterDataNode.h"

class TFmtCharacterNode : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TFmtCharacterNode)
 public:
  // kLiteral: the character itself, never TeX's markup (made by \char and
  // by MathML text). The reader keeps a '^', '$' or brace it could not
  // apply (past its nesting bound) as a character too: that one writes
  // back as it was read, a literal one as \char and its code wherever TeX
  // would read the character otherwise.
  enum : uint8_t { kUnarySign = 0x01, kLiteral = 0x02 };

  TFmtCharacterNode() : TFmtCharacterNode(0) {}
  explicit TFmtCharacterNode(char c);
  TFmtCharacterNode(const TFmtCharacterNode& source);

  XObject* Clone() const override;
  TFmtCharacterNode* Duplicate() override;

  char GetCharacter() const { return m_character; }
  // Stores the character and its one-character text as the DOM data.
  void SetCharacter(char c);

  CString& GetDescription(CString& text) override;
  BOOL NoBreakAfter() override;
  BOOL NoBreakBefore() override;
  void Draw(TFmtContext* context) override;
  BOOL IsCharacter(int code) override { return char(code) == m_character; }
  BOOL IsTextLeaf() override { return GetExtent().width != 0; }
  BOOL IsDiscardableSpace() override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // mo for "(", ")", "," and "/", mn for a digit, else mi.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  // As a delimiter: "/<>[]" stretch to 7 line thicknesses wide, "|" to 3,
  // drawn as strokes; every character is a glyph of the upright math family.
  TFmtExtent* GetDelimiterExtent(const TFmtExtent& requested) override;
  BOOL DrawDelimiter(TFmtContext* context) override;
  TFontFamily* GetGlyph(int* code) override;

  // A '~' read as TeX's tie: a blank in a formula and in the text. A
  // literal one (MathML's, \char126) is the tilde itself.
  bool IsTie() const { return m_character == '~' && !(m_characterFlags & kLiteral); }

  uint8_t GetCharacterFlags() const { return m_characterFlags; }
  void SetCharacterFlag(uint8_t flag) { m_characterFlags |= flag; }

 protected:
  const char* CompanionText() override;

 private:
  TFmtNode* ParseMathRelation(TTexTokenSource* source);
  TFmtNode* ParseScript(TTexTokenSource* source, BOOL subscript);
  void MeasureText(int c, TFmtContext* context);
  void MeasureMath(int c, TFmtContext* context);
  void DrawMath(int c, TFmtContext* context);

  uint8_t m_characterFlags = 0;
  char m_character = 0;
};
