// MathML character data and MathML text nodes.
//
// The reader makes one TMmlPCDataNode per piece of text inside a token
// element; a piece that begins with '&' is an entity reference kept as
// written ("&alpha;"). Its text is its own (the implementation object
// keeps it; nothing is interned). The DOM shows each one as a text node:
// a plain XText made on first demand, whose only part is the character
// data and whose parent is the character data's parent (the containing
// text). The character data owns that text: it goes when its last part
// goes.
//
// TMmlTextDataNode is the MathML namespace's text node, which the DOM
// layer makes when it rebuilds a text in this namespace: its parts are
// TMmlPCDataNode objects.
#pragma once

#include "core/XCharacterData.h"
#include "core/XText.h"
#include "mathml/TMmlNode.h"

class TMmlPCDataNode : public TMmlNode {
  DECLARE_XTYPE(TMmlPCDataNode)
 public:
  // The text is copied; null gives the empty text.
  explicit TMmlPCDataNode(const char* text = nullptr);
  TMmlPCDataNode(const TMmlPCDataNode& source);
  // Leaves its containing text, and deletes that text when it held no
  // other part.
  ~TMmlPCDataNode() override;

  XObject* Clone() const override;
  TMmlPCDataNode* Duplicate() override;
  BOOL KeepsOwnText() override { return TRUE; }
  // An entity reference shows through the entity table, any other text as
  // text (a blank for none).
  TFmtNode* MakeFmtNode() override;

  // The W3C CharacterData operations on the node's own text.
  const char* getData();
  void setData(const char* data);
  int getLength();
  const char* substringData(int offset, int count);
  void appendData(const char* arg);
  void insertData(int offset, const char* arg);
  void deleteData(int offset, int count);
  void replaceData(int offset, int count, const char* arg);

  XCharacterData* GetCharacterDataImplementation() const {
    return static_cast<XCharacterData*>(GetImplementation());
  }
  // The text node that shows this character data to the DOM.
  XTextData* GetOrMakeContainingText();
  XTextData* GetContainingText() const { return GetCharacterDataImplementation()->GetContainer(); }

 private:
  // After a change of the text: the containing text reads it again.
  void TextChanged();
};

class TMmlTextDataNode : public TMmlNode {
  DECLARE_XTYPE(TMmlTextDataNode)
 public:
  // A text node holding one part made from the text (SetNodeValueImpl).
  explicit TMmlTextDataNode(const char* text = nullptr);
  // Holds a duplicate of every part of the source.
  TMmlTextDataNode(const TMmlTextDataNode& source);
  // Deletes its parts.
  ~TMmlTextDataNode() override;

  XObject* Clone() const override;
  TMmlTextDataNode* Duplicate() override;
  // Shows its text as character data does.
  TFmtNode* MakeFmtNode() override;

  const char* getData();
  void setData(const char* data);
  int getLength();
  const char* substringData(int offset, int count);
  void appendData(const char* arg);
  void insertData(int offset, const char* arg);
  void deleteData(int offset, int count);
  void replaceData(int offset, int count, const char* arg);
  QVDomNode* splitText(int offset);

  XText* GetTextImplementation() const { return static_cast<XText*>(GetImplementation()); }

  // The new text becomes the node's only part: empty text gives " ", white
  // space gives blanks (a single white-space character one blank).
  void SetNodeValueImpl(const char* text) override;
  BOOL IsEmpty() override;
};
