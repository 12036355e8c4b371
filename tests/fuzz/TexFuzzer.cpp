// libFuzzer target over the TeX reader: tokens, conditionals and expansion,
// with a few macros defined and the definitions the input makes itself.
// The first byte chooses how the rest is read (the stage, the math, tabbing
// and line flags, lengths and characters read in between); every \input
// names the input itself, served by a host that answers every address with
// it. The reader starts once per process; each input is read into a
// document scope of its own (its definitions go with it) and the names it
// interns go after it (FuzzStartUp.h), so inputs do not depend on each
// other and memory stays flat.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/HostServices.h"
#include "core/ParseErrors.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtUnitNode.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "tests/support/TexDefinitions.h"
#include "tex/TTexTokenSource.h"

namespace {

// Macros of each kind the expansion stage treats apart: parameters,
// arguments handed down, recursion, conditionals in bodies, an open brace
// left by a conditional, and \newcommand's «[n]».
const char* const kPrelude =
    "\\def\\p#1{(#1)}\\def\\g#1{\\p{#1}}\\def\\sw#1#2{#2#1}\\def\\bb{\\bb\\bb}"
    "\\def\\c#1{#1\\iftrue\\p{\\else}\\fi}\\def\\w{3pt}\\newif\\iffoo"
    "\\newcommand{\\nc}[2]{#2-#1}\\def\\t#1{\\t{#1#1}}";

// A host whose every document is the input.
class EchoHost : public THostServices {
 public:
  explicit EchoHost(std::string text) : text_(std::move(text)) { previous_ = GetHostServices(), SetHostServices(this); }
  ~EchoHost() override { SetHostServices(previous_); }
  bool RequestUrl(IFmtDocument*, const CString&, TUrlRequest*, void*) override { return false; }
  void CancelUrlRequest(TUrlRequest*) override {}
  TInputText ReadUrlText(IFmtDocument*, const CString&, CString& text) override {
    text = text_.c_str();
    return TInputText::kText;
  }

 private:
  std::string text_;
  THostServices* previous_ = nullptr;
};

enum Mode : uint8_t {
  kStageMask = 3,  // 0 stream, 1 conditionals, 2 expanded, 3 expanded with definitions
  kMath = 4,
  kObeyLines = 8,
  kTabbing = 16,
  kLengths = 32,     // a length is read after every tenth token
  kCharacters = 64,  // AcceptCharacter('{') after every seventh token
  kVerbatim = 128,   // the input starts in verbatim mode
};

void ReadPrelude(IFmtDocument* document) {
  TTexTokenSource prelude("prelude", kPrelude);
  prelude.SetDocument(document);
  while (qvtest::GetTokenDefining(prelude)) {
  }
}

TTexTokenPtr NextToken(TTexTokenSource& source, int stage) {
  switch (stage) {
    case 0:
      source.NextStreamToken();
      return source.GetTokenStream().TakeCurrent();
    case 1: return source.GetUnexpandedToken();
    case 2: return source.GetToken(FALSE, TRUE);
    default: return qvtest::GetTokenDefining(source);
  }
}

// The input is read as a file, byte for byte (NUL bytes included).
void Read(std::string& text, uint8_t mode) {
  TFmtDocumentScope document;
  document.SetBaseUrl("http://fuzz.test/doc.tex");
  ReadPrelude(&document);
  FILE* file = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "rb");
  if (!file) return;
  TTexTokenSource source("fuzz", file);
  source.SetDocument(&document);
  // Small, so that inputs that spend it (many do: \bb and \t) run fast;
  // spending it is a path like any other.
  source.GetLoadState().SetExpansionBudget(5000);
  source.SetMath(mode & kMath);
  source.SetObeyLines(mode & kObeyLines);
  source.SetTabbing(mode & kTabbing);
  if (mode & kVerbatim) source.BeginVerbatimMode();
  try {
    for (int count = 1; NextToken(source, mode & kStageMask); ++count) {
      if ((mode & kLengths) && count % 10 == 0) {
        TFmtUnitNode length;
        length.Parse(&source);
      }
      if ((mode & kCharacters) && count % 7 == 0) source.AcceptCharacter('{', count % 2, TRUE);
    }
  } catch (CInputFileException* e) {
    e->Delete();
  }
  if (GetCollectedParseErrors().GetCount() > kMaxCollectedParseErrors + 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qvfuzz::InputScope scope;
  SetParseErrorMode(kParseErrorsCollect);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    EchoHost host(text);  // an \input document's text ends at a NUL
    Read(text, data[0]);
  }
  ClearCollectedParseErrors();
  return 0;
}
