#include "math/TFmtPictureNode.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/LayoutMode.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtUnitNode.h"
#include "math/PictureDrawing.h"
#include "math/TFmtPointNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtPictureNode)

namespace {

// \multiput draws at most this many copies, \matrixput this many in all.
constexpr int64_t kMaxCopies = 10'000;

const char* const kPlacedByPicture[] = {"graphpaper", "linethickness", "matrixput", "multiput",
                                        "put",        "bezier",        "qbezier"};

bool IsDrawnByPicture(const char* name) {
  if (!name) return false;
  for (const char* placed : kPlacedByPicture)
    if (std::strcmp(name, placed) == 0) return true;
  return false;
}

// How many copies a count argument asks for: floor of its number, none
// below 1, at most the bound.
int64_t CopyCount(TFmtNode* argument) {
  const double n = std::floor(PictureNumber(argument));
  if (!(n >= 1)) return 0;
  return n >= double(kMaxCopies) ? kMaxCopies : int64_t(n);
}

// The picture frame's first point holds S(x0), S(y0): the logical offsets of
// the picture's origin.
POINT FrameOrigin(TFmtContext* context) {
  POINT origin{}, unused{};
  context->GetPictureFrame(&origin, &unused);
  return origin;
}

// Draws the object at the picture point (px, py) of the command's picture,
// in text mode and within a group of its own.
void DrawObjectAt(TFmtNode* command, TFmtNode* object, double px, double py, POINT origin, TFmtContext* context) {
  if (!object || !TPictureDrawPass::Take()) return;
  const int x = SaturatedAdd(SaturatedAdd(command->GetX(), ScalePictureUnits(context, px)), -int64_t(origin.x));
  const int y = SaturatedAdd(SaturatedAdd(command->GetY(), ScalePictureUnits(context, py)), -int64_t(origin.y));
  object->SetPosition(x, y);
  TFmtGroupScope group(context);
  TLayoutModeScope mode(kLayoutBoxText);
  object->Draw(context);
}

// The object is laid out once, where it is read; drawing places it.
void LayOutObject(TFmtNode* node, int objectIndex, TFmtContext* context) {
  node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  if (TFmtNode* object = ArgumentAt(node, objectIndex)) {
    TFmtGroupScope group(context);
    object->ComputeExtent(context);
  }
}

void PutExtent(TFmtNode* node, int, TFmtContext* context) { LayOutObject(node, 1, context); }
void MultiputExtent(TFmtNode* node, int, TFmtContext* context) { LayOutObject(node, 3, context); }
void MatrixputExtent(TFmtNode* node, int, TFmtContext* context) { LayOutObject(node, 5, context); }

// \put(x,y){object}
void DrawPut(TFmtNode* node, int, TFmtContext* context) {
  TPictureDrawPass pass;
  TFmtPointNode* at = PointArgument(node, 0);
  if (!at) return;
  DrawObjectAt(node, ArgumentAt(node, 1), at->GetPointX(), at->GetPointY(), FrameOrigin(context), context);
}

// \multiput(x,y)(dx,dy){n}{object}: the offsets accumulate in reals.
void DrawMultiput(TFmtNode* node, int, TFmtContext* context) {
  TPictureDrawPass pass;
  TFmtPointNode* at = PointArgument(node, 0);
  TFmtPointNode* step = PointArgument(node, 1);
  if (!at || !step) return;
  const int64_t n = CopyCount(ArgumentAt(node, 2));
  TFmtNode* object = ArgumentAt(node, 3);
  const POINT origin = FrameOrigin(context);
  double x = at->GetPointX(), y = at->GetPointY();
  for (int64_t k = 0; k < n; ++k, x += step->GetPointX(), y += step->GetPointY())
    DrawObjectAt(node, object, x, y, origin, context);
}

// \matrixput(x,y)(dx1,dy1){m}(dx2,dy2){n}{object}: n rows of m copies.
void DrawMatrixput(TFmtNode* node, int, TFmtContext* context) {
  TPictureDrawPass pass;
  TFmtPointNode* at = PointArgument(node, 0);
  TFmtPointNode* across = PointArgument(node, 1);
  TFmtPointNode* down = PointArgument(node, 3);
  if (!at || !across || !down) return;
  const int64_t m = CopyCount(ArgumentAt(node, 2));
  const int64_t n = CopyCount(ArgumentAt(node, 4));
  TFmtNode* object = ArgumentAt(node, 5);
  const POINT origin = FrameOrigin(context);
  int64_t drawn = 0;
  for (int64_t i = 0; i < n && drawn < kMaxCopies; ++i)
    for (int64_t j = 0; j < m && drawn < kMaxCopies; ++j, ++drawn)
      DrawObjectAt(node, object,
                   at->GetPointX() + double(i) * down->GetPointX() + double(j) * across->GetPointX(),
                   at->GetPointY() + double(i) * down->GetPointY() + double(j) * across->GetPointY(), origin, context);
}

// \linethickness{dimension}: a width above 0 device units becomes the pen
// width until the picture's group ends.
void LineThickness(TFmtNode* node, int, TFmtContext* context) {
  node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  auto* length = CheckedCast<TFmtUnitNode>(ArgumentAt(node, 0));
  if (!length) return;
  const int width = TFmtUnitNode::DeviceValue(length, context);
  if (width > 0) context->SetPenWidth(width);
}

void ThickLines(TFmtNode* node, int, TFmtContext* context) {
  node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  context->UseThickLines();
}

void ThinLines(TFmtNode* node, int, TFmtContext* context) {
  node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  context->UseThinLines();
}

// The drawing commands take no space and are drawn even where the clip
// test would skip a node of no size.
void AlwaysDraw(TFmtNode* node, int, TFmtContext*) { node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE); }

TFmtNode* ParseBeginPicture(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtPictureNode, source);
}

// The picture commands: read by their letters and written back without a
// blank after them (SetWrittenWithoutBlank); the placing and drawing
// commands with their routines, the line-width switches without letters.
const TCommandRow kPictureCommands[] = {
    CommandRow("bezier", ReadAs("appp"), &AlwaysDraw, &DrawPictureCurve),
    CommandRow("circle", ReadAs("a"), &AlwaysDraw, &DrawPictureCircle),
    CommandRow("circle*", ReadAs("a"), &AlwaysDraw, &DrawPictureDisc),
    CommandRow("dashbox", ReadAs("apoa"), nullptr, nullptr),
    CommandRow("frame", ReadAs("a"), nullptr, nullptr),
    CommandRow("graphpaper", ReadAs("opp"), &AlwaysDraw, &DrawGraphPaper),
    CommandRow("line", ReadAs("pa"), &AlwaysDraw, &DrawPictureLine),
    CommandRow("linethickness", ReadAs("m"), &LineThickness, &LineThickness),
    CommandRow("matrixput", ReadAs("ppapaa"), &MatrixputExtent, &DrawMatrixput),
    CommandRow("multiput", ReadAs("ppaa"), &MultiputExtent, &DrawMultiput),
    CommandRow("oval", ReadAs("opo"), &AlwaysDraw, &DrawPictureOval),
    CommandRow("put", ReadAs("pa"), &PutExtent, &DrawPut),
    CommandRow("qbezier", ReadAs("oppp"), &AlwaysDraw, &DrawPictureCurve),
    CommandRow("savebox", ReadAs("apoa"), nullptr, nullptr),
    CommandRow("thicklines", kNoArguments, &ThickLines, &ThickLines),
    CommandRow("thinlines", kNoArguments, &ThinLines, &ThinLines),
    CommandRow("vector", ReadAs("pr"), &AlwaysDraw, &DrawPictureVector),
};

// Restores the source's picture flag, also when an exception unwinds.
class PictureFlagScope {
 public:
  explicit PictureFlagScope(TTexTokenSource* source) : m_source(source), m_previous(source->IsPicture()) {
    source->SetPicture(TRUE);
  }
  ~PictureFlagScope() { m_source->SetPicture(m_previous); }
  PictureFlagScope(const PictureFlagScope&) = delete;
  PictureFlagScope& operator=(const PictureFlagScope&) = delete;

 private:
  TTexTokenSource* m_source;
  BOOL m_previous;
};

}  // namespace

double PictureNumber(TFmtNode* argument) {
  if (!argument) return 0;
  CString text;
  argument->GetText(text);
  const char* begin = text.c_str();
  const char* end = begin + text.GetLength();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // Only decimal literals: from_chars would also read "inf" and "nan".
  const char* digits = begin < end && (*begin == '-' || *begin == '+') ? begin + 1 : begin;
  if (digits >= end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return 0;
  if (*begin == '+') ++begin;
  double value = 0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

int ScalePictureUnits(TFmtContext* context, double v) {
  if (!std::isfinite(v)) return 0;
  return context->ScaleByLength("unitlength", v);
}

// ----- TFmtPictureNode -----

void TFmtPictureNode::RegisterType(XType& t) {
  t.Describe({"TFmtPictureNode", "picture", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtElementNode::classType,
              &XType::CreateObject<TFmtPictureNode>, &xdom::ToOwnInterface<TFmtPictureNode>, &xdom::FromOwnInterface});
}

// The size and the origin are fields, not DOM children: the picture's
// children are its commands.
TFmtPictureNode::TFmtPictureNode() : m_size(new TFmtPointNode), m_origin(new TFmtPointNode) {}

TFmtPictureNode::TFmtPictureNode(const TFmtPictureNode& source)
    : TFmtElementNode(source), m_size(source.m_size->Duplicate()), m_origin(source.m_origin->Duplicate()) {}

TFmtPictureNode::~TFmtPictureNode() {
  TFmtNode::DeleteNode(m_size);
  TFmtNode::DeleteNode(m_origin);
}

XObject* TFmtPictureNode::Clone() const { return new TFmtPictureNode(*this); }

TFmtPictureNode* TFmtPictureNode::Duplicate() { return static_cast<TFmtPictureNode*>(Clone()); }

CString& TFmtPictureNode::GetDescription(CString& text) {
  text.Empty();
  text += "picture environment";
  return text;
}

TFmtNode* TFmtPictureNode::Parse(TTexTokenSource* source) {
  PictureFlagScope flag(source);
  m_size->Parse(source);
  m_origin->Parse(source);
  TFmtNodePtr<> contents(new TFmtCompoundNode);
  auto* list = static_cast<TFmtCompoundNode*>(contents.get());
  const char* end = InternSymbol("endpicture");
  TTokenHandlers handlers;
  handlers.controlSequence = [end](TTexToken* token, TTexTokenSource*) { return token->IsControlSequence(end) ? 0 : 2; };
  int stop = kListEndedWithInput;
  list->ParseTokens(source, &stop, &handlers);
  while (TFmtNode* item = list->DetachFirstItem()) {
    if (item->IsDiscardableSpace())
      TFmtNode::DeleteNode(item);
    else
      AppendItem(item);
  }
  if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndInPicture);
  return this;
}

TFmtExtent* TFmtPictureNode::ComputeExtent(TFmtContext* context) {
  TFmtGroupScope group(context);
  TFmtExtent& extent = GetExtent();
  extent.Set(ScalePictureUnits(context, m_size->GetPointY()), 0, ScalePictureUnits(context, m_size->GetPointX()));
  for (TFmtNode* item = NextChild(nullptr); item; item = NextChild(item)) {
    if (CheckedCast<TFmtGenericArgumentedNode>(item)) {
      item->SetPosition(GetX(), GetY());
      item->ComputeExtent(context);
    }
  }
  return &extent;
}

void TFmtPictureNode::Draw(TFmtContext* context) {
  TPictureDrawPass pass;
  TFmtGroupScope group(context);
  const int x0 = ScalePictureUnits(context, m_origin->GetPointX());
  const int y0 = ScalePictureUnits(context, m_origin->GetPointY());
  for (TFmtNode* item = NextChild(nullptr); item; item = NextChild(item)) {
    int count = 0;
    const char* name = nullptr;
    if (auto* sequence = CheckedCast<TFmtControlSequenceNode>(item)) {
      name = sequence->GetName();
    } else if (auto* command = CheckedCast<TFmtGenericArgumentedNode>(item)) {
      name = command->GetCommandName();
      if (!IsDrawnByPicture(name)) continue;
      count = command->GetItemCount();
    } else {
      continue;
    }
    item->SetPosition(GetX(), GetY());
    context->SetPictureFrame(x0, y0, 0, 0);
    if (TExtentDrawRoutine draw = FindDrawRoutine(name)) draw(item, count, context);
  }
}

// The commands one a line, so that a picture reads as LaTeX does; the
// line ends beside the picture are hidden, as they would read as blanks in
// the line it stands in.
void TFmtPictureNode::WriteLaTeX(CString& text, int& column) {
  auto lineEnd = [&] {
    if (column > 0) {
      text += '\n';
      column = 0;
    }
  };
  EnsureLineStartUnread(text, column);
  text += "\\begin{picture}";
  column = 15;
  m_size->WriteLaTeX(text, column);
  if (!m_origin->IsEmpty()) m_origin->WriteLaTeX(text, column);
  lineEnd();
  for (TFmtNode* item = NextChild(nullptr); item; item = NextChild(item)) {
    item->WriteLaTeX(text, column);
    lineEnd();
  }
  text += "\\end{picture}";
  column = 13;
  EnsureLineStartUnread(text, column);
}

void RegisterPictureCommands() {
  TFmtNode::DeleteNode(ParseTeXString("\\gdef\\qbeziermax{500}", nullptr));
  for (const char* name : {"bezier", "endpicture", "graphpaper", "linethickness", "matrixput", "multiput", "put",
                           "qbezier", "unitlength"})
    InternSymbol(name);
  // LaTeX's \unitlength is 1pt until a document sets it.
  if (!::GetSymbolProperty("unitlength", g_symLENGTH))
    ::SetSymbolProperty("unitlength", g_symLENGTH, new TNodeProperty(new TFmtUnitNode(1, 1, TFmtUnitNode::kPt)));
  RegisterPrimitive("beginpicture", &ParseBeginPicture);
  RegisterCommandRows(kPictureCommands);
  for (const TCommandRow& row : kPictureCommands)
    if (row.arguments.letters) SetWrittenWithoutBlank(row.name);
}
