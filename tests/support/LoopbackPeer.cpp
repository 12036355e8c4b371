/*
 * Gives network tests something to talk to on the loopback address. PeerProcess runs a real server
 * program in a process group of its own, waits until its port accepts, and later ends and reaps
 * the group. ScriptedPeer instead listens on a thread of its own and hands each accepted
 * connection to a handler that reads, sends, stalls or resets. Bytes read there pass to the test's
 * thread under a mutex, with a condition variable to wake waiting tests, and an event descriptor
 * breaks off the thread's waits at Stop.
 */
#include "tests/support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qvtest {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as no limit. Less than a whole millisecond
// also counts as 0.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A port that nothing listens on at the moment.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The port is
  // given up again on close, so another program may take it before the peer does; Start tries
  // again with a new one.
  sockaddr_in a = Loopback(0);
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Processes a peer leaves behind when its first process ends become this
// process's children, so that stopping a group can reap all of it.
void BecomeSubreaper() {
  static bool done = false;
  if (done) return;
  done = true;
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// A negative pid waits for children in that process group. The loop ends when none of them has
// finished (0) or none is left (-1).
void ReapGroup(pid_t group) {
  while (::waitpid(-group, nullptr, WNOHANG) > 0) {
  }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` cannot loop for
  // ever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

// Signal 0 tests for existence without sending anything. An error other than ESRCH, such as EPERM,
// still means that the group exists. A group of 0 is refused because kill would take it as the
// caller's own group. Ended processes count as alive until they are reaped.
bool ProcessGroupAlive(pid_t group) { return group > 0 && (::kill(-group, 0) == 0 || errno != ESRCH); }

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  // A name with a slash is a path already and is not looked up in PATH.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  dirs += ":/usr/sbin:/sbin";
  size_t start = 0;
  // With "a::b" the folders tried first are "a", "." and "b", then the two sbin folders. After the
  // last entry start is size + 1, which ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry of PATH names the working directory.
    std::string folder = end > start ? dirs.substr(start, end - start) : ".";
    std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

bool HaveProgram(const std::string& name) { return !FindProgram(name).empty(); }

bool PeerProcess::Start(const std::vector<std::string>& argv, const std::string& logPath,
                        const std::string& configPath, std::function<std::string(int port)> makeConfig) {
  // The program runs from where it was found: /usr/sbin is on no ordinary
  // user's PATH, so the child must not look for it again.
  const std::string program = argv.empty() ? std::string() : FindProgram(argv[0]);
  if (program.empty()) return false;
  BecomeSubreaper();
  // Each attempt takes a new port and writes the configuration and arguments again, so that they
  // name the port in use.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Stop();
    port_ = FreePort();
    if (makeConfig) WriteText(configPath, makeConfig(port_));
    std::vector<std::string> args;
    for (const std::string& a : argv) args.push_back(Replace(a, "{port}", std::to_string(port_)));
    args[0] = program;
    // These pointers lead into the strings of `args`, which must stay unchanged until execv. The
    // array is built before the fork, so the child need not allocate.
    std::vector<char*> cargs;
    for (std::string& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_t pid = ::fork();
    // The child gets its own group, so that Stop can signal the program together with the
    // processes it starts without hitting the test itself.
    if (pid == 0) {
      ::setpgid(0, 0);
      int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int null = ::open("/dev/null", O_RDONLY);
      if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
      }
      if (null >= 0) ::dup2(null, 0);
      ::execv(cargs[0], cargs.data());
      ::_exit(127);
    }
    if (pid < 0) return false;
    ::setpgid(pid, pid);  // either side may win the race; both set the same
    // Recorded before the wait, so that Stop can end the group when an attempt fails or times out.
    group_ = pid;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (MillisecondsLeft(deadline) > 0) {
      if (Accepts(port_)) return true;
      if (::waitpid(pid, nullptr, WNOHANG) == pid) break;  // it gave up (port taken)
      ::usleep(20000);
    }
  }
  Stop();
  return false;
}

// Asks with SIGTERM and waits up to three seconds, then forces with SIGKILL and waits up to three
// more. Returns whether the group is gone.
bool PeerProcess::Stop() {
  if (group_ <= 0) return true;
  pid_t group = group_;
  // Cleared at once, so a second call finds nothing to stop and returns true.
  group_ = 0;
  ::kill(-group, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(3);
  while (ProcessGroupAlive(group) && MillisecondsLeft(deadline) > 0) {
    // Without reaping, ended children would remain as zombies and keep the group alive for the
    // test above.
    ReapGroup(group);
    ::usleep(5000);
  }
  if (ProcessGroupAlive(group)) {
    ::kill(-group, SIGKILL);
    deadline = Clock::now() + std::chrono::seconds(3);
    while (ProcessGroupAlive(group) && MillisecondsLeft(deadline) > 0) {
      ReapGroup(group);
      ::usleep(5000);
    }
  }
  return !ProcessGroupAlive(group);
}

bool StartHttpServer(PeerProcess& peer, const std::string& folder) {
  std::string www = folder + "/www";
  std::filesystem::create_directories(www);
  // The port goes in through the {port} argument, so no configuration is written.
  return peer.Start({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", "{port}", "--directory", www},
                    folder + "/http.log");
}

bool StartTinyproxy(PeerProcess& peer, const std::string& folder) {
  std::string config = folder + "/tinyproxy.conf";
  // The port reaches tinyproxy through its configuration, and -d keeps it in the foreground,
  // within the group that Stop signals.
  return peer.Start({"tinyproxy", "-d", "-c", config}, folder + "/tinyproxy.log", config, [](int port) {
    return "Port " + std::to_string(port) +
           "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 10\nLogLevel Info\nMaxClients 8\n";
  });
}

bool StartDanted(PeerProcess& peer, const std::string& folder) {
  std::string config = folder + "/danted.conf";
  std::string pidFile = folder + "/danted.pid";
  return peer.Start({"danted", "-f", config, "-N", "1", "-p", pidFile}, folder + "/danted.log", config, [](int port) {
    return "logoutput: stderr\n"
           "internal: 127.0.0.1 port = " +
           std::to_string(port) +
           "\nexternal: 127.0.0.1\n"
           "clientmethod: none\nsocksmethod: none\n"
           "user.privileged: root\nuser.unprivileged: nobody\n"
           "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
           "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n}\n";
  });
}

// ---- The scripted peer ---------------------------------------------------

int PeerConnection::Wait(bool forWriting, int milliseconds) {
  // Returns 1 when the socket is ready, and 0 on a timeout, an error or a stop. The stop event
  // wins even if the socket is ready as well. A hang-up also counts as ready, and the recv or send
  // that follows reports it.
  pollfd fds[2] = {{fd_, short(forWriting ? POLLOUT : POLLIN), 0}, {stopFd_, POLLIN, 0}};
  int n = ::poll(fds, 2, milliseconds);
  if (n <= 0 || fds[1].revents) return 0;
  return 1;
}

// The whole of `got` is searched after each read, so a text split over two reads is found. Bytes
// that arrived behind the text are returned too. On a timeout, a close or a stop the result is
// what came so far, without the text.
std::string PeerConnection::ReadUntil(const std::string& text, int milliseconds) {
  std::string got;
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (got.find(text) == std::string::npos) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || !Wait(false, left)) break;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
    received_.append(buffer, size_t(n));
    record_(std::string(buffer, size_t(n)));
  }
  return got;
}

std::string PeerConnection::ReadBytes(size_t count, int milliseconds) {
  std::string got;
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (got.size() < count) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || !Wait(false, left)) break;
    char buffer[4096];
    // Never asks for more than is missing, so later bytes stay in the socket for the next read.
    // For a count of 5000, after a first read of 4096 the next takes at most 904.
    ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
    received_.append(buffer, size_t(n));
    record_(std::string(buffer, size_t(n)));
  }
  return got;
}

bool PeerConnection::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // The three seconds apply to each wait, so a slow reader that keeps taking bytes may need
    // longer in all.
    if (!Wait(true, 3000)) return false;
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end the
    // test program.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// Keeps reading and recording but sends nothing, until the time is up, the other side closes or
// the peer is stopped.
void PeerConnection::Stall(int milliseconds) {
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || !Wait(false, left)) return;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    received_.append(buffer, size_t(n));
    record_(std::string(buffer, size_t(n)));
  }
}

void PeerConnection::Pause(int milliseconds) {
  // The connection itself is not watched, so bytes that arrive meanwhile stay unread; the stop
  // event alone cuts the pause short.
  pollfd stop{stopFd_, POLLIN, 0};
  ::poll(&stop, 1, milliseconds);
}

// Sends up to `count` filler bytes and returns how many the socket took, which is fewer when the
// other side stops reading for three seconds, closes, or the peer is stopped.
size_t PeerConnection::Flood(size_t count) {
  std::string filler(65536, 'x');
  size_t sent = 0;
  while (sent < count) {
    if (!Wait(true, 3000)) break;
    ssize_t n = ::send(fd_, filler.data(), std::min(filler.size(), count - sent), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  return sent;
}

// Just a note for Serve, which resets the connection once the handler has returned.
void PeerConnection::Reset() { reset_ = true; }

ScriptedPeer::ScriptedPeer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = Loopback(0);
  socklen_t length = sizeof a;
  // port_ is set once the socket is listening, so a client may connect before the thread has
  // reached its first poll.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listenFd_, 16) == 0 &&
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port_ = ntohs(a.sin_port);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  // Started last, since Serve uses both descriptors.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  // The thread must have ended before the descriptors it polls are closed.
  Stop();
  ::close(listenFd_);
  ::close(stopFd_);
}

void ScriptedPeer::Stop() {
  if (!thread_.joinable()) return;
  // The event is not read back anywhere, so it stays signalled and ends each later wait in a
  // handler as well as the poll in Serve.
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
  thread_.join();
}

ScriptedPeer& ScriptedPeer::Then(Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
  return *this;
}

int ScriptedPeer::Connections() const {
  std::lock_guard lock(mutex_);
  // An entry is added for each accepted connection, so one that sent nothing counts too.
  return int(received_.size());
}

std::string ScriptedPeer::Received(int i) const {
  std::lock_guard lock(mutex_);
  return i >= 0 && size_t(i) < received_.size() ? received_[size_t(i)] : std::string();
}

bool ScriptedPeer::WaitForConnections(int n, int milliseconds) const {
  std::unique_lock lock(mutex_);
  // The condition is checked under the lock before waiting, so connections made earlier count.
  // Returns false when the time runs out first.
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return int(received_.size()) >= n; });
}

bool ScriptedPeer::WaitForBytes(int i, size_t n, int milliseconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return size_t(i) < received_.size() && received_[size_t(i)].size() >= n; });
}

// Serves one connection at a time: the next is accepted after the handler has returned and the
// socket is closed. Meanwhile new clients wait in the listen queue.
void ScriptedPeer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Handler handler;
    size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      index = received_.size();
      received_.emplace_back();
      // The last handler serves the remaining connections: with two handlers, connections 0, 1, 2
      // and 3 get handlers 0, 1, 1 and 1. The handler is copied under the lock, so Then may add
      // more while it runs.
      if (!handlers_.empty()) handler = handlers_[std::min(index, handlers_.size() - 1)];
    }
    changed_.notify_all();
    PeerConnection connection(fd, stopFd_, [this, index](const std::string& bytes) {
      {
        std::lock_guard lock(mutex_);
        received_[index] += bytes;
      }
      changed_.notify_all();
    });
    // Without a handler the connection is closed at once.
    if (handler) handler(connection);
    // Lingering for zero seconds makes close send a reset instead of an orderly end.
    if (connection.reset_) {
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd);
  }
}

// Each line in `headers` must end with its own CR LF, because the blank line follows directly. No
// length is added, so the end of the connection marks the end of the body unless `headers` gives
// one.
std::string HttpAnswer(const std::string& body, const std::string& headers) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n" + headers + "\r\n" + body;
}

}  // namespace qvtest
