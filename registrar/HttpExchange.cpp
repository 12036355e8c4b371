/*
 * Carries one blocking exchange over Winsock: a host is resolved, a socket connected, the request
 * sent and the answer read to its end. The socket steps share one RequestClock and ask it again
 * before they block, so time spent connecting shortens what is left for reading. Most failures
 * leave as a thrown CRegException pointer, with a plain reason or one built from a Winsock code. A
 * SocketLayer has to exist before the first lookup or socket call. The text helpers split and
 * check hosts and ports and escape text for the wire and the output.
 */
#include "registrar/HttpExchange.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "registrar/RegException.h"
#include "registrar/RegOutput.h"
#include "registrar/TextChecks.h"

namespace reg::http {
namespace {

constexpr int kConnectionFailed = 127;
// These are string ids. A reason is loaded as it stands; a context gets the Winsock code appended,
// unless that code has a shown text of its own.
constexpr UINT kStartupContext = 572;
constexpr UINT kConnectContext = 576;
constexpr UINT kReceiveContext = 579;
constexpr UINT kTimedOut = 617;
constexpr UINT kAnswerTooLong = 640;
constexpr UINT kDnsFailed = 573;

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Number(long long n) { return std::to_string(n); }

struct ErrorText {
  int code;
  UINT id;
};

// Codes whose own text is the reason.
constexpr ErrorText kShownErrors[] = {
    {10024, 611}, {10036, 610}, {10049, 614}, {10050, 612}, {10051, 616}, {10055, 613},
    {10060, 617}, {10061, 615}, {10067, 611}, {10091, 608}, {10092, 609},
};
// Codes whose own text only goes to standard output.
constexpr ErrorText kWrittenErrors[] = {
    {10004, 625}, {10013, 633}, {10014, 618}, {10022, 629}, {10035, 632}, {10037, 626}, {10038, 631},
    {10041, 622}, {10043, 621}, {10044, 623}, {10047, 620}, {10048, 624}, {10056, 630}, {10093, 619},
};

const ErrorText* FindError(const ErrorText* begin, const ErrorText* end, int code) {
  for (const ErrorText* e = begin; e != end; ++e)
    if (e->code == code) return e;
  return nullptr;
}

CString StringOf(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

void RaiseReason(UINT reasonId) {
  CString reason;
  reason.LoadString(reasonId);
  throw new CRegException(kConnectionFailed, reason);
}

// A timeout of zero or less counts as one second. The deadline is computed from timeoutMs_, so
// that member must stay declared before deadline_. A timeout of 45 seconds allows waits of 45000
// ms and sets the deadline 180000 ms ahead.
RequestClock::RequestClock(int timeoutSeconds)
    : timeoutMs_(std::max(timeoutSeconds, 1) * 1000LL), deadline_(NowMs() + 4 * timeoutMs_) {}

// With a 45 second timeout, 100 s into the attempt 80000 ms are left and the wait is cut to 45000;
// at 170 s it is 10000.
DWORD RequestClock::NextWait() const {
  long long left = deadline_ - NowMs();
  return DWORD(std::clamp(left, 0LL, timeoutMs_));
}

SocketLayer::SocketLayer() {
  WSADATA data;
  // WSAStartup returns its error directly instead of through WSAGetLastError. When this raises,
  // the destructor does not run, so a failed start is not paired with a WSACleanup.
  if (int error = WSAStartup(MAKEWORD(1, 1), &data)) SocketErrorMessage(error, kStartupContext);
}

SocketLayer::~SocketLayer() { WSACleanup(); }

int WaitReadable(SOCKET s, const RequestClock& clock) {
  // A request over its time is over, even while bytes keep coming.
  if (clock.NextWait() == 0) return 0;
  fd_set readSet;
  FD_ZERO(&readSet);
  FD_SET(int(s), &readSet);
  DWORD ms = clock.NextWait();
  const timeval wait{long(ms / 1000), long(ms % 1000) * 1000};
  return select(0, &readSet, nullptr, nullptr, &wait);
}

void Connect(SOCKET s, DWORD address, int port, const RequestClock& clock) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(u_short(port));
  to.sin_addr.s_addr = address;
  qv::SetSocketWaitLimit(clock.NextWait());
  int rc = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  WriteLine("Connecting returned " + Number(rc));
  if (rc == SOCKET_ERROR) SocketErrorMessage(WSAGetLastError(), kConnectContext);
}

void SendRequest(SOCKET s, const std::string& request, const RequestClock& clock) {
  WriteLine(EscapeForOutput(request));
  WriteLine("Length: " + Number(long(request.size())));
  qv::SetSocketWaitLimit(clock.NextWait());
  // The result is not acted on: a refused send shows as a failed receive.
  int rc = send(s, request.data(), int(request.size()), 0);
  WriteLine("Sending the data request returned " + Number(rc));
}

std::string ReceiveAnswer(SOCKET s, const RequestClock& clock) {
  std::string answer;
  char piece[kPieceSize + 1];
  int last = 0;
  for (;;) {
    int ready = WaitReadable(s, clock);
    if (ready == 0) {
      WriteLine("The request timed out.");
      RaiseReason(kTimedOut);
    }
    if (ready == SOCKET_ERROR) SocketErrorMessage(WSAGetLastError(), kReceiveContext);
    qv::SetSocketWaitLimit(clock.NextWait());
    last = recv(s, piece, kPieceSize, 0);
    if (last <= 0) break;
    WriteLine("Receiving data returned " + Number(last));
    WriteLine(EscapeForOutput(std::string_view(piece, size_t(last))));
    // Checked before appending, so the text stays within the bound; an answer of exactly
    // kMaxAnswer bytes is still accepted.
    if (answer.size() + size_t(last) > kMaxAnswer) RaiseReason(kAnswerTooLong);
    answer.append(piece, size_t(last));
  }
  // The code is saved before closesocket, which may replace the thread's last error. Reasons
  // raised inside the loop skip this close and leave the socket to the end of the socket layer.
  int error = WSAGetLastError();
  closesocket(s);
  if (last < 0) SocketErrorMessage(error, kReceiveContext);
  WriteLine("Last value returned by recv: " + Number(last));
  WriteLine("Last error value: " + Number(WSAGetLastError()));
  return answer;
}

DWORD ResolveOrRaise(CNetworkAttempt& attempt, const CString& host) {
  int rc = attempt.ResolveHost(host);
  // ResolveHost itself raises on lasting lookup failures. A second -2, or a -1 from a malformed
  // dotted address, becomes the DNS reason here.
  if (rc == -2) rc = attempt.ResolveHost(host);
  if (rc != 0) RaiseReason(kDnsFailed);
  return attempt.m_dwAddress;
}

// The host output must not be the same object as the text, because it is written before the port
// is cut out. "a:1:2" gives host "a" and port "1:2".
void SplitHostPort(const CString& text, const char* defaultPort, CString* host, CString* port) {
  int colon = text.Find(':');
  *host = colon < 0 ? text : text.Left(colon);
  *port = colon < 0 ? CString() : text.Mid(colon + 1);
  if (port->IsEmpty()) *port = defaultPort;
}

int PortNumber(const CString& text) {
  long long value = 0;
  int digits = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Five digits keep the value at 99999 or less. Leading zeros count as digits, so "000080"
    // gives 0, while "8080/x" gives 8080.
    if (++digits > 5) return 0;
  }
  return value >= 1 && value <= 65535 ? int(value) : 0;
}

bool IsHostName(const CString& host) {
  if (host.IsEmpty()) return false;
  for (int i = 0; i < host.GetLength(); ++i) {
    char c = host[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string EncodeForRequestLine(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    // As an unsigned byte, 0xE9 gives "%e9"; a negative char would index outside the digits. A
    // percent sign passes unchanged, so escapes already present are not encoded twice.
    auto c = static_cast<unsigned char>(ch);
    if (c > 0x20 && c < 0x7F) {
      out += ch;
      continue;
    }
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string EscapeForOutput(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {
// The client searches on the poster's worker thread.
std::atomic<unsigned long long> g_searchSteps{0};
}  // namespace

size_t FindNoCase(std::string_view text, std::string_view sought, size_t from) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (sought.empty()) return from <= text.size() ? from : std::string_view::npos;
  size_t i = from;
  for (; i + sought.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < sought.size() && lower(text[i + k]) == lower(sought[k])) ++k;
    if (k == sought.size()) break;
  }
  const bool found = i + sought.size() <= text.size();
  // Counts the start positions tried: a match at 5, sought from 2, adds 4. Relaxed order is enough
  // because the counter publishes no other data.
  g_searchSteps.fetch_add(i - from + (found ? 1 : 0), std::memory_order_relaxed);
  return found ? i : std::string_view::npos;
}

unsigned long long SearchSteps() { return g_searchSteps.load(std::memory_order_relaxed); }

}  // namespace reg::http

using namespace reg::http;

// Code 10061 writes and raises text 615 alone. Code 10035 writes text 632 but raises the context
// followed by the code. Code 10054 is in neither table, so context and code form both the line and
// the reason.
void SocketErrorMessage(int code, UINT contextId) {
  CString withCode = StringOf(contextId) + " " + CString(Number(code));
  if (const ErrorText* e = FindError(std::begin(kShownErrors), std::end(kShownErrors), code)) {
    CString text = StringOf(e->id);
    reg::WriteLine(text.str());
    throw new CRegException(kConnectionFailed, text);
  }
  const ErrorText* e = FindError(std::begin(kWrittenErrors), std::end(kWrittenErrors), code);
  reg::WriteLine(e ? StringOf(e->id).str() : withCode.str());
  throw new CRegException(kConnectionFailed, withCode);
}

int CNetworkAttempt::ResolveHost(const CString& name) {
  if (ContainsLetter(name) == 1) {
    if (hostent* entry = gethostbyname(name); entry && entry->h_addr_list && entry->h_addr_list[0]) {
      // The entry is Winsock's own storage, which a later lookup on this thread may overwrite, so
      // the address is copied out. It is already in network byte order.
      m_pHostEntry = entry;
      std::memcpy(&m_dwAddress, entry->h_addr_list[0], 4);
      return 0;
    }
    int code = WSAGetLastError();
    reg::WriteLine("DNS failed resolving: " + name.str());
    struct Row {
      int code;
      const char* line;
      bool again;
    };
    static constexpr Row kRows[] = {
        {10004, "DNS failed: Call canceled", true},
        {10014, "DNS failed: Server name not valid part of address space", false},
        {10036, "DNS failed: Blocking socket call in progress", true},
        {10050, "DNS failed: Network subsystem has failed", false},
        {10093, "DNS failed: Sockets not initialised", false},
        {11001, "DNS failed: Authoritative host not found", false},
        {11002, "DNS failed: Host not found, try again", true},
        {11003, "DNS failed: Non-recoverable error", false},
        {11004, "DNS failed: Valid name, no data", false},
    };
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (r.code == code) row = &r;
    reg::WriteLine(row ? row->line : "DNS failed: Unrecognized error code");
    // Codes 10004, 10036 and 11002 go back to the caller as -2; the others, unrecognized ones
    // included, raise.
    if (row && row->again) return -2;
    reg::http::RaiseReason(kDnsFailed);
  }
  uint32_t address = inet_addr(name);
  if (address == INADDR_NONE) {
    reg::WriteLine("DNS failed: Could not convert IP address");
    return -1;
  }
  m_dwAddress = address;
  return 0;
}
