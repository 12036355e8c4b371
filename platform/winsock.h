// Windows Sockets 1.1, the calls the registration program makes, over the
// system's sockets. A SOCKET is the system's descriptor, made non-blocking
// and waited on here, so every call that would block returns when its
// thread's wait limit runs out (10060) or when its thread's cancel event
// fires (10004), never later. Error codes are Windows Sockets' numbers,
// kept per thread (WSAGetLastError). Host names are looked up through one
// replaceable resolver, so tests never ask a name server.
//
// This header and the system's own socket headers declare the same names:
// a source file includes one or the other. select() is the one call whose
// name the C library declares everywhere; Windows Sockets' form takes a
// const timeval, so pass one (a non-const timeval would pick the C
// library's select, which knows nothing of cancel events).
#pragma once

#include <sys/select.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

typedef UINT_PTR SOCKET;
typedef unsigned short u_short;
typedef unsigned long u_long;

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;
constexpr uint32_t INADDR_NONE = 0xFFFFFFFFu;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int IPPROTO_TCP = 6;

constexpr WORD MAKEWORD(int low, int high) { return WORD((low & 0xFF) | ((high & 0xFF) << 8)); }

// Error codes (WSAGetLastError).
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

struct in_addr {
  uint32_t s_addr;  // network byte order
};

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  u_short sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};
typedef sockaddr SOCKADDR;
typedef sockaddr_in SOCKADDR_IN;

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;  // network byte order, null-terminated
};
typedef hostent HOSTENT;

// Starts the layer for the calling thread: 0, or WSAVERNOTSUPPORTED for a
// version below 1.1. Each success wants one WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data);
// Undoes one WSAStartup of the thread; the last one closes every socket
// the thread still has open.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// A TCP stream socket (only AF_INET, SOCK_STREAM, protocol 0 or TCP).
SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
// Waits at most the thread's wait limit for the connection (10060).
int connect(SOCKET s, const sockaddr* name, int nameLength);
// Sends every byte, waiting while the peer's window is full, at most the
// wait limit in all; a peer that has gone gives 10054, never a signal.
int send(SOCKET s, const char* buffer, int length, int flags);
// Blocks until data, the peer's close (0) or the wait limit (10060).
int recv(SOCKET s, char* buffer, int length, int flags);
// Waits for one socket, named in one of the sets, to become readable
// (readSet) or writable (writeSet); the number of ready sockets (0 when
// the time ran out), with the set reduced to them. No timeout waits until
// the cancel event. More than one socket is refused (10022).
int select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout);

// The first IPv4 address of a host name, through the resolver. The entry
// is the thread's own and stays valid until its next lookup.
hostent* gethostbyname(const char* name);
// Four decimal numbers from 0 to 255 separated by dots, nothing else;
// INADDR_NONE otherwise.
uint32_t inet_addr(const char* text);
u_short htons(u_short value);
u_short ntohs(u_short value);
uint32_t htonl(uint32_t value);
uint32_t ntohl(uint32_t value);

namespace qv {

// An event that cancels the waits of the threads it is given to: an
// eventfd that every wait of the socket layer polls beside its socket.
// Firing it is permanent and safe from any thread.
class CancelEvent {
 public:
  CancelEvent();
  ~CancelEvent();
  CancelEvent(const CancelEvent&) = delete;
  CancelEvent& operator=(const CancelEvent&) = delete;

  void Fire();
  bool IsFired() const;
  // Waits until the event fires or the time runs out; whether it fired.
  bool Wait(DWORD milliseconds) const;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

// The calling thread's blocking socket calls: the longest a connect, send
// or recv waits (45 s until set), and the event that cancels them (none
// until set; null removes it).
void SetSocketWaitLimit(DWORD milliseconds);
void SetSocketCancelEvent(std::shared_ptr<CancelEvent> event);

// The resolver behind gethostbyname: the name's first IPv4 address in
// network byte order, or a Windows Sockets error code (WSAHOST_NOT_FOUND,
// WSATRY_AGAIN, ...). Tests script it; null restores the system's lookup
// (getaddrinfo), and so does the reset registry.
using HostResolver = std::function<int(const std::string& name, uint32_t* address)>;
void SetHostResolver(HostResolver resolver);

// The number of sockets the calling thread has open.
int OpenSocketCount();

}  // namespace qv
