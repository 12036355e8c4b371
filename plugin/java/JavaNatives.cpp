/*
 * Does the work behind the plug-in class's native methods: writing the document out as TeX or
 * MathML, reloading and measuring it, driving add-in engines, and storing listener counts and
 * event switches. The functions with lower-case names take Java values, convert the strings and
 * pass them to shared helpers or to capitalised functions that work on C++ strings. Engine
 * instances made by a page are owned by a list in the view's listener record, and Java knows them
 * only by number. Loading an engine, shutting it down or giving it data first depends on what the
 * document's base URL may do.
 */
#include "plugin/java/JavaNatives.h"

#include <atomic>
#include <cstring>

#include "core/HostServices.h"
#include "format/TFontPreferences.h"
#include "format/TFmtNode.h"
#include "interactive/ExecutionPermission.h"
#include "mathml/MathMLEntities.h"
#include "plugin/hosts/AddInHost.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace java {

namespace {

// Shared by the whole process, so two views do not hand out the same number. It starts at 1, which
// keeps early numbers apart from the -1 that reports failure.
std::atomic<jint> g_nextAddInNumber{1};

// The flag lets a caller tell a string that could not be read from one that is merely empty.
std::string Text(TPlugInCall& call, TValue value, bool* present = nullptr) {
  std::string text;
  const bool got = JRI_GetStringPlatformChars(call.env, value.string, &text);
  if (present) *present = got;
  return text;
}

jref NewString(TPlugInCall& call, const CString& text) {
  const std::string bytes = text.str();
  return JRI_NewStringPlatform(call.env, bytes.data(), bytes.size());
}

// Null when there is no document or no tree yet; callers turn that into 0 or null.
TFmtNode* RootOf(CQuorvexPlugInDocument* document) {
  return document && document->GetTree() ? document->GetTree()->GetRootNode() : nullptr;
}

}  // namespace

// The document read again from text: the text replaces whatever file or
// text it came from, so reloading and measuring show the text.
void ReloadFromText(TPlugInCall& call, const std::string& text, bool mathML) {
  // The file name and the other kind of text are emptied as well, so that just one source is left
  // when the document loads.
  call.document->SetFileName(nullptr);
  if (mathML) {
    call.document->SetInlineTeX("");
    call.document->SetInlineMathML(text.c_str());
  } else {
    call.document->SetInlineMathML("");
    call.document->SetInlineTeX(text.c_str());
  }
  // The loaded mark has to be cleared before the load, so that the document does not count as
  // loaded already.
  call.document->SetLoaded(0);
  call.document->LoadDocument();
  if (call.view && call.view->m_hWnd) call.view->Invalidate(TRUE);
}

// Answers in device units, or 0 without a view or a tree. A null text measures the document as it
// stands. A given text is not measured on the side: it replaces the document and stays there
// afterwards.
jint MeasureText(TPlugInCall& call, const std::string* text, bool mathML, TMeasure what) {
  if (!call.view) return 0;
  if (text) ReloadFromText(call, *text, mathML);
  TFmtNode* root = RootOf(call.document);
  if (!root) return 0;
  // Laid out as for the window, so the extent is the one the window shows.
  call.view->UpdateScrollSizes(nullptr);
  // Width and height include the page margin on both sides, depth does not. With margin 100, width
  // 1000, height 300 and depth 50 the logical results are 1200, 550 and 50. The sums are made in
  // 64 bits so that large extents cannot overflow before they are cut to int.
  const TFmtExtent& extent = root->GetExtent();
  const int margin = GetFontPreferences() ? GetFontPreferences()->GetPageMargin() : 0;
  int64_t logical = 0;
  switch (what) {
    case TMeasure::kWidth: logical = 2 * int64_t(margin) + extent.width; break;
    case TMeasure::kHeight: logical = 2 * int64_t(margin) + extent.height + extent.depth; break;
    case TMeasure::kDepth: logical = extent.depth; break;
  }
  // Whichever measure was asked for travels in cx, heights and depths included, so the answer is
  // read from cx too.
  const SIZE size = call.view->LogicalToDeviceSize(SIZE{SaturatedToInt(logical), 0});
  return size.cx;
}

namespace {

// If no string can be read the document is left alone, whereas an empty string does reload it.
void Reload(TPlugInCall& call, TValue value, bool mathML) {
  bool present = false;
  const std::string text = Text(call, value, &present);
  if (present) ReloadFromText(call, text, mathML);
}

// A string that cannot be read becomes a null text, which measures the current document instead of
// failing.
jint Measure(TPlugInCall& call, TValue value, bool mathML, TMeasure what) {
  if (!call.view) return 0;
  bool present = false;
  const std::string text = Text(call, value, &present);
  return MeasureText(call, present ? &text : nullptr, mathML, what);
}

// Searches this view's list only, so a number made in another view finds nothing. The list keeps
// ownership; the pointer is good until the record is ended.
TJavaAddInInstance* FindAddInInstance(TPlugInCall& call, jint number) {
  if (!call.view) return nullptr;
  for (auto& record : call.view->JavaListeners().addIns)
    if (record->GetNumber() == number) return record.get();
  return nullptr;
}

// Any result but 0 from the engine is a failure and leaves the answer untouched. The buffer is
// zeroed first, so whatever the engine does not write reads as the end of the text. An answer
// holds at most 999 bytes.
bool BlockingEvaluate(QAInstance* instance, CAddIn* addIn, const std::string& mimeType, const std::string& data,
                      std::string* answer) {
  char buffer[999];
  std::memset(buffer, 0, sizeof buffer);
  if (addIn->BlockingEvaluate(instance, mimeType.c_str(), data.c_str(), buffer, int32_t(sizeof buffer)) != 0)
    return false;
  if (answer) *answer = BufferText(buffer, sizeof buffer);
  return true;
}

// Keeps failure and an empty answer apart for Java: null for the first, a string of length 0 for
// the second.
jref JavaText(TPlugInCall& call, bool made, const std::string& text) {
  return made ? JRI_NewStringPlatform(call.env, text.data(), text.size()) : nullptr;
}

// The page drives the engine with the rights of the instance's document.
bool PageMayDrive(const TPlugInCall& call, const std::string& mimeType, const char* command) {
  return MayDriveEngine(GetDocumentBaseUrl(FmtDocumentOf(call.document)), mimeType.c_str(), command);
}

// A page that drives engines only after a question or never learns nothing
// of them from its answers: one failure whether the engine is installed,
// loaded or neither, nothing loaded, and the question only where there is
// an engine to drive. False when the page may go on to the answers that
// tell those apart (its Yes, or it needs none).
bool PageRefused(const TPlugInCall& call, CAddIn* addIn, const std::string& mimeType, const char* command) {
  if (DrivesEnginesWithoutAsking(GetDocumentBaseUrl(FmtDocumentOf(call.document)))) return false;
  return !addIn || !PageMayDrive(call, mimeType, command);
}

// Replaces the stored count with Java's total; nothing is added up here. Hears reads these counts
// before each event.
void SetCount(TPlugInCall& call, TJavaListeners::Kind kind, TValue count) {
  if (call.view) call.view->JavaListeners().counts[kind] = count.number;
}

// The bits are those of AWT's event masks. A mask of 0x18 switches key and mouse button events and
// leaves focus and mouse moves as they were; bits not in the table are ignored.
void Switch(TPlugInCall& call, TValue mask, int on) {
  if (!call.view) return;
  const struct {
    int bit;
    CQuorvexPlugInView::EventSwitch which;
  } bits[] = {{0x4, CQuorvexPlugInView::kFocusEvents},
              {0x8, CQuorvexPlugInView::kKeyEvents},
              {0x10, CQuorvexPlugInView::kMouseButtonEvents},
              {0x20, CQuorvexPlugInView::kMouseMoveEvents}};
  for (const auto& b : bits)
    if (mask.number & b.bit) call.view->SetEventSwitch(b.which, on);
}

}  // namespace

// Only prepares the record and binds it to the document; the engine knows nothing of it until Make
// succeeds. The number is used up here, so a refused instance leaves a gap in the numbering.
TJavaAddInInstance::TJavaAddInInstance(std::string mimeType, CAddIn* addIn, CQuorvexPlugInDocument* document)
    : TAddInInstanceRecord(QA_INSTANCE_SCRIPT), mimeType_(std::move(mimeType)), addIn_(addIn),
      number_(g_nextAddInNumber.fetch_add(1)) {
  Bind(FmtDocumentOf(document));
}

// The two steps have different conditions. The engine is told to destroy the instance only if it
// is still in the load that made it, but the holder entry is removed as long as the manager has
// the add-in, even after a shutdown or a new load. A record whose Make failed does neither.
TJavaAddInInstance::~TJavaAddInInstance() {
  if (CAddIn* addIn = LiveAddIn()) addIn->DestroyInstance(GetHeader());
  if (made_ && GetPlugInApp().GetAddInManager().HoldsAddIn(addIn_)) addIn_->RemoveHolder(this);
}

// The load count and the holder entry are set only after the engine has accepted the instance,
// because the destructor relies on made_ to know that both exist.
bool TJavaAddInInstance::Make() {
  if (!addIn_->IsLoaded() || addIn_->NewInstance(GetHeader(), mimeType_.c_str()) != 0) return false;
  load_ = addIn_->GetLoadCount();
  made_ = true;
  addIn_->AddHolder(this);
  return true;
}

// The add-in is not owned, so the manager is asked about the pointer before anything is called
// through it. The load must match as well: an instance made when the count was 3 gives null once
// the count is 4, since the newly loaded engine never made it.
CAddIn* TJavaAddInInstance::LiveAddIn() const {
  if (!made_ || !GetPlugInApp().GetAddInManager().HoldsAddIn(addIn_)) return nullptr;
  return addIn_->IsLoaded() && addIn_->GetLoadCount() == load_ ? addIn_ : nullptr;
}

CQuorvexPlugInView* ViewOf(CQuorvexPlugInDocument* document) { return document ? document->GetView() : nullptr; }

// Does not rely on a terminator: a buffer of 999 bytes without a zero gives all 999, and one with
// a zero at index 2 gives 2 characters.
std::string BufferText(const char* buffer, size_t size) {
  const void* end = std::memchr(buffer, 0, size);
  return std::string(buffer, end ? static_cast<const char*>(end) - buffer : size);
}

// The record is moved out and erased before it is ended, so the list no longer shows it while its
// end runs. The erase invalidates the iterator, hence the immediate return. A record not in the
// list is ignored.
void EndAddInInstance(TJavaListeners& listeners, TJavaAddInInstance* record) {
  for (auto at = listeners.addIns.begin(); at != listeners.addIns.end(); ++at) {
    if (at->get() != record) continue;
    std::unique_ptr<TAddInInstanceRecord> ended = std::move(*at);
    listeners.addIns.erase(at);
    TAddInInstanceRecord::End(std::move(ended));
    return;
  }
}

// Takes the front anew each time instead of iterating, since every call removes an element.
void EndAddInInstances(TJavaListeners& listeners) {
  while (!listeners.addIns.empty()) EndAddInInstance(listeners, listeners.addIns.front().get());
}

void disableEvents(TPlugInCall& call, TValue mask) { Switch(call, mask, 0); }
void enableEvents(TPlugInCall& call, TValue mask) { Switch(call, mask, 1); }

// Null without a tree. The writer takes the column by reference, so it needs a variable that
// starts at 0.
jref getTeXString(TPlugInCall& call) {
  TFmtNode* root = RootOf(call.document);
  if (!root) return nullptr;
  CString text;
  int column = 0;
  root->WriteLaTeX(text, column);
  return NewString(call, text);
}

jref getMMLString(TPlugInCall& call) {
  // A root of any other type gives null, while a document node without a body still gives an empty
  // math element.
  auto* root = dynamic_cast<TFmtDocumentNode*>(RootOf(call.document));
  if (!root) return nullptr;
  CString text = "<!-- Generated by the Zorvik quorvex Quillora Browser -->\n<math>";
  if (TFmtNode* body = root->GetBodyNode()) body->WriteMathML(text, 0);
  text += "\n</math>";
  // The applet's page reads it with its own XML parser.
  return NewString(call, MathMLWithCharacterReferences(text));
}

void reloadFromTeXString(TPlugInCall& call, TValue text) { Reload(call, text, false); }
void reloadFromMMLString(TPlugInCall& call, TValue text) { Reload(call, text, true); }

jint getWidthFromMMLString(TPlugInCall& call, TValue text) { return Measure(call, text, true, TMeasure::kWidth); }
jint getHeightFromMMLString(TPlugInCall& call, TValue text) { return Measure(call, text, true, TMeasure::kHeight); }
jint getDepthFromMMLString(TPlugInCall& call, TValue text) { return Measure(call, text, true, TMeasure::kDepth); }
jint getWidthFromTeXString(TPlugInCall& call, TValue text) { return Measure(call, text, false, TMeasure::kWidth); }
jint getHeightFromTeXString(TPlugInCall& call, TValue text) { return Measure(call, text, false, TMeasure::kHeight); }
jint getDepthFromTeXString(TPlugInCall& call, TValue text) { return Measure(call, text, false, TMeasure::kDepth); }

// The window is resized before measuring because the layout is made for the window, and its width
// decides where the TeX breaks into lines. The new width stays after the call.
jint getHeightFromTeXStringAndWidth(TPlugInCall& call, TValue text, TValue width) {
  if (!call.view) return 0;
  // A width of 0 or less leaves the window as it is; a huge one is cut.
  if (width.number > 0 && call.view->m_hWnd) {
    // Only the width is meant to change, so the present client height is passed back in.
    RECT client{};
    call.view->GetClientRect(&client);
    const int w = width.number > kMaxMeasuringWidth ? kMaxMeasuringWidth : width.number;
    call.view->MoveWindow(0, 0, w, client.bottom - client.top, TRUE);
    call.view->UpdateWindow();
  }
  return Measure(call, text, false, TMeasure::kHeight);
}

void writeStringToFile(TPlugInCall&, TValue, TValue) {
  // The page may not write files.
}

// A page that passes the check gets distinct answers for no engine, a failed load and success. An
// engine that is already loaded counts as success and is not loaded again.
jint AddInInitialize(TPlugInCall& call, const std::string& mimeType) {
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  if (PageRefused(call, addIn, mimeType, "addInInitialize")) return kAddInFailure;
  if (!addIn) return kAddInNone;
  if (addIn->IsLoaded()) return kAddInSuccess;
  return addIn->LoadAddIn() == 0 ? kAddInSuccess : kAddInNotLoaded;
}

// With no engine, or one not loaded, there is nothing to shut down and the answer is success.
// Otherwise the shutdown is made on behalf of this document.
jint AddInShutdown(TPlugInCall& call, const std::string& mimeType) {
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  if (PageRefused(call, addIn, mimeType, "addInShutdown")) return kAddInFailure;
  if (!addIn || !addIn->IsLoaded()) return kAddInSuccess;
  return addIn->ShutdownFor(FmtDocumentOf(call.document)) == 0 ? kAddInSuccess : kAddInFailure;
}

// Runs without an instance and reports only whether the engine accepted the data. The data itself
// serves as the command in the permission check.
jint AddInEvaluate(TPlugInCall& call, const std::string& mimeType, const std::string& data) {
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  if (!addIn || !PageMayDrive(call, mimeType, data.c_str())) return kAddInFailure;
  return addIn->Evaluate(nullptr, mimeType.c_str(), data.c_str()) == 0 ? kAddInSuccess : kAddInFailure;
}

// Like AddInEvaluate, but brings back the engine's text. On false the answer has not been written.
bool AddInBlockingEvaluate(TPlugInCall& call, const std::string& mimeType, const std::string& data,
                           std::string* answer) {
  if (!call.view) return false;
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  if (!addIn || !PageMayDrive(call, mimeType, data.c_str())) return false;
  return BlockingEvaluate(nullptr, addIn, mimeType, data, answer);
}

// The MIME type is needed besides the number: it must lead to the same add-in that made the
// instance, so a number paired with another engine's type is refused.
bool AddInBlockingEvaluateInstance(TPlugInCall& call, jint number, const std::string& mimeType,
                                   const std::string& data, std::string* answer) {
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  TJavaAddInInstance* record = FindAddInInstance(call, number);
  // Only the add-in that made the instance, in the same load, gets it.
  if (!addIn || !record || record->LiveAddIn() != addIn) return false;
  if (!PageMayDrive(call, mimeType, data.c_str())) return false;
  return BlockingEvaluate(record->GetHeader(), addIn, mimeType, data, answer);
}

// Does not load the engine: AddInInitialize must have succeeded before, or the answer is -1. The
// same -1 stands for a missing view, a refused permission and an engine that declined.
jint AddInNewInstance(TPlugInCall& call, const std::string& mimeType) {
  CAddIn* addIn = GetPlugInApp().FindAddIn(mimeType.c_str());
  if (!call.view || !addIn || !addIn->IsLoaded()) return -1;
  if (!PageMayDrive(call, mimeType, "addInNewInstance")) return -1;
  auto record = std::make_unique<TJavaAddInInstance>(mimeType, addIn, call.document);
  // An instance the add-in refused is no instance: nothing keeps it.
  if (!record->Make()) return -1;
  // Read before the move below, which leaves the local pointer empty.
  const jint made = record->GetNumber();
  call.view->JavaListeners().addIns.push_front(std::move(record));
  return made;
}

// Answers 1 when an instance was ended and 0 when the number is unknown, so a second call with the
// same number gives 0. Without a view the search finds nothing, which is why the view needs no
// test of its own here.
jint AddInDestroyInstance(TPlugInCall& call, jint number) {
  TJavaAddInInstance* record = FindAddInInstance(call, number);
  if (!record) return 0;
  // The record's end ends the instance in the add-in that made it.
  EndAddInInstance(call.view->JavaListeners(), record);
  return 1;
}

jint addInInitialize(TPlugInCall& call, TValue mimeType) { return AddInInitialize(call, Text(call, mimeType)); }

jint addInShutdown(TPlugInCall& call, TValue mimeType) { return AddInShutdown(call, Text(call, mimeType)); }

jint addInEvaluate(TPlugInCall& call, TValue mimeType, TValue data) {
  return AddInEvaluate(call, Text(call, mimeType), Text(call, data));
}

// Fails for every input and reads none of its arguments; data reaches an instance through
// addInBlockingEvaluateInstance.
jint addInEvaluateInstance(TPlugInCall&, TValue, TValue, TValue) { return kAddInFailure; }

jref addInBlockingEvaluate(TPlugInCall& call, TValue mimeType, TValue data) {
  std::string answer;
  const bool made = AddInBlockingEvaluate(call, Text(call, mimeType), Text(call, data), &answer);
  return JavaText(call, made, answer);
}

// Null covers every kind of failure, from an unknown number to a refused permission; Java cannot
// tell them apart.
jref addInBlockingEvaluateInstance(TPlugInCall& call, TValue number, TValue mimeType, TValue data) {
  std::string answer;
  const bool made = AddInBlockingEvaluateInstance(call, number.number, Text(call, mimeType), Text(call, data), &answer);
  return JavaText(call, made, answer);
}

jint addInNewInstance(TPlugInCall& call, TValue mimeType) { return AddInNewInstance(call, Text(call, mimeType)); }

jint addInDestroyInstance(TPlugInCall& call, TValue number) { return AddInDestroyInstance(call, number.number); }

// This count alone opens every kind of event, as Hears accepts it in place of the event's own
// kind. The five setters after it each open one kind.
void setQuorvListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kAll, n); }
void setInstanceListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kInstance, n); }
void setMouseListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kMouse, n); }
void setMouseMotionListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kMouseMotion, n); }
void setKeyListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kKey, n); }
void setFocusListenerCount(TPlugInCall& call, TValue n) { SetCount(call, TJavaListeners::kFocus, n); }

}  // namespace java
