/*
 * Makes the system calls behind the blocking socket functions, on descriptors that never block
 * themselves. Socket operations answer zero or more on success and a negated Windows Sockets error
 * number on failure, so callers need not look at errno. When a transfer answers -10035, the caller
 * runs Wait and tries again; a connection takes StartConnect, Wait for writing, then
 * ConnectResult. Wait can also watch an event descriptor, through which another thread ends it
 * early.
 */
#include "platform/WinsockSystem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::sock {
namespace {

// Windows Sockets' numbers for the system's errors.
struct ErrnoRow {
  int error;
  int wsa;
};
constexpr ErrnoRow kErrnoTable[] = {
    {EINTR, 10004},          {EBADF, 10009},       {EACCES, 10013},       {EPERM, 10013},
    {EFAULT, 10014},         {EINVAL, 10022},      {EMFILE, 10024},       {ENFILE, 10024},
    {EWOULDBLOCK, 10035},    {EINPROGRESS, 10036}, {EALREADY, 10037},     {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},   {EMSGSIZE, 10040},    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045}, {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},     {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},   {ENETUNREACH, 10051},
    {ENETRESET, 10052},      {ECONNABORTED, 10053}, {ECONNRESET, 10054},  {EPIPE, 10054},
    {ENOBUFS, 10055},        {ENOMEM, 10055},      {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},      {ETIMEDOUT, 10060},   {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

// An error the tables do not know is a failure of the network subsystem.
constexpr int kUnknownError = 10050;

// Answers a positive number, which Resolve negates.
int LookupError(int code) {
  switch (code) {
    case EAI_AGAIN: return 11002;
    case EAI_NONAME: return 11001;
    case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_MEMORY: return 10055;
    // Here the real cause is in errno, which must be read before another call changes it.
    case EAI_SYSTEM: return WsaErrorOfErrno(errno);
  }
  return 11003;
}

}  // namespace

// EAGAIN needs no row of its own, as Linux gives it the same value as EWOULDBLOCK.
int WsaErrorOfErrno(int error) {
  for (const ErrnoRow& row : kErrnoTable)
    if (row.error == error) return row.wsa;
  return kUnknownError;
}

int OpenStream() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  return fd >= 0 ? fd : -WsaErrorOfErrno(errno);
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

int StartConnect(int fd, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Port and address are copied as they come, so the caller passes both in network byte order.
  to.sin_port = port;
  to.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
  // An interrupted connect carries on in the background, so it is waited for like one in progress;
  // calling connect again would not restart it.
  if (errno == EINPROGRESS || errno == EINTR) return 1;
  return -WsaErrorOfErrno(errno);
}

int ConnectResult(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so the outcome of an attempt can be fetched only once.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -WsaErrorOfErrno(errno);
  return error ? -WsaErrorOfErrno(error) : 0;
}

int Wait(int fd, bool forWriting, int cancelFd, int milliseconds) {
  pollfd fds[2] = {{fd, short(forWriting ? POLLOUT : POLLIN), 0}, {cancelFd, POLLIN, 0}};
  nfds_t count = cancelFd >= 0 ? 2 : 1;
  for (;;) {
    int n = ::poll(fds, count, milliseconds);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -WsaErrorOfErrno(errno);
    if (n == 0) return 0;
    // Looked at before the socket, so a fired event wins even when the socket is ready too.
    if (count == 2 && fds[1].revents) return -10004;
    // An error or hang-up counts as ready: the next call reports it.
    return 1;
  }
}

long Send(int fd, const char* data, size_t length) {
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
  // default end the process; now it fails with EPIPE, reported as 10054.
  ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
  if (n >= 0) return long(n);
  // An interrupted call counts as one that would block, which sends the caller through its wait
  // and into another attempt.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -10035;
  return -WsaErrorOfErrno(errno);
}

long Receive(int fd, char* data, size_t length) {
  ssize_t n = ::recv(fd, data, length, 0);
  if (n >= 0) return long(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -10035;
  return -WsaErrorOfErrno(errno);
}

int Resolve(const std::string& name, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the system from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (rc != 0) return -LookupError(rc);
  // Stands if the list holds no IPv4 address; otherwise the first one is taken.
  int result = -11004;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    result = 0;
    break;
  }
  ::freeaddrinfo(found);
  return result;
}

int MakeEvent() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

// Nothing reads the counter back, so an event once fired stays fired for every later wait.
void FireEvent(int fd) {
  uint64_t one = 1;
  // The counter only grows; a full counter is fired already.
  [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

bool EventFired(int fd) {
  pollfd p{fd, POLLIN, 0};
  // A zero timeout makes this a check that returns at once.
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace qv::sock
