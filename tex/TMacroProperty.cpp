#include "tex/TMacroProperty.h"

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_DYNCREATE(TMacroBody, CObject)
IMPLEMENT_DYNCREATE(TMacroProperty, TProperty)

TMacroBody::TMacroBody(CObList* tokens) : m_tokens(tokens) {}

TMacroBody::~TMacroBody() {
  if (m_tokens) {
    for (POSITION position = m_tokens->GetHeadPosition(); position;)
      delete static_cast<TTexToken*>(m_tokens->GetNext(position));
    delete m_tokens;
  }
  delete m_marker;
}

void TMacroBody::Release() {
  if (--m_references == 0) delete this;
}

void TMacroBody::SetMarkerProperty(TMacroProperty* marker) {
  delete m_marker;
  m_marker = marker;
  if (m_marker) m_marker->SetOwnerBody(this);
}

TMacroProperty::TMacroProperty(int parameterCount, TMacroBody* body) : m_parameterCount(parameterCount), m_body(body) {
  if (m_body) m_body->AddRef();
}

TMacroProperty::~TMacroProperty() {
  if (m_body) m_body->Release();
}

TProperty* TMacroProperty::Clone() const { return new TMacroProperty(m_parameterCount, m_body); }

void TMacroProperty::AppendBodyText(CString& text, int& column) const {
  if (!m_body || !m_body->GetTokens()) return;
  const CObList* tokens = m_body->GetTokens();
  for (POSITION position = tokens->GetHeadPosition(); position;)
    static_cast<const TTexToken*>(tokens->GetNext(position))->AppendText(text, column);
}

int& TMacroProperty::ActiveCount() {
  TMacroProperty* marker = m_body ? m_body->GetMarkerProperty() : nullptr;
  return marker && marker != this ? marker->ActiveCount() : m_activeCount;
}

TMacroProperty* DefineMacro(const char* name, int count, CObList* list, TTexTokenSource& source, BOOL global) {
  auto* body = new TMacroBody(list);
  auto* kept = new TMacroProperty(count, body);
  body->Release();  // the property holds it now
  // The marker property does not reference its own body: that would keep
  // the body alive for ever.
  auto* marker = new TMacroProperty(count, nullptr);
  body->SetMarkerProperty(marker);
  list->AddTail(new TTexMacroPropertyToken(marker));
  TProperty* installed = kept->Clone();
  if (global)
    ::SetSymbolProperty(name, g_symMACRO, installed);
  else
    source.SetSymbolProperty(name, g_symMACRO, installed);
  return kept;
}
