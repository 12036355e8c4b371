// The main of the benchmarks that lay out documents: the formatter's
// start-up around Google Benchmark's run.
#include <benchmark/benchmark.h>

#include "tests/support/FormatPass.h"

int main(int argc, char** argv) {
  qvtest::LayoutStartUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qvtest::LayoutShutDown();
  return 0;
}
