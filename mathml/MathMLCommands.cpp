#include "mathml/MathMLCommands.h"

#include <memory>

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

// A file \includeMathML could not open: the view shows the message, the
// write-back the command as it was read, so that reading the written text
// again tries the file again (and a second write equals the first).
class TFmtMathMLIncludeFailure : public TFmtSequenceNode {
 public:
  // Takes the argument node as read (null for none).
  TFmtMathMLIncludeFailure(const char* message, TFmtNode* argument)
      : TFmtSequenceNode(message), m_argument(argument) {}
  TFmtMathMLIncludeFailure(const TFmtMathMLIncludeFailure& source)
      : TFmtSequenceNode(source), m_argument(source.m_argument ? source.m_argument->Duplicate() : nullptr) {}
  ~TFmtMathMLIncludeFailure() override { DeleteNode(m_argument); }
  TFmtMathMLIncludeFailure& operator=(const TFmtMathMLIncludeFailure&) = delete;

  XObject* Clone() const override { return new TFmtMathMLIncludeFailure(*this); }
  TFmtMathMLIncludeFailure* Duplicate() override { return new TFmtMathMLIncludeFailure(*this); }

  void WriteLaTeX(CString& text, int& column) override {
    text += "\\includeMathML";
    column += 14;
    if (m_argument) {
      m_argument->WriteLaTeXGroup(text, column);
    } else {
      text += "{}";
      column += 2;
    }
  }

 private:
  TFmtNode* m_argument;
};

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
  // Kept until the file is read: a failure writes it back.
  std::unique_ptr<TFmtNode, void (*)(TFmtNode*)> argument(ReadArgument(source, TRUE), &TFmtNode::DeleteNode);
  if (argument) argument->GetText(name);
  IFmtDocument* document = source->GetDocument();
  CString text;
  const CString url = ResolveDocumentUrl(document, name);
  switch (FetchInputText(document, url, text, source->GetSourceUrl())) {
    case TInputText::kUnavailable:
      // As for \input: the document is read again when the text arrives.
      throw new CInputFileException;
    case TInputText::kMissing:
      return new TFmtMathMLIncludeFailure(InternSymbol(CString("Could not open ") + name + " for \\includeMathML."),
                                          argument.release());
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
