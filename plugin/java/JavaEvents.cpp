/*
 * Translates Windows mouse and key input into the numbers Java's event classes use, and calls the
 * matching listener method on the instance's Java peer. The translators depend on nothing but
 * their arguments. SendEvent first asks Hears, which reads the listener counts kept in the view,
 * so an event nobody is counted for costs no Java call. It then needs an environment, a peer and a
 * bound method ID, and does its Java work inside a local reference frame.
 */
#include "plugin/java/JavaEvents.h"

#include "core/HandleRegistry.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XObject.h"
#include "platform/winuser.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"

namespace java {

namespace {

// AWT's modifier masks. Button 3 is the right button and button 2 the middle one, the reverse of
// the order many expect.
constexpr int kButton1 = 16, kButton2 = 8, kButton3 = 4, kCtrl = 2, kShift = 1;

TJavaListeners::Kind KindOf(TEventMethod event) {
  switch (event) {
    case kMouseClicked:
    case kMouseEntered:
    case kMouseExited:
    case kMousePressed:
    case kMouseRelease: return TJavaListeners::kMouse;
    case kMouseMoved:
    case kMouseDragged: return TJavaListeners::kMouseMotion;
    case kKeyPressed:
    case kKeyReleased:
    case kKeyTyped: return TJavaListeners::kKey;
    case kFocusGained:
    case kFocusLost: return TJavaListeners::kFocus;
    // kInstanceDelete lands here.
    default: return TJavaListeners::kInstance;
  }
}

}  // namespace

// The button is passed in because Windows clears its flag in the button-up message. Releasing the
// right button with Shift held gives 4 from the button and 1 from the flags, so 5.
int MouseModifiers(UINT keyFlags, TButton button) {
  int modifiers = 0;
  switch (button) {
    case TButton::kLeft: modifiers = kButton1; break;
    case TButton::kRight: modifiers = kButton3; break;
    case TButton::kMiddle: modifiers = kButton2; break;
    case TButton::kMotion: break;
  }
  if (keyFlags & MK_LBUTTON) modifiers |= kButton1;
  if (keyFlags & MK_MBUTTON) modifiers |= kButton2;
  if (keyFlags & MK_RBUTTON) modifiers |= kButton3;
  if (keyFlags & MK_CONTROL) modifiers |= kCtrl;
  if (keyFlags & MK_SHIFT) modifiers |= kShift;
  return modifiers;
}

int KeyModifiers(UINT messageFlags) { return (messageFlags & 0x2000) ? 8 : 0; }

// Codes equal in both systems pass through; the rest must be mapped because the numbers collide.
// Delete is 46 in Windows but 46 is the period in Java, so 46 becomes 127 and the period key, 190,
// becomes 46.
int VirtualKeyToJavaKey(UINT key) {
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return int(key);
  if ((key >= 32 && key <= 40) || (key >= 96 && key <= 107) || (key >= 109 && key <= 123)) return int(key);
  switch (key) {
    case 3: case 8: case 9: case 12: case 16: case 17: case 18: case 19: case 20: case 27:
    case 144: case 145: case 192: case 222:
      return int(key);
    case 13: return 10;
    case 44: return 154;
    case 45: return 155;
    case 46: return 127;
    case 91: case 92: return 157;
    case 186: return 59;
    case 187: return 61;
    case 188: return 44;
    case 189: return 45;
    case 190: return 46;
    case 191: return 47;
    case 219: return 91;
    case 220: return 92;
    case 221: return 93;
    default: return 0;
  }
}

// A null view, or a document without an instance, hears nothing. Counts come from Java unchecked,
// so zero and negative ones both mean no listener.
bool Hears(CQuorvexPlugInView* view, TEventMethod event) {
  CQuorvexPlugInDocument* document = view ? view->GetPlugInDocument() : nullptr;
  if (!document || !document->GetInstance()) return false;
  const TJavaListeners& listeners = view->JavaListeners();
  return listeners.counts[TJavaListeners::kAll] > 0 || listeners.counts[KindOf(event)] > 0;
}

bool SendEvent(CQuorvexPlugInView* view, TEventMethod event, const int* values, int count) {
  if (!Hears(view, event)) return false;
  CQuorvexPlugInDocument* document = view->GetPlugInDocument();
  JRIEnv* env = NPN_GetJavaEnv();
  jref peer = env ? NPN_GetJavaPeer(document->GetInstance()) : nullptr;
  JRIMethodID method = EventMethod(event);
  if (!peer || !method) return false;
  // The frame releases the strings made below. Once it is pushed, every path must reach the pop at
  // the end.
  if (!JRI_PushLocalFrame(env, 8)) {
    JRI_ExceptionClear(env);
    return false;
  }
  bool sent = false;
  // The end of the instance is sent only if the peer's own boolean method answers true; otherwise
  // the result stays false.
  if (event != kInstanceDelete || JRI_CallMethodBoolean(env, peer, BrowserPluginMember(5))) {
    jref name = JRI_NewStringPlatform(env, document->GetInstanceName().c_str());
    jref classes = JRI_NewStringPlatform(env, "QV_LISTENER_ALLCLASSES");
    jref objects = JRI_NewStringPlatform(env, "QV_OBJECT_ALLOBJECTS");
    int v[6] = {};
    for (int i = 0; i < count && i < 6; ++i) v[i] = values[i];
    // The count selects the argument list, so it must fit the Java method: six numbers, two, or
    // none. Any other count, such as 3, sends the strings alone.
    if (count == 6)
      JRI_CallMethodVoid(env, peer, method, name, classes, objects, v[0], v[1], v[2], v[3], v[4], v[5]);
    else if (count == 2)
      JRI_CallMethodVoid(env, peer, method, name, classes, objects, v[0], v[1]);
    else
      JRI_CallMethodVoid(env, peer, method, name, classes, objects);
    // Means that the call was made; a listener that threw still counts as sent.
    sent = true;
  }
  // A listener's exception is the listener's: it is told on standard error
  // and goes no further.
  if (JRI_ExceptionOccurred(env)) {
    JRI_ExceptionDescribe(env);
    JRI_ExceptionClear(env);
  }
  JRI_PopLocalFrame(env);
  return sent;
}

}  // namespace java
