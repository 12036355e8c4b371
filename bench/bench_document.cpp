// The sample document, examples/welcome.tex, as the plug-in shows it: read
// into a document node (title block, sections, lists, quotation, verbatim
// text, inline and displayed mathematics, a footnote), laid out at the
// width of an 800-pixel window and its first page, the window's 600 pixels,
// drawn at 96 dpi on a memory device context; in documents per second. A
// second benchmark prints instead: the document laid out for printing on the
// letter page (paginated, the footnote section appended) and printed page 1
// drawn on the sheet at 96 dpi.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/PrintPass.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

std::string ReadSample() {
  std::ifstream in(QV_WELCOME_TEX, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A document node with its DOM document, read from the text as the
// plug-in reads a document's file.
struct Document {
  explicit Document(const std::string& text) : node(new TFmtDocumentNode) {
    dom = std::make_unique<XDocument>(node->GetInterface());
    node->SetParent(dom.get());
    TTexTokenSource source("welcome.tex", text.c_str());
    source.SetDocument(node);
    auto* list = new TFmtCompoundNode;
    list->Parse(&source);
    node->SetContent(list);
  }
  ~Document() {
    TFmtNode::DeleteNode(node);
    dom.reset();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  TFmtDocumentNode* node;
  std::unique_ptr<XDocument> dom;
};

void BM_SampleReadLayOutFirstPage(benchmark::State& state) {
  const std::string text = ReadSample();
  if (text.empty()) {
    state.SkipWithError("examples/welcome.tex cannot be read");
    return;
  }
  qvtest::FormatPass window(800, 600);
  for (auto _ : state) {
    Document document(text);
    window.Begin(document.node);
    window.LayOutAndDraw(document.node, 0, -window.UnitsOf(15), false);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["documents/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleReadLayOutFirstPage)->Unit(benchmark::kMillisecond);

void BM_SampleReadPrintFirstPage(benchmark::State& state) {
  const std::string text = ReadSample();
  if (text.empty()) {
    state.SkipWithError("examples/welcome.tex cannot be read");
    return;
  }
  int pages = 0;
  for (auto _ : state) {
    Document document(text);
    // At a screen's resolution (96 dpi), as the benchmark above draws.
    qvtest::PrintPass print(document.node, 1);
    pages = print.PageCount();
    print.DrawPage(1);
  }
  state.counters["pages"] = double(pages);
  state.counters["documents/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleReadPrintFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace
