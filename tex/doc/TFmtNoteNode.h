// The node of \note{text}: an annotation that shows in the text as a small
// note icon instead of its content. The content stays in the tree as the
// node's one child, so DOM clients and the LaTeX writer see it; the icon is
// the node's own picture and no child. The node offers a context menu of
// its own, answers its text as its tooltip, and can carry one object the
// host attaches to it.
#pragma once

#include <cstdint>

#include "format/TFmtEltNode.h"

class CObject;
class TFmtImageNode;

// The note icon among the program's bitmaps, and the note's context menu
// with its commands (carried out by the view).
constexpr int kNoteIconResource = 204;
constexpr int kNoteIconResolution = 96;  // pixels per inch
constexpr UINT kNoteContextMenu = 2175;
constexpr UINT ID_NOTE_SHOW = 42120;
constexpr UINT ID_NOTE_COPY = 42121;

class TFmtNoteNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtNoteNode)
 public:
  // An empty note: its content an empty paragraph.
  TFmtNoteNode();
  // Copies the flags, both texts, the content and the icon; no attachment.
  TFmtNoteNode(const TFmtNoteNode& source);
  ~TFmtNoteNode() override;

  XObject* Clone() const override;
  TFmtNoteNode* Duplicate() override;

  // The node (not a copy) replaces the content, which is deleted; its
  // plain text becomes both texts (empty for null).
  void SetContent(TFmtNode* node);
  TFmtNode* GetContent() const { return m_content; }
  TFmtImageNode* GetIcon() const { return m_icon; }
  const CString& GetFirstText() const { return m_firstText; }
  const CString& GetSecondText() const { return m_secondText; }
  uint8_t GetNoteFlags() const { return m_noteFlags; }
  // The content's plain text as it stands now (DOM edits may have changed
  // it since the texts were taken).
  CString GetNoteText();
  // The content's LaTeX. A paragraph content (a new note's) is written as
  // its items: the paragraph's own writer would put line breaks inside the
  // braces, one more blank at every read-back.
  void WriteContentLaTeX(CString& text, int& column);

  BOOL GetContextMenu(CContextMenuInfo* menu) override;
  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  // The content, whenever there is one: an empty content is a child too,
  // so that emptying it through the DOM does not change the walk.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // The content is never laid out or drawn: no point finds it, no
  // rectangle collects it. The note is the deepest node at its icon.
  TFmtNode* ChildAtPoint(POINT point) override;
  TFmtNode* CollectChildrenInRect(CNodeAreaCollector* collector) override;
  CObject* GetAttachment() override { return m_attachment; }
  void SetAttachment(CObject* object) override;
  BOOL HasTooltip() override { return TRUE; }
  BOOL GetTooltip(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;
  // The content's plain text: what the note's tooltip shows.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  uint8_t m_noteFlags = 0;  // bit 0 copied with the node, no other meaning yet
  CString m_firstText;
  CString m_secondText;
  TFmtNode* m_content = nullptr;      // owned, adopted: the one DOM child
  TFmtImageNode* m_icon = nullptr;    // owned, no DOM child
  CObject* m_attachment = nullptr;    // owned
};

// \note{text}.
void RegisterNotePrimitive();
