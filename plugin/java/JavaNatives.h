// The plug-in-level natives of the plug-in's Java class: event switches,
// listener counts, the document read from and written as text, measuring,
// and add-ins driven from the page. Each runs in the natives' frame
// (plugin/java/JavaBinding.h) with the caller's plug-in document.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/AddInInstances.h"
#include "plugin/java/JavaBinding.h"

class CAddIn;
class CQuorvexPlugInDocument;
class CQuorvexPlugInView;

namespace java {

// Status codes of the add-in natives.
constexpr jint kAddInSuccess = 800;
constexpr jint kAddInFailure = 801;
constexpr jint kAddInNone = 802;
constexpr jint kAddInNotLoaded = 803;

// An add-in instance made from Java: kind 2, bound to the document; its
// number for Java is an id given once in the process, never its address.
// It belongs to the load of the add-in that made it: once the add-in is
// unloaded, even if loaded again since, the instance is no longer the
// add-in's and is neither evaluated nor ended there.
class TJavaAddInInstance : public TAddInInstanceRecord {
 public:
  TJavaAddInInstance(std::string mimeType, CAddIn* addIn, CQuorvexPlugInDocument* document);
  // Ends the instance in the add-in (destroyInstance) when the load that
  // made it is still there, whether Java ends it or the view ends.
  ~TJavaAddInInstance() override;
  // Asks the add-in for the instance; false when it refused.
  bool Make();
  jint GetNumber() const { return number_; }
  const std::string& GetMimeType() const { return mimeType_; }
  // The add-in, while the load that made the instance lasts; else null.
  CAddIn* LiveAddIn() const;

 private:
  std::string mimeType_;
  CAddIn* addIn_;
  unsigned load_ = 0;
  bool made_ = false;
  jint number_;
};

// The view's record of its Java listeners and add-in instances.
struct TJavaListeners {
  enum Kind { kAll, kInstance, kMouse, kMouseMotion, kKey, kFocus, kKindCount };
  int counts[kKindCount] = {};
  // Newest first.
  std::list<std::unique_ptr<TJavaAddInInstance>> addIns;
  // The ids of the node lists made for the last event.
  std::vector<uint32_t> eventLists;
  // The pointer moved inside the window since it last entered.
  bool pointerInside = false;
};

// Java's end of an add-in instance: the record leaves the list (its number
// is no longer found) and ends, at once or, while the add-in runs a call
// with its header, when that call returns.
void EndAddInInstance(TJavaListeners& listeners, TJavaAddInInstance* record);
// Every instance of the list, newest first.
void EndAddInInstances(TJavaListeners& listeners);

// What a plug-in-level native works on.
struct TPlugInCall {
  JRIEnv* env;
  CQuorvexPlugInDocument* document;
  CQuorvexPlugInView* view;  // null while the instance has none
};

template <class R, class F>
R PlugInNative(JRIEnv* env, jref self, F&& body) noexcept;

// What the reloading and measuring natives do with the text they read
// from Java: the document read again from the text (TeX, or MathML), and
// its size as the window shows it in device pixels (a null text measures
// the document as it stands).
enum class TMeasure { kWidth, kHeight, kDepth };
void ReloadFromText(TPlugInCall& call, const std::string& text, bool mathML);
jint MeasureText(TPlugInCall& call, const std::string* text, bool mathML, TMeasure what);

// The add-in natives on the texts Java passed (what the natives below do
// once the strings are read). A page whose document is not a local file
// drives an engine only as the reader's permission says (MayDriveEngine):
// refused, a call answers its failure and no add-in code runs. A shutdown
// never unloads an add-in that another document holds an instance of, and
// one asked for inside the add-in's own call waits until that returns.
jint AddInInitialize(TPlugInCall& call, const std::string& mimeType);
jint AddInShutdown(TPlugInCall& call, const std::string& mimeType);
jint AddInEvaluate(TPlugInCall& call, const std::string& mimeType, const std::string& data);
// False (and no answer) when the call failed.
bool AddInBlockingEvaluate(TPlugInCall& call, const std::string& mimeType, const std::string& data,
                           std::string* answer);
bool AddInBlockingEvaluateInstance(TPlugInCall& call, jint number, const std::string& mimeType,
                                   const std::string& data, std::string* answer);
jint AddInNewInstance(TPlugInCall& call, const std::string& mimeType);
jint AddInDestroyInstance(TPlugInCall& call, jint number);

// The natives, named as in the Java class.
void disableEvents(TPlugInCall& call, TValue mask);
void enableEvents(TPlugInCall& call, TValue mask);
jref getTeXString(TPlugInCall& call);
void reloadFromTeXString(TPlugInCall& call, TValue text);
jref getMMLString(TPlugInCall& call);
void reloadFromMMLString(TPlugInCall& call, TValue text);
jint getWidthFromMMLString(TPlugInCall& call, TValue text);
jint getHeightFromMMLString(TPlugInCall& call, TValue text);
jint getDepthFromMMLString(TPlugInCall& call, TValue text);
jint getWidthFromTeXString(TPlugInCall& call, TValue text);
jint getHeightFromTeXString(TPlugInCall& call, TValue text);
jint getDepthFromTeXString(TPlugInCall& call, TValue text);
jint getHeightFromTeXStringAndWidth(TPlugInCall& call, TValue text, TValue width);
void writeStringToFile(TPlugInCall& call, TValue name, TValue text);
jint addInInitialize(TPlugInCall& call, TValue mimeType);
jint addInShutdown(TPlugInCall& call, TValue mimeType);
jint addInEvaluate(TPlugInCall& call, TValue mimeType, TValue data);
jref addInBlockingEvaluate(TPlugInCall& call, TValue mimeType, TValue data);
jint addInEvaluateInstance(TPlugInCall& call, TValue number, TValue mimeType, TValue data);
jref addInBlockingEvaluateInstance(TPlugInCall& call, TValue number, TValue mimeType, TValue data);
jint addInNewInstance(TPlugInCall& call, TValue mimeType);
jint addInDestroyInstance(TPlugInCall& call, TValue number);
void setQuorvListenerCount(TPlugInCall& call, TValue count);
void setInstanceListenerCount(TPlugInCall& call, TValue count);
void setMouseListenerCount(TPlugInCall& call, TValue count);
void setMouseMotionListenerCount(TPlugInCall& call, TValue count);
void setKeyListenerCount(TPlugInCall& call, TValue count);
void setFocusListenerCount(TPlugInCall& call, TValue count);

// The widest window the measuring call gives the view.
constexpr int kMaxMeasuringWidth = 16384;

// The text of a blocking evaluation's buffer: to its first zero or its end.
std::string BufferText(const char* buffer, size_t size);

CQuorvexPlugInView* ViewOf(CQuorvexPlugInDocument* document);

template <class R, class F>
R PlugInNative(JRIEnv* env, jref self, F&& body) noexcept {
  return RunNative<R>(env, self, [&](CQuorvexPlugInDocument* document) -> R {
    TPlugInCall call{env, document, ViewOf(document)};
    return body(call);
  });
}

}  // namespace java
