// Paragraph layout: 100 paragraphs of generated text (about 60 KB) read
// into a body of paragraphs and laid out at 800 pixels, then laid out again
// at 600 pixels, the cost a window resize pays; in documents per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/GeneratedLatex.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/FormatPass.h"
#include "tex/TTexTokenSource.h"

namespace {

// No piece holds a \par or a blank line, so the paragraph count is set by HundredParagraphs alone.
const char* const kWords[] = {
    "The quick brown fox jumps over the lazy dog 42 times. ",
    "Words of a paragraph (with a parenthesis, and a comma) run on. ",
    "We set $x_{i}^2 = a+b$ and {\\em note} that it holds. ",
    "--- as ``shown'' before --- the value 3.14159 ",
    "\\textbf{Bold} and \\textit{italic words} in a sentence. ",
};

// The size asked for cycles through 560, 580 up to 680 bytes by i % 7, so that the paragraphs
// differ in length; the hundred requests add up to 61,900 bytes.
std::string HundredParagraphs() {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += GeneratedLatex(kWords, 560 + size_t(i % 7) * 20);
    text += "\\par\n";
  }
  return text;
}

struct Body {
  // The token source is gone when the constructor ends, but the scope stays a member because
  // LayOut hands it to every later pass.
  explicit Body(const std::string& text) {
    TTexTokenSource source("bench", text.c_str());
    source.SetDocument(&scope);
    auto* list = new TFmtCompoundNode;
    list->Parse(&source);
    body = new TFmtVerticalListNode;
    body->BuildParagraphs(list);
  }
  // Members are destroyed after this body has run, so the tree goes while its scope still exists.
  ~Body() { TFmtNode::DeleteNode(body); }
  TFmtDocumentScope scope;
  TFmtVerticalListNode* body = nullptr;
};

void LayOut(qvtest::FormatPass& pass, Body& b) {
  pass.Begin(&b.scope);
  b.body->SetPosition(0, 0);
  b.body->ComputeExtent(&pass.Context());
}

// Building and deleting the Body falls inside the timed loop; the format pass is made once,
// outside it.
void BM_ReadAndLayOutParagraphs(benchmark::State& state) {
  const std::string text = HundredParagraphs();
  qvtest::FormatPass wide(800, 100);
  for (auto _ : state) {
    Body b(text);
    LayOut(wide, b);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["documents/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndLayOutParagraphs)->Unit(benchmark::kMillisecond);

void BM_RelayOutAtNewWidth(benchmark::State& state) {
  const std::string text = HundredParagraphs();
  qvtest::FormatPass wide(800, 100);
  qvtest::FormatPass narrow(600, 100);
  Body b(text);
  LayOut(wide, b);
  // The tree is already laid out at 800, so the first timed layout is at 600 and the width then
  // changes on every iteration.
  bool toNarrow = true;
  for (auto _ : state) {
    LayOut(toNarrow ? narrow : wide, b);
    toNarrow = !toNarrow;
  }
  state.counters["layouts/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayOutAtNewWidth)->Unit(benchmark::kMillisecond);

}  // namespace
