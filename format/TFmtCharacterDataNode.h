// Formatted nodes that carry characters, and the DOM text, comment and
// CDATA nodes of the formatted namespace.
//
// A character-data node (the base of characters, words and glue) keeps its
// characters in an XCharacterData companion and answers the W3C
// CharacterData operations through it. A run of such siblings in a
// horizontal list shows in the DOM as one text node (GetTextNode), so a
// line's words and spaces read as one text.
//
// Characters, words and glue keep their characters themselves and make
// the companion only when the DOM first reaches them (a document has one
// for every word and blank, and few are ever read through the DOM): until
// then the node keeps its parent link as its late link (XObject), and the
// companion starts with the node's CompanionText.
//
// A text-data node turns a text into formatted material: one word,
// character or space node, which becomes the only part of its XText
// companion. It owns its parts. The document makes these nodes for
// createComment and createCDATASection and when it rebuilds a text node in
// the formatted namespace.
#pragma once

#include "core/XText.h"
#include "format/TFmtNode.h"

class TFmtCharacterDataNode : public TFmtNode {
  DECLARE_XTYPE(TFmtCharacterDataNode)
 public:
  TFmtCharacterDataNode();
  TFmtCharacterDataNode(const TFmtCharacterDataNode& source);
  // Leaves its text run; a run left without parts is deleted.
  ~TFmtCharacterDataNode() override;

  XObject* Clone() const override;
  TFmtCharacterDataNode* Duplicate() override;
  // Characters, words, spaces and glue read the formatting state only.
  BOOL DrawKeepsContextState() override { return TRUE; }

  // A class that shows in the DOM as the text of its run (its record's
  // interface conversion is TextRunInterfaceOf) answers that text, made
  // when missing: a word is never handed out under an interface of its own,
  // which would claim the element type of its record. Other classes answer
  // their own interface.
  QVDomNode* GetInterface() override;

  // The W3C CharacterData operations of the node's interface.
  const char* getData();
  void setData(const char* data);
  int getLength();
  const char* substringData(int offset, int count);
  void appendData(const char* arg);
  void insertData(int offset, const char* arg);
  void deleteData(int offset, int count);
  void replaceData(int offset, int count, const char* arg);

  // The hooks behind them; the companion's by default.
  virtual const char* DataImpl();
  virtual void SetDataImpl(const char* data);
  virtual int LengthImpl();
  virtual const char* SubstringDataImpl(int offset, int count);
  virtual void AppendDataImpl(const char* arg);
  virtual void InsertDataImpl(int offset, const char* arg);
  virtual void DeleteDataImpl(int offset, int count);
  virtual void ReplaceDataImpl(int offset, int count, const char* arg);
  virtual XCharacterData* GetCharacterDataImplementation();

  // The DOM text of the run this node belongs to, made when missing: the
  // node and, when the parent is a horizontal list, the character-data
  // siblings after it up to the first other node or the first part of
  // another run. The text lives as long as it has parts.
  XTextData* GetTextNode();
  // The text run the node is a part of; null when none.
  XTextData* GetContainingText();

  // Until the companion is made the node answers whether it holds any
  // characters itself (and its parent link, as every formatted node).
  BOOL IsEmpty() override;

  // Companions that nodes made on first use since the process started.
  static long long CompanionsMadeLate() { return s_companionsMadeLate; }

 protected:
  // A node that makes its companion on first use (its class answers
  // CompanionText), and its copy.
  explicit TFmtCharacterDataNode(MadeOnFirstUse late);
  TFmtCharacterDataNode(const TFmtCharacterDataNode& source, MadeOnFirstUse late);
  // Gives the node a companion of the class unless it has one already.
  void EnsureCompanion(const XType* type, XObject* (*make)());
  // The characters a companion made on first use starts with.
  virtual const char* CompanionText() { return ""; }
  // The class's characters changed: a companion already made takes
  // CompanionText now (and the DOM text of its run follows); one still to
  // be made takes it when it is made.
  void CompanionTextChanged();
  XObject* MakeImplementation() override;

 private:
  static inline long long s_companionsMadeLate = 0;
};

// Whether the node may be a part of a text run: character data that is not
// itself a DOM text, CDATA section or comment. Those are DOM nodes of their
// own that hold their own parts; as a part of a run the DOM would see one
// text inside another, and the run would stand for a node the child list
// shows by its own interface.
bool IsTextRunMaterial(TFmtNode* node);

// Whether the node is the first part of a text run.
bool StartsRun(TFmtCharacterDataNode* node);

// The interface conversion of the character, word and glue classes: the
// interface of the node's text run, so that the DOM sees one text node per
// run instead of its words and spaces.
QVDomNode* TextRunInterfaceOf(void* object);

class TFmtTextDataNode : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TFmtTextDataNode)
 public:
  TFmtTextDataNode();
  // The source's text and a duplicate of each of its part nodes.
  TFmtTextDataNode(const TFmtTextDataNode& source);
  // Deletes the part nodes.
  ~TFmtTextDataNode() override;

  XObject* Clone() const override;
  TFmtTextDataNode* Duplicate() override;

  QVDomNode* splitText(int offset);
  virtual QVDomNode* SplitTextImpl(int offset);
  virtual XTextData* GetTextImplementation();

  // The text becomes new formatted material: one word, character or space
  // node, put into the formatted parent in place of the old parts.
  void SetText(const char* text);

  void SetNodeValueImpl(const char* value) override { SetText(value); }
  BOOL IsEmpty() override;
  // Every change of the data makes new material over the changed text.
  void SetDataImpl(const char* data) override { SetText(data); }
  void AppendDataImpl(const char* arg) override;
  void InsertDataImpl(int offset, const char* arg) override;
  void DeleteDataImpl(int offset, int count) override;
  void ReplaceDataImpl(int offset, int count, const char* arg) override;

  // The formatted nodes of the companion's parts.
  TFmtNode* FirstPartNode();
  TFmtNode* NextPartNode();
  TFmtNode* LastPartNode();
  TFmtNode* AppendPartNode(TFmtNode* node);
  TFmtNode* RemoveFirstPartNode();
  // Takes every part out and deletes its formatted node.
  void DeleteParts();
};

class TFmtTextNode : public TFmtTextDataNode {
  DECLARE_XTYPE(TFmtTextNode)
 public:
  explicit TFmtTextNode(const char* text = nullptr);
  TFmtTextNode(const TFmtTextNode& source);
  XObject* Clone() const override;
  TFmtTextNode* Duplicate() override;
};

class TFmtCDataSectionNode : public TFmtTextDataNode {
  DECLARE_XTYPE(TFmtCDataSectionNode)
 public:
  explicit TFmtCDataSectionNode(const char* text = nullptr);
  TFmtCDataSectionNode(const TFmtCDataSectionNode& source);
  XObject* Clone() const override;
  TFmtCDataSectionNode* Duplicate() override;
};

class TFmtCommentNode : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TFmtCommentNode)
 public:
  explicit TFmtCommentNode(const char* text = nullptr);
  TFmtCommentNode(const TFmtCommentNode& source);
  XObject* Clone() const override;
  TFmtCommentNode* Duplicate() override;
};

// The formatted material a text becomes. The glue, character and word
// classes install their makers when they register; a maker not installed
// makes a plain character-data node holding the text.
struct TFmtMaterialMakers {
  // The glue of a blank (white space becomes a blank).
  TFmtCharacterDataNode* (*space)() = nullptr;
  TFmtCharacterDataNode* (*character)(int code) = nullptr;
  // A word over an interned text.
  TFmtCharacterDataNode* (*sequence)(const char* text) = nullptr;
};
// Installs the makers and returns the ones they replace.
TFmtMaterialMakers SetFmtMaterialMakers(const TFmtMaterialMakers& makers);
// The one node a text becomes: a space for an empty text or a single white
// space, a character for another single character, else a word in which
// every white space is a blank.
TFmtCharacterDataNode* MakeFmtMaterial(const char* text);
