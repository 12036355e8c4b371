// How MathML character data shows: the formatted nodes for its text, for
// the entity references it holds and for what has no glyph (red verbatim
// text). Every function answers a new node the caller owns, never null.
//
// Character data is UTF-8. Runs of ASCII show as the TeX reader would hold
// them (one character a character node, "{" and "}" the control characters
// \{ and \}, a longer run one word); every other character shows as the
// entity table shows its code, so "α", "&#x3B1;" and "&alpha;" look alike.
#pragma once

class TFmtNode;

// A fixed TeX text read once and handed out as copies: NewCopy answers a
// copy of what the TeX reader makes of the text (no document, not as
// mathematics), which the caller owns. The reading depends on the global
// definitions and its nodes hold interned names, so it is kept only while
// no global property has changed and no name has gone, and read again
// afterwards: forgetting names or deleting the symbol table deletes every
// kept reading. Where a fresh read would be refused for nesting (it
// reports the error and gives an empty list), NewCopy reads the text
// afresh, so that the error is reported as before.
class TParsedTeXText {
 public:
  explicit constexpr TParsedTeXText(const char* text) : m_text(text) {}
  TParsedTeXText(const TParsedTeXText&) = delete;
  TParsedTeXText& operator=(const TParsedTeXText&) = delete;

  TFmtNode* NewCopy();
  // Deletes the kept nodes.
  void Forget();

 private:
  const char* m_text;
  TFmtNode* m_node = nullptr;
  unsigned m_generation = 0;
  unsigned m_propertyChanges = 0;
};

// The node a character code shows as: the TeX text the entity table gives
// it, else its control sequence, else an ASCII character (white space a
// blank), else the Windows-1252 character of the code, else its code in red
// ("0x2211").
TFmtNode* EntityCodeToFmtNode(int code);

// The node of an entity name (without '&' and ';'): through its code in the
// entity table; "lt", "gt", "amp", "quot" and "apos" show their characters
// also when the table lacks them; "#945" and "#x3B1" name a code; any other
// name shows the reference ("&name;") in red.
TFmtNode* EntityToFmtNode(const char* name);

// The code an entity name (without '&' and ';') stands for, as
// EntityToFmtNode finds it; -1 for a name it shows in red.
int EntityNameCode(const char* name);

// The code of a text that is one entity reference ("&rang;", "&#x27E9;");
// -1 for any other text and for a reference to no known character.
int EntityReferenceCode(const char* text);

// True for an entity reference: '&', a name without blanks, '&' or ';',
// then ';' ending the text.
bool IsEntityReference(const char* text);

// The node of an entity reference; a text that is no reference shows as
// text (MakeTextFmt).
TFmtNode* MakeEntityFmt(const char* text);

// The node of a character-data text; an empty or null text shows the
// fallback instead. A text of one kind gives one node; a text mixing ASCII
// runs and other characters gives a list of their nodes.
TFmtNode* MakeTextFmt(const char* text, const char* fallback);

// The text shown verbatim in red ({\color{red}\verb|text|}). The text is
// never read as TeX: it becomes the \verb node's text as it is.
// With CODES, the text is the codes of characters nothing else shows
// (CodeText), which a MathML token's text writes as those characters.
TFmtNode* MakeRedVerbatim(const char* text, bool codes = false);
