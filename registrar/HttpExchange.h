// The steps that the registration post and the fetch of a proxy
// autoconfiguration script share: the socket layer's life, the bounds of
// one request, name lookups, reading an answer, the texts of socket
// failures, and the forms of text on the wire and on standard output. The
// network code runs one way: the post (HttpClient) uses the proxy
// discovery (ProxyDiscovery), and both use what is here, which uses
// neither.
#pragma once

#include <string>
#include <string_view>

#include "platform/CString.h"
#include "platform/winsock.h"
#include "registrar/ConnectionSettings.h"

// What one attempt keeps across its requests: the connection settings it
// works on (a copy of the process-wide ones) and its last name lookup.
class CNetworkAttempt {
 public:
  explicit CNetworkAttempt(CConnectionSettings settings) : m_settings(std::move(settings)) {}
  virtual ~CNetworkAttempt() = default;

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

namespace reg::http {

// Answers are read in pieces of this size and never kept beyond kMaxAnswer
// (reason 640); a request text holds at most kMaxRequest bytes (641).
inline constexpr int kPieceSize = 4096;
inline constexpr size_t kMaxAnswer = size_t(1) << 20;
inline constexpr size_t kMaxRequest = 4095;

// Raises message 127 with the string of the reason as its prefix.
[[noreturn]] void RaiseReason(UINT reasonId);

// The time of one registration attempt: every wait lasts at most the
// timeout, and the whole attempt (each request's connect, SOCKS reply and
// answer, over every redirection) at most four timeouts, so a server that
// trickles bytes or redirects to itself cannot keep a post alive.
class RequestClock {
 public:
  explicit RequestClock(int timeoutSeconds);
  // Milliseconds the next wait may last (0 once the request is over time).
  DWORD NextWait() const;

 private:
  long long timeoutMs_;
  long long deadline_;
};

// Starts the socket layer (version 1.1) for the calling thread and shuts
// it down when it goes, closing what is still open. A start that fails
// raises through context 572.
class SocketLayer {
 public:
  SocketLayer();
  ~SocketLayer();
  SocketLayer(const SocketLayer&) = delete;
  SocketLayer& operator=(const SocketLayer&) = delete;
};

// Waits until the socket is readable: 1, 0 when the time ran out, or
// SOCKET_ERROR (WSAGetLastError says why).
int WaitReadable(SOCKET s, const RequestClock& clock);
// Connects within the clock; writes "Connecting returned" and its result
// and raises through context 576 on failure.
void Connect(SOCKET s, DWORD address, int port, const RequestClock& clock);
// Sends the request text in one call and writes what was sent.
void SendRequest(SOCKET s, const std::string& request, const RequestClock& clock);
// Reads the answer until the server closes, writing every piece; closes
// the socket. A silence longer than the wait gives 617, a failed wait or
// receive context 579, an answer above kMaxAnswer 640.
std::string ReceiveAnswer(SOCKET s, const RequestClock& clock);

// Resolves a host into the attempt's address, once more after a temporary
// failure; raises 573 when it cannot.
DWORD ResolveOrRaise(CNetworkAttempt& attempt, const CString& host);

// "host[:port]" split at its first ":"; the default port when the text
// names none or an empty one.
void SplitHostPort(const CString& text, const char* defaultPort, CString* host, CString* port);
// The port a text names: its leading decimal digits, 0 when that is not a
// port from 1 to 65535.
int PortNumber(const CString& text);
// A host name or dotted address: letters, digits, "-" and ".", not empty.
bool IsHostName(const CString& host);
// A request target as it may stand in a request line: bytes at or below
// the blank, DEL and bytes above 127 become "%" and two hex digits.
std::string EncodeForRequestLine(std::string_view text);
// Text from outside as a line of standard output: control bytes other
// than tab, CR and LF are written as \xHH.
std::string EscapeForOutput(std::string_view text);
// Finds a text without regard to ASCII case; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view sought, size_t from = 0);
// The places FindNoCase has tried in this process: the work of the answer
// searches, which the tests count.
unsigned long long SearchSteps();

}  // namespace reg::http
