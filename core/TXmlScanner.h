// The XML lexer and parse context: cuts one entity into tokens for the
// recursive-descent parser, reports every problem through the parse-error
// reporter and goes on, and carries the SAX events (it is a handler; the
// front end's subclass passes them on).
#pragma once

#include <memory>
#include <string_view>

#include "core/TInputStack.h"
#include "core/XmlSax.h"
#include "platform/CObject.h"
#include "platform/CString.h"

class TXmlToken : public CObject {
  DECLARE_DYNAMIC(TXmlToken)

 public:
  enum Kind { kSpace = 0, kName, kChar, kReference, kLiteral, kText, kOpen, kClose };

  TXmlToken(int kind, int ch, CString text) : m_kind(kind), m_char(ch), m_text(std::move(text)) {}
  TXmlToken(const TXmlToken& other) = default;
  // Makes the token over as a new one (the scanner reuses the token it
  // read last, and the room of its text).
  void Assign(int kind, int ch, std::string_view text) {
    m_kind = kind;
    m_char = ch;
    m_text.str().assign(text);
    m_symbol = nullptr;
  }
  std::unique_ptr<TXmlToken> Clone() const { return std::make_unique<TXmlToken>(*this); }

  int GetKind() const { return m_kind; }
  int GetChar() const { return m_char; }
  const CString& GetText() const { return m_text; }
  // The interned text of a name or opener token; null for other kinds.
  const char* GetSymbol() const { return m_symbol; }
  void SetSymbol(const char* symbol) { m_symbol = symbol; }

  bool IsSpace() const { return m_kind == kSpace; }
  bool IsName() const { return m_kind == kName; }
  bool HasName(const char* name) const { return m_kind == kName && m_text == name; }
  bool IsChar() const { return m_kind == kChar; }
  bool IsCharOf(int c) const { return m_kind == kChar && m_char == c; }
  bool IsReference() const { return m_kind == kReference; }
  bool IsReferenceOf(int c) const { return m_kind == kReference && m_char == c; }
  bool IsLiteral() const { return m_kind == kLiteral; }
  bool IsText() const { return m_kind == kText; }
  bool IsOpen() const { return m_kind == kOpen; }
  // A null name matches any name.
  bool IsOpenOf(int c, const char* name = nullptr) const {
    return m_kind == kOpen && m_char == c && (!name || m_text == name);
  }
  bool IsClose() const { return m_kind == kClose; }
  bool IsCloseOf(int c) const { return m_kind == kClose && m_char == c; }

 private:
  int m_kind;
  int m_char;  // the kind's distinguishing character; the code of a character token
  CString m_text;  // owned: the texts of a document do not outlive it
  const char* m_symbol = nullptr;
};

// The character classes of XML, asked of every character read.
inline bool IsXmlChar(int c) {
  if (c < 0x20) return c == 9 || c == 10 || c == 13;
  if (c < 0xD800) return true;
  if (c <= 0xDFFF) return false;
  return c < 0x110000 && c != 0xFFFE && c != 0xFFFF;
}

inline bool IsXmlSpace(int c) { return c == 0x20 || c == 9 || c == 10 || c == 13; }

inline bool IsNameStartChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

inline bool IsNameChar(int c) { return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The lexer's modes: what the next lexing reads.
enum TXmlLexMode { kLexMarkup = 0, kLexContent = 1, kLexComment = 2, kLexPIBody = 3, kLexCData = 4 };

class TXmlScanner : public THandlerBase {
 public:
  static constexpr int kMaxDepth = 1000;

  // Takes the source (null: an empty entity).
  explicit TXmlScanner(std::unique_ptr<TCharSource> source);
  ~TXmlScanner() override;

  // Deletes the current token and makes the next: the pushed-back one, or
  // a new one lexed in the mode set last. Null at the end of input and once
  // after an opener without a name.
  TXmlToken* NextXmlToken();
  TXmlToken* GetToken() const { return m_token.get(); }
  // A pushed-back token is read again as it was lexed: the mode its lexing
  // left for the next one (a comment opener's body mode, markup after a
  // start-tag opener) comes back with it, whatever mode was set meanwhile.
  void PushBackToken();
  // Replaces the current token (the parser's reading of a lexer's token).
  void SetToken(std::unique_ptr<TXmlToken> token) { m_token = std::move(token); }
  void SetMode(TXmlLexMode mode) { m_mode = mode; }

  void ReportXmlError(const char* message);
  // Reads through the rest of an end tag, its ">" included; stops before a
  // "<" (the tag has no ">") and at the end of input.
  void SkipEndTagRest();
  // Reports the nesting message at most once for the entity.
  void ReportTooDeep();

  CString GetEncodingName() const;
  UINT SetEncoding(const char* name) { return m_input.SetEncodingByName(name); }

  // Reads characters until a valid XML character (answers 1) or the end of
  // the input (0); invalid ones are reported and skipped.
  int ReadValidChar();
  bool AtEndOfInput() const { return m_input.GetDepth() == 0; }

  // Whether the parse keeps the content of elements in the tree. A parse
  // whose tree is thrown away (the SAX entry) drops each content item once
  // its events are sent, so memory stays bounded by the nesting depth.
  bool KeepsContent() const { return m_keepContent; }
  void SetKeepContent(bool keep) { m_keepContent = keep; }

  // Nesting of elements and content specifications being parsed.
  int Depth() const { return m_depth; }
  // Counts one level of nesting for as long as a rule runs (none when not
  // counted).
  class NestingGuard {
   public:
    explicit NestingGuard(TXmlScanner& scanner, bool counted = true)
        : m_scanner(scanner), m_levels(counted ? 1 : 0) {
      m_scanner.m_depth += m_levels;
    }
    ~NestingGuard() { m_scanner.m_depth -= m_levels; }

   private:
    TXmlScanner& m_scanner;
    int m_levels;
  };
  // A root element of this local name (an interned or static text that
  // outlives the parse; null: none) is not counted against the nesting
  // bound: a vocabulary whose writers wrap what they write in such a root
  // (MathML's "math") reads back all the levels below it that were read.
  void SetUncountedRoot(const char* localName) { m_uncountedRoot = localName; }
  // Whether the element of this name, about to be parsed, is the document's
  // root of the uncounted name; answered once per parse for the root.
  bool IsUncountedRoot(const char* name);

 private:
  std::unique_ptr<TXmlToken> Lex();
  std::unique_ptr<TXmlToken> LexMarkup();
  std::unique_ptr<TXmlToken> LexContent();
  std::unique_ptr<TXmlToken> LexOpener();
  std::unique_ptr<TXmlToken> LexReference(int introducer);
  std::unique_ptr<TXmlToken> LexBody(TXmlLexMode mode);
  std::unique_ptr<TXmlToken> LexLiteral(int quote);
  std::unique_ptr<TXmlToken> LexContentInWindow();
  std::unique_ptr<TXmlToken> LexMarkupInWindow();
  // The collected texts are views of the input's collection, valid until
  // the next collection starts.
  std::string_view CollectWhile(bool (*test)(int));
  std::string_view CollectUntil(int terminator, bool fromCurrent, bool* found);
  void SkipSpace();
  std::unique_ptr<TXmlToken> Make(int kind, int ch, std::string_view text = {});
  // Names are interned for good, so that handlers can compare them by
  // identity; the other texts of a document are the tokens' own.
  std::unique_ptr<TXmlToken> MakeName(int kind, int ch, std::string_view text);
  const char* Intern(const CString& name);

  TInputStack m_input;
  std::unique_ptr<TXmlToken> m_token;
  std::unique_ptr<TXmlToken> m_pushBack;
  std::unique_ptr<TXmlToken> m_spare;  // a token read and done with, made over by the next Make
  // The names interned last, by a hash of their text: a document repeats a
  // few names, each interned once while its slot holds it. Valid for one
  // generation of the global symbol table.
  struct TNameSlot {
    const char* symbol = nullptr;
    size_t length = 0;
  };
  static constexpr size_t kNameSlots = 256;
  TNameSlot m_names[kNameSlots];
  unsigned m_namesGeneration = 0;
  TXmlLexMode m_pushBackMode = kLexMarkup;  // the mode pending when the token was pushed back
  TXmlLexMode m_mode = kLexMarkup;
  int m_depth = 0;
  const char* m_uncountedRoot = nullptr;
  bool m_rootSeen = false;
  bool m_reportedTooDeep = false;
  bool m_keepContent = true;
};

TXmlToken* NextXmlToken(TXmlScanner& scanner);
// The next token that is not white space (space tokens cover whole runs).
TXmlToken* NextNonSpaceToken(TXmlScanner& scanner);
void ReportXmlError(TXmlScanner& scanner, const char* message);
