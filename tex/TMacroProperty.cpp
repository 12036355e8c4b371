/*
 * Builds macro definitions and writes token lists back as TeX text. DefineMacro wraps a token list
 * in a counted body, gives that body a marker property, and hands out two properties that share
 * it. The writers walk a list by index, trying first to write several tokens as one run and
 * otherwise writing a single token; text and column advance together.
 */
#include "tex/TMacroProperty.h"

#include <cstring>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_DYNCREATE(TMacroBody, CObject)
IMPLEMENT_DYNCREATE(TMacroProperty, TProperty)

TMacroBody::TMacroBody(TTexTokenList tokens) : m_tokens(std::move(tokens)) {}

TMacroBody::~TMacroBody() = default;

TMacroBodyPtr::TMacroBodyPtr(TMacroBody* body) : m_body(body) {
  if (m_body) ++m_body->m_references;
}

TMacroBodyPtr::~TMacroBodyPtr() {
  // The last reference deletes the body, and with it the marker property the body owns.
  if (m_body && --m_body->m_references == 0) delete m_body;
}

void TMacroBody::SetMarkerProperty(std::unique_ptr<TMacroProperty> marker) {
  m_marker = std::move(marker);
  if (m_marker) m_marker->SetOwnerBody(this);
}

TMacroProperty::TMacroProperty(int parameterCount, TMacroBodyPtr body)
    : m_parameterCount(parameterCount), m_body(std::move(body)) {}

TMacroProperty::~TMacroProperty() = default;

// The clone takes one more reference to the same body; the tokens are not copied.
TProperty* TMacroProperty::Clone() const { return new TMacroProperty(m_parameterCount, m_body); }

namespace {

bool IsControlWordToken(const TTexToken& token, const char* name) {
  return !token.IsControlCharacter() && token.IsControlSequence(name);
}

// Returns the number of tokens consumed, or 0 with text and column untouched. For \iffalse { \fi }
// it appends "\iffalse{\fi", adds 12 to column and returns 3, leaving the closing brace to the
// caller.
size_t AppendBraceConditionalTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column) {
  if (!IsControlWordToken(*tokens[i], g_sym_iffalse)) return 0;
  std::string form("\\iffalse");
  size_t end = i + 1;
  for (; end < tokens.size() && (tokens[end]->IsCharacter('{') || tokens[end]->IsCharacter('}')); ++end)
    form += tokens[end]->GetCharacter();
  // At least one brace is required, and a token must follow \fi because it is inspected next.
  if (end == i + 1 || end + 1 >= tokens.size() || !IsControlWordToken(*tokens[end], g_sym_fi)) return 0;
  const TTexToken& next = *tokens[end + 1];
  // Neither follower begins with a letter, so \fi can be written without a separating space.
  if (!next.IsCharacter('}') && !IsControlWordToken(next, g_sym_endcsname)) return 0;
  form += "\\fi";
  text += form.c_str();
  column += int(form.size());
  return end + 1 - i;
}

}  // namespace

// On 0 the caller must write tokens[i] itself and advance by one, or its loop would not end.
size_t AppendTokenRunForm(const TTexTokenList& tokens, size_t i, CString& text, int& column) {
  if (const size_t verb = AppendVerbTokens(tokens, i, text, column)) return verb;
  return AppendBraceConditionalTokens(tokens, i, text, column);
}

// Declared with the tokens (tex/TTexToken.h); written here with the other
// writers of token lists.
void AppendTokensText(const TTexTokenList& tokens, CString& text, int& column) {
  for (size_t i = 0; i < tokens.size();) {
    if (const size_t run = AppendTokenRunForm(tokens, i, text, column)) {
      i += run;
      continue;
    }
    tokens[i++]->AppendText(text, column);
  }
}

void AppendDefinitionToken(const TTexToken& token, CString& text, int& column) {
  // In a definition a single # introduces a parameter, so a literal one is doubled.
  if (token.IsCharacter('#')) {
    text += "##";
    column += 2;
    return;
  }
  token.AppendText(text, column);
}

size_t AppendDefinitionTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column) {
  if (const size_t run = AppendTokenRunForm(tokens, i, text, column)) return run;
  AppendDefinitionToken(*tokens[i], text, column);
  return 1;
}

void AppendDefinitionText(const TTexTokenList& tokens, CString& text, int& column) {
  for (size_t i = 0; i < tokens.size();) i += AppendDefinitionTokens(tokens, i, text, column);
}

void TMacroProperty::AppendBodyText(CString& text, int& column) const {
  if (m_body) AppendDefinitionText(m_body->GetTokens(), text, column);
}

// Properties sharing a body all reach the marker's counter through the returned reference. The
// recursion stops there, since DefineMacro gives the marker no body.
int& TMacroProperty::ActiveCount() {
  TMacroProperty* marker = m_body ? m_body->GetMarkerProperty() : nullptr;
  return marker && marker != this ? marker->ActiveCount() : m_activeCount;
}

std::unique_ptr<TMacroProperty> DefineMacro(const char* name, int count, TTexTokenList list, TTexTokenSource& source,
                                            BOOL global) {
  // The marker property does not reference its own body: that would keep
  // the body alive for ever.
  auto marker = std::make_unique<TMacroProperty>(count, nullptr);
  // The token holds a raw pointer, which stays valid when ownership of the marker moves into the
  // body below.
  list.push_back(std::make_unique<TTexMacroPropertyToken>(marker.get()));
  TMacroBodyPtr body(new TMacroBody(std::move(list)));
  body->SetMarkerProperty(std::move(marker));
  body->SetSourceUrl(source.GetSourceUrl());
  auto kept = std::make_unique<TMacroProperty>(count, std::move(body));
  (void)global;
  source.SetSymbolProperty(name, g_symMACRO, kept->Clone());
  return kept;
}
