/*
 * Keeps a note's content as a child tree while layout and drawing go through its icon alone.
 * Parsing hands the argument to SetContent, which adopts the tree and takes its plain text into
 * two strings. Those strings are snapshots, whereas the tooltip, GetText and the LaTeX output read
 * the content as it stands at the time of the call.
 */
#include "tex/doc/TFmtNoteNode.h"

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ContextMenuInfo.h"
#include "format/PlainDrawing.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtParagraphNode.h"
#include "platform/CObject.h"

IMPLEMENT_XTYPE(TFmtNoteNode)

namespace {

TFmtNode* ParseNote(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtNoteNode> note(new TFmtNoteNode);
  note->SetContent(ReadArgument(source, TRUE));
  return note.release();
}

CString PlainTextOf(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text;
}

}  // namespace

void TFmtNoteNode::RegisterType(XType& t) {
  t.Describe({"TFmtNoteNode", "note", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtNoteNode>, &xdom::ToOwnInterface<TFmtNoteNode>, &xdom::FromOwnInterface});
}

void RegisterNotePrimitive() { RegisterPrimitive("note", &ParseNote); }

TFmtNoteNode::TFmtNoteNode() : m_icon(new TFmtImageNode(kNoteIconResource)) {
  // A screen's pixels on every device: the icon prints as large as it shows.
  m_icon->SetResolution(kNoteIconResolution);
  ReplaceOwnedChild<TFmtNode>(m_content, new TFmtParagraphNode);
}

// The copy owns its own clone of the content and its own icon. Only bit 0 of the flags survives,
// so 0x03 arrives as 0x01. The attachment stays null, because each destructor deletes the one it
// holds.
TFmtNoteNode::TFmtNoteNode(const TFmtNoteNode& source)
    : TFmtEltNode(source),
      m_noteFlags(uint8_t(source.m_noteFlags & 0x01)),
      m_firstText(source.m_firstText),
      m_secondText(source.m_secondText),
      m_icon(source.m_icon->Duplicate()) {
  if (source.m_content) ReplaceOwnedChild(m_content, static_cast<TFmtNode*>(source.m_content->Clone()));
}

TFmtNoteNode::~TFmtNoteNode() {
  m_firstText.Empty();
  m_secondText.Empty();
  ReplaceOwnedChild<TFmtNode>(m_content, nullptr);
  TFmtNode::DeleteNode(m_icon);
  m_icon = nullptr;
  delete m_attachment;
  m_attachment = nullptr;
}

XObject* TFmtNoteNode::Clone() const { return new TFmtNoteNode(*this); }

TFmtNoteNode* TFmtNoteNode::Duplicate() { return static_cast<TFmtNoteNode*>(Clone()); }

void TFmtNoteNode::SetContent(TFmtNode* node) {
  ReplaceOwnedChild(m_content, node);
  m_firstText = PlainTextOf(node);
  m_secondText = m_firstText;
  // The DOM's list of children is a cache of the walk, which changed.
  RefreshChildList();
}

CString TFmtNoteNode::GetNoteText() { return PlainTextOf(m_content); }

BOOL TFmtNoteNode::GetContextMenu(CContextMenuInfo* menu) { return menu && menu->LoadMenu(kNoteContextMenu); }

CString& TFmtNoteNode::GetDescription(CString& text) {
  text = "note";
  return text;
}

BOOL TFmtNoteNode::GetTooltip(CString& text) {
  text = GetNoteText();
  if (text.IsEmpty()) text = "Note";
  return TRUE;
}

void TFmtNoteNode::Draw(TFmtContext* context) {
  if (!context) return;
  DrawBackground(context);
  m_icon->SetPosition(GetX(), GetY());
  m_icon->Draw(context);
  // The icon covers the selection's background: a selected note is framed.
  if ((IsSelected() || IsHighlighted()) && !TFmtPlainDrawing::Active()) DrawFocusFrame(context);
}

TFmtNode* TFmtNoteNode::NextChild(TFmtNode* child) { return ChildAfter({m_content}, child); }

// With a single child the walk is the same in both directions, so the one-element list serves here
// too.
TFmtNode* TFmtNoteNode::PreviousChild(TFmtNode* child) { return ChildAfter({m_content}, child); }

TFmtNode* TFmtNoteNode::ChildAtPoint(POINT) { return nullptr; }

TFmtNode* TFmtNoteNode::CollectChildrenInRect(CNodeAreaCollector*) { return nullptr; }

void TFmtNoteNode::SetAttachment(CObject* object) {
  // Setting the object already held has to stop here: the delete below would destroy it and then
  // store the dangling pointer.
  if (object == m_attachment) return;
  delete m_attachment;
  m_attachment = object;
}

void TFmtNoteNode::GetText(CString& text) {
  if (m_content) m_content->GetText(text);
}

void TFmtNoteNode::WriteLaTeX(CString& text, int& column) {
  // TeX drops everything from a percent sign through the line end, so this break starts a new line
  // without adding a space to the text.
  text += "%%\n";
  column = 0;
  text += "\\note{";
  // The backslash, the four letters and the brace make six characters, so the content starts at
  // column 6.
  column += 6;
  WriteContentLaTeX(text, column);
  text += '}';
  ++column;
}

void TFmtNoteNode::WriteContentLaTeX(CString& text, int& column) {
  auto* paragraph = CheckedCast<TFmtParagraphNode>(m_content);
  // The qualified call bypasses virtual dispatch and so the paragraph's own writer. A paragraph
  // with a non-zero width still goes through that writer.
  if (paragraph && !paragraph->GetWidth())
    paragraph->TFmtCompoundNode::WriteLaTeX(text, column);
  else if (m_content)
    m_content->WriteLaTeX(text, column);
}

TFmtExtent* TFmtNoteNode::ComputeExtent(TFmtContext* context) {
  m_icon->SetPosition(GetX(), GetY());
  // The note takes over the icon's extent, so the length of the content has no effect on the room
  // it takes.
  GetExtent() = *m_icon->ComputeExtent(context);
  return &GetExtent();
}
