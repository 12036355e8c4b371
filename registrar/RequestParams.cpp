/*
 * Keeps one shared set of request parameters, made on first use and dropped by either
 * DeleteRequestParams or the registered reset, and joins its pairs into an encoded query.
 */
#include "registrar/RequestParams.h"

#include <memory>

#include "platform/ResetRegistry.h"
#include "registrar/TextChecks.h"

namespace {

std::unique_ptr<CRequestParams>& Params() {
  static std::unique_ptr<CRequestParams> params;
  static bool registered = false;
  if (!registered) {
    // Set before the registration, because the reset calls Params again and must not register a
    // second time.
    registered = true;
    qv::RegisterReset("registrar.requestparams", [] { Params().reset(); });
  }
  return params;
}

}  // namespace

CRequestParams::CRequestParams() : m_params(10) {}

const CString& CRequestParams::BuildQuery() {
  m_strQuery.Empty();
  CString name, value;
  bool first = true;
  for (POSITION pos = m_params.GetStartPosition(); pos;) {
    m_params.GetNextAssoc(pos, name, value);
    if (!first) m_strQuery += "&";
    first = false;
    m_strQuery += name + "=";
    if (value.IsEmpty()) value = " ";
    UrlEncode(value);
    m_strQuery += value;
  }
  return m_strQuery;
}

CRequestParams* GetRequestParams() {
  auto& params = Params();
  if (!params) params = std::make_unique<CRequestParams>();
  return params.get();
}

void DeleteRequestParams() { Params().reset(); }
