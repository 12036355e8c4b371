// The hostile-document corpus (tests/hostile): each document read in a
// process of its own, started for it, so its peak memory is its own. The
// time is the reader's; peak_MiB is the process's resident peak, start-up
// included; messages_ok says whether it reported what the manifest lists.
// Goal: each under 2 s and 200 MiB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/hostile/HostileCorpus.h"

namespace {

const char* const kChildFlag = "--hostile-child";

// In the child: reads one document and writes "SECONDS OK" to stdout.
int RunChild(const std::string& corpus, const std::string& file) {
  std::vector<qvhostile::Case> cases;
  std::string error;
  if (!qvhostile::ReadManifest(corpus, cases, error)) return 2;
  qvhostile::StartUp();
  for (const qvhostile::Case& c : cases) {
    if (c.file != file) continue;
    qvhostile::MessageCounts reported;
    double seconds = 0;
    if (!qvhostile::RunCase(corpus, c, {}, reported, error, &seconds)) return 2;
    std::printf("%.6f %d\n", seconds, reported == c.expected ? 1 : 0);
    return 0;
  }
  return 2;
}

struct ChildResult {
  bool ran = false;
  double seconds = 0;
  bool messagesOk = false;
  double peakMiB = 0;
};

ChildResult ReadInChild(const std::string& corpus, const std::string& file) {
  ChildResult result;
  int out[2];
  if (::pipe(out) != 0) return result;
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    const char* args[] = {"bench_hostile", kChildFlag, corpus.c_str(), file.c_str(), nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(args));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  int ok = 0;
  if (std::sscanf(text.c_str(), "%lf %d", &result.seconds, &ok) != 2) return result;
  result.ran = true;
  result.messagesOk = ok == 1;
  result.peakMiB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return result;
}

void BM_HostileDocument(benchmark::State& state, const std::string& corpus, const std::string& file) {
  ChildResult last;
  for (auto _ : state) {
    last = ReadInChild(corpus, file);
    if (!last.ran) {
      state.SkipWithError("the reader did not finish");
      return;
    }
    state.SetIterationTime(last.seconds);
  }
  state.counters["peak_MiB"] = last.peakMiB;
  state.counters["messages_ok"] = last.messagesOk ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = QV_HOSTILE_DIR;
  if (argc == 4 && !std::strcmp(argv[1], kChildFlag)) return RunChild(argv[2], argv[3]);
  std::vector<qvhostile::Case> cases;
  std::string error;
  if (!qvhostile::ReadManifest(corpus, cases, error)) {
    std::fprintf(stderr, "bench_hostile: %s\n", error.c_str());
    return 1;
  }
  for (const qvhostile::Case& c : cases)
    benchmark::RegisterBenchmark(("BM_HostileDocument/" + c.file).c_str(), BM_HostileDocument, corpus, c.file)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
