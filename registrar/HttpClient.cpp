#include "registrar/HttpClient.h"

#include <cstring>
#include <string>

#include "registrar/HttpExchange.h"
#include "registrar/ProxyDiscovery.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegConstants.h"
#include "registrar/RegException.h"
#include "registrar/RegOutput.h"
#include "registrar/RegistrySettings.h"
#include "registrar/SystemInfo.h"
#include "registrar/TextChecks.h"

using namespace reg::http;

namespace {

constexpr int kDefaultTimeout = 45;
// Longer timeouts gain nothing and would overflow the request's bound.
constexpr int kLongestTimeout = 24 * 3600;
constexpr int kMaxRequests = 7;
constexpr UINT kRegistrationAddress = 129;
constexpr UINT kUndetermined = 571;
constexpr UINT kDnsFailed = 573;
constexpr UINT kSocketContext = 574;
constexpr UINT kConnectContext = 576;
constexpr UINT kSocksContext = 578;
constexpr UINT kNotAccepted = 580;
constexpr UINT kTooManyRedirections = 581;
constexpr UINT kBadRedirection = 593;
constexpr UINT kTimedOut = 617;
constexpr UINT kRequestTooLong = 641;
constexpr char kSocksUserId[] = "GHTGkl";

std::string Number(long long n) { return std::to_string(n); }

// Where a request goes: host (name or dotted address), port and the path
// prefix that stands before the service path.
struct Target {
  CString host;
  CString port = "80";
  CString prefix;
};

Target SplitEndpoint(const CString& endpoint) {
  Target t;
  int slash = endpoint.Find('/');
  t.prefix = slash < 0 ? CString() : endpoint.Mid(slash);
  SplitHostPort(slash < 0 ? endpoint : endpoint.Left(slash), reg::kDefaultHttpPort, &t.host, &t.port);
  return t;
}

bool IsDigits(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A prefix that can stand in a request line as it is.
bool IsPlainPrefix(const CString& prefix) {
  for (int i = 0; i < prefix.GetLength(); ++i) {
    auto c = static_cast<unsigned char>(prefix[i]);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// The target a redirection names, checked before anything is sent to it.
Target RedirectionTarget(const CString& hostPort, const CString& prefix) {
  Target t;
  SplitHostPort(hostPort, reg::kDefaultHttpPort, &t.host, &t.port);
  t.prefix = prefix == "/" ? CString() : prefix;
  if (!IsHostName(t.host) || !IsDigits(t.port) || PortNumber(t.port) == 0 || !IsPlainPrefix(t.prefix))
    RaiseReason(kBadRedirection);
  return t;
}

// "LOCATION:" names the next address on its own line; the prefix is what
// stands between the host and the service path.
Target FromLocation(std::string_view answer, size_t at, const std::string& servicePath) {
  std::string_view value = answer.substr(at + std::strlen("LOCATION:"));
  value = value.substr(0, value.find_first_of("\r\n"));
  size_t scheme = FindNoCase(value, "HTTP://");
  if (scheme == std::string_view::npos) RaiseReason(kBadRedirection);
  value.remove_prefix(scheme + 7);
  size_t slash = value.find('/');
  if (slash == std::string_view::npos) RaiseReason(kBadRedirection);
  std::string_view rest = value.substr(slash);
  size_t service = FindNoCase(rest, servicePath);
  if (service == std::string_view::npos) RaiseReason(kBadRedirection);
  return RedirectionTarget(CString(value.substr(0, slash)), CString(rest.substr(0, service)));
}

// The first HREF whose value holds the service path names the next
// address. The searches move forward only, so a page full of HREFs costs
// one pass.
Target FromHref(std::string_view answer, const std::string& servicePath) {
  const size_t npos = std::string_view::npos;
  size_t quote = 0, service = 0;
  auto nextQuote = [&](size_t from) {
    if (quote != npos && quote < from) quote = answer.find('"', from);
    return quote;
  };
  auto nextService = [&](size_t from) {
    if (service != npos && service < from) service = FindNoCase(answer, servicePath, from);
    return service;
  };
  quote = answer.find('"');
  service = FindNoCase(answer, servicePath);
  std::string_view kept;
  bool found = false;
  for (size_t at = FindNoCase(answer, "HREF"); at != npos; at = FindNoCase(answer, "HREF", at + 4)) {
    size_t start = at + 4;
    if (size_t q = nextQuote(start); q != npos) start = q + 1;
    size_t end = nextQuote(start);
    if (end == npos) end = answer.size();
    size_t s = nextService(start);
    if (s != npos && s + servicePath.size() <= end) {
      kept = answer.substr(start, s - start);
      found = true;
      break;
    }
  }
  if (!found) RaiseReason(kBadRedirection);
  if (size_t scheme = FindNoCase(kept, "HTTP://"); scheme != npos) kept.remove_prefix(scheme + 7);
  size_t slash = kept.find('/');
  if (slash == npos) return RedirectionTarget(CString(kept), CString());
  return RedirectionTarget(CString(kept.substr(0, slash)), CString(kept.substr(slash)));
}

const char* TypeName(ConnectionType type) {
  switch (type) {
    case ConnectionType::Direct: return "Direct";
    case ConnectionType::AutoconfigUrl: return "Autoconfig URL";
    case ConnectionType::Socks: return "Socks";
    case ConnectionType::Proxy: return "Proxy";
    case ConnectionType::Undetermined: break;
  }
  return "";
}

void WriteConnectionType(const CConnectionSettings& s) {
  reg::WriteLine(std::string("Connection type: ") + TypeName(s.type));
  if (s.type == ConnectionType::Socks) reg::WriteLine("Socks server: " + (s.socksHost + ":" + s.socksPort).str());
  if (s.type == ConnectionType::Proxy) reg::WriteLine("Proxy server: " + (s.proxyHost + ":" + s.proxyPort).str());
}

// The request line and the empty line after it, byte for byte as the
// service expects them (a blank after the version, no header). Through a
// proxy the address is absolute, with the port when it is not 80.
std::string BuildRequest(ConnectionType type, const Target& target, const CString& tail) {
  std::string request = "GET ";
  if (type == ConnectionType::Proxy) {
    int port = PortNumber(target.port);
    request += "http://" + target.host.str();
    if (port != 80) request += ":" + Number(port);
  }
  request += EncodeForRequestLine((target.prefix + tail).str());
  request += " HTTP/1.0 \r\n\r\n";
  return request;
}

// The SOCKS 4 CONNECT request: the 8-byte head in one send, then the user
// id a byte at a time with its terminating zero. The reply is read until
// its 8 bytes, the close or the time out; only its second byte counts.
void SocksHandshake(SOCKET s, DWORD address, int port, const RequestClock& clock) {
  unsigned char head[8] = {4, 1, static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port)};
  std::memcpy(head + 4, &address, 4);
  qv::SetSocketWaitLimit(clock.NextWait());
  int rc = send(s, reinterpret_cast<const char*>(head), sizeof head, 0);
  reg::WriteLine("Sending request to socks server returned " + Number(rc));
  for (const char& c : std::string_view(kSocksUserId, sizeof kSocksUserId)) {
    rc = send(s, &c, 1, 0);
    reg::WriteLine("Sending char of userid returned " + Number(rc));
  }
  char reply[8] = {};
  int got = 0;
  while (got < int(sizeof reply)) {
    int ready = WaitReadable(s, clock);
    if (ready == SOCKET_ERROR) SocketErrorMessage(WSAGetLastError(), kSocksContext);
    if (ready == 0 && got == 0) {
      reg::WriteLine("The request timed out.");
      RaiseReason(kTimedOut);
    }
    if (ready == 0) break;
    int n = recv(s, reply + got, int(sizeof reply) - got, 0);
    reg::WriteLine("Receiving reply from socks returned " + Number(n));
    if (n <= 0) break;
    got += n;
  }
  if (got < 2 || reply[1] != 0x5A) {
    reg::WriteLine(reg::kSocksRefused);
    RaiseReason(kSocksContext);
  }
}

CString StringOf(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace


int TimeoutOption() {
  CString text = CRegCommandLineInfo::GetOption(RegOption::Timeout);
  long long value = 0;
  int i = 0;
  while (i < text.GetLength() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (; i < text.GetLength() && text[i] >= '0' && text[i] <= '9' && value <= kLongestTimeout; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.GetLength() && text[i] == '-') value = 0;
  if (value <= 0) return kDefaultTimeout;
  return value > kLongestTimeout ? kLongestTimeout : int(value);
}

CString GetEndpointSetting(const char* valueName) {
  CString value = LoadSetting(kServiceSection, valueName);
  if (!value.IsEmpty()) return value;
  if (std::strcmp(valueName, "ServerName") == 0) return reg::kDefaultServerName;
  if (std::strcmp(valueName, "ServerAddress") == 0) return reg::kDefaultServerAddress;
  return StringOf(kRegistrationAddress);
}

CPostAttempt::CPostAttempt(CConnectionSettings settings) : CNetworkAttempt(std::move(settings)) {}

int CPostAttempt::SendRegistration(const CString& query) {
  int timeout = TimeoutOption();
  CString connect = CRegCommandLineInfo::GetOption(RegOption::Connect);
  CString endpoint;
  if (connect.CompareNoCase(reg::kDirect) == 0)
    endpoint = GetEndpointSetting("ServerName");
  else if (connect.CompareNoCase(reg::kDirectIP) == 0)
    endpoint = GetEndpointSetting("ServerAddress");
  else
    endpoint = GetEndpointSetting("RegistrationAddress");
  return PostRegistration(query, timeout, endpoint, kServicePath);
}

int CPostAttempt::PostRegistration(const CString& query, int timeout, const CString& endpoint,
                                   const CString& servicePath) {
  if (CRegCommandLineInfo::IsRegressionTest()) {
    reg::WriteLine("OS: Windows Regression OS");
    reg::WriteLine("Version: Windows Regression Version");
  } else {
    reg::WriteLine("OS: " + GetOSName().str());
    reg::WriteLine("Version: " + GetOSVersion().str());
  }
  DetectConnectionType(m_settings);
  if (m_settings.type == ConnectionType::AutoconfigUrl) {
    reg::WriteLine("Connection type: Autoconfig URL");
    reg::WriteLine("Autoconfig URL: " + m_settings.autoConfigUrl.str());
    m_settings.type = FetchAutoProxy(*this, timeout);
  }
  if (m_settings.type == ConnectionType::Undetermined) {
    reg::WriteLine("Connection type could not be determined.");
    RaiseReason(kUndetermined);
  }
  WriteConnectionType(m_settings);
  SocketLayer layer;

  Target target = SplitEndpoint(endpoint);
  CString tail = servicePath + query;
  reg::WriteLine((target.host + ":" + target.port + target.prefix).str());
  reg::WriteLine(EscapeForOutput(tail.str()));
  reg::WriteLine(CSystemInfo::GetVersionText().str());
  // The configured endpoint is checked like a redirection's: a host that is
  // no name cannot be found, a port that is none is no address.
  if (!IsHostName(target.host)) RaiseReason(kDnsFailed);
  if (PortNumber(target.port) == 0) SocketErrorMessage(WSAEADDRNOTAVAIL, kConnectContext);

  const ConnectionType type = m_settings.type;
  const bool viaSocks = type == ConnectionType::Socks;
  const bool viaProxy = type == ConnectionType::Proxy;
  DWORD serverAddress = 0;
  int serverPort = 0;
  if (viaSocks || viaProxy) {
    CString host = viaSocks ? m_settings.socksHost : m_settings.proxyHost;
    serverPort = PortNumber(viaSocks ? m_settings.socksPort : m_settings.proxyPort);
    if (host.IsEmpty()) RaiseReason(kDnsFailed);
    serverAddress = ResolveOrRaise(*this, host);
  }

  int redirections = 0;
  bool due = true;
  bool accepted = false;
  // One clock bounds the whole attempt, every redirection included: a
  // service that redirects to itself slowly cannot stretch a post to many
  // times its bound.
  RequestClock clock(timeout);
  while (due && redirections < kMaxRequests) {
    due = false;
    std::string request = BuildRequest(type, target, tail);
    if (request.size() > kMaxRequest) RaiseReason(kRequestTooLong);
    if (clock.NextWait() == 0) {
      reg::WriteLine("The request timed out.");
      RaiseReason(kTimedOut);
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) SocketErrorMessage(WSAGetLastError(), kSocketContext);
    // An HTTP proxy resolves the target itself.
    DWORD targetAddress = viaProxy ? 0 : ResolveOrRaise(*this, target.host);
    int targetPort = PortNumber(target.port);
    reg::WriteLine((target.host + ":" + target.port + target.prefix).str());
    if (viaSocks || viaProxy) {
      if (serverPort == 0) SocketErrorMessage(WSAEADDRNOTAVAIL, kConnectContext);
      Connect(s, serverAddress, serverPort, clock);
    } else {
      Connect(s, targetAddress, targetPort, clock);
    }
    if (viaSocks) SocksHandshake(s, targetAddress, targetPort, clock);
    SendRequest(s, request, clock);
    std::string answer = ReceiveAnswer(s, clock);

    if (size_t at = FindNoCase(answer, "LOCATION:"); at != std::string::npos) {
      ++redirections;
      due = true;
      target = FromLocation(answer, at, servicePath.str());
    } else if (FindNoCase(answer, "HREF") != std::string::npos) {
      ++redirections;
      due = true;
      target = FromHref(answer, servicePath.str());
    } else if (FindNoCase(answer, "RESULT1=SUCCESS") != std::string::npos) {
      accepted = true;
    } else {
      RaiseReason(kNotAccepted);
    }
  }
  if (!accepted) RaiseReason(kTooManyRedirections);
  return 1;
}
