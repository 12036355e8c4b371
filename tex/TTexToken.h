// TeX tokens: the small objects the token source makes from characters and
// every parse routine reads. Callers never test a token's class: every
// question is a virtual operation of TTexToken whose base answer is "no".
//
// Names and texts held by tokens are interned names of the global symbol
// table: they compare by pointer, and no token owns or frees them.
//
// Ownership: every token has exactly one owner at every moment, and the
// owner is a type. TTexTokenPtr owns a token; a plain TTexToken* only looks
// at one and never deletes it. A function that hands a token over returns
// TTexTokenPtr and one that takes it over takes TTexTokenPtr. TTexTokenRef
// is what a pending sequence hands on: the token itself (owned) or a look
// at a token a longer-lived holder keeps (lent), such as a macro body.
// TTexTokenList is an owned sequence of tokens (a macro body).
#pragma once

#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"

class TMacroProperty;
class TTexMacroArgToken;
class TTexToken;

using TTexTokenPtr = std::unique_ptr<TTexToken>;
using TTexTokenList = std::vector<TTexTokenPtr>;

class TTexToken : public CObject {
  DECLARE_DYNAMIC(TTexToken)
 public:
  ~TTexToken() override = default;

  virtual TTexTokenPtr Clone() const = 0;

  virtual char GetCharacter() const { return 0; }
  virtual char GetControlCharacter() const { return 0; }
  virtual const char* GetSequenceText() const { return nullptr; }
  // A control word's name; for a control symbol the interned one-character
  // name of its character, so "\{" can stand wherever a name is wanted.
  virtual const char* GetControlSequenceName() const { return nullptr; }
  virtual bool IsCharacterToken() const { return false; }
  virtual bool IsCharacter(char c) const { return false; }
  virtual bool IsControlCharacter() const { return false; }
  // True for a control word whose name is `name` (any name when null). A
  // control symbol answers false even for its own name.
  virtual bool IsControlSequence(const char* name) const { return false; }
  // True for a sequence (and so for a parameter) whose text is `text` (any
  // text when null).
  virtual bool IsSequence(const char* text) const { return false; }
  // n for a sequence that is exactly "#" and a digit n from 1 to 9, else -1.
  virtual int GetArgumentNumber() const { return -1; }
  virtual TTexMacroArgToken* GetMacroArgToken() { return nullptr; }
  virtual TMacroProperty* GetEndedMacro() const { return nullptr; }
  // True for a control sequence that stands unexpanded: put so by
  // \noexpand, or by the reader for a macro it could no longer expand (the
  // load's expansion budget spent, a recursion or nesting stopped). It is
  // never expanded nor read as a command: it answers IsControlSequence
  // only for "any name", and its node writes itself after \noexpand.
  virtual bool IsUnexpanded() const { return false; }

  // Appends the token's source form and adds the characters it counts to
  // the column.
  virtual void AppendText(CString& text, int& column) const = 0;

 protected:
  TTexToken() = default;
  TTexToken(const TTexToken&) = default;
};

// The names the tokenizer reads after a backslash as one control word: a
// letter, then letters and "@", and a "*" that ends it. (Accents and
// ligatures are control words of other names, which no backslash spells.)
bool IsControlWordName(const char* name);

// The source form of a name the tokenizer makes for a ligature or an
// accent control symbol ("--", "_ACUTE" from \'); null for any other name.
const char* TokenizerNameSource(const char* name);

// Whether NAME is that of a ligature the tokenizer joins from characters
// ("--", "''", "!`"): no backslash starts it, so the blanks after it are
// read as they are after any character.
bool IsLigatureName(const char* name);

// Appends \csname NAME\endcsname (after PREFIX, such as "\noexpand", when
// not null) in a form that the reader and TeX read back as the control
// sequence named NAME, whatever characters the name holds; adds the
// characters to the column.
void AppendCsnameForm(const char* name, const char* prefix, CString& text, int& column);

// The tokenizer reads \verb|text| as four tokens: \verb, "{", the text
// (none when it is empty), "}". When tokens[i] begins such a run, appends
// it as one \verb again, with a delimiter the text does not hold (its
// tokens written one by one would read back as a \verb delimited by the
// blank after its name), and answers how many tokens it wrote; else
// answers 0 and appends nothing.
size_t AppendVerbTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column);

// Appends the source form of a token list, each \verb run as
// AppendVerbTokens writes it.
void AppendTokensText(const TTexTokenList& tokens, CString& text, int& column);

// One ordinary character; a tab is stored as a space.
class TTexCharacterToken : public TTexToken {
  DECLARE_DYNCREATE(TTexCharacterToken)
 public:
  explicit TTexCharacterToken(char c = 0) : m_character(c == '\t' ? ' ' : c) {}
  TTexTokenPtr Clone() const override { return std::make_unique<TTexCharacterToken>(*this); }
  char GetCharacter() const override { return m_character; }
  bool IsCharacterToken() const override { return true; }
  bool IsCharacter(char c) const override { return m_character == c; }
  void AppendText(CString& text, int& column) const override;

 private:
  char m_character;
};

// A control symbol: a backslash and one character that is not a letter.
// White space after the backslash is stored as a space.
class TTexControlCharacterToken : public TTexToken {
  DECLARE_DYNCREATE(TTexControlCharacterToken)
 public:
  explicit TTexControlCharacterToken(char c = 0);
  TTexTokenPtr Clone() const override { return std::make_unique<TTexControlCharacterToken>(*this); }
  char GetControlCharacter() const override { return m_character; }
  const char* GetControlSequenceName() const override;
  bool IsControlCharacter() const override { return true; }
  void AppendText(CString& text, int& column) const override;

 private:
  char m_character;
};

// A control word, named without the backslash. The tokenizer's ligatures and
// accents ("--", "_ACUTE") are control words too.
class TTexControlSequenceToken : public TTexToken {
  DECLARE_DYNCREATE(TTexControlSequenceToken)
 public:
  explicit TTexControlSequenceToken(const char* name = nullptr, bool unexpanded = false)
      : m_name(name), m_unexpanded(unexpanded) {}
  TTexTokenPtr Clone() const override { return std::make_unique<TTexControlSequenceToken>(*this); }
  const char* GetControlSequenceName() const override { return m_name; }
  bool IsControlSequence(const char* name) const override { return !name || (name == m_name && !m_unexpanded); }
  bool IsUnexpanded() const override { return m_unexpanded; }
  void AppendText(CString& text, int& column) const override;

 private:
  const char* m_name;
  bool m_unexpanded;
};

// A run of letters or digits, a raw line, "$$" or another piece of text.
class TTexSequenceToken : public TTexToken {
  DECLARE_DYNCREATE(TTexSequenceToken)
 public:
  explicit TTexSequenceToken(const char* text = nullptr) : m_text(text) {}
  TTexTokenPtr Clone() const override { return std::make_unique<TTexSequenceToken>(*this); }
  const char* GetSequenceText() const override { return m_text; }
  bool IsSequence(const char* text) const override { return !text || text == m_text; }
  int GetArgumentNumber() const override;
  void AppendText(CString& text, int& column) const override;

 protected:
  const char* m_text;
};

// A macro parameter "#n". Its binding names the macro whose definition was
// being read when it was read; it is set once and tells whose arguments it
// means.
class TTexMacroArgToken : public TTexSequenceToken {
  DECLARE_DYNCREATE(TTexMacroArgToken)
 public:
  explicit TTexMacroArgToken(int number = -1, const char* binding = nullptr);
  TTexTokenPtr Clone() const override { return std::make_unique<TTexMacroArgToken>(*this); }
  TTexMacroArgToken* GetMacroArgToken() override { return this; }

  int GetNumber() const { return m_number; }
  const char* GetBinding() const { return m_binding; }
  void SetBinding(const char* binding) { m_binding = binding; }

 private:
  int m_number;
  const char* m_binding;
};

// The invisible marker that ends every macro body; it refers to the macro's
// property and does not own it.
class TTexMacroPropertyToken : public TTexToken {
  DECLARE_DYNCREATE(TTexMacroPropertyToken)
 public:
  explicit TTexMacroPropertyToken(TMacroProperty* property = nullptr) : m_property(property) {}
  TTexTokenPtr Clone() const override { return std::make_unique<TTexMacroPropertyToken>(*this); }
  TMacroProperty* GetEndedMacro() const override { return m_property; }
  void AppendText(CString& text, int& column) const override {}

 private:
  TMacroProperty* m_property;
};

// A token handed on by a sequence: owned, or lent by a holder that keeps it
// (a macro body, an argument being substituted). Destroying an owned
// reference deletes its token; a lent one is only forgotten.
class TTexTokenRef {
 public:
  TTexTokenRef() = default;
  TTexTokenRef(TTexTokenPtr owned) : m_owned(std::move(owned)), m_token(m_owned.get()) {}
  static TTexTokenRef Lent(TTexToken* token) {
    TTexTokenRef ref;
    ref.m_token = token;
    return ref;
  }
  TTexTokenRef(TTexTokenRef&& other) noexcept { *this = std::move(other); }
  TTexTokenRef& operator=(TTexTokenRef&& other) noexcept {
    m_owned = std::move(other.m_owned);
    m_token = other.m_token;
    other.m_token = nullptr;
    return *this;
  }

  TTexToken* get() const { return m_token; }
  TTexToken* operator->() const { return m_token; }
  explicit operator bool() const { return m_token != nullptr; }
  bool IsOwned() const { return m_owned != nullptr; }

  // The token as the caller's own: itself when owned, else a clone. The
  // reference is empty afterwards.
  TTexTokenPtr Take() {
    TTexTokenPtr token = m_owned ? std::move(m_owned) : m_token ? m_token->Clone() : nullptr;
    m_token = nullptr;
    return token;
  }
  // An owned token given up while the caller keeps looking at it (through
  // the lent reference that remains); null, and nothing changes, when the
  // token is lent.
  TTexTokenPtr ReleaseOwned() { return std::move(m_owned); }
  void Reset() {
    m_owned.reset();
    m_token = nullptr;
  }

 private:
  TTexTokenPtr m_owned;
  TTexToken* m_token = nullptr;
};
