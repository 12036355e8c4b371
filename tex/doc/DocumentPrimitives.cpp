#include "tex/doc/DocumentPrimitives.h"

#include <memory>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

// \documentclass[options]{class} and \documentstyle: the arguments are
// kept only so that the command writes back as it was read; the class
// changes nothing here.
TFmtNode* ParseDocumentClass(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<TFmtGenericArgumentedNode> made(
      new TFmtGenericArgumentedNode(node->GetName()));
  if (TFmtNode* options = ReadOptionalArgument(source, TRUE)) made->AddArgument(options);
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

// The document being laid out or drawn, when it is a document node.
TFmtDocumentNode* DocumentOf(TFmtContext* context) {
  IFmtDocument* document = context ? context->GetDocument() : nullptr;
  return document ? dynamic_cast<TFmtDocumentNode*>(document->GetDocumentNode()) : nullptr;
}

// \begin{document} stands where LaTeX's \maketitle puts the title: the
// block takes the place of the content's first \begin{document} when the
// content holds \maketitle, and a later \begin{document} shows nothing.
void TitleBlockExtent(TFmtNode* node, int, TFmtContext* context) {
  node->GetExtent().Set(0, 0, 0);
  TFmtDocumentNode* document = DocumentOf(context);
  if (!document || !document->ShowsTitleBlockAt(node)) return;
  TFmtNode* block = document->BuildTitleBlock();
  if (!block) return;
  block->SetPosition(node->GetX(), node->GetY());
  node->GetExtent() = *block->ComputeExtent(context);
}

void TitleBlockDraw(TFmtNode* node, int, TFmtContext* context) {
  TFmtDocumentNode* document = DocumentOf(context);
  if (!document || !document->ShowsTitleBlockAt(node)) return;
  TFmtNode* block = document->GetTitleBlock();
  if (!block) return;
  // The block shows in its place's stead, selected or highlighted with it.
  if (bool(block->IsSelected()) != bool(node->IsSelected())) block->SetSelected(node->IsSelected());
  if (bool(block->IsHighlighted()) != bool(node->IsHighlighted())) block->SetHighlighted(node->IsHighlighted());
  block->SetPosition(node->GetX(), node->GetY());
  block->Draw(context);
}

}  // namespace

void RegisterDocumentPrimitives() {
  for (const char* name : {"@addtorest", "addtocounter", "newcounter", "refstepcounter", "setcounter", "stepcounter",
                           "value"})
    SetSymbolFlag(InternSymbol(name), g_symGOESANYWHERE);
  for (const char* name : {"begindocument", "documentclass", "documentstyle", "enddocument"})
    SetSymbolFlag(InternSymbol(name), g_symVERTICALLIST);
  const TCommandRow rows[] = {
      CommandRow("documentclass", ReadBy(ParseDocumentClass, "oa"), EmptyRoutine, EmptyRoutine),
      CommandRow("documentstyle", ReadBy(ParseDocumentClass, "oa"), EmptyRoutine, EmptyRoutine),
  };
  RegisterCommandRows(rows);
}

void RegisterDocumentExtentAndDraw() { RegisterExtentAndDraw("begindocument", TitleBlockExtent, TitleBlockDraw); }
