// Sending the registration: one HTTP/1.0 GET to the registration service,
// directly, through a SOCKS 4 server or through an HTTP proxy, as the
// proxy discovery finds the browser's way out; the service's redirections
// are followed and the answer is read for its markers. Everything here
// runs on the worker of one attempt and blocks; every failure is raised
// as a CRegException 127 whose reason is the prefix of its text.
#pragma once

#include "platform/CString.h"
#include "platform/winsock.h"
#include "registrar/ConnectionSettings.h"

// The path that follows the endpoint's path prefix in every request, up to
// the question mark that opens the query.
inline constexpr char kServicePath[] = "/scripts/vazaviz.dll/Service.Gateway.DoGet?";

// The worker's side of one registration attempt: the connection settings
// it works on (a copy of the process-wide ones) and its last name lookup.
class CPostAttempt {
 public:
  explicit CPostAttempt(CConnectionSettings settings);
  virtual ~CPostAttempt() = default;

  // Chooses the endpoint by the option "connect" and the settings of the
  // section "Service", reads the timeout option and posts; 1 when the
  // service confirmed the registration.
  int SendRegistration(const CString& query);
  // Posts the query to the endpoint ("host[:port][/prefix]"), following
  // redirections; 1 when accepted.
  int PostRegistration(const CString& query, int timeoutSeconds, const CString& endpoint, const CString& servicePath);
  // Looks a name up (one with a letter) or converts a dotted address into
  // m_dwAddress: 0, -2 for a temporary failure worth one more try, -1 for a
  // malformed dotted address; a lookup that fails for good raises 573.
  int ResolveHost(const CString& name);

  // The host entry of the last lookup (the socket layer's, not owned).
  hostent* m_pHostEntry = nullptr;
  // The last resolved IPv4 address, network byte order.
  DWORD m_dwAddress = 0;
  CConnectionSettings m_settings;
};

// Forms the reason of a failed socket call from its code and the context
// (572, 574, 576, 578 or 579), writes the diagnostic line and raises it.
[[noreturn]] void SocketErrorMessage(int code, UINT contextId);

// The option "timeout" in seconds: 45 when it is not a positive number.
int TimeoutOption();

// Where the endpoints are set: HKEY_CURRENT_USER "Software\Zorvik\Product
// Registration\Service", values "ServerName", "ServerAddress" and
// "RegistrationAddress"; the defaults reach no one.
inline constexpr char kServiceSection[] = "Service";
CString GetEndpointSetting(const char* valueName);
