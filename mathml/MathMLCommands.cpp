#include "mathml/MathMLCommands.h"

#include "core/HostServices.h"
#include "core/IFmtDocument.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLReader.h"
#include "mathml/TFmtMmlNode.h"
#include "platform/CString.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TTexTokenStream.h"

namespace {

// The DOM document of the TeX document being read, or null.
XDocument* OwnerDocumentOf(TTexTokenSource* source) {
  IFmtDocument* document = source ? source->GetDocument() : nullptr;
  TFmtNode* node = document ? document->GetDocumentNode() : nullptr;
  return node ? node->OwnerDocumentImpl() : nullptr;
}

// Raw mode ends also when reading unwinds (an \input still downloading).
class RawMathMLScope {
 public:
  explicit RawMathMLScope(TTexTokenSource* source) : m_source(source) { m_source->BeginRawMathML(); }
  ~RawMathMLScope() { m_source->EndRawMode(); }
  RawMathMLScope(const RawMathMLScope&) = delete;
  RawMathMLScope& operator=(const RawMathMLScope&) = delete;

 private:
  TTexTokenSource* m_source;
};

bool EndsBlock(const TTexToken* token, const char* endMarker, const char* endCommand) {
  return token->IsSequence(endMarker) || token->IsControlSequence(endCommand);
}

}  // namespace

TFmtNode* ReadBeginMathML(TFmtControlSequenceNode*, TTexTokenSource* source) {
  CString text;
  {
    RawMathMLScope raw(source);
    const char* endMarker = g_symEndMathML;
    const char* endCommand = InternSymbol("endMathML");
    while (TTexTokenPtr token = source->GetToken(FALSE, TRUE)) {
      if (EndsBlock(token.get(), endMarker, endCommand)) break;
      if (token->IsCharacter('\n')) {
        text += '\n';
      } else if (const char* line = token->GetSequenceText()) {
        text += line;
      } else {
        int column = 0;
        token->AppendText(text, column);
      }
    }
  }
  MathMLDocumentScope scope(source->GetDocument());
  return CreateInlineMathMLNode(OwnerDocumentOf(source), text);
}

TFmtNode* ReadIncludeMathML(TFmtControlSequenceNode*, TTexTokenSource* source) {
  CString name;
  if (TFmtNode* argument = ReadArgument(source, TRUE)) {
    argument->GetText(name);
    TFmtNode::DeleteNode(argument);
  }
  IFmtDocument* document = source->GetDocument();
  CString text;
  const CString url = ResolveDocumentUrl(document, name);
  switch (FetchInputText(document, url, text, source->GetSourceUrl())) {
    case TInputText::kUnavailable:
      // As for \input: the document is read again when the text arrives.
      throw new CInputFileException;
    case TInputText::kMissing:
      return new TFmtSequenceNode(InternSymbol(CString("Could not open ") + name + " for \\includeMathML."));
    case TInputText::kText:
      break;
  }
  // Its errors name the file, with its own lines. An island read from
  // elsewhere is built, and rebuilt, with the rights of its address.
  MathMLDocumentScope scope(document);
  TReadingSourceScope rights(IsLocalFileUrl(url) ? nullptr : static_cast<const char*>(url));
  return CreateInlineMathMLNode(OwnerDocumentOf(source), text, name);
}

void RegisterMathMLCommands() {
  RegisterPrimitive("beginMathML", ReadBeginMathML);
  RegisterPrimitive("includeMathML", ReadIncludeMathML);
}
