// Run-time values: the answers a reader gives to input boxes and dialog
// links, kept under the "_RUNTIMEVALUE" property of a control-sequence name
// in the table of the document that asked, as its definitions are. Every
// control sequence of that name in the document then lays out, draws and
// reads that node in its place, and evaluation links send it. Another
// document (another page, a second embed of the same page, the next
// document read in the process) does not see it.
#pragma once

#include <string>

#include "format/TFmtSequenceNode.h"

class IFmtDocument;

// An answer as a word that keeps its text in storage of its own: typed
// texts are not interned, so they go with the value (a new answer, the
// document's end) instead of staying for the process's life.
class TFmtAnswerNode : public TFmtSequenceNode {
 public:
  explicit TFmtAnswerNode(const char* text);
  TFmtAnswerNode(const TFmtAnswerNode& source);

  XObject* Clone() const override;
  TFmtAnswerNode* Duplicate() override;

 private:
  std::string m_storage;
};

// The one setter: the node (taken over; null removes the value) becomes
// the name's run-time value in the document's table, replacing (deleting)
// the one before. Nothing without a document or a name; the node is then
// deleted.
void SetRuntimeValue(IFmtDocument* document, const char* name, TFmtNode* value);
// The same with an answer node of the text.
void SetRuntimeText(IFmtDocument* document, const char* name, const char* text);
// The name's run-time value in the document, or null.
TFmtNode* GetRuntimeValue(IFmtDocument* document, const char* name);
// The document whose tree holds the node: the root's, when the root is a
// document; null for a node outside every document.
IFmtDocument* DocumentOfNode(TFmtNode* node);
// False when no document of the process was ever given a value of the
// name: readers then need not look for the document at all.
bool MayHaveRuntimeValue(const char* name);
