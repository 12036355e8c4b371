/*
 * Forwards a C-style interface of opaque references and ids to JNI, and loads and starts the one
 * Java virtual machine that the process keeps. StartJavaVM records the machine and the starting
 * thread's environment behind a mutex; JavaEnvironment hands that environment out again, and
 * AttachJavaThread gets another thread one of its own. Lookups go through Cleared and answer null
 * on failure, whereas the call functions leave a Java exception pending, to be seen with
 * JRI_ExceptionOccurred and cleared before further calls. Environments are bound to their thread,
 * and local references are too.
 */
#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <mutex>
#include <vector>

#include "platform/CodePage.h"
#include "platform/jri.h"

static_assert(sizeof(jint) == sizeof(::jint) && sizeof(jbool) == sizeof(::jboolean) && sizeof(jref) == sizeof(jobject),
              "the runtime interface's types have the virtual machine's sizes");

#ifndef QV_LIBJVM
#error "QV_LIBJVM names the Java virtual machine's library of the build's JDK"
#endif

namespace {

jobject Object(jref r) { return static_cast<jobject>(r); }
jclass Class(jref r) { return static_cast<jclass>(r); }
jmethodID Method(JRIMethodID m) { return static_cast<jmethodID>(m); }

// A failed lookup raises an error in the virtual machine; the interface
// answers null instead and leaves nothing pending.
template <class T>
T Cleared(JNIEnv* env, T value) {
  // The argument is evaluated before this body runs, so the check sees the outcome of the lookup
  // written in the call. With an exception pending, the value is dropped for a null or empty one.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return T{};
  }
  return value;
}

// Both pointers are set together, under the lock, and only once creation has succeeded, so a
// non-null env implies a non-null vm.
struct Machine {
  std::mutex lock;
  JavaVM* vm = nullptr;
  // The environment of the thread that ran StartJavaVM. JNI does not let another thread use it.
  JNIEnv* env = nullptr;
};

Machine& TheMachine() {
  // Never destroyed: the machine ends with the process, and so does this.
  static Machine* machine = new Machine;
  return *machine;
}

}  // namespace

jref JRI_FindClass(JRIEnv* env, const char* name) {
  if (!env || !name) return nullptr;
  return Cleared(env, static_cast<jref>(env->FindClass(name)));
}

bool JRI_ThrowNew(JRIEnv* env, const char* className, const char* message) {
  // A null env or name also ends here as a null class, so env is not touched below. When the class
  // is missing, the lookup's own error is cleared and nothing is pending on return.
  jclass c = Class(JRI_FindClass(env, className));
  if (!c) return false;
  const bool thrown = env->ThrowNew(c, message) == 0;
  // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so the class
  // reference can be released after the throw.
  env->DeleteLocalRef(c);
  return thrown;
}

JRIGlobalRef JRI_NewGlobalRef(JRIEnv* env, jref object) {
  return env && object ? static_cast<JRIGlobalRef>(env->NewGlobalRef(Object(object))) : nullptr;
}

void JRI_DisposeGlobalRef(JRIEnv* env, JRIGlobalRef ref) {
  if (env && ref) env->DeleteGlobalRef(static_cast<jobject>(ref));
}

// A JNI global reference works wherever a local one does, so no new reference is made. The result
// lasts only as long as ref and must not go to JRI_DeleteLocalRef.
jref JRI_GetGlobalRef(JRIEnv*, JRIGlobalRef ref) { return static_cast<jref>(ref); }

void JRI_DeleteLocalRef(JRIEnv* env, jref object) {
  if (env && object) env->DeleteLocalRef(Object(object));
}

bool JRI_IsSameObject(JRIEnv* env, jref a, jref b) {
  // Two different references can name one object, so only the machine can compare them properly.
  // Without an environment, the handles themselves are compared.
  if (!env) return a == b;
  return env->IsSameObject(Object(a), Object(b)) == JNI_TRUE;
}

jref JRI_GetObjectClass(JRIEnv* env, jref object) {
  return env && object ? static_cast<jref>(env->GetObjectClass(Object(object))) : nullptr;
}

JRIMethodID JRI_GetMethodID(JRIEnv* env, jref clazz, const char* name, const char* signature) {
  if (!env || !clazz) return nullptr;
  return Cleared(env, static_cast<JRIMethodID>(env->GetMethodID(Class(clazz), name, signature)));
}

JRIMethodID JRI_GetStaticMethodID(JRIEnv* env, jref clazz, const char* name, const char* signature) {
  if (!env || !clazz) return nullptr;
  return Cleared(env, static_cast<JRIMethodID>(env->GetStaticMethodID(Class(clazz), name, signature)));
}

JRIFieldID JRI_GetFieldID(JRIEnv* env, jref clazz, const char* name, const char* signature) {
  if (!env || !clazz) return nullptr;
  return Cleared(env, static_cast<JRIFieldID>(env->GetFieldID(Class(clazz), name, signature)));
}

jbool JRI_CallMethodBoolean(JRIEnv* env, jref object, JRIMethodID method, ...) {
  // A null argument gives 0, which the caller cannot tell from a Java false. The variable
  // arguments must fit the method's signature, since nothing here checks them.
  if (!env || !object || !method) return 0;
  va_list args;
  va_start(args, method);
  const jboolean result = env->CallBooleanMethodV(Object(object), Method(method), args);
  va_end(args);
  return result;
}

jint JRI_CallMethodInt(JRIEnv* env, jref object, JRIMethodID method, ...) {
  if (!env || !object || !method) return 0;
  va_list args;
  va_start(args, method);
  // If the method throws, this value means nothing and the exception stays pending, so check
  // JRI_ExceptionOccurred before using it.
  const ::jint result = env->CallIntMethodV(Object(object), Method(method), args);
  va_end(args);
  return result;
}

jref JRI_CallMethodObject(JRIEnv* env, jref object, JRIMethodID method, ...) {
  if (!env || !object || !method) return nullptr;
  va_list args;
  va_start(args, method);
  jobject result = env->CallObjectMethodV(Object(object), Method(method), args);
  va_end(args);
  // The result is a new local reference, which the caller releases or leaves to a local frame.
  return result;
}

void JRI_CallMethodVoid(JRIEnv* env, jref object, JRIMethodID method, ...) {
  if (!env || !object || !method) return;
  va_list args;
  va_start(args, method);
  env->CallVoidMethodV(Object(object), Method(method), args);
  va_end(args);
}

void JRI_CallStaticMethodVoid(JRIEnv* env, jref clazz, JRIMethodID method, ...) {
  if (!env || !clazz || !method) return;
  va_list args;
  va_start(args, method);
  env->CallStaticVoidMethodV(Class(clazz), Method(method), args);
  va_end(args);
}

jref JRI_NewObject(JRIEnv* env, jref clazz) {
  // A class without a constructor that takes no arguments gives a null id here, which
  // JRI_NewObjectWith answers with null.
  return JRI_NewObjectWith(env, clazz, JRI_GetMethodID(env, clazz, "<init>", "()V"));
}

jref JRI_NewObjectWith(JRIEnv* env, jref clazz, JRIMethodID constructor, ...) {
  if (!env || !clazz || !constructor) return nullptr;
  va_list args;
  va_start(args, constructor);
  jobject object = env->NewObjectV(Class(clazz), Method(constructor), args);
  va_end(args);
  // Unlike the call functions, a throwing constructor leaves nothing pending: the exception is
  // printed and cleared, and the caller sees only null.
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    return nullptr;
  }
  return object;
}

void JRI_SetIntField(JRIEnv* env, jref object, JRIFieldID field, jint value) {
  if (env && object && field) env->SetIntField(Object(object), static_cast<jfieldID>(field), value);
}

jint JRI_GetIntField(JRIEnv* env, jref object, JRIFieldID field) {
  return env && object && field ? env->GetIntField(Object(object), static_cast<jfieldID>(field)) : 0;
}

bool JRI_ExceptionOccurred(JRIEnv* env) { return env && env->ExceptionCheck(); }
void JRI_ExceptionClear(JRIEnv* env) {
  if (env) env->ExceptionClear();
}
void JRI_ExceptionDescribe(JRIEnv* env) {
  // JNI's ExceptionDescribe also clears the exception it prints, so a caller that must know about
  // it asks JRI_ExceptionOccurred first.
  if (env && env->ExceptionCheck()) env->ExceptionDescribe();
}

bool JRI_RegisterNatives(JRIEnv* env, jref clazz, const JRINativeRow* table) {
  if (!env || !clazz || !table) return false;
  // The virtual machine takes name and signature apart.
  std::vector<std::string> names;
  std::vector<JNINativeMethod> methods;
  // The names are all stored before any pointer into them is taken. Growing the vector moves its
  // strings, and a short string keeps its characters inside itself, so earlier c_str() pointers
  // would dangle. A row with a null nameAndSignature ends the table.
  for (const JRINativeRow* row = table; row->nameAndSignature; ++row) names.emplace_back(row->nameAndSignature);
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t open = names[i].find('(');
    // One row without a signature refuses the whole table before anything is registered.
    if (open == std::string::npos) return false;
    // The zero ends the name: "run(I)V" reads as "run" through c_str().
    names[i][open] = '\0';
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& text = names[i];
    const char* name = text.c_str();
    // The signature points into the caller's table, whose text is still whole: for "run(I)V" the
    // name's length is 3, and offset 3 is "(I)V".
    const char* signature = table[i].nameAndSignature + std::char_traits<char>::length(name);
    methods.push_back({const_cast<char*>(name), const_cast<char*>(signature), table[i].function});
  }
  if (env->RegisterNatives(Class(clazz), methods.data(), ::jint(methods.size())) != 0) {
    env->ExceptionClear();
    return false;
  }
  return true;
}

bool JRI_UnregisterNatives(JRIEnv* env, jref clazz) {
  return env && clazz && env->UnregisterNatives(Class(clazz)) == 0;
}

jref JRI_NewStringPlatform(JRIEnv* env, const char* text, size_t length) {
  if (!env || !text) return nullptr;
  std::u16string units;
  units.reserve(length);
  // One byte gives one unit, so the string has exactly length units, zero bytes included. The
  // unsigned cast keeps bytes from 0x80 up from turning negative.
  for (size_t i = 0; i < length; ++i) units.push_back(char16_t(qv::Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
  return JRI_NewString(env, reinterpret_cast<const uint16_t*>(units.data()), units.size());
}

jref JRI_NewStringPlatform(JRIEnv* env, const char* text) {
  return text ? JRI_NewStringPlatform(env, text, std::char_traits<char>::length(text)) : nullptr;
}

bool JRI_GetStringPlatformChars(JRIEnv* env, jref string, std::string* text) {
  // Emptied before the checks, so a refused call does not leave old text behind.
  text->clear();
  if (!env || !string) return false;
  const std::u16string units = JRI_GetStringChars(env, string);
  text->reserve(units.size());
  for (char16_t unit : units) {
    const int byte = qv::UnicodeToCp1252(unit);
    // Units are converted singly, so a character held as a surrogate pair yields two bytes.
    text->push_back(byte < 0 ? '?' : char(byte));
  }
  return true;
}

jref JRI_NewString(JRIEnv* env, const uint16_t* units, size_t length) {
  // jsize is a signed 32-bit number; a greater length would not survive the cast below.
  if (!env || !units || length > size_t(INT32_MAX)) return nullptr;
  jstring s = env->NewString(reinterpret_cast<const jchar*>(units), jsize(length));
  return Cleared(env, static_cast<jref>(s));
}

std::u16string JRI_GetStringChars(JRIEnv* env, jref string) {
  if (!env || !string) return {};
  jstring s = static_cast<jstring>(Object(string));
  const jsize length = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  // Null means the machine could not provide the characters. The error is cleared and the caller
  // gets an empty string, the same as for an empty Java string.
  if (!chars) return Cleared(env, std::u16string());
  // Copied before the release, after which chars is invalid. The length is passed because JNI does
  // not promise a terminating zero.
  std::u16string units(reinterpret_cast<const char16_t*>(chars), size_t(length));
  env->ReleaseStringChars(s, chars);
  return units;
}

// Local references made after a successful push are freed together by JRI_PopLocalFrame. After
// false there is no frame to pop.
bool JRI_PushLocalFrame(JRIEnv* env, int capacity) { return env && env->PushLocalFrame(capacity) == 0; }
void JRI_PopLocalFrame(JRIEnv* env) {
  if (env) env->PopLocalFrame(nullptr);
}

namespace qv {

JRIEnv* StartJavaVM(const std::string& classPath, std::string* error) {
  Machine& machine = TheMachine();
  std::lock_guard<std::mutex> hold(machine.lock);
  // A second start returns the first environment and ignores classPath.
  if (machine.env) return machine.env;
  auto fail = [&](std::string why) -> JRIEnv* {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The plug-in never links the virtual machine: it is loaded when asked for.
  void* library = ::dlopen(QV_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
  if (!library) return fail(std::string("cannot load ") + QV_LIBJVM + ": " + ::dlerror());
  using Create = ::jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<Create>(::dlsym(library, "JNI_CreateJavaVM"));
  if (!create) return fail(std::string(QV_LIBJVM) + " has no JNI_CreateJavaVM");
  // The option below points into this string, so it must live until create returns.
  std::string path = "-Djava.class.path=" + classPath;
  // -Xrs reduces the machine's own use of signals such as SIGINT and SIGTERM, leaving them to the
  // host process.
  JavaVMOption options[] = {{const_cast<char*>(path.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_10;
  args.nOptions = 2;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK || !env)
    return fail("the Java virtual machine did not start");
  machine.vm = vm;
  machine.env = env;
  return env;
}

JRIEnv* JavaEnvironment() {
  Machine& machine = TheMachine();
  std::lock_guard<std::mutex> hold(machine.lock);
  return machine.env;
}

JRIEnv* AttachJavaThread() {
  JavaVM* vm = nullptr;
  {
    Machine& machine = TheMachine();
    std::lock_guard<std::mutex> hold(machine.lock);
    // The lock covers only the copy, so a slow attach does not hold up other threads.
    vm = machine.vm;
  }
  JNIEnv* env = nullptr;
  // Attaching an already attached thread just yields its environment. A native thread attached
  // here must call DetachJavaThread before it ends.
  if (!vm || vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

void DetachJavaThread() {
  Machine& machine = TheMachine();
  JavaVM* vm = nullptr;
  {
    std::lock_guard<std::mutex> hold(machine.lock);
    vm = machine.vm;
  }
  if (vm) vm->DetachCurrentThread();
}

}  // namespace qv
