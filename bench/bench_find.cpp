// Find All over a generated document as the view runs it: the finder
// started at the document node, every hit added to the selection and its
// items marked, then the selection cleared (which the next Find All does
// first). The documents hold 20,000 words, then about 1 and 4 MB of text,
// read and laid out at 800 pixels once; a word found in every paragraph,
// a string found across words in every formula, and a word found nowhere
// (the whole scan without a hit). Time per byte stays flat as the document
// grows when the search is linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "format/Selection.h"
#include "format/TFmtNode.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/view/TextFinder.h"
#include "tests/support/FormatPass.h"
#include "tex/TTexTokenSource.h"

namespace {

const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit",   "amet",  "consectetur", "adipiscing", "elit",
                              "sed",   "do",    "eiusmod", "tempor", "incididunt", "ut", "labore", "magna"};

// Paragraphs of 100 words; each has one "needle" and one formula.
std::string Generated(size_t words) {
  std::string text;
  for (size_t i = 0; i < words; ++i) {
    text += kWords[(i * 7 + i / 5) % 16];
    if (i % 100 == 50) text += " needle $x^2+\\alpha_{ij}$";
    text += i % 100 == 99 ? "\n\n" : " ";
  }
  return text;
}

struct LaidOut {
  explicit LaidOut(size_t words) : text(Generated(words)), tree(MakeTexDocumentTree()), pass(800, 600) {
    TTexTokenSource source("generated.tex", text.c_str());
    tree->ReadTeX(source);
    pass.Begin(nullptr);
    pass.Context().SetTop(-10);
    tree->Layout(pass.Context());
  }
  std::string text;
  std::unique_ptr<IDocumentTree> tree;
  qvtest::FormatPass pass;
};

void Mark(CSelection& selection, BOOL on) {
  for (CNodeRange* range = selection.FirstRange(); range; range = selection.NextRange())
    for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) item->SetSelected(on);
}

void FindAll(benchmark::State& state, const char* pattern, BOOL wholeWord) {
  static std::unique_ptr<LaidOut> document;
  const size_t words = size_t(state.range(0));
  if (!document || document->text.size() != Generated(words).size()) document = std::make_unique<LaidOut>(words);
  TFmtNode* root = document->tree->GetRootNode();
  CTextFinder finder;
  CSelection selection;
  long long hits = 0;
  for (auto _ : state) {
    finder.GetCursor()->Reset();
    finder.Start(root, pattern, FALSE, wholeWord, FALSE, TRUE);
    finder.FindAllHits(&selection);
    Mark(selection, TRUE);
    hits = selection.GetCount();
    Mark(selection, FALSE);
    selection.RemoveAll();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document->text.size()));
  state.counters["bytes"] = double(document->text.size());
  state.counters["hits"] = double(hits);
  state.counters["ns/byte"] = benchmark::Counter(double(document->text.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_FindAllWord(benchmark::State& state) { FindAll(state, "needle", TRUE); }
void BM_FindAllAcrossLeaves(benchmark::State& state) { FindAll(state, "x2", FALSE); }
void BM_FindAllNothing(benchmark::State& state) { FindAll(state, "zzzz", FALSE); }

// 20,000 words, then about 1 MB and 4 MB of text.
#define QV_FIND_SIZES ->Arg(20000)->Arg(160000)->Arg(640000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindAllWord) QV_FIND_SIZES;
BENCHMARK(BM_FindAllAcrossLeaves) QV_FIND_SIZES;
BENCHMARK(BM_FindAllNothing) QV_FIND_SIZES;

}  // namespace
