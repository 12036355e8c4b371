// The HTTP client against scripted peers on 127.0.0.1: the request's exact
// bytes, redirections, SOCKS 4, an HTTP proxy, and peers that stay silent,
// refuse, close, reset, trickle or flood.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "registrar/HttpExchange.h"
#include "registrar/RequestParams.h"
#include "tests/registrar/NetworkTestSupport.h"

namespace regtest {
namespace {

using qvtest::HttpAnswer;
using qvtest::PeerConnection;
using qvtest::ScriptedPeer;
using Clock = std::chrono::steady_clock;

// The path starts with a slash and ends with the question mark, so a prefix can be put before it
// and a query straight after it.
const std::string kService = kServicePath;

// Reads the whole request before answering, so that Received holds all of it when the client has
// its answer.
void Accept(PeerConnection& c) {
  c.ReadRequest();
  c.Send(HttpAnswer("RESULT1=SUCCESS"));
}

// The answer is captured by value, because the script runs after the caller's string may be gone.
std::function<void(PeerConnection&)> Answer(std::string answer) {
  return [answer](PeerConnection& c) {
    c.ReadRequest();
    c.Send(answer);
  };
}

// Based on the steady clock, so a change of the system time cannot distort the timing checks.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(HttpClientTest, DirectRequestIsTheServicesExactLine) {
  ScriptedPeer peer;
  peer.Then(Accept);
  UseEndpoint(Loopback(peer.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
  ASSERT_EQ(peer.Connections(), 1);
  // Written out in full to pin the exact bytes: a blank stands between the version and the line
  // end, and no header follows.
  EXPECT_EQ(peer.Received(0), "GET /reg/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0 \r\n\r\n");
  EXPECT_TRUE(HasLine("Connection type: Direct"));
  EXPECT_TRUE(HasLine("127.0.0.1:" + std::to_string(peer.Port()) + "/reg"));
  EXPECT_TRUE(HasLine("Length: " + std::to_string(peer.Received(0).size())));
  EXPECT_TRUE(HasLine("RESULT1=SUCCESS"));
}

TEST(HttpClientTest, BytesThatCannotStandInARequestLineAreEncodedOnTheWire) {
  ScriptedPeer peer;
  peer.Then(Accept);
  UseEndpoint(Loopback(peer.Port()));
  Outcome o = Post("a=1\r\nX: y\x01\xe9");
  EXPECT_TRUE(o.accepted) << o.text;
  // CR and LF become %0d and %0a; sent raw, they would end the request line and turn "X:" into a
  // header. The hex digits are lower case, and the colon stays as it is.
  EXPECT_EQ(peer.Received(0), Request("/reg", "a=1%0d%0aX:%20y%01%e9"));
  // Standard output keeps the text, with its control bytes made visible.
  EXPECT_TRUE(HasLine(kService + "a=1\r"));
  // The control byte 1 is printed as the four characters \x01, while byte 0xe9 passes through
  // unchanged.
  EXPECT_NE(Output().find("X: y\\x01\xe9"), std::string::npos);
}

// The two forms of one query differ: blanks travel as %20, but the line on standard output shows
// them as blanks.
TEST(HttpClientTest, RegressionVersionTextIsSentEncodedAndWrittenAsItIs) {
  ScriptedPeer peer;
  peer.Then(Accept);
  UseEndpoint(Loopback(peer.Port(), ""));
  Outcome o = Post("q14=KLV Regression Test Version");
  EXPECT_TRUE(o.accepted) << o.text;
  EXPECT_EQ(peer.Received(0), Request("", "q14=KLV%20Regression%20Test%20Version"));
  EXPECT_TRUE(HasLine(kService + "q14=KLV Regression Test Version"));
}

TEST(HttpClientTest, LocationSendsTheSameQueryToTheNewTarget) {
  ScriptedPeer second;
  second.Then(Accept);
  ScriptedPeer first;
  // The target comes from the Location line even though the same answer also carries the success
  // marker, so a redirection outranks the marker.
  first.Then(Answer("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(second.Port()) +
                    "/x/scripts/vazaviz.dll/Service.Gateway.DoGet?zz\r\n\r\nRESULT1=SUCCESS"));
  UseEndpoint(Loopback(first.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
  EXPECT_EQ(first.Connections(), 1);
  ASSERT_EQ(second.Connections(), 1);
  // What stands before the service path, here "/x", becomes the new prefix. The "zz" after it is
  // dropped and the original query is sent again.
  EXPECT_EQ(second.Received(0), "GET /x/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0 \r\n\r\n");
}

TEST(HttpClientTest, HrefNamesTheNextTargetAndARootPrefixBecomesEmpty) {
  ScriptedPeer second;
  second.Then(Accept);
  ScriptedPeer first;
  // The first link has no service path and is passed over; the second one counts. Upper case in
  // HREF and in the scheme makes no difference. Nothing stands between the port and the service
  // path, so the new prefix is empty, and the trailing "q" is ignored.
  first.Then(Answer(HttpAnswer("<a href=\"nowhere\">x</a> <A HREF=\"HTTP://127.0.0.1:" +
                               std::to_string(second.Port()) + "/" + kService.substr(1) + "q\">go</A>")));
  UseEndpoint(Loopback(first.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
  EXPECT_EQ(second.Received(0), Request("", "a=1"));
}

struct RedirectRow {
  const char* name;
  std::string answer;  // "{self}" stands for the peer's own address
  std::string text;    // the failure's message; empty for accepted
  // Connections made to the row's peer. A 1 shows that the client did not follow the target, even
  // where {self} would have led it back to the same peer.
  int connections;
};

TEST(HttpClientTest, AnswersAndRedirectionsTable) {
  const std::string bad = "Bad redirection data was received. ";
  // The order of the checks shows in two rows: a page with both the marker and an HREF is judged
  // as a redirection and fails, while the marker alone succeeds in either case of letters. The
  // last row gives the length 16, one zero byte plus the 15 characters of the marker, because a
  // plain literal would end at the zero.
  const RedirectRow rows[] = {
      {"seven redirections", "HTTP/1.0 302\r\nLocation: http://{self}/r" + kService + "\r\n\r\n",
       "Aborting post -- too many levels of redirection. ", 7},
      {"no marker", HttpAnswer("hello"), "Posting the data was not successful. ", 1},
      {"href without the service path", HttpAnswer("<a href=\"x\">"), bad, 1},
      {"location line ends before the service path",
       "HTTP/1.0 302\r\nLocation: http://{self}/x\r\n/scripts/vazaviz.dll/Service.Gateway.DoGet?\r\n\r\n", bad, 1},
      {"relative location", "HTTP/1.0 302\r\nLocation: /x" + kService + "\r\n\r\n", bad, 1},
      {"port out of range", "HTTP/1.0 302\r\nLocation: http://127.0.0.1:99999/x" + kService + "\r\n\r\n", bad, 1},
      {"port zero", "HTTP/1.0 302\r\nLocation: http://127.0.0.1:0/x" + kService + "\r\n\r\n", bad, 1},
      {"host with an underscore", "HTTP/1.0 302\r\nLocation: http://a_b/x" + kService + "\r\n\r\n", bad, 1},
      {"empty host", "HTTP/1.0 302\r\nLocation: http:///x" + kService + "\r\n\r\n", bad, 1},
      {"blank in the prefix", "HTTP/1.0 302\r\nLocation: http://{self}/a b" + kService + "\r\n\r\n", bad, 1},
      {"byte above 127 in the prefix", "HTTP/1.0 302\r\nLocation: http://{self}/\xe9" + kService + "\r\n\r\n",
       bad, 1},
      {"href with a relative address", HttpAnswer("<a href=\"/x" + kService + "\">"), bad, 1},
      {"success marker in any case", HttpAnswer("result1=success"), "", 1},
      {"success page with HREF counts as a redirection", HttpAnswer("RESULT1=SUCCESS <a href=\"y\">"), bad, 1},
      {"answer with a zero byte before the marker", HttpAnswer(std::string("\0RESULT1=SUCCESS", 16)), "", 1},
  };
  for (const RedirectRow& r : rows) {
    SCOPED_TRACE(r.name);
    // Drops the output of earlier rows, so that each row starts with none.
    TakeOutput();
    ScriptedPeer peer;
    std::string self = "127.0.0.1:" + std::to_string(peer.Port());
    std::string answer = r.answer;
    // Replaces the six characters of "{self}" until none is left; the loop ends because the
    // address itself contains no such text.
    for (size_t at = answer.find("{self}"); at != std::string::npos; at = answer.find("{self}"))
      answer.replace(at, 6, self);
    // One script serves repeated connections, which the row with seven redirections relies on.
    peer.Then(Answer(answer));
    UseEndpoint(Loopback(peer.Port()));
    Outcome o = Post("a=1");
    EXPECT_EQ(o.accepted, r.text.empty());
    EXPECT_EQ(o.text, r.text);
    EXPECT_EQ(peer.Connections(), r.connections);
  }
}

TEST(HttpClientTest, RedirectionToHostAndPortOfItsOwnSendsThere) {
  std::vector<std::string> asked;
  ScriptedPeer second;
  second.Then(Accept);
  // The resolver answers with 0 or a Winsock error code and hands back the address in network byte
  // order, as inet_addr gives it.
  qv::SetHostResolver([&](const std::string& name, uint32_t* address) {
    asked.push_back(name);
    *address = inet_addr("127.0.0.1");
    return name == "other.test" ? 0 : WSAHOST_NOT_FOUND;
  });
  ScriptedPeer first;
  first.Then(Answer("HTTP/1.0 302\r\nlocation: HTTP://other.test:" + std::to_string(second.Port()) + "/seg" +
                    kService + "ignored\r\n\r\n"));
  UseEndpoint(Loopback(first.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
  EXPECT_EQ(second.Received(0), Request("/seg", "a=1"));
  // One name is looked up, the redirection's. The first endpoint is a dotted address and does not
  // reach the resolver.
  EXPECT_EQ(asked, std::vector<std::string>{"other.test"});
}

TEST(HttpClientTest, SocksRequestHeadInOneSendAndTheUserIdByteByByte) {
  ScriptedPeer socks;
  socks.Then([](PeerConnection& c) {
    // Fifteen bytes make up the SOCKS 4 request: eight for version, command, port and address, six
    // for the user id and one for its closing zero. Reading fewer would leave the rest in front of
    // the HTTP request.
    c.ReadBytes(15);
    // In the reply, 0x5A in the second byte means that the request was granted.
    c.Send(std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8));
    Accept(c);
  });
  ::setenv("all_proxy", ("socks4://127.0.0.1:" + std::to_string(socks.Port())).c_str(), 1);
  UseEndpoint(Loopback(0x1F90));  // port 8080: the SOCKS server does not connect on
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
  // Port 8080 is sent high byte first as 1F 90, followed by the four bytes of 127.0.0.1.
  std::string expected("\x04\x01\x1F\x90\x7F\x00\x00\x01GHTGkl\x00", 15);
  // Once granted, the same connection carries the HTTP request in its direct form, without scheme
  // or host.
  EXPECT_EQ(socks.Received(0), expected + Request("/reg", "a=1"));
  EXPECT_EQ(CountLines("Sending request to socks server returned 8"), 1);
  // Seven sends of one byte each: the six characters of the user id and the zero after them.
  EXPECT_EQ(CountLines("Sending char of userid returned 1"), 7);
  EXPECT_TRUE(HasLine("Connection type: Socks"));
  EXPECT_TRUE(HasLine("Socks server: 127.0.0.1:" + std::to_string(socks.Port())));
}

TEST(HttpClientTest, SocksReplyIsReadUntilItsEightBytes) {
  ScriptedPeer socks;
  socks.Then([](PeerConnection& c) {
    c.ReadBytes(15);
    c.Send(std::string("\x00", 1));
    c.Pause(100);
    c.Send(std::string("\x5A\x00\x00\x00\x00\x00\x00", 7));
    Accept(c);
  });
  ::setenv("all_proxy", ("socks://127.0.0.1:" + std::to_string(socks.Port())).c_str(), 1);
  UseEndpoint(Loopback(8080));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text;
}

// A reply with 0x5B, a reply cut short and no reply at all end in the same message, so the caller
// cannot tell them apart by the text.
TEST(HttpClientTest, SocksRefusalTable) {
  struct Row {
    const char* name;
    std::string reply;
    bool closeAfter;
  };
  const Row rows[] = {
      {"refused", std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8), false},
      {"one byte, then closed", std::string("\x00", 1), true},
      {"closed without a reply", "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TakeOutput();
    ScriptedPeer socks;
    socks.Then([&](PeerConnection& c) {
      c.ReadBytes(15);
      c.Send(r.reply);
      // Keeps the connection open after a complete refusal, so that the failure has to come from
      // the reply's code and not from a close.
      if (!r.closeAfter) c.Stall(2000);
    });
    ::setenv("all_proxy", ("socks4://127.0.0.1:" + std::to_string(socks.Port())).c_str(), 1);
    UseEndpoint(Loopback(8080));
    Outcome o = Post("a=1");
    EXPECT_EQ(o.text, "Error connecting to the Socks server. ");
    EXPECT_TRUE(HasLine("The Socks server refused the request."));
  }
}

TEST(HttpClientTest, ProxyRequestIsAbsoluteWithThePortUnless80) {
  struct Row {
    std::string endpoint;
    std::string line;
  };
  // Port 80 is left out of the absolute address whether the endpoint names it or not; other ports
  // are kept, as with 8080 and 81.
  const Row rows[] = {
      {"127.0.0.1/reg", "GET http://127.0.0.1/reg" + kService + "a=1 HTTP/1.0 \r\n\r\n"},
      {"127.0.0.1:80/reg", "GET http://127.0.0.1/reg" + kService + "a=1 HTTP/1.0 \r\n\r\n"},
      {"127.0.0.1:8080/reg", "GET http://127.0.0.1:8080/reg" + kService + "a=1 HTTP/1.0 \r\n\r\n"},
      // The proxy resolves the target itself: a name is never looked up here.
      {"origin.test:81", "GET http://origin.test:81" + kService + "a=1 HTTP/1.0 \r\n\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.endpoint);
    ScriptedPeer proxy;
    proxy.Then(Accept);
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port()) + "/").c_str(), 1);
    UseEndpoint(r.endpoint);
    Outcome o = Post("a=1");
    EXPECT_TRUE(o.accepted) << o.text;
    EXPECT_EQ(proxy.Received(0), r.line);
  }
  EXPECT_TRUE(HasLine("Connection type: Proxy"));
}

TEST(HttpClientTest, BadPeersAndEndpointsTable) {
  // The port of a peer that has already been destroyed: nothing listens on it any more, so
  // connecting to it is refused.
  int closedPort = 0;
  {
    ScriptedPeer gone;
    closedPort = gone.Port();
  }
  struct Row {
    const char* name;
    std::function<void(PeerConnection&)> peer;  // null: the endpoint is given
    std::string endpoint;
    std::string text;
  };
  // A peer that closes without a byte counts as an answer lacking the marker, not as a socket
  // error; a reset is reported with its code, 10054. Bad names and bad dotted addresses fail as
  // lookups, whereas an impossible port has a message of its own.
  const Row rows[] = {
      {"silent", [](PeerConnection& c) { c.Stall(3000); }, "", "The request timed out. "},
      {"closes without a byte", [](PeerConnection& c) { c.ReadRequest(); }, "", "Posting the data was not successful. "},
      {"resets", [](PeerConnection& c) { c.ReadRequest(); c.Reset(); }, "",
       "Receiving data failed with error code:  10054 "},
      {"closed port", nullptr, Loopback(closedPort), "The connection was refused. "},
      {"malformed dotted address", nullptr, "999.1.1.1/reg", "DNS resolution failed. "},
      {"unknown name", nullptr, "nowhere.test/reg", "DNS resolution failed. "},
      {"host with a blank", nullptr, "a b/reg", "DNS resolution failed. "},
      {"port out of range", nullptr, "127.0.0.1:70000/reg", "The host address was invalid. "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedPeer peer;
    if (r.peer) peer.Then(r.peer);
    // The second argument is the timeout in seconds. One second is well below the three for which
    // the silent peer holds the connection.
    UseEndpoint(r.peer ? Loopback(peer.Port()) : r.endpoint, "1");
    // The silent peer's text also says the attempt gave up after one
    // timeout: had it waited longer, the peer would have closed first.
    Outcome o = Post("a=1");
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.text, r.text);
  }
}

// 999 is no valid octet, yet the text is still taken for a dotted address: it fails in the
// conversion and is not retried as a host name.
TEST(HttpClientTest, DottedAddressIsNeverLookedUp) {
  int lookups = 0;
  qv::SetHostResolver([&](const std::string&, uint32_t*) {
    ++lookups;
    return WSAHOST_NOT_FOUND;
  });
  UseEndpoint("999.1.1.1/reg");
  EXPECT_EQ(Post("a=1").text, "DNS resolution failed. ");
  EXPECT_TRUE(HasLine("DNS failed: Could not convert IP address"));
  EXPECT_EQ(lookups, 0);
}

TEST(HttpClientTest, TemporaryLookupFailureIsTriedOnceMore) {
  for (int failures : {1, 2}) {
    SCOPED_TRACE(failures);
    TakeOutput();
    ScriptedPeer peer;
    peer.Then(Accept);
    int calls = 0;
    qv::SetHostResolver([&](const std::string& name, uint32_t* address) {
      if (name != "service.test") return WSAHOST_NOT_FOUND;
      // With one failure, call 0 asks to try again and call 1 succeeds. With two, both calls fail
      // and no third follows, so calls ends at 2 in either case.
      if (calls++ < failures) return WSATRY_AGAIN;
      *address = inet_addr("127.0.0.1");
      return 0;
    });
    UseEndpoint("service.test:" + std::to_string(peer.Port()) + "/reg");
    Outcome o = Post("a=1");
    EXPECT_EQ(o.accepted, failures == 1);
    EXPECT_EQ(o.text, failures == 1 ? "" : "DNS resolution failed. ");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(CountLines("DNS failed: Host not found, try again"), failures);
  }
}

TEST(HttpClientTest, FloodStopsAtOneMebibyte) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\n");
    // Five mebibytes are offered, well above the limit of one, so the client has to stop before
    // the peer is done.
    c.Flood(5u << 20);
  });
  // The longer timeout leaves the size, not the time, to end the request.
  UseEndpoint(Loopback(peer.Port()), "5");
  Outcome o = Post("a=1");
  EXPECT_EQ(o.text, "The answer from the registration server is too long. ");
  // What was kept went to standard output piece by piece: about 1 MiB.
  EXPECT_LT(Output().size(), (1u << 20) + (1u << 16));
  // The lower bound shows that the kept part was really written; the upper one allows 64 KiB for
  // the other lines of output.
  EXPECT_GT(Output().size(), 1u << 19);
}

TEST(HttpClientTest, TricklingPeerCannotKeepARequestAliveBeyondFourTimeouts) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) {
    c.ReadRequest();
    // Each byte comes 100 ms after the last, far within the timeout of one second, so a limit on
    // single receives would not fire. Send returns false once the client has gone, which ends the
    // loop early.
    for (int i = 0; i < 60 && c.Send("x"); ++i) c.Pause(100);
  });
  UseEndpoint(Loopback(peer.Port()), "1");
  auto start = Clock::now();
  Outcome o = Post("a=1");
  // Timed out, not ended by the peer's close after its 6 s of bytes.
  EXPECT_EQ(o.text, "The request timed out. ");
  // Four timeouts of one second make 4 s; the check leaves half a second of tolerance.
  EXPECT_GE(MillisecondsSince(start), 3500);
}

// A service that slowly redirects to itself: each answer takes well under
// the bound of a request, but one bound (four timeouts) covers the whole
// attempt, redirections included, and regpost says why it stopped.
TEST(HttpClientTest, RedirectionsToItselfEndWithinOneBoundForTheWholeAttempt) {
  ScriptedPeer peer;
  // The script holds the peer by reference, as it needs the port for its own address in the
  // Location line.
  peer.Then([&peer](PeerConnection& c) {
    c.ReadRequest();
    const std::string answer = "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(peer.Port()) +
                               "/again/scripts/vazaviz.dll/Service.Gateway.DoGet?zz\r\n\r\n";
    // Rounding up gives at most eight pieces: 120 bytes, for example, go out in pieces of 16. With
    // a pause of 300 ms after each, one answer takes up to 2.4 s, still below the bound of 4 s.
    const size_t piece = answer.size() / 8 + 1;
    for (size_t at = 0; at < answer.size() && c.Send(answer.substr(at, piece)); at += piece) c.Pause(300);
  });
  // Seven redirections would take some 17 s; the bound is 4 s.
  UseEndpoint(Loopback(peer.Port()), "1");
  auto start = Clock::now();
  Outcome o = Post("a=1");
  // Timed out, not stopped by the number of redirections.
  EXPECT_EQ(o.text, "The request timed out. ");
  EXPECT_GE(MillisecondsSince(start), 3500);
  // A second connection proves that the first redirection was followed and that the time ran on
  // across it.
  EXPECT_GE(peer.Connections(), 2);
  // regpost says why it stopped.
  SaveSetting(kServiceSection, "ServerAddress", Loopback(peer.Port()).c_str());
  std::string command = std::string(QV_REGPOST) + " --timeout 1 --connect DirectIP 'a=1' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buffer[4096];
  // Reads until the tool closes its output, so that the text is complete before pclose collects
  // the exit status.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int status = ::pclose(p);
  // The tool exits with 1 when the registration failed and with 0 when it was accepted.
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("\nfailed: The request timed out. \n"), std::string::npos) << out;
}

TEST(HttpClientTest, RequestAbove4095BytesIsRefusedBeforeConnecting) {
  ScriptedPeer peer;
  peer.Then(Accept);
  UseEndpoint(Loopback(peer.Port()));
  // Takes the size of a request with an empty query from 4095, so that the filled request is
  // exactly 4095 bytes long. The letter q needs no encoding and adds one byte each time.
  std::string longest(4095 - Request("/reg", "").size(), 'q');
  EXPECT_TRUE(Post(longest).accepted);
  EXPECT_EQ(Post(longest + "q").text, "The registration is too long to be sent. ");
  // Still the one connection of the first request: the length is checked before a socket is
  // connected.
  EXPECT_EQ(peer.Connections(), 1);
}

TEST(HttpClientTest, HostileAnswersEndInOnePass) {
  // Appends whole pieces as long as they fit: five-byte pieces with a size of 12 give 10 bytes,
  // not a cut third piece.
  auto repeat = [](const std::string& piece, size_t size) {
    std::string out;
    while (out.size() + piece.size() <= size) out += piece;
    return out;
  };
  // Stays 4096 bytes below the mebibyte at which an answer is refused as too long, so that the
  // searches see all of it.
  const size_t near = (1u << 20) - 4096;
  struct Row {
    const char* name;
    std::string answer;
    std::string text;
  };
  const Row rows[] = {
      {"HREF without end", repeat("HREF", near), "Bad redirection data was received. "},
      {"HREF and quotes", repeat("HREF\"", near), "Bad redirection data was received. "},
      // The first HREF's value runs to the service path: its host is the
      // whole run of letters, which no one can resolve.
      {"HREF before a late service path", repeat("href", near - 64) + kService, "DNS resolution failed. "},
      {"location without a line end", "Location: http://" + repeat("a", near), "Bad redirection data was received. "},
      {"huge host", "Location: http://" + repeat("h", near) + "/x" + kService, "DNS resolution failed. "},
      {"zero bytes", repeat(std::string(1, '\0'), near), "Posting the data was not successful. "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedPeer peer;
    peer.Then(Answer(r.answer));
    // Time enough to move a mebibyte on a busy machine.
    UseEndpoint(Loopback(peer.Port()), "5");
    // The searches move forward only: a few passes over the answer in all,
    // where a search that went back over it for every HREF would try each
    // place some hundred thousand times.
    const unsigned long long before = reg::http::SearchSteps();
    EXPECT_EQ(Post("a=1").text, r.text);
    // The limit grows with the answer's length: about 6.3 million steps for an answer of nearly a
    // mebibyte.
    EXPECT_LT(reg::http::SearchSteps() - before, 6 * r.answer.size());
    TakeOutput();
  }
}

TEST(HttpClientTest, RandomAnswersNeverCrashOrHang) {
  // Answers made of the markers' pieces in random order.
  const std::string pieces[] = {"HREF", "\"", "Location:", "http://", "127.0.0.1", ":", "/", kServicePath,
                                "RESULT1=SUCCESS", "\r\n", " ", "x", std::string(1, '\0'), "%"};
  // A fixed seed and wrapping 32-bit arithmetic give the same sequence of numbers in each run, so
  // a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  ScriptedPeer peer;
  peer.Then([&](PeerConnection& c) {
    c.ReadRequest();
    std::string answer;
    // Zero to 39 pieces; with zero the client gets an empty answer.
    int n = int(next() % 40);
    for (int i = 0; i < n; ++i) answer += pieces[next() % std::size(pieces)];
    c.Send(answer);
  });
  UseEndpoint(Loopback(peer.Port()));
  for (int i = 0; i < 40; ++i) {
    Outcome o = Post("a=1");
    // Whatever arrives, a request has to end either accepted or with a message for the user.
    EXPECT_TRUE(o.accepted || !o.text.empty());
    TakeOutput();
  }
}

TEST(HttpClientTest, TimeoutOptionTable) {
  // Leading digits are enough, so "12abc" gives 12. Zero, negative numbers and text without a
  // number fall back to 45 seconds, and a huge number is cut to 86400, one day, instead of
  // overflowing.
  const std::pair<const char*, int> rows[] = {{"45", 45}, {"7", 7},      {"0", 45},     {"-3", 45},
                                              {"abc", 45}, {"", 45},      {"12abc", 12}, {"99999999999", 86400}};
  for (const auto& [text, seconds] : rows) {
    SCOPED_TRACE(text);
    CRegCommandLineInfo::SetOption(RegOption::Timeout, text);
    EXPECT_EQ(TimeoutOption(), seconds);
  }
}

TEST(HttpClientTest, EndpointsComeFromTheSettingsAndTheDefaultsReachNoOne) {
  // Names under .invalid are reserved and do not resolve, so an installation without settings
  // contacts no real server.
  EXPECT_EQ(GetEndpointSetting("ServerName"), CString("registration.zorvik.invalid"));
  EXPECT_EQ(GetEndpointSetting("ServerAddress"), CString(""));
  EXPECT_EQ(GetEndpointSetting("RegistrationAddress"), CString("register.zorvik.invalid/reg"));
  struct Row {
    const char* connect;
    const char* setting;
  };
  // The connect option picks the setting that supplies the endpoint. Its case does not matter for
  // DirectIP, which is written DIRECTIP here and DirectIP for the tool.
  for (const Row& r : {Row{"DIRECTIP", "ServerAddress"}, Row{"direct", "ServerName"}, Row{"yes", "RegistrationAddress"}}) {
    SCOPED_TRACE(r.connect);
    ScriptedPeer peer;
    peer.Then(Accept);
    // The setting's own name serves as the path prefix, so the request received shows which
    // setting was read.
    SaveSetting(kServiceSection, r.setting, Loopback(peer.Port(), "/" + std::string(r.setting)).c_str());
    CRegCommandLineInfo::SetOption(RegOption::Connect, r.connect);
    CRegCommandLineInfo::SetOption(RegOption::Timeout, "5");
    EXPECT_TRUE(Post("a=1").accepted);
    EXPECT_EQ(peer.Received(0), Request("/" + std::string(r.setting), "a=1"));
    // The peer ends with this pass, so its address is taken out of the settings again.
    SaveSetting(kServiceSection, r.setting, "");
  }
}

TEST(HttpClientTest, SocketErrorReasonsTable) {
  struct Row {
    int code;
    UINT context;
    std::string reason;
    std::string line;
  };
  // Two texts come out of one error. The code picks the printed line, so 10004 prints the same
  // line for contexts 576 and 578; the exception's text for it joins the context's wording and the
  // code. Refused, timed out and 10092 use the code's own text for both. A code without a text of
  // its own, such as 10054, prints the context's wording as well.
  const Row rows[] = {
      {10061, 576, "The connection was refused. ", "The connection was refused."},
      {10060, 579, "The request timed out. ", "The request timed out."},
      {10004, 576, "Connecting to the server failed with error code:  10004 ", "The socket call was canceled."},
      {10054, 579, "Receiving data failed with error code:  10054 ", "Receiving data failed with error code:  10054"},
      {10093, 574, "Socket creation failed with error code:  10093 ", "Sockets were not properly initialized."},
      {10092, 572, "Your current version of WinSock does not support the required functions to successfully post. ",
       "Your current version of WinSock does not support the required functions to successfully post."},
      {10004, 578, "Error connecting to the Socks server. 10004 ", "The socket call was canceled."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    TakeOutput();
    try {
      SocketErrorMessage(r.code, r.context);
      // SocketErrorMessage has to leave by throwing; coming back to this line is a failure.
      ADD_FAILURE() << "returned";
    } catch (CRegException* e) {
      EXPECT_EQ(e->GetMessageId(), 127);
      EXPECT_EQ(e->GetText().str(), r.reason);
      // The exception is thrown as a pointer, so whoever catches it has to release it through
      // Delete.
      e->Delete();
    }
    // Compares the entire output, which is why it was emptied before the call: exactly one line
    // may be written.
    EXPECT_EQ(Output(), r.line + "\n");
  }
}

TEST(HttpClientTest, EnvelopeListsItsPairsInTheMapsOrder) {
  CRequestParams* params = GetRequestParams();
  params->SetCampaign("056");
  params->SetService("RegistrationServices.Register");
  params->SetMethod("InsertReg");
  params->SetSurveyId("");
  params->SetNumOfQuestions("26");
  EXPECT_EQ(params->BuildQuery().str(),
            "method=InsertReg&numOfQuestions=26&campaign=056&service=RegistrationServices%2eRegister&surveyId=%20");
  EXPECT_EQ(params->m_strQuery, params->BuildQuery());
  params->SetSurveyId("1");
  // The query is built anew from the current values; the last ten characters are exactly
  // "surveyId=1".
  EXPECT_EQ(params->BuildQuery().Right(10).str(), "surveyId=1");
}

TEST(HttpClientTest, RegpostToolSendsOneRegistration) {
  ScriptedPeer peer;
  peer.Then(Accept);
  SaveSetting(kServiceSection, "ServerAddress", Loopback(peer.Port()).c_str());
  std::string command = std::string(QV_REGPOST) + " --timeout 5 --connect DirectIP 'a=1' 2>&1";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  // The line ends on both sides make sure that "accepted" is a line of its own and not part of
  // another message.
  EXPECT_NE(out.find("\naccepted\n"), std::string::npos) << out;
  EXPECT_EQ(peer.Received(0), Request("/reg", "a=1"));

  int closedPort = 0;
  {
    ScriptedPeer gone;
    closedPort = gone.Port();
  }
  // The command stays the same; changing the saved address is enough, because the tool reads it
  // when it starts.
  SaveSetting(kServiceSection, "ServerAddress", Loopback(closedPort).c_str());
  p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  // Without this the first run's output would still be there and mix with the second's.
  out.clear();
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("\nfailed: The connection was refused. \n"), std::string::npos) << out;
}

}  // namespace
}  // namespace regtest
