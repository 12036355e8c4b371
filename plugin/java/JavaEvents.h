// The events the plug-in view sends to the Java listeners of its instance:
// mouse, mouse motion, keys, focus and the end of the instance. An event is
// sent only when the browser offers Java and a peer for the instance and a
// listener of every event or of its kind is counted. Node lists made for an
// event live until the view sends its next event (or ends); their ids then
// name nothing.
#pragma once

#include "platform/wintypes.h"
#include "plugin/java/JavaBinding.h"

class CQuorvexPlugInView;

namespace java {

// Which button an event is about; kMotion for moves.
enum class TButton { kLeft, kRight, kMiddle, kMotion };

// Java's mouse modifiers from the Windows key flags: the event's own button
// always, the other buttons held, Ctrl 2 and Shift 1.
int MouseModifiers(UINT keyFlags, TButton button);
// 8 (Java's Alt) when the key message's flags have the Alt bit (0x2000).
int KeyModifiers(UINT messageFlags);
// The Java key code of a Windows virtual key; 0 for keys Java has none for.
int VirtualKeyToJavaKey(UINT virtualKey);

// True when a listener of the event is counted for the view's instance.
bool Hears(CQuorvexPlugInView* view, TEventMethod event);

// Sends the event with the values after the three strings (none for focus
// and instance events). True when it was sent.
bool SendEvent(CQuorvexPlugInView* view, TEventMethod event, const int* values, int count);

}  // namespace java
