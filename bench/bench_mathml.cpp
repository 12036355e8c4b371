// MathML: a generated document of 1,000 expressions (fractions, roots,
// scripts, fences, operators and entities) read into an island, laid out
// and drawn at 96 dpi on a memory device context, and written back as
// MathML; in expressions per second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/ParseErrors.h"
#include "core/TXmlParser.h"
#include "mathml/TFmtMmlNode.h"
#include "plugin/AppStartUp.h"
#include "tests/support/FormatPass.h"

namespace {

constexpr int kExpressions = 1000;

std::string GeneratedDocument() {
  const char* const kForms[] = {
      "<mrow><mi>x</mi><mo>=</mo><mfrac><mrow><mo>-</mo><mi>b</mi><mo>&PlusMinus;</mo><msqrt><msup><mi>b</mi>"
      "<mn>2</mn></msup><mo>-</mo><mn>4</mn><mi>a</mi><mi>c</mi></msqrt></mrow><mrow><mn>2</mn><mi>a</mi></mrow>"
      "</mfrac></mrow>",
      "<mrow><munderover><mo>&sum;</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover>"
      "<msub><mi>a</mi><mi>i</mi></msub></mrow>",
      "<mfenced><mi>a</mi><mo>+</mo><mroot><mi>b</mi><mn>3</mn></mroot></mfenced>",
      "<mrow><msubsup><mi>x</mi><mi>k</mi><mn>2</mn></msubsup><mo>&lt;</mo><mi>&alpha;</mi><mtext>if</mtext>"
      "<mi>k</mi><mo>&gt;</mo><mn>0</mn></mrow>",
      "<mmultiscripts><mi>R</mi><mi>i</mi><mi>j</mi><mprescripts/><mi>k</mi><none/></mmultiscripts>",
  };
  std::string text = "<math><mrow>";
  for (int i = 0; i < kExpressions; ++i) text += kForms[i % 5];
  return text + "</mrow></math>";
}

void BM_MathMLReadLayOutDrawWrite(benchmark::State& state) {
  const std::string document = GeneratedDocument();
  qvtest::FormatPass pass(800, 200);
  int64_t expressions = 0;
  size_t written = 0;
  for (auto _ : state) {
    TFmtMmlNode* island = CreateInlineMathMLNode(nullptr, document.c_str());
    pass.LayOutAndDraw(island, 0, -100, false);
    CString text;
    island->WriteMathML(text, 0);
    written += size_t(text.GetLength());
    TFmtNode::DeleteNode(island);
    expressions += kExpressions;
  }
  benchmark::DoNotOptimize(written);
  state.counters["expressions/s"] = benchmark::Counter(double(expressions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MathMLReadLayOutDrawWrite)->Unit(benchmark::kMillisecond);

// The deepest trees the reader keeps: 998 nested msqrt, mfrac (numerator
// a) or mrow elements, read into an island, laid out and drawn, written
// back as MathML and as LaTeX, copied and freed; the goal is well under
// 2 s a tree even in the sanitizer build.
void BM_MathMLDeepTree(benchmark::State& state) {
  const char* const kOpen[] = {"<msqrt>", "<mfrac><mi>a</mi>", "<mrow>"};
  const char* const kClose[] = {"</msqrt>", "</mfrac>", "</mrow>"};
  const int form = int(state.range(0));
  std::string document = "<math>";
  for (int i = 0; i < 998; ++i) document += kOpen[form];
  document += "<mi>x</mi>";
  for (int i = 0; i < 998; ++i) document += kClose[form];
  document += "</math>";
  qvtest::FormatPass pass(800, 200);
  size_t written = 0;
  for (auto _ : state) {
    TFmtMmlNode* island = CreateInlineMathMLNode(nullptr, document.c_str());
    pass.LayOutAndDraw(island, 0, -100, false);
    CString mathml, latex;
    int column = 0;
    island->WriteMathML(mathml, 0);
    island->WriteLaTeX(latex, column);
    written += size_t(mathml.GetLength() + latex.GetLength());
    TFmtNode::DeleteNode(island->Duplicate());
    TFmtNode::DeleteNode(island);
  }
  benchmark::DoNotOptimize(written);
  state.SetLabel(kOpen[form]);
}
BENCHMARK(BM_MathMLDeepTree)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Hostile shapes, each beside the XML reader alone on the same text (the
// MathML work should add little to it): 100,000 nested msqrt, of which the
// reader keeps 1,000 levels and skips the rest, and a row of 20,000
// identifiers and a long text. Read into an island, written back as
// MathML, copied and freed.
std::string HostileShape(int form) {
  std::string text;
  if (form == 0) {
    for (int i = 0; i < 100000; ++i) text += "<msqrt>";
    text += "<mi>x</mi>";
    for (int i = 0; i < 100000; ++i) text += "</msqrt>";
  } else {
    text = "<mrow>";
    for (int i = 0; i < 20000; ++i) text += "<mi>x</mi>";
    text += std::string(1000, 't') + "</mrow>";
  }
  return text;
}

const char* const kHostileShapes[] = {"100,000 nested msqrt", "20,000 identifiers in a row"};

void BM_XmlReaderAloneOnHostileShape(benchmark::State& state) {
  const std::string document = HostileShape(int(state.range(0)));
  for (auto _ : state) {
    THandlerBase nothing;
    TXmlParser parser;
    parser.setDocumentHandler(&nothing);
    const int mode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    parser.parse(CreateXmlStringInput("x", document.c_str()).get());
    SetParseErrorMode(mode);
    ClearCollectedParseErrors();
  }
  state.SetLabel(kHostileShapes[state.range(0)]);
}
BENCHMARK(BM_XmlReaderAloneOnHostileShape)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_MathMLHostileShape(benchmark::State& state) {
  const std::string document = "<math>" + HostileShape(int(state.range(0))) + "</math>";
  size_t written = 0;
  for (auto _ : state) {
    TFmtMmlNode* island = CreateInlineMathMLNode(nullptr, document.c_str());
    CString mathml;
    island->WriteMathML(mathml, 0);
    written += size_t(mathml.GetLength());
    TFmtNode::DeleteNode(island->Duplicate());
    TFmtNode::DeleteNode(island);
  }
  benchmark::DoNotOptimize(written);
  state.SetLabel(kHostileShapes[state.range(0)]);
}
BENCHMARK(BM_MathMLHostileShape)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
