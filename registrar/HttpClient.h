// Sending the registration: one HTTP/1.0 GET to the registration service,
// directly, through a SOCKS 4 server or through an HTTP proxy, as the
// proxy discovery finds the browser's way out; the service's redirections
// are followed and the answer is read for its markers. Everything here
// runs on the worker of one attempt and blocks; every failure is raised
// as a CRegException 127 whose reason is the prefix of its text.
#pragma once

#include "platform/CString.h"
#include "registrar/ConnectionSettings.h"
#include "registrar/HttpExchange.h"

// The path that follows the endpoint's path prefix in every request, up to
// the question mark that opens the query.
inline constexpr char kServicePath[] = "/scripts/vazaviz.dll/Service.Gateway.DoGet?";

// The worker's side of one registration attempt: the connection settings
// it works on (a copy of the process-wide ones) and its last name lookup,
// with the post that uses them.
class CPostAttempt : public CNetworkAttempt {
 public:
  explicit CPostAttempt(CConnectionSettings settings);

  // Chooses the endpoint by the option "connect" and the settings of the
  // section "Service", reads the timeout option and posts; 1 when the
  // service confirmed the registration.
  int SendRegistration(const CString& query);
  // Posts the query to the endpoint ("host[:port][/prefix]"), following
  // redirections; 1 when accepted.
  int PostRegistration(const CString& query, int timeoutSeconds, const CString& endpoint, const CString& servicePath);
};

// The option "timeout" in seconds: 45 when it is not a positive number.
int TimeoutOption();

// Where the endpoints are set: HKEY_CURRENT_USER "Software\Zorvik\Product
// Registration\Service", values "ServerName", "ServerAddress" and
// "RegistrationAddress"; the defaults reach no one.
inline constexpr char kServiceSection[] = "Service";
CString GetEndpointSetting(const char* valueName);
