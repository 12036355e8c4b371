// Macros are properties of their names: "_MACRO" holds a TMacroProperty with
// the parameter count and the body, a token list that ends with an end
// marker. Copies of a property share one body, counted by TMacroBodyPtr.
#pragma once

#include <memory>

#include "core/Property.h"
#include "platform/CString.h"
#include "tex/TMacroBodyPtr.h"
#include "tex/TTexToken.h"

class TMacroProperty;
class TTexTokenSource;

class TMacroBody : public CObject {
  DECLARE_DYNCREATE(TMacroBody)
 public:
  explicit TMacroBody(TTexTokenList tokens = {});
  ~TMacroBody() override;
  TMacroBody(const TMacroBody&) = delete;
  TMacroBody& operator=(const TMacroBody&) = delete;

  const TTexTokenList& GetTokens() const { return m_tokens; }

  // The source address of the text that defined the macro (RightsUrl,
  // core/HostServices.h): what its expansions read has the rights of that
  // source. Empty for a definition of the document's own.
  void SetSourceUrl(const char* url) { m_sourceUrl = url ? url : ""; }
  const CString& GetSourceUrl() const { return m_sourceUrl; }

  // The end marker of the body refers to this property of the body's own,
  // not to a copy in a symbol table: a table may replace its copy while an
  // expansion is being read, and an expansion holds a reference to the body
  // until its marker has been read. It holds the active-expansion count.
  TMacroProperty* GetMarkerProperty() const { return m_marker.get(); }
  void SetMarkerProperty(std::unique_ptr<TMacroProperty> marker);

 private:
  friend class TMacroBodyPtr;
  int m_references = 0;
  TTexTokenList m_tokens;
  std::unique_ptr<TMacroProperty> m_marker;
  CString m_sourceUrl;
};

// One token of a definition's text as the source gives it: a '#' there
// was read from "##" (a parameter of a definition nested in it, or a '#'
// of the text), so it writes as "##" and reads back as the same token.
void AppendDefinitionToken(const TTexToken& token, CString& text, int& column);
// The runs of tokens that a token list writes in a form of their own: a
// \verb run (AppendVerbTokens), and a conditional never taken that holds
// braces only (\iffalse, braces, \fi) before a "}" or \endcsname, the
// partners AppendCsnameForm gives a name's unmatched braces. The latter is
// written as that form writes it, without the blanks after \iffalse and
// \fi (the tokenizer skips them after a control word, so the tokens are
// the same): inside \csname, where blanks count, a blank after \fi would
// become part of the name. Answers how many tokens it wrote, else 0.
size_t AppendTokenRunForm(const TTexTokenList& tokens, size_t i, CString& text, int& column);
// The tokens of a definition's text from tokens[i] that are written as one
// (a run AppendTokenRunForm knows, or a single token as
// AppendDefinitionToken does); answers how many were written.
size_t AppendDefinitionTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column);

// A whole definition's text, as AppendDefinitionTokens writes its tokens.
void AppendDefinitionText(const TTexTokenList& tokens, CString& text, int& column);

class TMacroProperty : public TProperty {
  DECLARE_DYNCREATE(TMacroProperty)
 public:
  TMacroProperty() = default;
  TMacroProperty(int parameterCount, TMacroBodyPtr body);
  ~TMacroProperty() override;
  TMacroProperty(const TMacroProperty&) = delete;
  TMacroProperty& operator=(const TMacroProperty&) = delete;

  TProperty* Clone() const override;
  BOOL IsOwned() const override { return FALSE; }
  void AppendBodyText(CString& text, int& column) const;

  int GetParameterCount() const { return m_parameterCount; }
  TMacroBody* GetBody() const { return m_body.get(); }
  // The recursion count of the body's marker property: expansions of the
  // macro being read that called it from its own text. The text of one of
  // its arguments counts from 0 while it is read (a macro nested in its
  // own argument does not recur), and the count before it comes back at
  // the argument's end.
  int& ActiveCount();
  // For a body's marker property: the body it belongs to (not referenced).
  TMacroBody* GetOwnerBody() const { return m_ownerBody; }
  void SetOwnerBody(TMacroBody* body) { m_ownerBody = body; }

 private:
  int m_parameterCount = 0;
  TMacroBodyPtr m_body;
  int m_activeCount = 0;
  TMacroBody* m_ownerBody = nullptr;
};

// Installs a definition of the macro NAME with COUNT parameters and the body
// LIST (end marker appended) in the source's scope: the table of the
// document the source reads, else (the built-in source, internal strings)
// the global table. GLOBAL means global within the document: a document
// has one table for all its definitions, and nothing a document defines
// reaches the process-wide table, so one page never changes how another
// reads. Answers the property the caller keeps (sharing the body).
std::unique_ptr<TMacroProperty> DefineMacro(const char* name, int count, TTexTokenList list, TTexTokenSource& source,
                                            BOOL global);
