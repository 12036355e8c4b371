// Named alignment: «\Align[type]{name}{content}». Every node of one name
// belongs to one alignment group, wherever it stands (other lines, cells,
// formulas, documents); each member is as large as the largest content of
// its group laid out so far, and places its own content inside that box by
// its type (left, right or centred across; top, bottom or centred up and
// down), so that material in separate places lines up.
#pragma once

#include "format/TFmtEltNode.h"
#include "platform/CString.h"

class TFmtAlignNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtAlignNode)
 public:
  // The types; a text that names none gives kTypeCount, placed as Left.
  enum : int { kLeft = 0, kRight, kHCenter, kTop, kBottom, kVCenter, kTypeCount };

  TFmtAlignNode();
  TFmtAlignNode(const TFmtAlignNode& source);
  ~TFmtAlignNode() override;

  XObject* Clone() const override;
  TFmtAlignNode* Duplicate() override;

  int GetAlignType() const { return m_type; }
  void SetAlignType(int type) { m_type = type < 0 || type > kTypeCount ? kTypeCount : type; }
  // The exact, case-sensitive index of a type name; kTypeCount for others.
  static int TypeFromText(const char* text);
  const CString& GetGroupName() const { return m_name; }
  // Leaves the old name's group and joins the new name's (none for the
  // empty name).
  void SetGroupName(const char* name);
  TFmtNode* GetContent() const { return m_content; }
  // Takes the node over as the content (an empty list for null) and
  // deletes the old one.
  void SetContent(TFmtNode* content);

  // The number of members of a group (0 when there is none).
  static int GroupSize(const char* name);

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void JoinGroup();
  void LeaveGroup();

  int m_type = kLeft;
  CString m_name;
  TFmtNode* m_content = nullptr;
};

// \Align and the reset of the process-wide groups.
void RegisterAlignCommand();
