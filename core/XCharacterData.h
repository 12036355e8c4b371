// DOM character data: one 8-bit text with the W3C CharacterData
// operations. Every formatted node that carries characters owns one as its
// implementation; a character-data object can also be a part of a text
// node (XTextData), which then answers for its place in the tree.
//
// The text operations clamp offsets and counts instead of raising; a
// negative count to deleteData or replaceData raises -1 (INDEX_SIZE_ERR).
#pragma once

#include <cstddef>
#include <memory>

#include "core/XNode.h"
#include "platform/CString.h"

class XTextData;

class XCharacterData : public XNode {
  DECLARE_XTYPE(XCharacterData)
 public:
  // The text is one blank.
  XCharacterData();
  // The copy has the source's text and no container.
  XCharacterData(const XCharacterData& source);
  // A part removes itself from its text node.
  ~XCharacterData() override;

  XObject* Clone() const override;

  // The W3C CharacterData operations; an implementation with an outer
  // forwards each to the outer's interface. Returned texts stay valid until
  // the node changes.
  const char* getData();
  void setData(const char* data);
  int getLength();
  const char* substringData(int offset, int count);
  void appendData(const char* arg);
  void insertData(int offset, const char* arg);
  void deleteData(int offset, int count);
  void replaceData(int offset, int count, const char* arg);

  // The hooks behind them.
  virtual const char* DataImpl();
  virtual void SetDataImpl(const char* data);
  virtual int LengthImpl();
  virtual const char* SubstringDataImpl(int offset, int count);
  virtual void AppendDataImpl(const char* arg);
  virtual void InsertDataImpl(int offset, const char* arg);
  virtual void DeleteDataImpl(int offset, int count);
  virtual void ReplaceDataImpl(int offset, int count, const char* arg);

  const char* NodeValueImpl() override { return m_text; }
  void SetNodeValueImpl(const char* value) override;
  XDomNode* ParentNodeImpl() override;
  void SetParent(XDomNode* parent) override;
  XNodeList* ChildNodesImpl() override;
  BOOL EnsureChildList() override { return FALSE; }
  BOOL IsEmpty() override { return m_text.IsEmpty(); }

  XTextData* GetContainer() const { return m_container; }

 protected:
  // The text the changing operations make of the current one.
  CString Inserted(int offset, const char* arg) const;
  CString Replaced(int offset, int count, const char* arg) const;

  CString m_text;

 private:
  // The text node that holds this as a part sets both.
  friend class XTextData;
  XTextData* m_container = nullptr;
  // Where in that text node's part slots this part stands.
  std::size_t m_partSlot = 0;
  // What substringData answered last; made at its first call (few nodes
  // are ever asked).
  std::unique_ptr<CString> m_substring;
};
