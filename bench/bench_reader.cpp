// Reading TeX into the formatted tree: a generated LaTeX text of 1 MB
// (paragraphs of words and numbers, definitions and their uses, groups,
// inline formulas with scripts and fractions, environments, comments) read
// through the whole reader into a horizontal list, in MB/s and nodes/s.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GeneratedLatex.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "plugin/AppStartUp.h"
#include "tex/TTexTokenSource.h"

namespace {

const char* const kReaderPieces[] = {
    "The quick brown fox jumps over the lazy dog 42 times. ",
    "\\newcommand{\\pair}[2]{(#1,~#2)}\n",
    "We set $x_{i}^2 = a+b \\over 2$ and {\\em note} that \\pair{u}{v} holds. ",
    "--- as ``shown'' in \\cite{ref2003} --- the value 3.14159 ",
    "% a comment that the tokenizer skips entirely\n",
    "\\begin{itemize}\\item first \\item second\\end{itemize}\n",
    "\\textbf{Bold} and \\textit{italic words} in a sentence. ",
    "\n\n",
};

void BM_ReadLatexIntoTree(benchmark::State& state) {
  const std::string text = GeneratedLatex(kReaderPieces, size_t(state.range(0)));
  int64_t nodes = 0;
  for (auto _ : state) {
    TFmtDocumentScope scope;
    TTexTokenSource source("bench", text.c_str());
    source.SetDocument(&scope);
    auto* list = new TFmtCompoundNode;
    list->Parse(&source);
    state.PauseTiming();
    list->ForEachNode([](TFmtNode*, void* count) { ++*static_cast<int64_t*>(count); }, &nodes);
    TFmtNode::DeleteNode(list);
    state.ResumeTiming();
  }
  state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLatexIntoTree)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qv::ReaderStartUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
