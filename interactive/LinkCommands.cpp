#include "interactive/LinkCommands.h"

#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/TFmtAltLinkNode.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtMediaLinkNodes.h"
#include "math/ArrayCommands.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

namespace {

constexpr char kIllegalLabelLink[] = "_illegal_labelLink";

// The plain text of a node read and dropped (blanks at both ends trimmed);
// empty for null.
CString TextOf(TFmtNode* node) {
  TFmtNodePtr<> owned(node);
  CString text;
  if (owned) owned->GetText(text);
  text.Trim();
  return text;
}

// A name a link gives (its label, its frame) read, optional or not, as
// text, in a formula too: its blanks are characters of the name, as they
// are of a \label's, and a name written back into a formula keeps them when
// it is read again.
CString ReadName(TTexTokenSource* source, bool optional) {
  TMathFlagScope text(source, FALSE);
  return TextOf(optional ? ReadOptionalArgument(source, TRUE) : ReadArgument(source, TRUE));
}

// A link read from a document file becomes one link per word of its
// display, so lines can break inside it; one read from a text stays whole.
TFmtNode* SplitWhenFromFile(TFmtLinkNode* link, TTexTokenSource* source) {
  return source->IsDocumentFile() ? SplitLinkContent(link) : link;
}

// \docLink[frame]{url}[label]{display}: the url as read is the target.
TFmtNode* ParseDocLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const CString frame = ReadName(source, true);
  TFmtNodePtr<> url(ReadArgument(source, TRUE));
  const CString label = ReadName(source, true);
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  auto* link = new TFmtDocumentLinkNode(display, url.release());
  link->SetFrameName(frame);
  link->SetLabel(label);
  return SplitWhenFromFile(link, source);
}

// \labelLink{label}{display}: an empty label is reported and replaced, so
// the link still writes back as a \labelLink.
TFmtNode* ParseLabelLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  CString label = ReadName(source, false);
  if (label.IsEmpty()) {
    source->ReportErrorId(kMsgLabelLinkMissingName);
    label = kIllegalLabelLink;
  }
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  auto* link = new TFmtSimpleLabelLinkNode(display, new TFmtSequenceNode(InternSymbol(label)));
  return SplitWhenFromFile(link, source);
}

// \appLink{command}{display}: the command as read is the target.
TFmtNode* ParseAppLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> command(ReadArgument(source, TRUE));
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  return SplitWhenFromFile(new TFmtApplicationLinkNode(display, command.release()), source);
}

}  // namespace

void RegisterLinkPrimitives() {
  RegisterPrimitive("appLink", ParseAppLink);
  RegisterPrimitive("docLink", ParseDocLink);
  RegisterPrimitive("labelLink", ParseLabelLink);
  RegisterPrimitive("altLink", ParseAltLink);
}

namespace {

// \audioLink{file}{display} and \videoLink{file}{display}: the file as
// read is the target; split when read from a file.
template <class Link>
TFmtNode* ParseMediaLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> file(ReadArgument(source, TRUE));
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  return SplitWhenFromFile(new Link(display, file.release()), source);
}

}  // namespace

void RegisterAudioLinkPrimitive() { RegisterPrimitive("audioLink", ParseMediaLink<TFmtAudioLinkNode>); }
void RegisterVideoLinkPrimitive() { RegisterPrimitive("videoLink", ParseMediaLink<TFmtVideoLinkNode>); }
