// The registration request against real servers on 127.0.0.1: python's
// http.server as the service, tinyproxy as an HTTP proxy and danted as a
// SOCKS 4 server, each in a process group of its own that the test ends
// and checks is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "registrar/RegApp.h"
#include "registrar/Wizard.h"
#include "tests/registrar/NetworkTestSupport.h"

namespace regtest {
namespace {

using qvtest::PeerProcess;

// The service's success page below /reg.
std::string ServiceFolder() {
  std::string folder = PeerFolder("origin");
  std::string dir = folder + "/www/reg/scripts/vazaviz.dll";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/Service.Gateway.DoGet", "RESULT1=SUCCESS");
  return folder;
}

// Waits until a peer's log holds the text (servers write their logs as
// they go, not always before the client has its answer).
bool LogHas(const std::string& path, const std::string& text, int count = 1) {
  for (int i = 0; i < 200; ++i) {
    std::string log = ReadFile(path);
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int Occurrences(const std::string& text, const std::string& sought) {
  int n = 0;
  for (size_t at = text.find(sought); at != std::string::npos; at = text.find(sought, at + 1)) ++n;
  return n;
}

class RealPeersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (PeerProcess* p : {&origin_, &proxy_}) {
      pid_t group = p->Group();
      EXPECT_TRUE(p->Stop());
      EXPECT_FALSE(qvtest::ProcessGroupAlive(group)) << "a peer process was left behind";
    }
  }
  void StartOrigin() {
    folder_ = ServiceFolder();
    ASSERT_TRUE(qvtest::StartHttpServer(origin_, folder_)) << ReadFile(folder_ + "/http.log");
  }
  PeerProcess origin_, proxy_;
  std::string folder_;
};

TEST_F(RealPeersTest, HttpServerAcceptsTheRequestOnTheFirstConnection) {
  StartOrigin();
  UseEndpoint(Loopback(origin_.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text << Output();
  // The server logs the request line as it came, blank after the version included.
  std::string line = "\"GET /reg/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0 \" 200";
  ASSERT_TRUE(LogHas(folder_ + "/http.log", line)) << ReadFile(folder_ + "/http.log");
  EXPECT_EQ(Occurrences(ReadFile(folder_ + "/http.log"), "\"GET "), 1);
}

TEST_F(RealPeersTest, TinyproxyForwardsTheAbsoluteRequest) {
  ASSERT_TRUE(qvtest::HaveProgram("tinyproxy")) << "./run test installs tinyproxy";
  StartOrigin();
  std::string proxyFolder = PeerFolder("tinyproxy");
  ASSERT_TRUE(qvtest::StartTinyproxy(proxy_, proxyFolder)) << ReadFile(proxyFolder + "/tinyproxy.log");
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy_.Port()) + "/").c_str(), 1);
  UseEndpoint(Loopback(origin_.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text << Output();
  EXPECT_TRUE(HasLine("Connection type: Proxy"));
  EXPECT_TRUE(HasLine("Proxy server: 127.0.0.1:" + std::to_string(proxy_.Port())));
  std::string absolute = "GET http://127.0.0.1:" + std::to_string(origin_.Port()) +
                         "/reg/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0 \r\n\r\n";
  EXPECT_TRUE(HasLine(absolute.substr(0, absolute.find('\r')) + "\r"));
  EXPECT_TRUE(LogHas(proxyFolder + "/tinyproxy.log",
                     "GET http://127.0.0.1:" + std::to_string(origin_.Port()) + "/reg/scripts/"))
      << ReadFile(proxyFolder + "/tinyproxy.log");
  EXPECT_TRUE(LogHas(folder_ + "/http.log", "\"GET /reg/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0\" 200"));
}

TEST_F(RealPeersTest, DantedConnectsToAnOpenPortAndRefusesAClosedOne) {
  ASSERT_TRUE(qvtest::HaveProgram("danted")) << "./run test installs dante-server";
  StartOrigin();
  std::string socksFolder = PeerFolder("danted");
  // An ordinary user's PATH has no /usr/sbin, where danted lives: the peer
  // runs it from where it was found.
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
  EXPECT_EQ(qvtest::FindProgram("danted"), "/usr/sbin/danted");
  const bool started = qvtest::StartDanted(proxy_, socksFolder);
  ::setenv("PATH", savedPath.c_str(), 1);
  ASSERT_TRUE(started) << ReadFile(socksFolder + "/danted.log");
  std::string socks = "127.0.0.1:" + std::to_string(proxy_.Port());
  ::setenv("all_proxy", ("socks4://" + socks).c_str(), 1);
  UseEndpoint(Loopback(origin_.Port()));
  Outcome o = Post("a=1");
  EXPECT_TRUE(o.accepted) << o.text << Output();
  EXPECT_TRUE(HasLine("Connection type: Socks"));
  EXPECT_TRUE(HasLine("Socks server: " + socks));
  EXPECT_TRUE(LogHas(folder_ + "/http.log", "\"GET /reg/scripts/vazaviz.dll/Service.Gateway.DoGet?a=1 HTTP/1.0 \" 200"))
      << ReadFile(folder_ + "/http.log");

  int closedPort = 0;
  {
    qvtest::ScriptedPeer gone;
    closedPort = gone.Port();
  }
  TakeOutput();
  UseEndpoint(Loopback(closedPort));
  o = Post("a=1");
  EXPECT_EQ(o.text, "Error connecting to the Socks server. ");
  EXPECT_TRUE(HasLine("The Socks server refused the request."));
}

// The whole program against the service: Submit sends, the thank-you
// dialog opens and its Exit ends the wizard.
TEST_F(RealPeersTest, SubmitReachesTheThankYouDialog) {
  StartOrigin();
  UseEndpoint(Loopback(origin_.Port()));
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegApp app;
  ScriptRun run(std::string("window 1125\n") + kUsContactFields + R"(text 1011 ann@example.com
press 1026
window 2100
press 2104
window 1126
press 1002
window 1127
press 1157
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  EXPECT_TRUE(LogHas(folder_ + "/http.log", "&q18=BUSI&q19=%20&q12=%20")) << ReadFile(folder_ + "/http.log");
  EXPECT_EQ(app.m_pAdditionalInfoPage, nullptr);
}

}  // namespace
}  // namespace regtest
