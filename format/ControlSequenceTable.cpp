#include "format/ControlSequenceTable.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "platform/ResetRegistry.h"

namespace {

// The argument the routine may read: the count it was given bounds the
// index as well as the items the node holds, so a count that does not
// match the node (a node edited through the DOM) reads nothing it lacks.
TFmtNode* CheckedArgument(TFmtNode* node, int argumentCount, int index) {
  if (index < 0 || index >= argumentCount) return nullptr;
  return ArgumentAt(node, index);
}

void CopyExtentOf(TFmtNode* node, TFmtNode* argument, TFmtContext* context) {
  if (!argument) return;
  argument->SetPosition(node->GetX(), node->GetY());
  node->GetExtent() = *argument->ComputeExtent(context);
}

void DrawAtNode(TFmtNode* node, TFmtNode* argument, TFmtContext* context) {
  if (!argument) return;
  argument->SetPosition(node->GetX(), node->GetY());
  argument->Draw(context);
}

// ----- The phantoms, struts and overlaps. -----

void HphantomExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  node->GetExtent().Set(0, 0, content->ComputeExtent(context)->width);
}

void VphantomExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  const TFmtExtent* extent = content->ComputeExtent(context);
  node->GetExtent().Set(extent->height, extent->depth, 0);
}

// \smash[t]{x} keeps the depth, \smash[b]{x} the height, \smash{x} neither.
void SmashExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, argumentCount - 1);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  const TFmtExtent extent = *content->ComputeExtent(context);
  node->GetExtent().Set(0, 0, extent.width);
  if (argumentCount != 2) return;
  TFmtNode* which = ArgumentAt(node, 0);
  CString text;
  if (which) which->GetText(text);
  if (text == "t")
    node->GetExtent().depth = extent.depth;
  else if (text == "b")
    node->GetExtent().height = extent.height;
}

void ZeroWidthFirstArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyFirstArgumentExtent(node, argumentCount, context);
  node->GetExtent().width = 0;
}

// \llap{x}: x ends where the node begins.
void LlapDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  content->SetPosition(node->GetX() - content->GetExtent().width, node->GetY());
  content->Draw(context);
}

// A strut: the current font's ascent and descent with half its line gap
// on each side, no width.
void StrutExtent(TFmtNode* node, int, TFmtContext* context) {
  TFontFamily* table = GetFontTable();
  TFontFamily* family = table ? table->GetCurrentFamily() : nullptr;
  TSizedFont* font = family ? family->GetFontAtCurrentSize(context) : nullptr;
  if (!font) return;
  const int gap = font->GetLineGap();
  node->GetExtent().Set(gap / 2 + font->GetAscent(), gap / 2 + font->GetDescent(), 0);
}

// \mathstrut: the height and depth of a parenthesis, no width.
void MathStrutExtent(TFmtNode* node, int, TFmtContext* context) {
  node->SetExtentFromText('(', context, FontOfSlotAtCurrentSize(kSlotRoman, context));
  node->GetExtent().width = 0;
}

// ----- The name tables. -----

const char* const kAlwaysDrawNames[] = {
    "addtolength", "beginthebibliography", "begindescription", "beginenumerate", "beginitemize", "beginlist",
    "beginoutline", "beginquotation", "beginsmall", "bf", "bibitem", "bigbreak", "bigskip", "color", "colorbox",
    "colorbuttonbox", "em", "enddescription", "endenumerate", "enditemize", "endoutline", "endquotation",
    "endsmall", "endthebibliography", "footnotesize", "huge", "Huge", "it", "item", "large", "Large", "LARGE",
    "lefteqn", "llap", "mathstrut", "medbreak", "medskip", "mit", "newlength", "nocaret", "normalsize", "putat",
    "raisebox", "rlap", "rm", "scriptscriptsize", "scriptsize", "setlength", "sf", "small", "smallbreak",
    "smallskip", "smash", "tiny", "TrueTypeTextFont", "tt", "windowTitle"};
static_assert(std::size(kAlwaysDrawNames) == 57);

struct SymbolImage {
  const char* name;
  int bitmap;
};

const SymbolImage kSymbolImages[] = {
    {"asymp", 202},           {"bigtriangledown", 192}, {"bigtriangleup", 191},     {"coprod", 201},
    {"doteq", 183},           {"flat", 203},            {"frown", 200},             {"gg", 197},
    {"hbar", 176},            {"hookleftarrow", 181},   {"hookrightarrow", 160},    {"imath", 195},
    {"leadsto", 190},         {"leftharpoondown", 188}, {"leftharpoonup", 187},     {"lhd", 193},
    {"ll", 196},              {"longmapsto", 189},      {"mapsto", 161},            {"models", 198},
    {"mp", 175},              {"natural", 162},         {"oint", 167},              {"parallel", 164},
    {"rightharpoondown", 186}, {"rightharpoonup", 185}, {"rhd", 194},               {"rightleftharpoons", 184},
    {"simeq", 168},           {"smile", 199},           {"triangleleft", 193},      {"triangleright", 194},
    {"updownarrow", 165},     {"Updownarrow", 166},     {"varrho", 177},            {"vartheta", 182},
    {"Vert", 164},            {"wr", 163}};
static_assert(std::size(kSymbolImages) == 38);

const char* const kInertNames[] = {
    "DeclareMathOperator", "ProvidesFeature", "addtocounter", "allowbreak", "and", "author", "beginsloppypar",
    "begintitlepage", "bibliographystyle", "boldmath", "break", "brokenpenalty", "bye", "caption",
    "cleardoublepage", "clearpage", "cline", "clubpenalty", "date", "definecolor", "displaywidowpenalty",
    "documentclass", "documentstyle", "end", "enddocument", "endsloppypar", "endtitlepage", "floatingpenalty",
    "fontencoding", "fontfamily", "fontseries", "fontshape", "fontsize", "footnotetext", "frenchspacing", "fussy",
    "goodbreak", "hline", "hyphenation", "interlinepenalty", "let", "linebreak", "looseness", "maketitle",
    "markboth", "markright", "newblock", "newcounter", "newif", "newline", "newQuorvexPrimitive", "newtheorem",
    "noalign", "nocite", "nocorr", "nofrenchspacing", "noindent", "nolinebreak", "nomargins", "nonumber",
    "nopagebreak", "nopagenumbers", "null", "pagebreak", "par", "postdisplaypenalty", "predisplaypenalty",
    "protect", "putat", "raggedbottom", "refstepcounter", "relax", "rgb", "selectfont", "setcounter", "setstyle",
    "sloppy", "special", "stepcounter", "quorvexfalse", "quorvextrue", "typeout", "unboldmath", "usefont",
    "usepackage", "value", "widowpenalty"};
static_assert(std::size(kInertNames) == 87);

// Names the reader turns into line-break nodes: they get the empty
// routines, but the DOM makes their nodes as "line-break", not as
// control-sequence nodes of these names.
bool IsLineBreakName(const char* name) { return !std::strcmp(name, "break") || !std::strcmp(name, "newline"); }

}  // namespace

TFmtNode* ArgumentAt(TFmtNode* node, int index) {
  auto* element = node ? CheckedCast<TFmtElementNode>(node) : nullptr;
  return element && index >= 0 ? element->ItemAt(index) : nullptr;
}

void CopyFirstArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyExtentOf(node, CheckedArgument(node, argumentCount, 0), context);
}

void CopyLastArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyExtentOf(node, CheckedArgument(node, argumentCount, argumentCount - 1), context);
}

void DrawFirstArgument(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DrawAtNode(node, CheckedArgument(node, argumentCount, 0), context);
}

void DrawLastArgument(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DrawAtNode(node, CheckedArgument(node, argumentCount, argumentCount - 1), context);
}

void BeginGroupRoutine(TFmtNode*, int, TFmtContext* context) { context->PushGroup(); }

void EndGroupRoutine(TFmtNode*, int, TFmtContext* context) { context->PopGroup(0); }

void EmptyRoutine(TFmtNode*, int, TFmtContext*) {}

const char* GetArgumentSymbol(TFmtNode* node) {
  if (!node) return nullptr;
  CString text;
  node->GetText(text);
  return text.IsEmpty() ? nullptr : InternSymbol(text);
}

int BoxGap() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? MulDiv(preferences->GetUnitsPerPoint(), preferences->GetTextSize(), 5) : 0;
}

void MinimalDeviceOffset(POINT* point, int dx, int dy, TFmtContext* context) {
  if (!point || !context) return;
  if (context->IsPrinting()) {
    TFontPreferences* preferences = GetFontPreferences();
    const int t = preferences ? preferences->GetLineThickness() : 1;
    point->x += dx * t;
    point->y -= dy * t;
    return;
  }
  constexpr int kLargestStep = 1000;
  for (;;) {
    POINT moved = *point;
    context->LPtoDP(&moved, 1);
    moved.x += dx;
    moved.y += dy;
    context->DPtoLP(&moved, 1);
    bool failed = false;
    if (dx != 0 && moved.x == point->x) {
      dx += dx > 0 ? 1 : -1;
      failed = true;
    }
    if (dy != 0 && moved.y == point->y) {
      dy += dy > 0 ? 1 : -1;
      failed = true;
    }
    if (!failed) {
      *point = moved;
      return;
    }
    if (std::abs(dx) > kLargestStep || std::abs(dy) > kLargestStep) return;
  }
}

namespace {

TSymbolImageMaker g_symbolImageMaker = nullptr;

}  // namespace

void SetSymbolImageMaker(TSymbolImageMaker maker) {
  qv::RegisterReset("symbol image maker", [] { g_symbolImageMaker = nullptr; });
  g_symbolImageMaker = maker;
}

TFmtNode* NewSymbolImageNode(int number) { return g_symbolImageMaker ? g_symbolImageMaker(number) : nullptr; }

int GetSymbolImageNumber(const char* name) {
  auto* image = name ? dynamic_cast<TIntegerProperty*>(::GetSymbolProperty(name, g_symSYMBOLIMAGE)) : nullptr;
  return image ? image->m_value : 0;
}

void RegisterFormatExtentAndDraw() {
  RegisterExtentAndDraw("phantom", CopyFirstArgumentExtent, EmptyRoutine);
  RegisterExtentAndDraw("hphantom", HphantomExtent, EmptyRoutine);
  RegisterExtentAndDraw("vphantom", VphantomExtent, EmptyRoutine);
  RegisterExtentAndDraw("smash", SmashExtent, DrawLastArgument);
  RegisterExtentAndDraw("lefteqn", ZeroWidthFirstArgumentExtent, DrawFirstArgument);
  RegisterExtentAndDraw("llap", ZeroWidthFirstArgumentExtent, LlapDraw);
  RegisterExtentAndDraw("rlap", ZeroWidthFirstArgumentExtent, DrawFirstArgument);
  RegisterExtentAndDraw("strut", StrutExtent, EmptyRoutine);
  RegisterExtentAndDraw("mathstrut", MathStrutExtent, EmptyRoutine);
  RegisterExtentAndDraw(g_symSECRETSTRUT, MathStrutExtent, EmptyRoutine);
  // \today holds the date text the reader made.
  RegisterExtentAndDraw("today", CopyFirstArgumentExtent, DrawFirstArgument);
  // The actions show their last argument; the node answers the status and
  // tooltip texts itself.
  for (const char* name : {"statusLineAction", "tipStatusAction", "toolTipAction"})
    RegisterExtentAndDraw(name, CopyLastArgumentExtent, DrawLastArgument);
  // Groups open and close a scope of the format state at layout and at
  // drawing alike.
  for (const char* name : {"bgroup", "begingroup", "_BEGINGROUP"})
    RegisterExtentAndDraw(name, BeginGroupRoutine, BeginGroupRoutine);
  for (const char* name : {"egroup", "endgroup", "_ENDGROUP"}) RegisterExtentAndDraw(name, EndGroupRoutine, EndGroupRoutine);
  // \nocaret acts when it is read.
  RegisterExtentAndDraw("nocaret", EmptyRoutine, EmptyRoutine);
}

void RegisterPrimitiveNameTables() {
  for (const char* name : kAlwaysDrawNames) SetSymbolFlag(InternSymbol(name), g_symALWAYSDRAW);
  for (const SymbolImage& image : kSymbolImages)
    ::SetSymbolProperty(InternSymbol(image.name), g_symSYMBOLIMAGE, new TIntegerProperty(image.bitmap));
  for (const char* name : kInertNames) {
    if (IsLineBreakName(name))
      SetExtentAndDrawRoutines(name, EmptyRoutine, EmptyRoutine);
    else
      RegisterExtentAndDraw(name, EmptyRoutine, EmptyRoutine);
  }
  SetSymbolFlag(g_symBEGINGROUP, g_symALWAYSDRAW);
  SetSymbolFlag(g_symENDGROUP, g_symALWAYSDRAW);
}
