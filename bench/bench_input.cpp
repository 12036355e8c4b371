// Reading throughput of the character input layer. A single-line source
// collected as one run (the worst case for the collection buffer) must be
// read in linear time: the complexity fit over 1 to 10 MB shows it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/TInputStack.h"

namespace {

std::string SingleLine(size_t bytes) {
  std::string text;
  text.reserve(bytes);
  const char* word = "mi\xC3\xA9x ";  // ASCII with one two-byte character
  while (text.size() + 6 <= bytes) text += word;
  text.resize(bytes, 'x');
  return text;
}

void BM_DecodeAndCollectSingleLine(benchmark::State& state) {
  std::string text = SingleLine(size_t(state.range(0)));
  for (auto _ : state) {
    TInputStack input;
    input.PushSource(new TDecodingCharSource(
        std::make_unique<TStringCharSource>(text.data(), int(text.size()), "bench")));
    BYTE c;
    input.StartCollecting(0);
    while (input.GetChar(&c)) {
    }
    benchmark::DoNotOptimize(input.EndCollecting(1));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeAndCollectSingleLine)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 10 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadBytesSingleLine(benchmark::State& state) {
  std::string text = SingleLine(size_t(state.range(0)));
  for (auto _ : state) {
    TInputStack input;
    input.PushSource(new TStringCharSource(text.data(), int(text.size()), "bench"));
    BYTE c;
    size_t n = 0;
    while (input.GetChar(&c)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadBytesSingleLine)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
