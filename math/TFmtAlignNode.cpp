#include "math/TFmtAlignNode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "math/TFmtGroupNode.h"
#include "platform/ResetRegistry.h"

IMPLEMENT_XTYPE(TFmtAlignNode)

namespace {

constexpr const char* kTypeNames[] = {"Left", "Right", "HCenter", "Top", "Bottom", "VCenter"};

// The alignment groups of the process: name to members, shared by every
// document. A group goes when its last member leaves.
std::map<std::string, std::vector<TFmtAlignNode*>>& Groups() {
  static std::map<std::string, std::vector<TFmtAlignNode*>> groups;
  return groups;
}

CString PlainText(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

TFmtNode* ParseAlign(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> made(new TFmtAlignNode);
  auto* node = static_cast<TFmtAlignNode*>(made.get());
  if (TFmtNodePtr<> type{ReadOptionalArgument(source, TRUE)})
    node->SetAlignType(TFmtAlignNode::TypeFromText(PlainText(type.get()).c_str()));
  {
    // Blanks at the ends of the name are no part of it: a name of blanks
    // (a control space) is written in braces, which read back without them.
    TFmtNodePtr<> name(ReadArgument(source, TRUE));
    CString text(PlainText(name.get()).c_str());
    text.Trim();
    node->SetGroupName(text);
  }
  node->SetContent(ReadArgument(source, TRUE));
  return made.release();
}

}  // namespace

void TFmtAlignNode::RegisterType(XType& t) {
  t.Describe({"TFmtAlignNode", "align", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtAlignNode>, &xdom::ToOwnInterface<TFmtAlignNode>, &xdom::FromOwnInterface});
}

void RegisterAlignCommand() {
  RegisterPrimitive("Align", &ParseAlign);
  // Members that outlive a reset find no group to leave, which is harmless.
  qv::RegisterReset("alignment groups", [] { Groups().clear(); });
}

TFmtAlignNode::TFmtAlignNode() : m_content(new TFmtCompoundNode) { AdoptChildNode(m_content); }

TFmtAlignNode::TFmtAlignNode(const TFmtAlignNode& source)
    : TFmtEltNode(source), m_type(source.m_type), m_content(source.m_content->Duplicate()) {
  AdoptChildNode(m_content);
  SetGroupName(source.m_name.c_str());
}

TFmtAlignNode::~TFmtAlignNode() {
  LeaveGroup();
  TFmtNode::DeleteNode(m_content);
}

XObject* TFmtAlignNode::Clone() const { return new TFmtAlignNode(*this); }

TFmtAlignNode* TFmtAlignNode::Duplicate() { return static_cast<TFmtAlignNode*>(Clone()); }

int TFmtAlignNode::TypeFromText(const char* text) {
  for (int i = 0; i < kTypeCount; ++i)
    if (text && std::strcmp(text, kTypeNames[i]) == 0) return i;
  return kTypeCount;
}

void TFmtAlignNode::JoinGroup() {
  if (!m_name.IsEmpty()) Groups()[std::string(m_name.c_str())].push_back(this);
}

void TFmtAlignNode::LeaveGroup() {
  if (m_name.IsEmpty()) return;
  auto& groups = Groups();
  auto group = groups.find(std::string(m_name.c_str()));
  if (group == groups.end()) return;
  auto& members = group->second;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
  if (members.empty()) groups.erase(group);
}

void TFmtAlignNode::SetGroupName(const char* name) {
  LeaveGroup();
  m_name = name ? name : "";
  JoinGroup();
}

int TFmtAlignNode::GroupSize(const char* name) {
  auto group = Groups().find(name ? name : "");
  return group == Groups().end() ? 0 : int(group->second.size());
}

void TFmtAlignNode::SetContent(TFmtNode* content) {
  if (!content) content = new TFmtCompoundNode;
  if (m_content) {
    DetachChildNode(m_content);
    TFmtNode::DeleteNode(m_content);
  }
  m_content = content;
  AdoptChildNode(m_content);
}

CString& TFmtAlignNode::GetDescription(CString& text) {
  text.Empty();
  text += "aligned box";
  return text;
}

TFmtNode* TFmtAlignNode::NextChild(TFmtNode* child) { return !child && !m_content->IsEmpty() ? m_content : nullptr; }

TFmtNode* TFmtAlignNode::PreviousChild(TFmtNode* child) {
  return !child && !m_content->IsEmpty() ? m_content : nullptr;
}

TFmtCompoundNode* TFmtAlignNode::GetContentList() { return CheckedCast<TFmtCompoundNode>(m_content); }

void TFmtAlignNode::GetText(CString& text) { m_content->GetText(text); }

TFmtExtent* TFmtAlignNode::ComputeExtent(TFmtContext* context) {
  m_content->SetPosition(GetX(), GetY());
  const TFmtExtent content = *m_content->ComputeExtent(context);
  if (m_name.IsEmpty()) {
    GetExtent() = content;
    return &GetExtent();
  }
  // Every member, this one included, grows to the largest content so far.
  auto group = Groups().find(std::string(m_name.c_str()));
  if (group == Groups().end()) {
    GetExtent() = content;
    return &GetExtent();
  }
  for (TFmtAlignNode* member : group->second) {
    TFmtExtent& e = member->GetExtent();
    e.GrowHeight(content.height);
    e.GrowDepth(content.depth);
    e.GrowWidth(content.width);
  }
  return &GetExtent();
}

void TFmtAlignNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const TFmtExtent& e = GetExtent();
  const TFmtExtent& c = m_content->GetExtent();
  int64_t x = GetX(), y = GetY();
  switch (m_type) {
    case kRight: x += int64_t(e.width) - c.width; break;
    case kHCenter: x += (int64_t(e.width) - c.width) / 2; break;
    case kTop: y += int64_t(e.height) - c.height; break;
    case kBottom: y += int64_t(c.depth) - e.depth; break;
    case kVCenter: y += (int64_t(e.height) - c.height) / 2 - (int64_t(e.depth) - c.depth) / 2; break;
    default: break;
  }
  m_content->SetPosition(int(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                         int(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
  m_content->Draw(context);
}

// \Align, the type when it is one of Right to VCenter, the name, and the
// content: a group writes its own braces, one character stands alone, and
// anything longer goes in braces so that it reads back whole.
void TFmtAlignNode::WriteLaTeX(CString& text, int& column) {
  Append(text, column, "\\Align");
  if (m_type >= kRight && m_type < kTypeCount) {
    Append(text, column, "[");
    Append(text, column, kTypeNames[m_type]);
    Append(text, column, "]");
  }
  Append(text, column, "{");
  for (const char* c = m_name.c_str(); *c; ++c) {
    // TeX's special characters are written as the control symbols that
    // read back as them.
    if (std::strchr("#$%&", *c)) Append(text, column, "\\");
    const char piece[2] = {*c, 0};
    Append(text, column, piece);
  }
  Append(text, column, "}");
  // The content is written once, straight after an opening brace: an align
  // inside it would otherwise write its own content twice too (twice the
  // time at every level of nesting), or copy it into the text of every
  // enclosing align.
  if (CheckedCast<TFmtGroupNode>(m_content)) return m_content->WriteLaTeX(text, column);
  const int brace = text.GetLength();
  Append(text, column, "{");
  m_content->WriteLaTeX(text, column);
  if (text.GetLength() == brace + 2 && text.c_str()[brace + 1] != ' ') {
    // One character stands alone: the brace goes again (a line break the
    // character made has already set the column).
    if (text.c_str()[brace + 1] != '\n') column -= 1;
    text.Delete(brace);
    return;
  }
  Append(text, column, "}");
}
