/*
 * Gives commands without a node class their layout and drawing, through pairs of routines that
 * take the node, its argument count and the context. The extent routine lays out the argument and
 * sets the node's own extent from it; the draw routine places the argument anew at the node and
 * draws it, so layout has to come first. The two registration functions at the end attach these
 * routines, the always-draw flags and the symbol image numbers to the command names. Between them
 * stand shared helpers for reading arguments, finding small distances and making symbol image
 * nodes, the last through a maker that must be set beforehand.
 */
#include "format/ControlSequenceTable.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/CommandTable.h"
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
  // Both bounds are needed: routines that want the last argument pass argumentCount - 1, which is
  // -1 when the count is 0.
  if (index < 0 || index >= argumentCount) return nullptr;
  return ArgumentAt(node, index);
}

// Lays the argument out at the node's own position and takes over its whole extent. Without an
// argument the node's extent stays as it was, so callers must not count on it being cleared.
void CopyExtentOf(TFmtNode* node, TFmtNode* argument, TFmtContext* context) {
  if (!argument) return;
  argument->SetPosition(node->GetX(), node->GetY());
  node->GetExtent() = *argument->ComputeExtent(context);
}

// The position is set again here and not taken from layout, so the argument follows a node that
// has been moved since its extent was computed.
void DrawAtNode(TFmtNode* node, TFmtNode* argument, TFmtContext* context) {
  if (!argument) return;
  argument->SetPosition(node->GetX(), node->GetY());
  argument->Draw(context);
}

// ----- The phantoms, struts and overlaps. -----

void HphantomExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The content is laid out although it is not drawn, because its width is the space the node has
  // to take up.
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  // Set takes height, depth and width in that order: content 7 high, 2 deep and 10 wide leaves the
  // node with 0, 0, 10.
  node->GetExtent().Set(0, 0, content->ComputeExtent(context)->width);
}

void VphantomExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  const TFmtExtent* extent = content->ComputeExtent(context);
  // The reverse of the horizontal case: content 7 high, 2 deep and 10 wide gives 7, 2, 0, so the
  // line grows in height but nothing moves sideways.
  node->GetExtent().Set(extent->height, extent->depth, 0);
}

// \smash[t]{x} keeps the depth, \smash[b]{x} the height, \smash{x} neither.
void SmashExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The content is the last argument, whether or not an optional one is counted before it.
  TFmtNode* content = CheckedArgument(node, argumentCount, argumentCount - 1);
  if (!content) return;
  content->SetPosition(node->GetX(), node->GetY());
  // Copied by value, since the height or depth is still wanted after the node's own extent has
  // been set to zero.
  const TFmtExtent extent = *content->ComputeExtent(context);
  node->GetExtent().Set(0, 0, extent.width);
  // Only a count of 2 means that item 0 is the option; with one argument item 0 is the content
  // itself, and its text must not be taken for "t" or "b".
  if (argumentCount != 2) return;
  // With content 7 high, 2 deep and 10 wide, "t" ends as 0, 2, 10 and "b" as 7, 0, 10. A missing
  // option or any other text leaves 0, 0, 10.
  TFmtNode* which = ArgumentAt(node, 0);
  CString text;
  if (which) which->GetText(text);
  if (text == "t")
    node->GetExtent().depth = extent.depth;
  else if (text == "b")
    node->GetExtent().height = extent.height;
}

// Height and depth are the argument's, so the line still makes room for it, while what follows
// starts at the node's own x and may overlap it.
void ZeroWidthFirstArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyFirstArgumentExtent(node, argumentCount, context);
  node->GetExtent().width = 0;
}

// \llap{x}: x ends where the node begins.
void LlapDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = CheckedArgument(node, argumentCount, 0);
  if (!content) return;
  // The width is the one the content got when ZeroWidthFirstArgumentExtent laid it out; the node's
  // own width is 0 and would not do. A node at x = 100 with content 30 wide draws it from 70 to
  // 100.
  content->SetPosition(node->GetX() - content->GetExtent().width, node->GetY());
  content->Draw(context);
}

// A strut: the current font's ascent and descent with half its line gap
// on each side, no width.
void StrutExtent(TFmtNode* node, int, TFmtContext* context) {
  // Each link in this chain may be missing; without a font the node keeps the extent it had.
  TFontFamily* table = GetFontTable();
  TFontFamily* family = table ? table->GetCurrentFamily() : nullptr;
  TSizedFont* font = family ? family->GetFontAtCurrentSize(context) : nullptr;
  if (!font) return;
  // The halving is in whole units: a gap of 5 adds 2 on each side, so an ascent of 12 and a
  // descent of 4 give a height of 14 and a depth of 6.
  const int gap = font->GetLineGap();
  node->GetExtent().Set(gap / 2 + font->GetAscent(), gap / 2 + font->GetDescent(), 0);
}

// \mathstrut: the height and depth of a parenthesis, no width.
void MathStrutExtent(TFmtNode* node, int, TFmtContext* context) {
  // Measures the character in the roman font at the current size, so the strut grows and shrinks
  // with the style around it; the measured width is then dropped.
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
// Pins the length of the list, so a name added or lost by accident stops the build; change the
// number together with the list.
static_assert(std::size(kAlwaysDrawNames) == 57);

// A command name without its backslash, and the number of the image that stands for it.
struct SymbolImage {
  const char* name;
  int bitmap;
};

// Two names may share an image: "lhd" and "triangleleft" both have 193, "parallel" and "Vert" both
// 164. No entry may use 0, because GetSymbolImageNumber answers 0 for a name without an image.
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

// The inert names: read (with their arguments), laid out to nothing and
// drawn as nothing. Inert names with a reader of their own have their rows
// beside it.
const TCommandRow kInertCommands[] = {
    CommandRow("allowbreak", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("and", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("beginsloppypar", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("begintitlepage", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("bibliographystyle", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("boldmath", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("brokenpenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("bye", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("cleardoublepage", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("clearpage", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("cline", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("clubpenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("displaywidowpenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("end", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("enddocument", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("endsloppypar", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("endtitlepage", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("floatingpenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("fontencoding", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("fontfamily", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("fontseries", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("fontshape", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("fontsize", ReadAs("aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("footnotetext", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("frenchspacing", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("fussy", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("goodbreak", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("hline", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("hyphenation", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("interlinepenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("linebreak", ReadAs("o"), EmptyRoutine, EmptyRoutine),
    CommandRow("markboth", ReadAs("aa"), EmptyRoutine, EmptyRoutine),
    CommandRow("markright", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("newblock", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("newif", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("noalign", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("nocite", ReadAs("r"), EmptyRoutine, EmptyRoutine),
    CommandRow("nocorr", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("nofrenchspacing", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("noindent", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("nolinebreak", ReadAs("o"), EmptyRoutine, EmptyRoutine),
    CommandRow("nomargins", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("nonumber", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("nopagebreak", ReadAs("o"), EmptyRoutine, EmptyRoutine),
    CommandRow("nopagenumbers", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("null", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("pagebreak", ReadAs("o"), EmptyRoutine, EmptyRoutine),
    CommandRow("par", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("postdisplaypenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("predisplaypenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
    CommandRow("protect", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("putat", ReadAs("mma"), EmptyRoutine, EmptyRoutine),
    CommandRow("raggedbottom", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("relax", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("selectfont", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("sloppy", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("special", ReadAs("r"), EmptyRoutine, EmptyRoutine),
    CommandRow("quorvexfalse", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("quorvextrue", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("typeout", ReadAs("a"), EmptyRoutine, EmptyRoutine),
    CommandRow("unboldmath", kNoArguments, EmptyRoutine, EmptyRoutine),
    CommandRow("usefont", ReadAs("aaaa"), EmptyRoutine, EmptyRoutine),
    CommandRow("usepackage", ReadAs("oa"), EmptyRoutine, EmptyRoutine),
    CommandRow("widowpenalty", ReadAs("i"), EmptyRoutine, EmptyRoutine),
};


}  // namespace

// Answers null for a null node, a node that is no element and a negative index. It knows no
// argument count, so the upper end is left to ItemAt; the routines here that are given a count go
// through CheckedArgument instead.
TFmtNode* ArgumentAt(TFmtNode* node, int index) {
  auto* element = node ? CheckedCast<TFmtElementNode>(node) : nullptr;
  return element && index >= 0 ? element->ItemAt(index) : nullptr;
}

void CopyFirstArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyExtentOf(node, CheckedArgument(node, argumentCount, 0), context);
}

// For commands whose earlier arguments are data and not display: of the three arguments of
// \tipStatusAction, index 2 is laid out. DrawLastArgument has to be paired with it, so that the
// argument measured is the argument drawn.
void CopyLastArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  CopyExtentOf(node, CheckedArgument(node, argumentCount, argumentCount - 1), context);
}

void DrawFirstArgument(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DrawAtNode(node, CheckedArgument(node, argumentCount, 0), context);
}

void DrawLastArgument(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DrawAtNode(node, CheckedArgument(node, argumentCount, argumentCount - 1), context);
}

// Registered both as extent and as draw routine, so each pass opens its own scope. The pass must
// also reach the matching EndGroupRoutine, or the scope stays open for whatever comes after.
void BeginGroupRoutine(TFmtNode*, int, TFmtContext* context) { context->PushGroup(); }

void EndGroupRoutine(TFmtNode*, int, TFmtContext* context) { context->PopGroup(0); }

// Inert rows name this routine and do not pass null: with two null routines RegisterCommandRows
// would register no extent and draw for the name at all.
void EmptyRoutine(TFmtNode*, int, TFmtContext*) {}

// Turns the text of an argument into an interned name, which can be compared by pointer. A null
// node and an empty text both give null, so a caller cannot tell the two apart.
const char* GetArgumentSymbol(TFmtNode* node) {
  if (!node) return nullptr;
  CString text;
  node->GetText(text);
  return text.IsEmpty() ? nullptr : InternSymbol(text);
}

// A fifth of the text size in logical units: 20 units per point and a size of 10 give 20 * 10 / 5
// = 40. MulDiv keeps the product from overflowing and rounds to the nearest unit. Without font
// preferences the gap is 0.
int BoxGap() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? MulDiv(preferences->GetUnitsPerPoint(), preferences->GetTextSize(), 5) : 0;
}

// Moves the point by dx and dy device steps, or by the smallest larger step that shows as a change
// in logical coordinates. A positive dy goes down the page, as device coordinates do.
void MinimalDeviceOffset(POINT* point, int dx, int dy, TFmtContext* context) {
  if (!point || !context) return;
  if (context->IsPrinting()) {
    TFontPreferences* preferences = GetFontPreferences();
    // In print one step is a line's thickness, so no search is needed. Logical y grows upward
    // here, hence the minus: with a thickness of 12, a step of 1, 1 takes 100, 100 to 112, 88.
    const int t = preferences ? preferences->GetLineThickness() : 1;
    point->x += dx * t;
    point->y -= dy * t;
    return;
  }
  constexpr int kLargestStep = 1000;
  for (;;) {
    // Every try starts from the untouched point, so the steps of failed tries do not add up.
    POINT moved = *point;
    context->LPtoDP(&moved, 1);
    moved.x += dx;
    moved.y += dy;
    context->DPtoLP(&moved, 1);
    bool failed = false;
    // The way to device units and back rounds. Where one logical unit covers several pixels, a
    // step of 1 can come back to the x it started from, and then 2 is tried, or -2 for a step to
    // the left.
    if (dx != 0 && moved.x == point->x) {
      dx += dx > 0 ? 1 : -1;
      failed = true;
    }
    if (dy != 0 && moved.y == point->y) {
      dy += dy > 0 ? 1 : -1;
      failed = true;
    }
    // Both axes must have moved in the same try; one that already moves keeps its step while the
    // other grows. An axis with a step of 0 is not tested.
    if (!failed) {
      *point = moved;
      return;
    }
    // Ends the search when a mapping lets no step show, which would otherwise loop forever; the
    // point is then left as it was.
    if (std::abs(dx) > kLargestStep || std::abs(dy) > kLargestStep) return;
  }
}

namespace {

// Lets this code make image nodes without knowing their class; null until a maker is set.
TSymbolImageMaker g_symbolImageMaker = nullptr;

}  // namespace

void SetSymbolImageMaker(TSymbolImageMaker maker) {
  // The reset drops the maker, so one has to be set again afterwards before image nodes can be
  // made.
  qv::RegisterReset("symbol image maker", [] { g_symbolImageMaker = nullptr; });
  g_symbolImageMaker = maker;
}

// Null when no maker is set, so callers must be ready to do without a node.
TFmtNode* NewSymbolImageNode(int number) { return g_symbolImageMaker ? g_symbolImageMaker(number) : nullptr; }

int GetSymbolImageNumber(const char* name) {
  // The cast gives null both for a symbol without the property and for a property of another kind,
  // so either case ends as 0. Once RegisterPrimitiveNameTables has run, "hbar" gives 176.
  auto* image = name ? dynamic_cast<TIntegerProperty*>(::GetSymbolProperty(name, g_symSYMBOLIMAGE)) : nullptr;
  return image ? image->m_value : 0;
}

// The phantoms, struts and overlaps, the status-line and tooltip actions, the group brackets, \nocaret.
const TCommandRow kFormatCommands[] = {
    CommandRow("phantom", ReadAs("a"), CopyFirstArgumentExtent, EmptyRoutine, MathMLAround("mphantom")),
    CommandRow("hphantom", ReadAs("a"), HphantomExtent, EmptyRoutine, MathMLAround("mphantom")),
    CommandRow("vphantom", ReadAs("a"), VphantomExtent, EmptyRoutine, MathMLAround("mphantom")),
    CommandRow("smash", ReadAs("oa"), SmashExtent, DrawLastArgument),
    CommandRow("lefteqn", ReadAs("a"), ZeroWidthFirstArgumentExtent, DrawFirstArgument),
    CommandRow("llap", ReadAs("a"), ZeroWidthFirstArgumentExtent, LlapDraw),
    CommandRow("rlap", ReadAs("a"), ZeroWidthFirstArgumentExtent, DrawFirstArgument),
    CommandRow("strut", kNoArguments, StrutExtent, EmptyRoutine),
    CommandRow("mathstrut", kNoArguments, MathStrutExtent, EmptyRoutine),
    // The actions show their last argument; the node answers the status and
    // tooltip texts itself.
    CommandRow("statusLineAction", ReadAs("aa"), CopyLastArgumentExtent, DrawLastArgument),
    CommandRow("tipStatusAction", ReadAs("aaa"), CopyLastArgumentExtent, DrawLastArgument),
    CommandRow("toolTipAction", ReadAs("aa"), CopyLastArgumentExtent, DrawLastArgument),
    // Groups open and close a scope of the format state at layout and at
    // drawing alike.
    CommandRow("bgroup", kNoArguments, BeginGroupRoutine, BeginGroupRoutine),
    CommandRow("begingroup", kNoArguments, BeginGroupRoutine, BeginGroupRoutine),
    CommandRow("_BEGINGROUP", kNoArguments, BeginGroupRoutine, BeginGroupRoutine),
    CommandRow("egroup", kNoArguments, EndGroupRoutine, EndGroupRoutine),
    CommandRow("endgroup", kNoArguments, EndGroupRoutine, EndGroupRoutine),
    CommandRow("_ENDGROUP", kNoArguments, EndGroupRoutine, EndGroupRoutine),
    // \nocaret acts when it is read.
    CommandRow("nocaret", kNoArguments, EmptyRoutine, EmptyRoutine),
};

void RegisterFormatExtentAndDraw() {
  RegisterCommandRows(kFormatCommands);
  // This symbol takes the same extent as \mathstrut and draws nothing; it is registered through
  // its symbol variable and so has no row in the table above.
  RegisterExtentAndDraw(g_symSECRETSTRUT, MathStrutExtent, EmptyRoutine);
}

// Marks the names first and then registers the inert commands. The lists may overlap: "putat" is
// flagged to be drawn and also has an inert row, which supplies its arguments and empty routines.
void RegisterPrimitiveNameTables() {
  for (const char* name : kAlwaysDrawNames) SetSymbolFlag(InternSymbol(name), g_symALWAYSDRAW);
  for (const SymbolImage& image : kSymbolImages)
    ::SetSymbolProperty(InternSymbol(image.name), g_symSYMBOLIMAGE, new TIntegerProperty(image.bitmap));
  RegisterCommandRows(kInertCommands);
  SetSymbolFlag(g_symBEGINGROUP, g_symALWAYSDRAW);
  SetSymbolFlag(g_symENDGROUP, g_symALWAYSDRAW);
}
