// Parse throughput of the XML reader on a large generated MathML document,
// in UTF-8 and in UTF-16, with a handler that touches every event.
//
//   bench_xml --read-xml FILE       reads an XML file through the reader's
//                                   SAX entry (no tree kept), every event
//                                   handled; prints the events and seconds
//   bench_xml --read-xml-tree FILE  the same, keeping the parse tree
// The program links only the core library, so that a whole-process time is
// the reader's, as xmllint's is its library's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Encodings.h"
#include "core/ParseErrors.h"
#include "core/TXmlParser.h"

namespace {

// About `bytes` of presentation MathML: rows of sums, fractions, powers and
// roots with attributes, entity and character references and comments.
std::string MathMLDocument(size_t bytes, const char* encoding = "UTF-8") {
  std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\">\n";
  for (int i = 0; doc.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    doc += "<mrow id=\"r" + n + "\">\n  <msup><mi>x</mi><mn>" + n + "</mn></msup><mo>+</mo>\n";
    doc += "  <mfrac linethickness=\"2\"><mrow><mi>&alpha;</mi><mo>&#x2062;</mo><mi>y</mi></mrow>";
    doc += "<msqrt><mn>2</mn></msqrt></mfrac>\n";
    doc += "  <!-- term " + n + " --><mo>&lt;</mo><mtext>caf\xC3\xA9 &amp; th\xC3\xA9</mtext>\n</mrow>\n";
  }
  return doc + "</math>\n";
}

std::string Utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  int pos = 0, ch = 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(utf8.data());
  while (DecodeChar(kEncodingUtf8, bytes, int(utf8.size()), &pos, &ch, false, true)) {
    BYTE buffer[kMaxEncodedBytes];
    int n = 0;
    EncodeChar(kEncodingUtf16, buffer, &n, UINT(ch), false);
    out.append(reinterpret_cast<const char*>(buffer), size_t(n));
  }
  return out;
}

class Counter : public THandlerBase {
 public:
  size_t events = 0, bytes = 0;
  void startElement(const char* name, AttributeList* atts) override { events += 1 + size_t(atts->getLength()); }
  void endElement(const char*) override { ++events; }
  void characters(const char*, int, int length) override { bytes += size_t(length); }
};

void Parse(benchmark::State& state, const std::string& doc) {
  SetParseErrorMode(kParseErrorsCollect);
  for (auto _ : state) {
    state.PauseTiming();  // the copy of the text that the input source makes is not parsing
    auto input = CreateXmlStringInput("bench", doc.data(), int(doc.size()));
    state.ResumeTiming();
    Counter counter;
    TXmlParser parser;
    parser.setDocumentHandler(&counter);
    parser.parse(input.get());
    benchmark::DoNotOptimize(counter.events);
  }
  if (GetCollectedParseErrors().GetCount() != 0) state.SkipWithError("the document has errors");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

// One element with n attributes of distinct names: the check for repeated
// names (goal: 200,000 attributes well under a second).
void BM_ParseManyAttributes(benchmark::State& state) {
  std::string doc = "<a";
  for (int64_t i = 0; i < state.range(0); ++i) doc += " n" + std::to_string(i) + "='1'";
  Parse(state, doc + "/>");
}
BENCHMARK(BM_ParseManyAttributes)->Arg(200000)->Unit(benchmark::kMillisecond);

// n empty elements of distinct names, each name interned once.
void BM_ParseDistinctElementNames(benchmark::State& state) {
  std::string doc = "<r>";
  for (int64_t i = 0; i < state.range(0); ++i) doc += "<e" + std::to_string(i) + "/>";
  Parse(state, doc + "</r>");
}
BENCHMARK(BM_ParseDistinctElementNames)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_ParseMathMLUtf8(benchmark::State& state) { Parse(state, MathMLDocument(size_t(state.range(0)))); }
BENCHMARK(BM_ParseMathMLUtf8)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_ParseMathMLUtf16(benchmark::State& state) { Parse(state, Utf16(MathMLDocument(size_t(state.range(0)), "UTF-16"))); }
BENCHMARK(BM_ParseMathMLUtf16)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

// Through the file input, as the system reads a MathML file.
int ReadXml(const char* path, bool keepTree) {
  const auto start = std::chrono::steady_clock::now();
  FILE* file = std::fopen(path, "rb");
  if (!file) return 1;
  SetParseErrorMode(kParseErrorsCollect);
  auto input = CreateXmlFileInput(path, file);
  Counter counter;
  TXmlParser parser;
  parser.setDocumentHandler(&counter);
  size_t nodes = 0;
  if (keepTree) {
    std::unique_ptr<TXmlDocumentNode> tree = parser.ParseXmlDocument(input.get());
    nodes = size_t(tree->GetCount());
  } else {
    parser.parse(input.get());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu events, %zu bytes of text, %zu top-level items, %d errors, %.3f s\n", counter.events,
              counter.bytes, nodes, int(GetCollectedParseErrors().GetCount()), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-xml") == 0) return ReadXml(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--read-xml-tree") == 0) return ReadXml(argv[2], true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
