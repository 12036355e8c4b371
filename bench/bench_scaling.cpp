// How the cost grows with the document: a generated ordinary article (see
// ScalingDocument.h) of 0.1, 1, 4 and 16 MB, read into a document node,
// laid out at the width of an 800-pixel window and its first page drawn,
// each size in a process of its own so that its peak memory is its own.
// Prints a table of time and peak resident memory per size and the growth
// factor of the time per doubling of the size (1 is free, 2 is linear,
// above 2 worse than linear).
//
//   bench_scaling                      the table
//   bench_scaling --write FILE BYTES   writes the document of that size
//   bench_scaling --one MB             one size in this process (no fork),
//                                      for a heap profiler run around it
//   bench_scaling --one-plain MB       the same for a document of plain
//                                      paragraphs (PlainParagraphs); also
//                                      prints the paragraph count
// Other arguments (those of the other benchmarks) are ignored.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/ScalingDocument.h"
#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/FormatPass.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

constexpr int kTimeLimitSeconds = 300;

struct Result {
  double seconds = -1;
  long peakKib = 0;
};

// Reads, lays out and draws the first page; answers the seconds. The tree
// and its document are left standing: the process ends without taking
// them down.
double LayOutFirstPage(const std::string& text) {
  qvtest::LayoutStartUp();
  const auto start = std::chrono::steady_clock::now();
  auto* node = new TFmtDocumentNode;
  auto* dom = new XDocument(node->GetInterface());
  node->SetParent(dom);
  {
    TTexTokenSource source("scaling.tex", text.c_str());
    source.SetDocument(node);
    auto* list = new TFmtCompoundNode;
    list->Parse(&source);
    node->SetContent(list);
  }
  qvtest::FormatPass window(800, 600);
  window.Begin(node);
  window.LayOutAndDraw(node, 0, -window.UnitsOf(15), false);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In the child: writes the time to the pipe.
[[noreturn]] void MeasureInChild(size_t bytes, int out) {
  alarm(kTimeLimitSeconds);
  const double seconds = LayOutFirstPage(ScalingDocument(bytes));
  const ssize_t written = write(out, &seconds, sizeof seconds);
  _exit(written == sizeof seconds ? 0 : 1);
}

Result Measure(size_t bytes) {
  Result result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    MeasureInChild(bytes, fds[1]);
  }
  close(fds[1]);
  double seconds = -1;
  if (child > 0 && read(fds[0], &seconds, sizeof seconds) == sizeof seconds) result.seconds = seconds;
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) result.peakKib = usage.ru_maxrss;
  return result;
}

int Write(const char* path, const char* bytes) {
  std::ofstream file(path, std::ios::binary);
  file << ScalingDocument(size_t(std::strtoull(bytes, nullptr, 10)));
  return file ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--write") == 0 && i + 2 < argc) return Write(argv[i + 1], argv[i + 2]);
    const bool plain = std::strcmp(argv[i], "--one-plain") == 0;
    if (plain || std::strcmp(argv[i], "--one") == 0) {
      const size_t bytes = size_t(std::strtod(argv[i + 1], nullptr) * 1000000);
      const std::string text = plain ? PlainParagraphs(bytes) : ScalingDocument(bytes);
      size_t paragraphs = 0;
      for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2)) ++paragraphs;
      const double seconds = LayOutFirstPage(text);
      struct rusage usage {};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("%.3f s, peak %.1f MiB, %zu paragraphs\n", seconds, double(usage.ru_maxrss) / 1024, paragraphs);
      std::fflush(stdout);
      _exit(0);
    }
  }
  const double sizesMb[] = {0.1, 1, 4, 16};
  std::printf("Scaling: generated article read, laid out and first page drawn (one process per size)\n");
  std::printf("%8s %10s %12s %22s\n", "size MB", "seconds", "peak MiB", "growth per doubling");
  Result previous;
  double previousMb = 0;
  for (double mb : sizesMb) {
    const Result r = Measure(size_t(mb * 1000000));
    char growth[32] = "";
    if (previous.seconds > 0 && r.seconds > 0)
      std::snprintf(growth, sizeof growth, "%.2f",
                    std::pow(r.seconds / previous.seconds, 1.0 / std::log2(mb / previousMb)));
    if (r.seconds < 0)
      std::printf("%8.1f %10s %12.1f %22s\n", mb, "failed", double(r.peakKib) / 1024, "");
    else
      std::printf("%8.1f %10.3f %12.1f %22s\n", mb, r.seconds, double(r.peakKib) / 1024, growth);
    std::fflush(stdout);
    previous = r;
    previousMb = mb;
  }
  return 0;
}
