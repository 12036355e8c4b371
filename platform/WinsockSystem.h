// Private to the socket layer: the system calls behind Windows Sockets,
// in a unit of their own because the system's socket headers and
// platform/winsock.h declare the same names. Results that can fail are a
// value >= 0 or a negated Windows Sockets error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::sock {

// A non-blocking TCP socket that is closed on exec.
int OpenStream();
void Close(int fd);

// 0 when connected at once, 1 while the connection is under way.
int StartConnect(int fd, uint32_t address, uint16_t port);
// What became of a connection under way: 0 or the error.
int ConnectResult(int fd);

// Waits until the socket is readable (or writable), the cancel descriptor
// (-1 for none) is readable, or the time runs out (-1 waits without end):
// 1 ready, 0 time out, -WSAEINTR cancelled, or another error.
int Wait(int fd, bool forWriting, int cancelFd, int milliseconds);

// One non-blocking transfer: bytes moved, or -WSAEWOULDBLOCK when the
// call would block; sending never raises a signal.
long Send(int fd, const char* data, size_t length);
long Receive(int fd, char* data, size_t length);

// The first IPv4 address of the name (network byte order) through the
// system's resolver, or the error.
int Resolve(const std::string& name, uint32_t* address);

// An eventfd that stays readable once fired.
int MakeEvent();
void FireEvent(int fd);
bool EventFired(int fd);

int WsaErrorOfErrno(int error);

}  // namespace qv::sock
