// The root of a formatted document tree: it owns the body (a vertical list
// that holds everything the document's text made), the document's scope
// (its own symbol table, labels, page starts, page colour, recompose mode)
// and its counters. The token source, the format context and the host
// reach it through IFmtDocument, so a reader defines into the document it
// reads and a layout pass asks the document it lays out.
//
// Each load of text goes: read into a horizontal list with the document as
// the token source's document, SetContent (which builds the body's
// paragraphs), then layout. A reload reads into the same document: its
// macros and counters stay, its labels and page starts are forgotten, as
// they point into the body the new content replaces, and so are the players
// of its media, its input boxes and its background image. What the title
// block shows (\title, \author, \date, \maketitle) is that of the content
// that stands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/IFmtDocument.h"
#include "format/TFmtEltNode.h"
#include "tex/doc/TInputBoxOrder.h"

class TFmtCompoundNode;
class TFmtDocumentScope;
class TFmtImageNode;
class TFmtPageBreakNode;
class TFmtVerticalListNode;
class TSymbolTable;


// Nodes a document refers to (owned elsewhere), in the order they came,
// each once. Adding and the membership test are hash lookups, so reading a
// document with n notes or media costs n steps, not n*n.
class TFmtNodeRegister {
 public:
  const std::vector<TFmtNode*>& Items() const { return m_items; }
  bool Empty() const { return m_items.empty(); }
  void Add(TFmtNode* node) {
    if (node && m_members.insert(node).second) m_items.push_back(node);
  }
  void Remove(TFmtNode* node) {
    if (m_members.erase(node)) std::erase(m_items, node);
  }
  void Assign(std::vector<TFmtNode*> nodes) {
    Clear();
    for (TFmtNode* node : nodes) Add(node);
  }
  void Clear() {
    m_items.clear();
    m_members.clear();
  }
  std::vector<TFmtNode*> TakeAll() {
    m_members.clear();
    return std::exchange(m_items, {});
  }

 private:
  std::vector<TFmtNode*> m_items;
  std::unordered_set<TFmtNode*> m_members;
};

class TFmtDocumentNode : public TFmtEltNode, public IFmtDocument {
  DECLARE_XTYPE(TFmtDocumentNode)
 public:
  enum : uint8_t {
    // Laid out for printing: a screen pass neither lays out nor draws.
    kPrintLayout = 0x01,
    // The content holds \maketitle: its first \begin{document} shows the
    // title block.
    kTitleBlockRequested = 0x04,
  };
  // The document's strings, set by the document commands: the targets of
  // the topic links, the bibliography file citations link into, and the
  // title (\title's and \windowTitle's plain text).
  enum TDocumentString {
    kAboveTopicString,
    kBibliographyFileString,
    kNextTopicString,
    kPreviousTopicString,
    kTitleString,
    kDocumentStringCount
  };
  // The title fields, DOM children of the document: \title's, \author's
  // and \date's arguments.
  enum TTitleField { kTitleField, kAuthorField, kDateField, kTitleFieldCount };

  TFmtDocumentNode();
  // Copies the body (a duplicate) and the page colour; the scope, counters
  // and page list start afresh.
  TFmtDocumentNode(const TFmtDocumentNode& source);
  ~TFmtDocumentNode() override;
  TFmtDocumentNode& operator=(const TFmtDocumentNode&) = delete;

  XObject* Clone() const override;
  TFmtDocumentNode* Duplicate() override;

  // Takes the parsed horizontal list over: counters are reset, labels and
  // page starts forgotten, the players of the old content's media
  // discarded, and the body builds its paragraphs from the list. The title
  // fields and the title-block request are those the new content has
  // (today's date without \date). Recompose mode 3.
  void SetContent(TFmtCompoundNode* list);
  // Lets go of everything the document holds, in an order that leaves
  // nothing pointing into freed material: the players of the registered
  // media first, then the lists, the title fields and block, the background
  // image and the body. The document is left empty and usable.
  void Clear();
  TFmtVerticalListNode* GetBody() const { return m_body; }
  TSymbolTable* GetSymbolTable() const;
  // A pop-up's document shows material of the document that opened it:
  // the names it does not define itself (run-time values, colours, menus,
  // features, macros) are looked up in the opener's table, which it keeps
  // while it lives (TFmtDocumentScope::LookUpNamesThrough). Called on a
  // new document, before it is given content.
  std::shared_ptr<TSymbolTable> ShareSymbolTable() const;
  void LookUpNamesThrough(std::shared_ptr<TSymbolTable> opener);
  void SetBaseUrl(const char* url);
  uint8_t GetDocumentFlags() const { return m_flags; }
  const CString& GetDocumentString(TDocumentString which) const;
  void SetDocumentString(TDocumentString which, const char* text);
  // Null when the field is not set. Setting takes the node over; the node
  // there before is deleted.
  TFmtNode* GetTitleField(TTitleField which) const;
  void SetTitleField(TTitleField which, TFmtNode* node);
  void SetDocumentFlag(uint8_t flag, bool on) { m_flags = on ? uint8_t(m_flags | flag) : uint8_t(m_flags & ~flag); }

  // ----- The title block that \maketitle asks for and \begin{document}
  // shows: the title in LARGE, the author in large and the date in small,
  // each line centred, then a medium skip. Built once from the fields as
  // they stand at its first layout; an empty compound when all three are
  // empty. A new content drops it. -----
  TFmtNode* BuildTitleBlock();
  TFmtNode* GetTitleBlock() const { return m_titleBlock; }
  // Whether this \begin{document} node is the one that shows the block:
  // the first of the content, when the content asks for a title block.
  bool ShowsTitleBlockAt(const TFmtNode* node) const {
    return node && node == m_titleBlockPlace && (m_flags & kTitleBlockRequested);
  }
  // Appends the source's lines to the list as centred lines, each starting
  // with a copy of the size switch: \and and \\ end a line, \\[len] puts a
  // vertical skip of that length after it.
  static void SplitAuthors(TFmtCompoundNode* list, TFmtNode* source, TFmtNode* sizeSwitch);

  // ----- Counters. A counter is the "_COUNTER" integer of its name in the
  // document's table; "_SUBSIDIARYCOUNTERS" lists the counters reset when
  // it steps and "_SUBSIDIARYOFCOUNTERS" those it is within. Operations on
  // a name without a counter do nothing and answer 0. -----
  // 1 for a new counter (value 0, \the<name> defined as \arabic{<name>});
  // 0 for an existing one, which keeps its value and leaves its parents.
  int NewCounter(const char* name);
  // The counter becomes reset whenever the within counter steps.
  void LinkCounterWithin(const char* name, const char* within);
  void SetCounter(const char* name, int value);
  void AddToCounter(const char* name, int delta);
  // Adds 1 and resets the subsidiaries, theirs in turn; a cycle of
  // "within" relations resets each counter once.
  void StepCounter(const char* name);
  int GetCounterValue(const char* name);
  // Takes the soft page breaks of the last printed layout out of the tree
  // and forgets every page start.
  void ClearPageList();
  // ----- Footnotes and the printed layout's footnote section -----
  // The registered footnotes in reading order (referred to, not owned).
  const std::vector<TFmtNode*>& GetFootnotes() const { return m_footnotes.Items(); }
  void ClearFootnotes() { m_footnotes.Clear(); }
  // The section starts with a hard page break appended to the body (the
  // marker), then the centred bold heading Footnotes and one item per
  // footnote, labelled with its mark. Nothing without footnotes or while
  // the section is there.
  void AppendFootnotesSection();
  // Takes the section off the end of the body, up to its marker.
  void RemoveFootnotes();
  TFmtNode* GetFootnoteMarker() const;

  // ----- Captioned figures and tables, in reading order: a float is
  // listed once per caption (entry `caption` is the index of its caption).
  // Read into the document they are provisional; SetContent lists those of
  // the content that stands. -----
  struct TFloatEntry {
    TFmtNode* node;  // a TFmtFigureNode, referred to
    int caption;
  };
  const std::vector<TFloatEntry>& GetFigures() const { return m_figures; }
  const std::vector<TFloatEntry>& GetTables() const { return m_tables; }
  void AddFigure(TFmtNode* node);
  void AddTable(TFmtNode* node);

  // ----- Media players and input boxes (referred to, not owned) -----
  const std::vector<TFmtNode*>& GetMediaNodes() const { return m_mediaNodes.Items(); }
  std::vector<TFmtNode*> GetInputBoxNodes() const { return m_inputBoxes.Nodes(); }
  // Comparisons the input-box order has made (its cost).
  size_t GetInputBoxOrderSteps() const { return m_inputBoxes.Steps(); }

  // ----- The background image: an image file tiled behind the document
  // in the view. Set by \backgroundimage when it is laid out; the same
  // name again keeps the image (and its download). The file is fetched as
  // \input fetches documents: resolved against the document's address, and
  // a local file only for a local document. -----
  void SetBackgroundImage(const char* name);
  TFmtImageNode* GetBackgroundImage() const { return m_backgroundImage; }
  // Tiles the image over the device context's clip box, the tiles fixed to
  // the document scrolled by (sx, sy) device pixels; false when there is no
  // image to tile (none, not arrived, not readable), when the view fills the
  // page colour itself.
  bool TileBackground(HDC dc, int sx, int sy);

  // ----- Strings the printed page's header shows -----
  void SetFileName(const char* name) { m_fileName = name ? name : ""; }
  const CString& GetFileName() const { return m_fileName; }
  // The header of a printed page: the title (else the file name) at the
  // left margin, "Page N of M" at the right, their tops on the page frame's
  // top, in the sans-serif family at size 3.
  void DrawPageDecoration(TFmtContext* context);

  // Sets the sectioning, page, equation, float, footnote and enumeration
  // counters to 0; secnumdepth and tocdepth keep their values.
  void ResetCounters();

  // TFmtNode.
  BOOL IsEmpty() override;
  CString& GetDescription(CString& text) override;
  // The document's menu, resource 119.
  BOOL GetContextMenu(CContextMenuInfo* menu) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  BOOL IsSelectable() override { return FALSE; }
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;

  // IFmtDocument.
  TProperty* GetSymbolProperty(const char* text, const char* key) override;
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override;
  void DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode* numberNode) override;
  TFmtNode* FindLabel(const char* name) override;
  void AddPageStart(TFmtNode* breakNode) override;
  int GetPageCount() override;
  TFmtNode* GetPageStartNode(int page) override;
  BOOL IsWithinPage(int page, int y) override;
  int GetPageTop(int page) override;
  TFmtNode* GetDocumentNode() override { return this; }
  TFmtNode* GetBodyNode() override;
  void SetPageSize(int width, int height) override;
  COLORREF GetPageColor(BOOL* isSet) override;
  void SetPageColor(COLORREF color) override;
  int GetRecomposeMode() override;
  int SetRecomposeMode(int mode) override;
  CString GetBaseUrl() override;
  std::shared_ptr<TPictureStore> GetPictureStore() override;
  std::shared_ptr<TMediaFiles> GetMediaFiles() override;
  TTexLoadState* GetContentLoadState() override;
  void AppendFootnotes() override { AppendFootnotesSection(); }
  void AddFootnote(TFmtNode* footnote) override;
  void RemoveFootnote(TFmtNode* footnote) override;
  void RegisterMediaNode(TFmtNode* node) override;
  void UnregisterMediaNode(TFmtNode* node) override;
  // Keeps the boxes with greater y (higher on the page) first and, at equal
  // y, smaller x first; a box laid out again moves to its new place. The
  // list starts afresh at every layout of the document.
  void AddInputBoxNode(TFmtNode* node) override;

 private:
  void Initialize();
  void DefineStandardCounters();
  void DefineCounterFormats();
  void DetachCounter(const char* name);
  void ResetSubsidiaryCounters(const char* name);
  void RunTeX(const char* text);

  // The footnotes of the tree that stands, in reading order.
  std::vector<TFmtNode*> CollectFootnotes();
  // The nodes of the body that `match` accepts, in reading order.
  std::vector<TFmtNode*> CollectNodes(bool (*match)(TFmtNode*));
  // The lists of figures and tables from the figures of the tree that
  // stands, in reading order.
  void SetFloats(const std::vector<TFmtNode*>& figures);
  // Tells the registered media that still stand in the tree to discard
  // their players and forgets them all; a registered node no longer in the
  // tree is only forgotten (it is never followed).
  void DiscardMediaPlayers();
  // The title fields, the title-block request and the \begin{document}
  // that shows the block, as the body holds them.
  void ReadTitleFrame();

  uint8_t m_flags = 0;
  CString m_strings[kDocumentStringCount];
  TFmtNode* m_titleFields[kTitleFieldCount] = {};  // owned, adopted
  TFmtNode* m_titleBlock = nullptr;                // owned, adopted
  const TFmtNode* m_titleBlockPlace = nullptr;     // compared, never followed
  const char* m_backgroundImageName = nullptr;     // interned
  TFmtImageNode* m_backgroundImage = nullptr;      // owned, adopted
  TFmtNodeRegister m_mediaNodes;                   // referred to
  TInputBoxOrder m_inputBoxes;                     // referred to
  TFmtNodeRegister m_footnotes;                  // referred to
  std::vector<TFloatEntry> m_figures;
  std::vector<TFloatEntry> m_tables;
  TFmtPageBreakNode* m_footnoteMarker = nullptr;  // in the body while set
  CString m_fileName;
  std::unique_ptr<TFmtDocumentScope> m_scope;
  TFmtVerticalListNode* m_body = nullptr;  // owned, adopted
};

// Sets a context up for a layout or drawing pass over a document (or
// none): the context's state afresh, the document, the normal size, the
// roman family and the standard text colour. The margins and the top stay
// as the caller set them.
void BeginDocumentPass(TFmtContext* context, IFmtDocument* document);

