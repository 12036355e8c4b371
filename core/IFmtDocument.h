// The document as the readers, the formatter and the host services see it:
// the one pointer through which the TeX token source, the format context,
// URL requests and the host reach the document they read, lay out or fetch
// for. The document node implements it; everyone else holds a pointer to it
// and never owns the document. The host knows a document by this pointer.
//
// Keeping the document behind this interface lets the readers, the format
// context and the host services be built and tested without the document
// node's classes, which stand above them.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/wintypes.h"

class TFmtNode;
class TFmtSequenceNode;
class TMediaFiles;
class TPictureStore;
class TProperty;
class TTexLoadState;

class IFmtDocument {
 public:
  virtual ~IFmtDocument() = default;

  // Symbols of document scope. Lookup searches the document's own table
  // first, then the global table it falls back to. Setting stores into the
  // document's table, which takes the value over (a value it replaces is
  // deleted); it answers the interned text of the name.
  virtual TProperty* GetSymbolProperty(const char* text, const char* key) = 0;
  virtual const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) = 0;

  // Labels. DefineLabel records the target node (and the node that shows its
  // number, when there is one) under the label's name, whose text is that of
  // the sequence node; nothing when the target is null. The nodes are
  // referred to, not owned. FindLabel answers the node recorded for a name,
  // or null.
  virtual void DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode* numberNode) = 0;
  virtual TFmtNode* FindLabel(const char* name) = 0;

  // Page starts: the page-break nodes that begin the pages of a printed
  // layout, page 1 first. GetPageStartNode answers null for 0 and for pages
  // past the end.
  virtual void AddPageStart(TFmtNode* breakNode) = 0;
  virtual int GetPageCount() = 0;
  virtual TFmtNode* GetPageStartNode(int page) = 0;
  // Whether the y (which grows upward) lies within page n: pages not made
  // yet hold every y; page n ends a page height below its start node.
  virtual BOOL IsWithinPage(int page, int y) { return TRUE; }
  // The y of page n's start node; 0 when there is none.
  virtual int GetPageTop(int page) { return 0; }
  // The printed layout's footnote section, appended to the body when the
  // body is laid out for printing; nothing for a document without notes.
  virtual void AppendFootnotes() {}
  // The reader hands over each footnote it makes (\footnote, \thanks), in
  // reading order; a footnote leaves its document when it is deleted. The
  // document refers to the nodes and never owns them.
  virtual void AddFootnote(TFmtNode* footnote) {}
  virtual void RemoveFootnote(TFmtNode* footnote) {}
  // Media nodes (sounds, videos) register when they make their player and
  // unregister when they close it; the document discards the players of
  // those still registered before it deletes the material that holds them
  // (a reload, the document's end). Edit nodes of \inputbox register as
  // they are laid out; the document keeps them in reading order by
  // position. The document refers to the nodes and never owns them.
  virtual void RegisterMediaNode(TFmtNode* node) {}
  virtual void UnregisterMediaNode(TFmtNode* node) {}
  virtual void AddInputBoxNode(TFmtNode* node) {}
  // The document's own node, where paths into its tree start, and its body
  // vertical list; null for a document that has neither (a reader's).
  virtual TFmtNode* GetDocumentNode() { return nullptr; }
  virtual TFmtNode* GetBodyNode() { return nullptr; }

  // The printable page size in logical units, set when printing starts.
  virtual void SetPageSize(int width, int height) = 0;

  // The page colour: GetPageColor tells through isSet whether a document
  // command set one; SetPageColor stores it and marks it set.
  virtual COLORREF GetPageColor(BOOL* isSet) = 0;
  virtual void SetPageColor(COLORREF color) = 0;

  // Recompose mode: 0 up to date, 1 only nodes marked as changed, 2
  // recomposition skipped, 3 everything. SetRecomposeMode merges a request
  // with the pending mode and answers the previous mode.
  virtual int GetRecomposeMode() = 0;
  virtual int SetRecomposeMode(int mode) = 0;

  // The document's own URL, against which names in it (\input, images,
  // links) resolve: "file:///absolute/path" for a local document, else the
  // URL it came from (the page's, for inline text); empty when unknown. The
  // document object that made the document tells it its address.
  virtual CString GetBaseUrl() = 0;

  // The pictures of the document's image files, each decoded once for all
  // the nodes that show it, within the document's budget; null for a
  // document that keeps none (each picture is then decoded for its node).
  // Shared so that a node whose file arrives after its document went finds
  // none.
  virtual std::shared_ptr<TPictureStore> GetPictureStore() { return nullptr; }
  // What the document learned of its sound and video files (those that do
  // not open, the time opens have taken); null for a document that keeps
  // nothing of them.
  virtual std::shared_ptr<TMediaFiles> GetMediaFiles() { return nullptr; }
  // What showing the present content may still spend: each new content is
  // a new load of the document, and what its layout and writers build past
  // the reading (live-math template displays) draws on this state. Null for
  // a document that keeps none (each expression then has a budget of its
  // own).
  virtual TTexLoadState* GetContentLoadState() { return nullptr; }

  // The document's version text (as "3.1" or "3.1b2"), which context menus
  // compare with the versions their entries need; empty for a document that
  // names none.
  virtual CString GetVersionText() { return CString(); }
};
