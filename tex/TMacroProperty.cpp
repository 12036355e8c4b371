#include "tex/TMacroProperty.h"

#include <cstring>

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
  if (m_body && --m_body->m_references == 0) delete m_body;
}

void TMacroBody::SetMarkerProperty(std::unique_ptr<TMacroProperty> marker) {
  m_marker = std::move(marker);
  if (m_marker) m_marker->SetOwnerBody(this);
}

TMacroProperty::TMacroProperty(int parameterCount, TMacroBodyPtr body)
    : m_parameterCount(parameterCount), m_body(std::move(body)) {}

TMacroProperty::~TMacroProperty() = default;

TProperty* TMacroProperty::Clone() const { return new TMacroProperty(m_parameterCount, m_body); }

void AppendDefinitionToken(const TTexToken& token, CString& text, int& column) {
  if (token.IsCharacter('#')) {
    text += "##";
    column += 2;
    return;
  }
  token.AppendText(text, column);
}

size_t AppendDefinitionTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column) {
  if (const size_t verb = AppendVerbTokens(tokens, i, text, column)) return verb;
  AppendDefinitionToken(*tokens[i], text, column);
  return 1;
}

void AppendDefinitionText(const TTexTokenList& tokens, CString& text, int& column) {
  for (size_t i = 0; i < tokens.size();) i += AppendDefinitionTokens(tokens, i, text, column);
}

void TMacroProperty::AppendBodyText(CString& text, int& column) const {
  if (m_body) AppendDefinitionText(m_body->GetTokens(), text, column);
}

int& TMacroProperty::ActiveCount() {
  TMacroProperty* marker = m_body ? m_body->GetMarkerProperty() : nullptr;
  return marker && marker != this ? marker->ActiveCount() : m_activeCount;
}

std::unique_ptr<TMacroProperty> DefineMacro(const char* name, int count, TTexTokenList list, TTexTokenSource& source,
                                            BOOL global) {
  // The marker property does not reference its own body: that would keep
  // the body alive for ever.
  auto marker = std::make_unique<TMacroProperty>(count, nullptr);
  list.push_back(std::make_unique<TTexMacroPropertyToken>(marker.get()));
  TMacroBodyPtr body(new TMacroBody(std::move(list)));
  body->SetMarkerProperty(std::move(marker));
  body->SetSourceUrl(source.GetSourceUrl());
  auto kept = std::make_unique<TMacroProperty>(count, std::move(body));
  (void)global;
  source.SetSymbolProperty(name, g_symMACRO, kept->Clone());
  return kept;
}
