// The Java runtime interface the plug-in's Java binding uses, over the
// standard native interface of a Java virtual machine. `JRIEnv*` is the
// environment pointer the virtual machine hands every native method, and
// `jref`, `jint` and `jbool` have the sizes of its object references,
// ints and booleans, so a native method written against this header is
// what the virtual machine calls. Only the platform layer sees the virtual
// machine's own header.
//
// Strings cross in the Windows code page: Java text becomes Windows-1252
// (a character the code page lacks becomes '?') and Windows-1252 text
// becomes Java text character by character; the Java string is always
// released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/npapi.h"

typedef int32_t jint;
typedef uint8_t jbool;
// A field or method of a class; null when it could not be found.
typedef void* JRIFieldID;
typedef void* JRIMethodID;

// One row of a native registration table: the method's name directly
// followed by its signature ("DOMNode_insertBefore(III)I"), and the
// address of the native. A table ends with a row of two nulls.
struct JRINativeRow {
  const char* nameAndSignature;
  void* function;
};

// Classes and references. Every lookup that fails leaves no exception
// pending (it is cleared) and answers null.
jref JRI_FindClass(JRIEnv* env, const char* name);
// Throws a new exception of the class with the message; false when the
// class cannot be found.
bool JRI_ThrowNew(JRIEnv* env, const char* className, const char* message);
JRIGlobalRef JRI_NewGlobalRef(JRIEnv* env, jref object);
void JRI_DisposeGlobalRef(JRIEnv* env, JRIGlobalRef ref);
// The object of a global reference (usable as a reference in calls).
jref JRI_GetGlobalRef(JRIEnv* env, JRIGlobalRef ref);
void JRI_DeleteLocalRef(JRIEnv* env, jref object);
bool JRI_IsSameObject(JRIEnv* env, jref a, jref b);
// The class of an object.
jref JRI_GetObjectClass(JRIEnv* env, jref object);

JRIMethodID JRI_GetMethodID(JRIEnv* env, jref clazz, const char* name, const char* signature);
JRIMethodID JRI_GetStaticMethodID(JRIEnv* env, jref clazz, const char* name, const char* signature);
JRIFieldID JRI_GetFieldID(JRIEnv* env, jref clazz, const char* name, const char* signature);

// Calls of instance methods with int and object arguments. An exception
// the call raises stays pending: the caller decides (JRI_ExceptionClear).
// A null method answers false or 0 and calls nothing.
jbool JRI_CallMethodBoolean(JRIEnv* env, jref object, JRIMethodID method, ...);
jint JRI_CallMethodInt(JRIEnv* env, jref object, JRIMethodID method, ...);
jref JRI_CallMethodObject(JRIEnv* env, jref object, JRIMethodID method, ...);
void JRI_CallMethodVoid(JRIEnv* env, jref object, JRIMethodID method, ...);
void JRI_CallStaticMethodVoid(JRIEnv* env, jref clazz, JRIMethodID method, ...);
// A new object of the class through its constructor "()V"; null on failure.
jref JRI_NewObject(JRIEnv* env, jref clazz);
// A new object through the constructor given, with its arguments.
jref JRI_NewObjectWith(JRIEnv* env, jref clazz, JRIMethodID constructor, ...);
void JRI_SetIntField(JRIEnv* env, jref object, JRIFieldID field, jint value);
jint JRI_GetIntField(JRIEnv* env, jref object, JRIFieldID field);

// True when an exception is pending; *Clear clears it, *Describe prints it
// on standard error first.
bool JRI_ExceptionOccurred(JRIEnv* env);
void JRI_ExceptionClear(JRIEnv* env);
void JRI_ExceptionDescribe(JRIEnv* env);

// Registers the rows of the table, up to its null row, for the class;
// false when any row is refused (the exception is cleared).
bool JRI_RegisterNatives(JRIEnv* env, jref clazz, const JRINativeRow* table);
bool JRI_UnregisterNatives(JRIEnv* env, jref clazz);

// Strings in the Windows code page (see above). A null text gives a null
// reference; a null string gives false and leaves *text empty.
jref JRI_NewStringPlatform(JRIEnv* env, const char* text, size_t length);
jref JRI_NewStringPlatform(JRIEnv* env, const char* text);
bool JRI_GetStringPlatformChars(JRIEnv* env, jref string, std::string* text);
// A Java string from UTF-16 units and back (tests and the host's probes).
jref JRI_NewString(JRIEnv* env, const uint16_t* units, size_t length);
std::u16string JRI_GetStringChars(JRIEnv* env, jref string);

// Local references made by the calls between a push and its pop are
// released by the pop (code that calls Java outside a native method).
bool JRI_PushLocalFrame(JRIEnv* env, int capacity);
void JRI_PopLocalFrame(JRIEnv* env);

namespace qv {

// Starts the Java virtual machine of the build's Java development kit, once
// a process, with the class path (folders and jars separated by ':') and
// signal handling left to the process (-Xrs), and answers the starting
// thread's environment. Later calls answer the same environment (the class
// path of the first call stays). Null with a reason when the library cannot
// be loaded or the machine does not start. The machine ends with the
// process.
JRIEnv* StartJavaVM(const std::string& classPath, std::string* error = nullptr);
// The environment of the thread that started the machine; null before.
JRIEnv* JavaEnvironment();
// Attaches the calling thread to the started machine (its environment;
// null when none runs) and detaches it again.
JRIEnv* AttachJavaThread();
void DetachJavaThread();

}  // namespace qv
