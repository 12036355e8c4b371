// Peers for network tests, all on 127.0.0.1 and nowhere else.
//
// PeerProcess runs a real server (python's http.server, tinyproxy, danted)
// in a process group of its own on a free port, with its configuration in
// the test's folder (the program as FindProgram finds it); it waits until the server accepts (3 tries on new
// ports) and ends the whole group by its id, reaping every process of it.
//
// ScriptedPeer is a server in the test process: each accepted connection
// runs the next handler (the last one repeats), which reads, answers,
// stalls, closes, resets or floods as the test needs; it records the bytes
// of every connection.
//
// This header includes no system socket header, so tests that use the
// platform's winsock.h can include it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Writes the configuration that makeConfig returns for a port (if any)
  // to configPath, runs argv with every "{port}" replaced, and waits until
  // the port accepts. Output goes to logPath. False after three tries.
  bool Start(const std::vector<std::string>& argv, const std::string& logPath,
             const std::string& configPath = {}, std::function<std::string(int port)> makeConfig = {});
  // Ends the process group and reaps it; true when no process of it is left.
  bool Stop();
  int Port() const { return port_; }
  pid_t Group() const { return group_; }

 private:
  pid_t group_ = 0;
  int port_ = 0;
};

// Where the program is: the name itself when it holds a slash, else the
// first executable of that name in PATH's folders, then /usr/sbin and
// /sbin (where system daemons live, off an ordinary user's PATH); empty
// when there is none. PeerProcess runs a program from there.
std::string FindProgram(const std::string& name);
// Whether the program can be run (FindProgram finds it).
bool HaveProgram(const std::string& name);
// Whether any process of the group is still there.
bool ProcessGroupAlive(pid_t group);

// The real peers of the registration tests, each in its own folder.
// http.server serves folder/www; tinyproxy and danted log to folder.
bool StartHttpServer(PeerProcess& peer, const std::string& folder);
bool StartTinyproxy(PeerProcess& peer, const std::string& folder);
bool StartDanted(PeerProcess& peer, const std::string& folder);

class PeerConnection {
 public:
  // Reads until the text has arrived (inclusive), the client closes, or
  // the time runs out; answers what was read by this call.
  std::string ReadUntil(const std::string& text, int milliseconds = 3000);
  std::string ReadBytes(size_t count, int milliseconds = 3000);
  // Reads a request up to its empty line.
  std::string ReadRequest() { return ReadUntil("\r\n\r\n"); }
  bool Send(const std::string& bytes);
  // Waits without answering until the client closes or the peer stops.
  void Stall(int milliseconds = 5000);
  void Pause(int milliseconds);
  // Sends count bytes of filler, as long as the client takes them.
  size_t Flood(size_t count);
  // Closes with a reset instead of an orderly close.
  void Reset();
  // Everything read on this connection so far.
  const std::string& Received() const { return received_; }

 private:
  friend class ScriptedPeer;
  PeerConnection(int fd, int stopFd, std::function<void(const std::string&)> record)
      : fd_(fd), stopFd_(stopFd), record_(std::move(record)) {}
  int Wait(bool forWriting, int milliseconds);
  int fd_;
  int stopFd_;
  bool reset_ = false;
  std::string received_;
  std::function<void(const std::string&)> record_;
};

class ScriptedPeer {
 public:
  using Handler = std::function<void(PeerConnection&)>;
  ScriptedPeer();
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // The handler of the next connection; the last one serves all later ones.
  ScriptedPeer& Then(Handler handler);
  int Port() const { return port_; }
  int Connections() const;
  // The bytes connection i sent (0-based).
  std::string Received(int i) const;
  // Waits until at least n connections were accepted.
  bool WaitForConnections(int n, int milliseconds = 3000) const;
  // Waits until connection i has sent at least n bytes.
  bool WaitForBytes(int i, size_t n, int milliseconds = 3000) const;
  void Stop();

 private:
  void Serve();
  int listenFd_ = -1;
  int stopFd_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Handler> handlers_;
  std::vector<std::string> received_;
};

// Answers of the registration service.
std::string HttpAnswer(const std::string& body, const std::string& headers = {});

}  // namespace qvtest
