// The format context handed to every extent and draw operation: the state
// TeX scopes (case, alignment, colours, math style, size, lengths), the
// margins of the current line, the nesting of list environments, the label
// numbering state, the line pen, and the abstract drawing interface through
// which nodes measure text and draw. TFmtContext_Win is its one concrete
// form, over a class-library device context.
//
// Coordinates are logical units with y growing upward (see TFmtExtent.h),
// so a rectangle's top is numerically above its bottom.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "format/TFmtSharedStack.h"
#include "platform/CDC.h"
#include "platform/CObject.h"
#include "platform/CString.h"

class IFmtDocument;
class TFmtNode;
class TFmtPageBreakNode;
class TFmtSequenceNode;
class CWnd;
class TFontFamily;
class TProperty;
class TPropertyCapsule;
class TSizedFont;
class XObject;

// Case modes.
enum { kCaseNone = 0, kCaseLower = 1, kCaseUpper = 2, kCaseSmallCaps = 3 };
// Paragraph alignments.
enum { kAlignJustified = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCentred = 3 };
// List-environment kinds, as the list commands pass them.
enum { kListEnumerate = 0, kListDescription = 1, kListItemize = 2, kListList = 3, kListBibliography = 4 };
// Math styles.
enum { kStyleScriptScript = 1, kStyleScript = 2, kStyleText = 3, kStyleDisplay = 4 };

// Message numbers of the list-environment checks (format.strings).
constexpr UINT kMsgEndDoesNotMatchBegin = 60005;
constexpr UINT kMsgExtraEnd = 60006;

// One open list environment. Margins grow by the three left amounts and
// shrink by the right indent while it is open. Records are shared between
// the context's stack and the snapshots of it (see TFmtSharedStack).
struct TFmtListEnvironment {
  TFmtListEnvironment() = default;
  // Copies share the label node; it is never changed, only duplicated.
  TFmtListEnvironment(const TFmtListEnvironment& other);
  TFmtListEnvironment& operator=(const TFmtListEnvironment&) = delete;

  int kind = 0;
  int nextItem = 1;
  int labelSeparation = 0;
  int labelWidth = 0;
  int extraIndent = 0;
  int rightIndent = 0;
  // A copy of the node the list was opened with, deleted through
  // TFmtNode::DeleteNode (made from a TFmtNodePtr); none when the list has
  // no label node.
  std::shared_ptr<TFmtNode> labelNode;
};

// The scoped state PushGroup saves and PopGroup restores. Immutable once
// pushed, and shared with the snapshots that keep it.
struct TFmtGroupState {
  TFmtGroupState() = default;
  TFmtGroupState(const TFmtGroupState& other);
  TFmtGroupState& operator=(const TFmtGroupState&) = delete;

  COLORREF textColor = 0;
  TFontFamily* family = nullptr;  // not owned
  int caseMode = 0;
  int sizeIndex = 0;
  int baseSizeIndex = 0;
  int mathStyle = 0;
  int alignment = 0;
  int backgroundSet = 0;
  int colorLocked = 0;
  int penWidth = 0;
  int textShadow = 0;
  COLORREF shadowColor = 0;
};

// Property values changed inside an open group, each with the value it had
// before, oldest first; the saved values belong to this record until they
// are set back. Only the context's open groups have one: snapshots keep
// the states without them.
struct TFmtGroupUndo {
  TFmtGroupUndo() = default;
  TFmtGroupUndo(TFmtGroupUndo&&) = default;
  TFmtGroupUndo& operator=(TFmtGroupUndo&&) = default;
  ~TFmtGroupUndo();

  std::vector<std::unique_ptr<TPropertyCapsule>> capsules;
};

struct TFmtMathStyleRecord {
  int sizeIndex = 0;
  int mathStyle = 0;
};

// User lengths by name.
using TFmtLengthTable = std::map<std::string, std::unique_ptr<TProperty>>;

// The state at the start of a page, kept so that any page can be drawn on
// its own. A snapshot shares the context's stacks (see TFmtSharedStack) and
// its lengths, so one costs a constant however deep the state is: printing
// keeps one at every line.
struct TFmtSnapshot {
  int enumerateDepth = 0;
  int itemizeDepth = 0;
  int leftMargin = 0;
  int rightMargin = 0;
  int top = 0;
  TFmtSharedStack<TFmtListEnvironment> lists;
  TFmtSharedStack<TFmtGroupState> groups;
  TFmtSharedStack<TFmtMathStyleRecord> mathStyles;
  TFmtSharedStack<int> quoteIndents;
  // The lengths the pass had changed by then; never changed once taken.
  std::shared_ptr<const TFmtLengthTable> lengths;
};

class TFmtContext : public CObject {
 public:
  ~TFmtContext() override;

  // --- Drawing interface -------------------------------------------------
  virtual BOOL Arc(const RECT& rect, int x3, int y3, int x4, int y4) = 0;
  // One 8-bit character on the baseline at (x, y), in the given font when
  // one is passed (the current font is current again afterwards).
  virtual void DrawCharacter(int code, int x, int y, TSizedFont* font) = 0;
  // Device to logical units, in place; sizes keep their signs.
  virtual void DPtoLPSize(SIZE* size) = 0;
  virtual void DPtoLPRect(RECT* rect) = 0;
  virtual void DPtoLP(POINT* points, int count) = 0;
  // Inverts a thin frame around the rectangle; drawing it twice removes it.
  virtual void DrawSelectionFrame(const RECT& rect) = 0;
  virtual BOOL Ellipse(int left, int top, int right, int bottom) = 0;
  // Fill the rectangle grown by one unit to the right and one downward.
  virtual void FillRect(const RECT& rect, CBrush* brush) = 0;
  virtual void FillSolidRect(const RECT& rect, COLORREF colour) = 0;
  virtual COLORREF GetTextColor() = 0;
  // (width, height) of a text in the selected font.
  virtual SIZE GetTextExtent(const char* text, int length) = 0;
  // Whether the rectangle overlaps the clip box; normalises it in place.
  virtual BOOL IntersectsClipBox(RECT* rect) = 0;
  // True while printing or previewing.
  virtual BOOL IsPrinting() = 0;
  // True for a context that writes PostScript text instead of drawing.
  virtual BOOL IsPostScript() = 0;
  // The text a PostScript-writing context appends to; null for others.
  virtual CString* GetPostScriptText() { return nullptr; }
  // The window drawn into on the screen, parent of the child windows that
  // nodes place over their boxes; null when printing or off screen.
  virtual CWnd* GetViewWindow() { return nullptr; }
  // Logical to device units, in place.
  virtual void LPtoDPSize(SIZE* size) = 0;
  virtual void LPtoDPRect(RECT* rect) = 0;
  virtual void LPtoDP(POINT* points, int count) = 0;
  virtual BOOL LineTo(int x, int y) = 0;
  // Answers the previous current position.
  virtual POINT MoveTo(int x, int y) = 0;
  virtual BOOL Polygon(const POINT* points, int count) = 0;
  virtual BOOL PtVisible(int x, int y) = 0;
  virtual BOOL PtVisibleAt(POINT point) = 0;
  virtual BOOL RectVisible(const RECT& rect) = 0;
  virtual BOOL Rectangle(int left, int top, int right, int bottom) = 0;
  virtual BOOL RectangleRect(const RECT& rect) = 0;
  // Scales a pair of screen-pixel values to the output device.
  virtual void ScreenToDevice(POINT* point) {}
  // Select a drawing object; answer the previous one.
  virtual CPen* SelectPen(CPen* pen) = 0;
  virtual CFont* SelectFont(CFont* font) = 0;
  virtual CBrush* SelectBrush(CBrush* brush) = 0;
  virtual COLORREF SetBkColor(COLORREF colour) = 0;
  // The background colour, recorded as the document's page colour too.
  virtual void SetPageColor(COLORREF colour) = 0;
  virtual COLORREF SetTextColor(COLORREF colour) = 0;
  virtual BOOL TextOutString(int x, int y, const CString& text) = 0;
  virtual BOOL TextOut(int x, int y, const char* text, int length) = 0;

  // The device context of the current pass; null outside one.
  CDC* GetDC() const { return m_dc; }

  // --- Passes and documents ----------------------------------------------
  // Forgets the picture frame, the label value, the list depths, every
  // stack and the lengths the last pass changed, and opens one fresh group.
  // Margins, top, flags, case, alignment, pages and the label target stay.
  void Reset();
  IFmtDocument* GetDocument() const { return m_document; }
  // The document asks that nodes keep their extents (recompose mode 2).
  BOOL IsRecompositionSkipped() const;
  // Another document also forgets the lengths of the pass.
  void SetDocument(IFmtDocument* document);
  // The host calls this when a new document or new content is set: the
  // list-environment messages are shown again (once each) after it.
  void OnNewContent();

  // --- Plain state -------------------------------------------------------
  int GetBoxed() const { return m_boxed; }
  void SetBoxed(int flag) { m_boxed = flag ? 1 : 0; }
  int GetPunctuation() const { return m_punctuation; }
  void SetPunctuation(int flag) { m_punctuation = flag ? 1 : 0; }
  int GetInScript() const { return m_inScript; }
  void SetInScript(int flag) { m_inScript = flag ? 1 : 0; }
  int GetColorLocked() const { return m_colorLocked; }
  void SetColorLocked(int flag) { m_colorLocked = flag ? 1 : 0; }
  int GetBackgroundSet() const { return m_backgroundSet; }
  void SetBackgroundSet(int flag) { m_backgroundSet = flag ? 1 : 0; }
  // The text shadow of \shadowtext and its colour; groups keep both.
  int GetTextShadow() const { return m_textShadow; }
  void SetTextShadow(int flag) { m_textShadow = flag ? 1 : 0; }
  COLORREF GetShadowColor() const { return m_shadowColor; }
  void SetShadowColor(COLORREF colour) { m_shadowColor = colour; }
  int GetCaseMode() const { return m_caseMode; }
  void SetCaseMode(int mode) { m_caseMode = mode; }
  int GetAlignment() const { return m_alignment; }
  void SetAlignment(int alignment) { m_alignment = alignment; }
  int GetLeftMargin() const { return m_leftMargin; }
  void SetLeftMargin(int x) { m_leftMargin = x; }
  int GetRightMargin() const { return m_rightMargin; }
  void SetRightMargin(int x) { m_rightMargin = x; }
  int GetTop() const { return m_top; }
  void SetTop(int y) { m_top = y; }
  int GetCurrentPage() const { return m_currentPage; }
  void SetCurrentPage(int n) { m_currentPage = n; }
  int GetPageCount() const { return m_pageCount; }
  void SetPageCount(int n) { m_pageCount = n; }
  int GetPenWidth() const { return m_penWidth; }
  // Answers the previous width.
  int SetPenWidth(int width);
  int GetEnumerateDepth() const { return m_enumerateDepth; }
  int GetItemizeDepth() const { return m_itemizeDepth; }
  TFmtNode* GetLabelValue() const { return m_labelValue; }
  void SetLabelValue(TFmtNode* node) { m_labelValue = node; }
  TFmtNode* GetLabelTarget() const { return m_labelTarget; }
  void SetLabelTarget(TFmtNode* node) { m_labelTarget = node; }
  void GetPictureFrame(POINT* p1, POINT* p2) const;
  void SetPictureFrame(int x1, int y1, int x2, int y2);

  // --- Case ----------------------------------------------------------------
  int ApplyCaseToChar(int c) const;
  // Mode 0 answers the text itself; otherwise a new converted copy that
  // the caller frees with delete[].
  const char* ApplyCaseToText(const char* text, int* converted) const;

  // --- Spacing, in logical units for the current fonts ---------------------
  // n math units: an eighteenth of the width of "M" in the roman family.
  int MuSpace(int n);
  int ThinMathSpace() { return MuSpace(5); }
  int MediumMathSpace() { return MuSpace(7); }
  int ThickMathSpace() { return MuSpace(9); }
  int TabbingSeparation() { return ThickMathSpace(); }
  // n widths of "M" in the font selected in the drawing context.
  int Quads(int n);

  // --- Line pens -------------------------------------------------------------
  // Each answers the previous pen width.
  int UseThinLines();
  int UseThickLines();
  // A solid black pen of the pen width, selected; the caller keeps it until
  // it has selected the answered previous pen again.
  CPen* SelectLinePen(std::unique_ptr<CPen>* pen);

  // --- Lists -----------------------------------------------------------------
  void PushListEnvironment(int kind, int labelSeparation, int labelWidth, int extraIndent, int rightIndent,
                           TFmtNode* labelNode);
  // Closes the innermost list. With report set, an end without an open
  // list and an end of another kind than expected (not -1) are shown, each
  // at most once until the next OnNewContent.
  void PopListEnvironment(int expectedKind, int report);
  // The innermost list's item number, which then counts on; 0 without a list.
  int NextItemNumber();
  int GetListKind() const;  // -2 without a list
  int GetListLabelWidth() const;
  int GetListLabelSeparation() const;
  TFmtNode* GetListLabelNode() const;
  int GetListDepth() const { return int(m_lists.Size()); }
  // \usecounter: the counters "enumi" to "enumiv" set the enumerate depth.
  void SetEnumerateDepthFromCounter(const char* name);
  // Quotations: each begin records the indent it gave both margins (0 when
  // the column was too narrow), and its end takes back that amount, so a
  // size change inside the quotation cannot move the margins after it.
  void PushQuoteIndent(int indent) { m_quoteIndents.Push(indent); }
  // The innermost quotation's indent, which is forgotten; 0 without one.
  int PopQuoteIndent();

  // --- Groups, math styles, properties -----------------------------------
  void PushGroup();
  // Closes the innermost group and restores what it saved; the bottom group
  // is closed only when all is set.
  void PopGroup(int all);
  int GetGroupDepth() const { return int(m_groups.Size()); }
  void PushMathStyle(int style);
  void PopMathStyle();
  void SetMathStyle(int style);
  // Through the document's table when a document is set, else the global.
  // A length ("_LENGTH") the current pass has changed answers its value in
  // the pass.
  TProperty* GetProperty(const char* symbol, const char* key);
  void SetProperty(const char* symbol, const char* key, TProperty* value);
  // Records the current value of a property in the innermost group, to be
  // set back when that group ends.
  void SaveForUndo(const char* symbol, const char* key);
  // User lengths during a pass. The length commands run again at every
  // layout and every drawing, so what they change lives in the pass: each
  // pass (Reset) starts from the lengths the document's reading defined,
  // and laying out or drawing never changes the document's tables.
  //
  // Replaces the length held by a name's "_LENGTH" property with a copy of
  // the given length node, undone at the end of the group; a name without a
  // length property gets none.
  void SetLength(const char* name, const XObject* length);
  // Gives the name the length (owned) for the rest of the pass, whatever
  // groups end; also a name that has no length yet.
  void SetPassLength(const char* name, XObject* length);
  // The name's length in logical units times the factor, truncated toward
  // zero; 0 when the name holds no unit node.
  int ScaleByLength(const char* name, double factor);

  // --- Labels, snapshots, pages --------------------------------------------
  // Records the label target and value under the label's name.
  void DefineLabel(TFmtSequenceNode* name);
  std::unique_ptr<TFmtSnapshot> TakeSnapshot();
  // The group states and list records made in this process, pushed or
  // copied: what the layout's state costs, counted for the tests.
  static long long StateRecordsMade();
  void RestoreSnapshot(const TFmtSnapshot* snapshot);
  // Completed with the page breaks (TFmtPageBreakNode) and node paths.
  TFmtPageBreakNode* CreatePageBreakAfter(TFmtNode* node);
  void RestoreStateForPage(int n);
  TFmtNode* NodeBelowOnPage(TFmtNode* node, int n);

 protected:
  TFmtContext();
  CDC* m_dc = nullptr;

 private:
  void ApplyGroupState(const TFmtGroupState& state, TFmtGroupUndo* undo);
  // What changes the pass's lengths calls this: the next snapshot takes a
  // copy of them again.
  void PassLengthsChanged() { m_frozenLengths.reset(); }
  TProperty* FindPassLength(const char* name);
  void ReportOnce(UINT message, int* shown);

  IFmtDocument* m_document = nullptr;
  int m_boxed = 0;
  int m_punctuation = 1;
  int m_inScript = 0;
  int m_colorLocked = 0;
  int m_textShadow = 0;
  COLORREF m_shadowColor = 0;
  int m_backgroundSet = 0;
  int m_caseMode = kCaseNone;
  int m_alignment = kAlignLeft;
  int m_currentPage = 1;
  int m_enumerateDepth = 0;
  int m_itemizeDepth = 0;
  int m_leftMargin = 0;
  int m_pageCount = 1;
  int m_penWidth = 0;
  int m_rightMargin = 0;
  int m_top = 0;
  TFmtNode* m_labelValue = nullptr;
  TFmtNode* m_labelTarget = nullptr;
  TFmtSharedStack<TFmtListEnvironment> m_lists;
  TFmtSharedStack<TFmtGroupState> m_groups;
  // The undo records of the open groups, innermost last: one a group.
  std::vector<TFmtGroupUndo> m_undo;
  TFmtSharedStack<TFmtMathStyleRecord> m_mathStyles;
  TFmtSharedStack<int> m_quoteIndents;
  // The lengths changed in this pass, by name, and the copy of them that
  // snapshots share until they change again.
  TFmtLengthTable m_passLengths;
  std::shared_ptr<const TFmtLengthTable> m_frozenLengths;
  RECT m_pictureFrame{};
  // Whether the two list messages were shown since the content was set.
  int m_shownMismatch = 0;
  int m_shownExtraEnd = 0;
};

// ----- Scopes of the context's state. Each undoes what it began when it
// ends, also when an exception unwinds through a layout or draw routine,
// so the pass never goes on in a font, colour, style or pen left behind.

// A group of the format state (fonts, colours, math style, case, pen width,
// ...): PushGroup, then PopGroup(0).
class TFmtGroupScope {
 public:
  explicit TFmtGroupScope(TFmtContext* context) : m_context(context) { m_context->PushGroup(); }
  ~TFmtGroupScope() { m_context->PopGroup(0); }
  TFmtGroupScope(const TFmtGroupScope&) = delete;
  TFmtGroupScope& operator=(const TFmtGroupScope&) = delete;

 private:
  TFmtContext* m_context;
};

// A math style and the size it sets: PushMathStyle, then PopMathStyle.
class TFmtMathStyleScope {
 public:
  TFmtMathStyleScope(TFmtContext* context, int style) : m_context(context) { m_context->PushMathStyle(style); }
  ~TFmtMathStyleScope() { m_context->PopMathStyle(); }
  TFmtMathStyleScope(const TFmtMathStyleScope&) = delete;
  TFmtMathStyleScope& operator=(const TFmtMathStyleScope&) = delete;

 private:
  TFmtContext* m_context;
};

// A pen selected while the scope lasts, then the previous pen again: the
// line pen (solid black of the context's pen width), or a solid pen of the
// width and colour.
class TFmtPenScope {
 public:
  explicit TFmtPenScope(TFmtContext* context);
  TFmtPenScope(TFmtContext* context, int width, COLORREF colour);
  ~TFmtPenScope();
  TFmtPenScope(const TFmtPenScope&) = delete;
  // The pen the scope selected.
  CPen* Pen() const { return m_pen.get(); }
  TFmtPenScope& operator=(const TFmtPenScope&) = delete;

 private:
  TFmtContext* m_context;
  std::unique_ptr<CPen> m_pen;
  CPen* m_previous = nullptr;
};

// The context over a class-library device context (window, printer or print
// preview): output goes to the output handle, measuring and conversions to
// the attribute handle. It owns nothing of the device context.
class TFmtContext_Win : public TFmtContext {
  DECLARE_DYNCREATE(TFmtContext_Win)

 public:
  TFmtContext_Win();
  explicit TFmtContext_Win(CDC* dc);
  ~TFmtContext_Win() override;

  void SetDC(CDC* dc) { m_dc = dc; }

  BOOL Arc(const RECT& rect, int x3, int y3, int x4, int y4) override;
  void DrawCharacter(int code, int x, int y, TSizedFont* font) override;
  void DPtoLPSize(SIZE* size) override;
  void DPtoLPRect(RECT* rect) override;
  void DPtoLP(POINT* points, int count) override;
  void DrawSelectionFrame(const RECT& rect) override;
  BOOL Ellipse(int left, int top, int right, int bottom) override;
  void FillRect(const RECT& rect, CBrush* brush) override;
  void FillSolidRect(const RECT& rect, COLORREF colour) override;
  COLORREF GetTextColor() override;
  SIZE GetTextExtent(const char* text, int length) override;
  BOOL IntersectsClipBox(RECT* rect) override;
  BOOL IsPrinting() override;
  BOOL IsPostScript() override { return FALSE; }
  CWnd* GetViewWindow() override { return m_view; }
  void LPtoDPSize(SIZE* size) override;
  void LPtoDPRect(RECT* rect) override;
  void LPtoDP(POINT* points, int count) override;
  BOOL LineTo(int x, int y) override;
  POINT MoveTo(int x, int y) override;
  BOOL Polygon(const POINT* points, int count) override;
  BOOL PtVisible(int x, int y) override;
  BOOL PtVisibleAt(POINT point) override;
  BOOL RectVisible(const RECT& rect) override;
  BOOL Rectangle(int left, int top, int right, int bottom) override;
  BOOL RectangleRect(const RECT& rect) override;
  void ScreenToDevice(POINT* point) override;
  CPen* SelectPen(CPen* pen) override;
  CFont* SelectFont(CFont* font) override;
  CBrush* SelectBrush(CBrush* brush) override;
  COLORREF SetBkColor(COLORREF colour) override;
  void SetPageColor(COLORREF colour) override;
  COLORREF SetTextColor(COLORREF colour) override;
  BOOL TextOutString(int x, int y, const CString& text) override;
  BOOL TextOut(int x, int y, const char* text, int length) override;

  // The printable page of the printer: the body starts 54 points from the
  // physical left and top paper edges (or at the printable edge when the
  // printer's own margin is larger) and ends 54 points inside the printable
  // area; sets the margins, the top and the document's page size.
  void ComputePrintMargins();

  // The view's scroll position in logical units.
  int m_scrollX = 0;
  int m_scrollY = 0;
  // The window that owns the context; not owned.
  CWnd* m_view = nullptr;
};

// Appends to a PostScript-writing context's output text an RGB image of
// pixelCount four-byte pixels (blue, green, red, unused), drawn width by
// height at (x, y) scaled by (scaleX, scaleY), as hexadecimal image data.
// Nothing is written for a zero scale.
void WritePostScriptImage(CString* text, const BYTE* pixels, int pixelCount, int width, int height, int scaleX,
                          int scaleY, int x, int y);
