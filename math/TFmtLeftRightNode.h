// Stretching delimiters. \left ... \right puts content between a left and
// a right delimiter that grow to cover it, centred on the math axis; the
// sixteen \big commands (\big, \Bigl, \biggm, \Biggr, ...) show one
// delimiter at a fixed multiple of its natural size.
//
// A delimiter is any node: bars, slashes, brackets and angle brackets
// stretch themselves (GetDelimiterExtent, DrawDelimiter); any other
// one-glyph node, such as a parenthesis, is drawn from a font of its family
// scaled to the size. The character "." stands for no delimiter.
#pragma once

#include "format/TFmtElementNode.h"
#include "format/TFmtEltNode.h"
#include "format/TFmtGenericArgumentedNode.h"

class TTexToken;
class TSizedFont;

class TFmtLeftRightNode : public TFmtFixedSlots<TFmtEltNode> {
  DECLARE_XTYPE(TFmtLeftRightNode)
 public:
  // Both delimiters ".", an empty group as content.
  TFmtLeftRightNode();
  // Null delimiters become ".", a null content an empty group.
  TFmtLeftRightNode(TFmtNode* content, TFmtNode* left, TFmtNode* right);
  TFmtLeftRightNode(const TFmtLeftRightNode& source);
  ~TFmtLeftRightNode() override;

  XObject* Clone() const override;
  TFmtLeftRightNode* Duplicate() override;

  // A delimiter node goes into a new holder element ("left", "right"); an
  // element is taken as the holder. Each resets its side's offset.
  void SetLeft(TFmtNode* node);
  void SetRight(TFmtNode* node);
  // A group content is named "nucleus".
  void SetContent(TFmtNode* node);
  TFmtNode* GetContent() const { return m_content; }
  TFmtElementNode* GetLeftHolder() const { return m_left; }
  TFmtElementNode* GetRightHolder() const { return m_right; }
  // The delimiter a holder holds (its first item), or null.
  TFmtNode* GetLeftDelimiter() const;
  TFmtNode* GetRightDelimiter() const;
  int GetLeftOffset() const { return m_leftOffset; }
  int GetRightOffset() const { return m_rightOffset; }

  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  const char* GetAttributeValue(const char* name) override;

  void Draw(TFmtContext* context) override;
  // After \left: the left delimiter, the content up to the matching
  // \right, and the right delimiter.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // An mrow of the content between two fence operators (mo with
  // fence="true" holding the delimiter's character; empty for none).
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void SetHolder(TFmtElementNode*& holder, TFmtNode* node, const char* role, int& offset);
  void ReadRightDelimiter(TTexTokenSource* source);

  int m_leftOffset = 0;
  int m_rightOffset = 0;
  TFmtElementNode* m_left = nullptr;
  TFmtNode* m_content = nullptr;
  TFmtElementNode* m_right = nullptr;
};

// A \big-family command: a generic argumented node named by the command
// whose one argument is the delimiter. It writes itself back as the
// command followed by the delimiter («\bigl(»).
class TFmtBigDelimiterNode : public TFmtGenericArgumentedNode {
  DECLARE_XTYPE(TFmtBigDelimiterNode)
 public:
  explicit TFmtBigDelimiterNode(const char* name = nullptr) : TFmtGenericArgumentedNode(name) {}
  TFmtBigDelimiterNode(const TFmtBigDelimiterNode& source) = default;

  XObject* Clone() const override;
  TFmtBigDelimiterNode* Duplicate() override;
  void WriteLaTeX(CString& text, int& column) override;
  // An mo of the delimiter with its size.
  void WriteMathML(CString& text, int indent) override;
};

// The delimiter a token names: a node for "()./<>[]|", "\{", "\|", "\}" and
// the names marked "_DELIMITER"; for a run that begins with "." the "."
// (the rest of the run is given back to the source); null for anything
// else. The token stays the caller's.
TFmtNode* ReadDelimiter(const TTexToken* token, TTexTokenSource* source);

// The scale of a \big size class (0 to 3): 5/4, 15/8, 5/2, 25/8.
void GetBigDelimiterScale(int sizeClass, int* numerator, int* denominator);
// By the name's last letter: 1 opening (l), 2 relation (m), 3 closing (r),
// 0 plain.
int GetDelimiterPosition(const char* name);

// \left, \right and the \big family.
void RegisterLeftRightCommands();
