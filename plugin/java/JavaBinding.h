// The binding of the plug-in's Java class zorvik/quorvex/plugin/quorvexPlugin
// and of the browser's netscape/plugin/Plugin: the class references, the
// member IDs looked up once (null while unbound), the registration of the
// 110 native methods and the frame every native runs in.
//
// A native acts only for the live instance whose Java peer (the browser's
// NPN_GetJavaPeer) is the very object it was called on; any other object
// (one the page made itself, the peer of a destroyed instance) counts as
// inactive and gets 0 or null. DOM objects cross as ids of the handle
// registry; strings in the Windows code page. Natives run only on the
// thread that registered them (the browser's user-interface thread): on any
// other they throw IllegalStateException and touch nothing.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/CException.h"
#include "platform/jri.h"

class CQuorvexPlugInDocument;

extern "C" {
jref use_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env);
jref unuse_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env);
jref register_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env);
jref unregister_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env);
jref use_netscape_plugin_Plugin(JRIEnv* env);
jref unuse_netscape_plugin_Plugin(JRIEnv* env);
}

namespace java {

// The plug-in class's members in lookup order: the field, then the methods.
constexpr int kPlugInClassMembers = 139;
constexpr int kBrowserPluginMembers = 8;
// The event methods among them, in the order of the event table.
enum TEventMethod {
  kMouseClicked,
  kMouseEntered,
  kMouseExited,
  kMousePressed,
  kMouseRelease,
  kMouseMoved,
  kMouseDragged,
  kKeyPressed,
  kKeyReleased,
  kKeyTyped,
  kFocusGained,
  kFocusLost,
  kInstanceDelete,
  kEventMethodCount
};

// The member's ID; null while unbound (or when the class lacks it).
void* PlugInClassMember(int index);
void* BrowserPluginMember(int index);
JRIMethodID EventMethod(TEventMethod event);
// Member lookups made since the process started (tests: a second binding
// looks nothing up).
size_t MemberLookups();

// The registration table: 110 rows and the null row.
const JRINativeRow* NativeTable();
constexpr size_t kNativeCount = 110;

// The live plug-in document whose instance's Java peer is the object; null
// for any other object.
CQuorvexPlugInDocument* DocumentOfJavaObject(JRIEnv* env, jref object);

// Makes the calling thread the one natives run on (registration does).
void SetNativeThread();
bool OnNativeThread();

// The frame of every native: off the natives' thread it throws
// IllegalStateException; an object that is no live instance's peer
// answers R{} (0 or null); otherwise the body runs with the instance's
// document. Nothing thrown in the body leaves (R{}).
template <class R>
R Nothing() {
  if constexpr (!std::is_void_v<R>) return R{};
}

template <class R, class F>
R RunNative(JRIEnv* env, jref self, F&& body) noexcept {
  try {
    if (!OnNativeThread()) {
      JRI_ThrowNew(env, "java/lang/IllegalStateException", "a quorvex native called off the browser's thread");
      return Nothing<R>();
    }
    CQuorvexPlugInDocument* document = DocumentOfJavaObject(env, self);
    if (!document) return Nothing<R>();
    return body(document);
  } catch (...) {
    qv::DeleteCaughtException();
    return Nothing<R>();
  }
}

// A value a native was given: an int, or a Java string.
struct TValue {
  jint number = 0;
  jref string = nullptr;
};
inline TValue V(jint number) { return {number, nullptr}; }
inline TValue V(jref string) { return {0, string}; }

}  // namespace java
