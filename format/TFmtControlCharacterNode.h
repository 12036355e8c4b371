// The node of a control symbol: a backslash and one character that is not
// a letter (\{, \%, \,). Parsing turns the symbols that start mathematics
// or stand for spaces into other nodes; the rest stay as leaves that show
// their character (escaped special characters) or nothing (\-, \@, \/).
#pragma once

#include "format/TFmtEltNode.h"

class TFmtControlCharacterNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtControlCharacterNode)
 public:
  TFmtControlCharacterNode() = default;
  explicit TFmtControlCharacterNode(char c) : m_character(c) {}
  TFmtControlCharacterNode(const TFmtControlCharacterNode& source);

  XObject* Clone() const override;
  TFmtControlCharacterNode* Duplicate() override;

  char GetCharacter() const { return m_character; }

  CString& GetDescription(CString& text) override;
  BOOL NoBreakAfter() override { return m_character == '{'; }
  BOOL NoBreakBefore() override { return m_character == '}'; }
  void Draw(TFmtContext* context) override;
  void GetSearchText(CString& text) override { text += m_character; }
  BOOL IsControlCharacter(int code) override { return char(code) == m_character; }
  BOOL IsTextLeaf() override { return GetExtent().width != 0; }
  BOOL IsSelectable() override { return TRUE; }
  // The character in the upright math family.
  TFontFamily* GetGlyph(int* code) override;
  // \| stretches to any height as a double bar.
  TFmtExtent* GetDelimiterExtent(const TFmtExtent& requested) override;
  BOOL DrawDelimiter(TFmtContext* context) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // \{ and \} as mo, the escaped special characters as mi, others a
  // placeholder.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void FillAttributeList() override;

 private:
  char m_character = 0;
};
