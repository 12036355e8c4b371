// Tokenising throughput of the TeX token source: tokens per second over
// generated LaTeX of 1 MB and 10 MB (paragraphs of words and numbers,
// control words with braced arguments, inline mathematics, comments, blank
// lines), read through the stream as the parsers read it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GeneratedLatex.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "plugin/AppStartUp.h"
#include "tex/TTexTokenSource.h"

namespace {

const char* const kTokenPieces[] = {
    "The quick brown fox jumps over the lazy dog 42 times. ",
    "\\section*{Results and discussion}\n",
    "We set $x_{i} = \\frac{a+b}{2}$ and \\emph{note} that ",
    "--- as ``shown'' in \\cite{ref2003} --- the value 3.14159 ",
    "% a comment that the tokenizer skips entirely\n",
    "\\begin{itemize}\\item first \\item second\\end{itemize}\n",
    "\n\n",
};

void BM_TokeniseLatex(benchmark::State& state) {
  const std::string text = GeneratedLatex(kTokenPieces, size_t(state.range(0)));
  int64_t tokens = 0;
  for (auto _ : state) {
    TTexTokenSource source("bench", text.c_str());
    TTexTokenStream& stream = source.GetTokenStream();
    for (;;) {
      source.NextStreamToken();
      if (!stream.GetCurrent()) break;
      ++tokens;
      stream.DiscardCurrent();
    }
  }
  state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokeniseLatex)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// n control words of distinct names ("\aaaab \aaaac ..."), read from a
// fresh symbol table so that each is interned as it is read (goal: a
// million in about a second).
void BM_TokeniseDistinctControlWords(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::string name(5, 'a');
    for (int64_t k = 4, v = i; k >= 0 && v; --k, v /= 26) name[size_t(k)] = char('a' + v % 26);
    text += "\\" + name + " ";
  }
  for (auto _ : state) {
    state.PauseTiming();
    DestroyGlobalSymbolTable();
    CreateGlobalSymbolTable();
    InternReservedNames();
    state.ResumeTiming();
    TTexTokenSource source("bench", text.c_str());
    TTexTokenStream& stream = source.GetTokenStream();
    for (;;) {
      source.NextStreamToken();
      if (!stream.GetCurrent()) break;
      stream.DiscardCurrent();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TokeniseDistinctControlWords)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qv::ReaderStartUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
