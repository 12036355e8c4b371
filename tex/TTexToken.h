// TeX tokens: the small objects the token source makes from characters and
// every parse routine reads. Callers never test a token's class: every
// question is a virtual operation of TTexToken whose base answer is "no".
//
// Names and texts held by tokens are interned names of the global symbol
// table: they compare by pointer, and no token owns or frees them. A token
// belongs to whoever holds it; Clone makes a copy a holder can own.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"

class TMacroProperty;
class TTexMacroArgToken;

class TTexToken : public CObject {
  DECLARE_DYNAMIC(TTexToken)
 public:
  ~TTexToken() override = default;

  virtual TTexToken* Clone() const = 0;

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

  // Appends the token's source form and adds the characters it counts to
  // the column.
  virtual void AppendText(CString& text, int& column) const = 0;

 protected:
  TTexToken() = default;
  TTexToken(const TTexToken&) = default;
};

// One ordinary character; a tab is stored as a space.
class TTexCharacterToken : public TTexToken {
  DECLARE_DYNCREATE(TTexCharacterToken)
 public:
  explicit TTexCharacterToken(char c = 0) : m_character(c == '\t' ? ' ' : c) {}
  TTexToken* Clone() const override { return new TTexCharacterToken(*this); }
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
  TTexToken* Clone() const override { return new TTexControlCharacterToken(*this); }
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
  explicit TTexControlSequenceToken(const char* name = nullptr) : m_name(name) {}
  TTexToken* Clone() const override { return new TTexControlSequenceToken(*this); }
  const char* GetControlSequenceName() const override { return m_name; }
  bool IsControlSequence(const char* name) const override { return !name || name == m_name; }
  void AppendText(CString& text, int& column) const override;

 private:
  const char* m_name;
};

// A run of letters or digits, a raw line, "$$" or another piece of text.
class TTexSequenceToken : public TTexToken {
  DECLARE_DYNCREATE(TTexSequenceToken)
 public:
  explicit TTexSequenceToken(const char* text = nullptr) : m_text(text) {}
  TTexToken* Clone() const override { return new TTexSequenceToken(*this); }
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
  TTexToken* Clone() const override { return new TTexMacroArgToken(*this); }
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
  TTexToken* Clone() const override { return new TTexMacroPropertyToken(*this); }
  TMacroProperty* GetEndedMacro() const override { return m_property; }
  void AppendText(CString& text, int& column) const override {}

 private:
  TMacroProperty* m_property;
};
