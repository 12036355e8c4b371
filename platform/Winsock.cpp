// Windows Sockets 1.1 over the system's non-blocking sockets: the state of
// each thread (its start-up count, last error, open sockets, wait limit
// and cancel event) and the waits behind every blocking call.
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/ResetRegistry.h"
#include "platform/WinsockSystem.h"
#include "platform/winsock.h"

namespace {

constexpr DWORD kDefaultWaitLimit = 45000;

// One record per thread, so a socket opened on one thread is unknown to the others and fails there
// with WSAENOTSOCK.
struct ThreadState {
  int startups = 0;
  int lastError = 0;
  std::set<int> sockets;
  DWORD waitLimit = kDefaultWaitLimit;
  // Shared ownership keeps the event's descriptor open while this thread may still wait on it.
  std::shared_ptr<qv::CancelEvent> cancel;
  // The thread's host entry (gethostbyname).
  std::string hostName;
  uint32_t hostAddress = 0;
  char* addressList[2] = {nullptr, nullptr};
  char* aliases[1] = {nullptr};
  hostent entry{};

  ~ThreadState() {
    // A thread that ends without WSACleanup leaves no descriptor behind.
    for (int fd : sockets) qv::sock::Close(fd);
  }
};

ThreadState& T() {
  thread_local ThreadState state;
  return state;
}

// Unlike the thread state, the resolver is shared by the whole process, hence the mutex.
struct Resolver {
  std::mutex mutex;
  qv::HostResolver resolver;
};

Resolver& R() {
  static Resolver r;
  return r;
}

// Returns SOCKET_ERROR so that a caller can fail in one statement; functions with another failure
// value discard it with the comma operator.
int Fail(int code) {
  T().lastError = code;
  return SOCKET_ERROR;
}

// Gives -1 when the thread has no cancel event, which the wait takes as nothing to watch.
int CancelFd() {
  const auto& cancel = T().cancel;
  return cancel ? cancel->Descriptor() : -1;
}

using Clock = std::chrono::steady_clock;

// What is left of a wait that began at start and may last limit ms.
int Remaining(Clock::time_point start, DWORD limit) {
  // Time spent is cut down to whole milliseconds: with a limit of 45000, a wait 44999.7 ms old
  // still has 1 ms left.
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return spent >= limit ? 0 : int(limit - spent);
}

// The socket as one the thread opened, or an error set for it.
bool Known(SOCKET s) {
  if (T().startups == 0) {
    T().lastError = WSANOTINITIALISED;
    return false;
  }
  if (s == INVALID_SOCKET || !T().sockets.count(int(s))) {
    T().lastError = WSAENOTSOCK;
    return false;
  }
  return true;
}

// Waits for one socket within the thread's limit: 0 when ready, else the
// error (time out, cancel or the system's).
int WaitWithinLimit(int fd, bool forWriting, Clock::time_point start) {
  // The caller passes the start of its whole call, so repeated waits share one limit: after 30000
  // of 45000 ms, the next wait gets at most 15000.
  int left = Remaining(start, T().waitLimit);
  if (left == 0) return WSAETIMEDOUT;
  int r = qv::sock::Wait(fd, forWriting, CancelFd(), left);
  if (r == 1) return 0;
  // The wait answers a negated error number, so a cancel comes as -10004 and leaves here as 10004.
  return r == 0 ? WSAETIMEDOUT : -r;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  // The major version is in the low byte: 0x0101 asks for 1.1 and passes, 0x0001 asks for 1.0 and
  // is refused, 0x0202 passes but is still answered with 1.1.
  int major = versionRequested & 0xFF, minor = versionRequested >> 8;
  if (data) {
    std::memset(data, 0, sizeof *data);
    data->wVersion = MAKEWORD(1, 1);
    data->wHighVersion = MAKEWORD(1, 1);
    std::strcpy(data->szDescription, "Windows Sockets over the system's sockets");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = FD_SETSIZE;
  }
  // Tested after the data is filled in, so a refused caller can still read which version is
  // supported. The error is returned directly and the thread's last error stays as it was.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  ++T().startups;
  return 0;
}

int WSACleanup() {
  ThreadState& t = T();
  if (t.startups == 0) return Fail(WSANOTINITIALISED);
  // Start-ups are counted, so only the call that matches the first one closes the sockets still
  // open.
  if (--t.startups == 0) {
    for (int fd : t.sockets) qv::sock::Close(fd);
    t.sockets.clear();
  }
  return 0;
}

int WSAGetLastError() { return T().lastError; }

void WSASetLastError(int error) { T().lastError = error; }

SOCKET socket(int af, int type, int protocol) {
  if (T().startups == 0) return Fail(WSANOTINITIALISED), INVALID_SOCKET;
  if (af != AF_INET) return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
  if (type != SOCK_STREAM) return Fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
  if (protocol != 0 && protocol != IPPROTO_TCP) return Fail(WSAEPROTONOSUPPORT), INVALID_SOCKET;
  int fd = qv::sock::OpenStream();
  if (fd < 0) return Fail(-fd), INVALID_SOCKET;
  // Sets of select() hold descriptors below FD_SETSIZE.
  if (fd >= FD_SETSIZE) {
    // The descriptor is not in the thread's set yet, so nothing else would close it.
    qv::sock::Close(fd);
    return Fail(WSAEMFILE), INVALID_SOCKET;
  }
  T().sockets.insert(fd);
  return SOCKET(fd);
}

int closesocket(SOCKET s) {
  if (!Known(s)) return SOCKET_ERROR;
  // A number left in the set would be closed again by WSACleanup or at the thread's end, when the
  // system may have given it to another file.
  T().sockets.erase(int(s));
  qv::sock::Close(int(s));
  return 0;
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
  if (!Known(s)) return SOCKET_ERROR;
  if (!name || nameLength < int(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
  const auto* to = reinterpret_cast<const sockaddr_in*>(name);
  if (to->sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
  // No server listens on port 0 or at the "any" address.
  if (to->sin_port == 0 || to->sin_addr.s_addr == 0) return Fail(WSAEADDRNOTAVAIL);
  auto start = Clock::now();
  int r = qv::sock::StartConnect(int(s), to->sin_addr.s_addr, to->sin_port);
  // Negative is an error, 0 a connection made at once, and 1 an attempt still under way that has
  // to be waited for.
  if (r < 0) return Fail(-r);
  if (r == 0) return 0;
  if (int error = WaitWithinLimit(int(s), true, start)) return Fail(error);
  // Becoming writable only means that the attempt has ended; the socket's pending error tells
  // whether it succeeded.
  r = qv::sock::ConnectResult(int(s));
  return r < 0 ? Fail(-r) : 0;
}

int send(SOCKET s, const char* buffer, int length, int) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  auto start = Clock::now();
  int sent = 0;
  // Goes on until all bytes are handed over: if the system takes 4096 of 10000, the next round
  // offers the remaining 5904. A failure after that returns SOCKET_ERROR, not the partial count.
  while (sent < length) {
    long n = qv::sock::Send(int(s), buffer + sent, size_t(length - sent));
    if (n >= 0) {
      sent += int(n);
      continue;
    }
    if (n != -WSAEWOULDBLOCK) return Fail(int(-n));
    if (int error = WaitWithinLimit(int(s), true, start)) return Fail(error);
  }
  return sent;
}

int recv(SOCKET s, char* buffer, int length, int) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  auto start = Clock::now();
  // Returns the first bytes that arrive, often fewer than asked for, and 0 once the peer has
  // closed its side. Being ready is no promise of data, so a wait is followed by another attempt.
  for (;;) {
    long n = qv::sock::Receive(int(s), buffer, size_t(length));
    if (n >= 0) return int(n);
    if (n != -WSAEWOULDBLOCK) return Fail(int(-n));
    if (int error = WaitWithinLimit(int(s), false, start)) return Fail(error);
  }
}

// Handles exactly one socket in one set. The same socket in both the read and the write set counts
// as two and is refused, as is any member of the except set.
int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout) {
  if (T().startups == 0) return Fail(WSANOTINITIALISED);
  int fd = -1;
  bool forWriting = false;
  int named = 0;
  for (fd_set* set : {readSet, writeSet, exceptSet}) {
    if (!set) continue;
    for (int i = 0; i < FD_SETSIZE; ++i) {
      if (!FD_ISSET(i, set)) continue;
      ++named;
      fd = i;
      forWriting = set == writeSet;
      if (set == exceptSet) return Fail(WSAEINVAL);
    }
  }
  if (named != 1) return Fail(WSAEINVAL);
  if (!Known(SOCKET(fd))) return SOCKET_ERROR;
  if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return Fail(WSAEINVAL);
  // Without a timeout the wait has no end but readiness, the cancel event or an error; the
  // thread's wait limit does not apply to select.
  int milliseconds = -1;
  if (timeout) {
    // Microseconds are cut to whole milliseconds: 1 s and 500000 us give 1500, while 999 us alone
    // give 0, a check that doesn't wait.
    long long ms = (long long)timeout->tv_sec * 1000 + timeout->tv_usec / 1000;
    milliseconds = ms > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms);
  }
  int r = qv::sock::Wait(fd, forWriting, CancelFd(), milliseconds);
  if (r < 0) return Fail(-r);
  // The sets hold only this socket, so clearing its bit on a time-out empties the set, and leaving
  // it marks the socket ready.
  if (r == 0) FD_CLR(fd, forWriting ? writeSet : readSet);
  return r;
}

hostent* gethostbyname(const char* name) {
  ThreadState& t = T();
  if (t.startups == 0) return Fail(WSANOTINITIALISED), nullptr;
  if (!name) return Fail(WSAEFAULT), nullptr;
  qv::HostResolver resolver;
  {
    // The resolver is copied under the lock and run outside it, so a slow lookup holds up no other
    // thread and a resolver may itself call SetHostResolver.
    std::lock_guard lock(R().mutex);
    resolver = R().resolver;
  }
  uint32_t address = 0;
  // An installed resolver answers a positive error number, the system lookup a negated one; the
  // sign is turned here so that both read alike.
  int error = resolver ? resolver(name, &address) : -qv::sock::Resolve(name, &address);
  if (error < 0) error = WSANO_RECOVERY;
  if (error != 0) return Fail(error), nullptr;
  t.hostName = name;
  t.hostAddress = address;
  // The entry points into the thread's own fields, so a result holds until the next successful
  // lookup on the same thread or the thread's end.
  t.addressList[0] = reinterpret_cast<char*>(&t.hostAddress);
  t.addressList[1] = nullptr;
  t.entry.h_name = t.hostName.data();
  t.entry.h_aliases = t.aliases;
  t.entry.h_addrtype = AF_INET;
  t.entry.h_length = 4;
  t.entry.h_addr_list = t.addressList;
  return &t.entry;
}

uint32_t inet_addr(const char* text) {
  if (!text) return INADDR_NONE;
  uint32_t bytes[4];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != '.') return INADDR_NONE;
    if (*p < '0' || *p > '9') return INADDR_NONE;
    uint32_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      // Three digits at most keep the value under 1000, so it cannot overflow before the range
      // check.
      if (++digits > 3) return INADDR_NONE;
      value = value * 10 + uint32_t(*p - '0');
    }
    if (value > 255) return INADDR_NONE;
    bytes[i] = value;
  }
  if (*p) return INADDR_NONE;
  // Network byte order: the first number is the first byte in memory.
  uint32_t address = 0;
  auto* out = reinterpret_cast<unsigned char*>(&address);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return address;
}

// Swaps unconditionally, which suits a little-endian machine: port 80, 0x0050, becomes 0x5000. A
// swap undoes itself, so ntohs can use it too.
u_short htons(u_short value) { return u_short((value >> 8) | (value << 8)); }
u_short ntohs(u_short value) { return htons(value); }
uint32_t htonl(uint32_t value) { return __builtin_bswap32(value); }
uint32_t ntohl(uint32_t value) { return __builtin_bswap32(value); }

namespace qv {

// Creation may fail and leave a negative descriptor; the event then never fires, and waiting on it
// returns false at once.
CancelEvent::CancelEvent() : fd_(sock::MakeEvent()) {}

CancelEvent::~CancelEvent() { sock::Close(fd_); }

void CancelEvent::Fire() {
  if (fd_ >= 0) sock::FireEvent(fd_);
}

bool CancelEvent::IsFired() const { return fd_ >= 0 && sock::EventFired(fd_); }

bool CancelEvent::Wait(DWORD milliseconds) const {
  if (fd_ < 0) return false;
  // A larger value would turn negative as an int and make the wait endless; the cap is about 24.8
  // days.
  int limit = milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : int(milliseconds);
  return sock::Wait(fd_, false, -1, limit) == 1;
}

void SetSocketWaitLimit(DWORD milliseconds) { T().waitLimit = milliseconds; }

void SetSocketCancelEvent(std::shared_ptr<CancelEvent> event) { T().cancel = std::move(event); }

void SetHostResolver(HostResolver resolver) {
  static bool registered = false;
  if (!registered) {
    // Set before registering, so the reset's own call of this function finds it true and registers
    // nothing more.
    registered = true;
    RegisterReset("platform.hostresolver", [] { SetHostResolver(nullptr); });
  }
  std::lock_guard lock(R().mutex);
  R().resolver = std::move(resolver);
}

int OpenSocketCount() { return int(T().sockets.size()); }

}  // namespace qv
