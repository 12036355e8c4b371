// What a plug-in document holds of its formatted tree, and how a document
// is read into it, laid out and drawn. The plug-in document works only
// through this interface; the tree is made by the installed factory, and
// without one is the tree of a document node (MakeTexDocumentTree): a read
// parses the text into the document's body, and layout and drawing are the
// document node's.
#pragma once

#include <memory>

#include "format/TFmtExtent.h"
#include "platform/CString.h"
#include "platform/wintypes.h"

class CSelection;
class IFmtDocument;
class TFmtContext_Win;
class TFmtNode;
class TTexTokenSource;

class IDocumentTree {
 public:
  virtual ~IDocumentTree() = default;

  // The document as the readers and the host services know it; the host
  // maps it to its plug-in document.
  virtual IFmtDocument* GetDocument() = 0;

  // The document's own URL (the base its names resolve against, which the
  // document gives as its IFmtDocument::GetBaseUrl).
  virtual void SetUrl(const char* url) = 0;
  virtual CString GetUrl() const = 0;

  // Reads the document's body from the token source (which reads the
  // document's file or inline text, with the document as its document
  // node) and makes it the content; a read of a document that is still
  // downloading throws CInputFileException to the caller.
  virtual void ReadTeX(TTexTokenSource& source) = 0;

  // Makes the node (the MathML island of a MathML document) the document's
  // whole content, taking it over. A tree that cannot show formatted nodes
  // deletes it.
  virtual void SetContentNode(TFmtNode* node);

  // Forgets the selection and what points into the body (before a read
  // replaces the body).
  virtual void ClearSelection() = 0;

  // 0 up to date, 1 changed nodes, 3 everything (SetRecomposeMode(3) asks
  // for a full layout).
  virtual int GetRecomposeMode() = 0;
  virtual int SetRecomposeMode(int mode) = 0;

  // The page colour a document command set; false when none did.
  virtual bool GetPageColor(COLORREF* colour) = 0;
  // Tiles the document's background image over the device context's clip
  // box, the document scrolled by (sx, sy) device pixels; false when the
  // document has no image to show, and the view fills the page colour.
  virtual bool TileBackground(HDC dc, int sx, int sy) { return false; }

  // Lays the document out on the prepared context at its left margin and
  // top, when the recompose mode asks for it; answers the extent. While the
  // document is laid out for printing, a context that does not print gets
  // the printed layout's extent and changes nothing.
  virtual TFmtExtent Layout(TFmtContext_Win& context) = 0;
  // Draws what lies in the context's clip box; while the document is laid
  // out for printing, only a printing context draws. A printing context
  // draws the page its current page number names.
  virtual void Draw(TFmtContext_Win& context) = 0;

  // ----- What the views ask of the document node. Without a document node
  // (a tree with no formatted nodes) every answer is null, false or empty. -----

  // The formatted node at the top of the tree, the document node: the root
  // of every node path, and the node whose context menu a right-click
  // shows when no node below it has one.
  virtual TFmtNode* GetRootNode() = 0;
  // The document's selection, owned by the document node.
  virtual CSelection* GetSelection() = 0;
  // The document's current path (from the document node): moved to a
  // logical point; its leaf; the innermost link on it (a node of the class
  // registered as "TFmtLinkNode").
  virtual void SetCurrentPathAt(POINT point) = 0;
  virtual TFmtNode* GetCurrentNode() = 0;
  virtual TFmtNode* GetCurrentLink() = 0;
  // The top-level node of the body on the current path (the part of the
  // document a change below the pointer lies in), or null.
  virtual TFmtNode* GetCurrentTopNode() { return nullptr; }
  // The title block that \maketitle set above the body, or null.
  virtual TFmtNode* GetTitleBlock() = 0;
  // The top-level node of the body at a logical point, or null.
  virtual TFmtNode* FindTopNodeAt(POINT point) = 0;
  // The addresses of the topics around this one; empty when the document
  // names none.
  enum class Topic { kAbove, kNext, kPrevious };
  virtual CString GetTopicUrl(Topic topic) = 0;
  // The node a label of the document names (as the last layout recorded
  // it), or null.
  virtual TFmtNode* FindLabel(const char* name) { return nullptr; }
  // The first and the last top-level item of the body; false when the body
  // is empty.
  virtual bool GetBodyItems(TFmtNode** first, TFmtNode** last) = 0;

  // Printing: true before the layout for the printer (the document's
  // laid-out-for-printing flag); false afterwards, which also sets the
  // stored extent to zero, so that the next screen layout starts afresh.
  virtual void SetPrintLayout(bool printing) = 0;
  // The pages of the last printed layout; 0 for a document that does not
  // paginate (it prints as one page of what it draws).
  virtual int GetPageCount() = 0;
};

typedef std::unique_ptr<IDocumentTree> (*DocumentTreeFactory)();

// Installs a factory of trees; null restores the document-node tree.
void SetDocumentTreeFactory(DocumentTreeFactory factory);
std::unique_ptr<IDocumentTree> MakeDocumentTree();
std::unique_ptr<IDocumentTree> MakeTexDocumentTree();
