// The socket layer against peers on 127.0.0.1: Windows Sockets' error
// numbers, waits bounded by the thread's limit, cancel events that end a
// wait at once from another thread, and the thread's sockets closed by its
// last WSACleanup.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/ResetRegistry.h"
#include "platform/winsock.h"
#include "tests/support/LoopbackPeer.h"

namespace qvtest {
namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, which changes to the system time do not move; parts of a
// millisecond are cut off.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::RunAllResets();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // Keeps a test whose peer never answers from waiting longer than 2 seconds at a time.
    qv::SetSocketWaitLimit(2000);
  }
  void TearDown() override {
    // Start-ups are counted, and a test may have added one or undone them all, so this cleans up
    // until the call fails because nothing is left.
    while (WSACleanup() == 0) {
    }
    // The event and the limit outlast a test unless put back, and a fired event would end the
    // waits of the next one.
    qv::SetSocketCancelEvent(nullptr);
    qv::SetSocketWaitLimit(45000);
    qv::RunAllResets();
  }

  static sockaddr_in To(const char* address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The port has to be turned into network byte order; inet_addr already returns the address
    // that way.
    to.sin_port = htons(u_short(port));
    to.sin_addr.s_addr = inet_addr(address);
    return to;
  }
  static int Connect(SOCKET s, int port) {
    sockaddr_in to = To("127.0.0.1", port);
    return connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Gives 1 when there is data or a close to read, 0 when the time ran out and SOCKET_ERROR on
  // failure. Winsock ignores the first argument of select. The set is built anew each time, since
  // select overwrites it.
  static int WaitReadable(SOCKET s, long seconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(int(s), &set);
    const timeval wait{seconds, 0};
    return select(0, &set, nullptr, nullptr, &wait);
  }
};

TEST(WinsockAddressTest, DottedAddressesAreFourNumbersFrom0To255) {
  struct Row {
    const char* text;
    uint32_t bytes;  // as written, first number highest
    bool valid;
  };
  const Row rows[] = {
      {"127.0.0.1", 0x7F000001, true}, {"0.0.0.0", 0, true},       {"10.20.30.40", 0x0A141E28, true},
      {"999.1.1.1", 0, false},         {"1.2.3", 0, false},        {"1.2.3.4.5", 0, false},
      {"1.2.3.4 ", 0, false},          {"0x7f.0.0.1", 0, false},   {"1..2.3", 0, false},
      {"", 0, false},                  {"0001.2.3.4", 0, false},   {"256.0.0.1", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    uint32_t a = inet_addr(r.text);
    if (!r.valid) {
      EXPECT_EQ(a, INADDR_NONE);
      continue;
    }
    EXPECT_EQ(ntohl(a), r.bytes);
  }
  // The two bytes change places, as on any little-endian machine.
  EXPECT_EQ(htons(0x1234), 0x3412);
}

TEST(WinsockStartTest, CallsWithoutStartUpFailAndOldVersionsAreRefused) {
  // Not a test of the fixture, whose SetUp would already have called WSAStartup.
  qv::RunAllResets();
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(gethostbyname("localhost"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(socket(AF_INET, 2 /* datagram */, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  EXPECT_EQ(WSACleanup(), 0);
  // One successful start allows one cleanup; the refused version 1.0 did not count.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST_F(WinsockTest, ConnectToAClosedPortIsRefused) {
  int port = 0;
  {
    // The peer lives only to the end of this block, so the port is a real one on which nobody
    // listens any more.
    ScriptedPeer gone;
    port = gone.Port();
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(Connect(s, port), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  // Port 0 and the "any" address name no server.
  EXPECT_EQ(Connect(s, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(closesocket(s), 0);
  // A closed socket is no longer known, so closing it again is an error and not a second success.
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, ExchangeWithAPeerAndItsCloseReadAsZero) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) {
    c.ReadUntil("ping");
    c.Send("pong");
  });
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(Connect(s, peer.Port()), 0);
  EXPECT_EQ(send(s, "ping", 4, 0), 4);
  EXPECT_EQ(WaitReadable(s, 2), 1);
  char buffer[16];
  std::string got;
  // Reads until recv returns 0 for the peer's close, collecting the pieces, because TCP may
  // deliver "pong" in more than one.
  for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, size_t(n));
  EXPECT_EQ(got, "pong");
  EXPECT_EQ(peer.Received(0), "ping");
}

TEST_F(WinsockTest, SilentPeerTimesOutWithinTheWaitLimit) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) { c.Stall(3000); });
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(Connect(s, peer.Port()), 0);
  // A wait of zero only looks and returns; nothing has been sent, so no socket is ready.
  EXPECT_EQ(WaitReadable(s, 0), 0);
  // Lowered only after connecting, so that the short limit applies to the recv alone.
  qv::SetSocketWaitLimit(200);
  auto start = Clock::now();
  char c;
  // A timeout, not the peer's close after 3 s.
  EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  // Shows that recv did wait and did not fail at once; 150 instead of 200 leaves room for coarse
  // timers.
  EXPECT_GE(MillisecondsSince(start), 150);
}

TEST_F(WinsockTest, CancelEventEndsAWaitAtOnceFromAnotherThread) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) { c.Stall(3000); });
  auto cancel = std::make_shared<qv::CancelEvent>();
  qv::SetSocketCancelEvent(cancel);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(Connect(s, peer.Port()), 0);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel->Fire();
  });
  // Ended by the event, not by the peer's close after 3 s.
  EXPECT_EQ(WaitReadable(s, 30), SOCKET_ERROR);
  // The error tells the cancel apart from a time-out, for which WaitReadable would have returned
  // 0.
  EXPECT_EQ(WSAGetLastError(), WSAEINTR);
  canceller.join();
  // A fired event stays fired: every later wait ends at once.
  char c;
  EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINTR);
  EXPECT_TRUE(cancel->IsFired());
  EXPECT_TRUE(cancel->Wait(0));
}

TEST_F(WinsockTest, SendingToAPeerThatResetIsAnErrorNotASignal) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) {
    c.ReadBytes(1);
    c.Reset();
  });
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(Connect(s, peer.Port()), 0);
  ASSERT_EQ(send(s, "x", 1, 0), 1);
  // The reset makes the socket readable, so this waits until it has arrived before the sending
  // starts.
  ASSERT_EQ(WaitReadable(s, 2), 1);
  std::string data(65536, 'x');
  int rc = 0;
  // An early send may still be taken into a buffer, so up to eight blocks of 64 KiB are tried
  // until one fails.
  for (int i = 0; i < 8 && rc != SOCKET_ERROR; ++i) rc = send(s, data.data(), int(data.size()), 0);
  EXPECT_EQ(rc, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(WinsockTest, SelectTakesExactlyOneSocket) {
  SOCKET a = socket(AF_INET, SOCK_STREAM, 0), b = socket(AF_INET, SOCK_STREAM, 0);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(int(a), &set);
  FD_SET(int(b), &set);
  const timeval wait{0, 0};
  // One socket too many here and none at all below: both are refused as invalid, even with a wait
  // of zero.
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &wait), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  FD_ZERO(&set);
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &wait), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(WinsockTest, LastCleanupClosesTheThreadsSockets) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) { c.Stall(3000); });
  WSADATA data;
  // With the one from SetUp this makes two, so the first WSACleanup below must leave the socket
  // open and only the second closes it.
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);  // a second start
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(Connect(s, peer.Port()), 0);
  ASSERT_TRUE(peer.WaitForConnections(1));
  EXPECT_EQ(qv::OpenSocketCount(), 1);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(qv::OpenSocketCount(), 1);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(qv::OpenSocketCount(), 0);
  // Another thread's sockets are its own.
  std::thread other([] {
    WSADATA d;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &d), 0);
    EXPECT_NE(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    // Counts just this thread's socket. The start-up is this thread's own as well, since the main
    // thread has cleaned up its last one.
    EXPECT_EQ(qv::OpenSocketCount(), 1);
  });
  other.join();
  EXPECT_EQ(qv::OpenSocketCount(), 0);
}

TEST_F(WinsockTest, NamesAreLookedUpThroughTheResolver) {
  std::vector<std::string> asked;
  // The resolver holds a reference to asked, so it must be taken out before this test ends, as
  // happens further down.
  qv::SetHostResolver([&](const std::string& name, uint32_t* address) {
    asked.push_back(name);
    // A result other than 0 makes gethostbyname return null and becomes the last error.
    if (name == "later.test") return WSATRY_AGAIN;
    if (name != "peer.test") return WSAHOST_NOT_FOUND;
    *address = inet_addr("127.0.0.2");
    return 0;
  });
  hostent* h = gethostbyname("peer.test");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  // The address list ends with a null, so exactly one address came back.
  EXPECT_EQ(h->h_addr_list[1], nullptr);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(h->h_addr_list[0]), inet_addr("127.0.0.2"));
  EXPECT_STREQ(h->h_name, "peer.test");
  EXPECT_EQ(gethostbyname("later.test"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSATRY_AGAIN);
  EXPECT_EQ(gethostbyname("nobody.test"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  // Each name reached the resolver once and unchanged, with no second try after WSATRY_AGAIN.
  EXPECT_EQ(asked, (std::vector<std::string>{"peer.test", "later.test", "nobody.test"}));
  // The system's own lookup of a dotted address asks no name server.
  qv::SetHostResolver(nullptr);
  h = gethostbyname("127.0.0.1");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(h->h_addr_list[0]), inet_addr("127.0.0.1"));
}

}  // namespace
}  // namespace qvtest
