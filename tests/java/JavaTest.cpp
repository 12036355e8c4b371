// The plug-in's Java class on a real Java virtual machine: qvview's browser
// side loads the built plug-in with Java offered, each instance gets its
// Java object, and the tests call the class's natives through the machine
// as the page's Java code would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/Browser.h"
#include "platform/WindowLayer.h"
#include "platform/jri.h"
#include "platform/winuser.h"

namespace {

JRIEnv* Env() { return qv::JavaEnvironment(); }

JRIMethodID Native(const char* name, const char* signature) {
  jref clazz = JRI_FindClass(Env(), "zorvik/quorvex/plugin/quorvexPlugin");
  JRIMethodID method = JRI_GetMethodID(Env(), clazz, name, signature);
  JRI_DeleteLocalRef(Env(), clazz);
  EXPECT_NE(method, nullptr) << name;
  return method;
}

// Calls a native of the plug-in's class on the object; the machine reads
// the arguments the signature names (ints, then a string where it says).
jint CallInt(jref object, const char* name, const char* signature, jint a, jint b = 0, jint c = 0) {
  const jint result = JRI_CallMethodInt(Env(), object, Native(name, signature), a, b, c);
  EXPECT_FALSE(JRI_ExceptionOccurred(Env())) << name;
  JRI_ExceptionClear(Env());
  return result;
}

jint CallIntWithString(jref object, const char* name, const char* signature, jint a, jref s) {
  const jint result = JRI_CallMethodInt(Env(), object, Native(name, signature), a, s);
  JRI_ExceptionClear(Env());
  return result;
}

jref CallObject(jref object, const char* name, const char* signature, jint a) {
  jref result = JRI_CallMethodObject(Env(), object, Native(name, signature), a);
  JRI_ExceptionClear(Env());
  return result;
}

std::string Platform(jref string) {
  std::string text;
  if (!JRI_GetStringPlatformChars(Env(), string, &text)) return "(null)";
  return text;
}

class JavaPlugIn : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_.OfferJava(Env());
    std::string error;
    ASSERT_TRUE(browser_.Load(QV_PLUGIN_LIBRARY, &error)) << error;
    ASSERT_NE(browser_.PluginFuncs().javaClass, nullptr);
  }
  qvhost::TInstance* Instance(const char* tex) {
    qvhost::TInstance* instance =
        browser_.NewInstance("application/x-tex", NP_EMBED, {{"texdata", tex}, {"name", "probe"}}, "file:///page.html");
    EXPECT_NE(instance, nullptr);
    EXPECT_NE(instance->peer, nullptr);
    return instance;
  }
  static jref Peer(qvhost::TInstance* instance) { return JRI_GetGlobalRef(Env(), instance->peer); }
  static jint Document(jref peer) { return CallInt(peer, "DOMDOMImplementation_getDocumentNode", "(I)I", 0, 0); }

  HWND Window(int width = 400, int height = 300) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvJavaTestWindow";
    RegisterClass(&wc);
    return CreateWindowEx(0, "QvJavaTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
  }
  void RunUntilIdle() {
    for (int i = 0; i < 1000; ++i)
      if (qv::PumpMessages() + browser_.AnswerRequests() == 0) break;
  }
  // An instance showing the file in a window.
  qvhost::TInstance* FileInstance(const std::string& text, HWND window) {
    const std::string path = (std::filesystem::temp_directory_path() / "qv-java-file.tex").string();
    std::ofstream(path) << text;
    qvhost::TInstance* instance = browser_.NewInstance("application/x-tex", NP_FULL, {}, "file://" + path);
    EXPECT_NE(instance, nullptr);
    browser_.SetWindow(instance, window);
    browser_.DeliverFile(instance, "file://" + path, path);
    RunUntilIdle();
    return instance;
  }
  jint CallWithText(jref peer, const char* name, const char* signature, const char* text, jint number = 0) {
    jref string = JRI_NewStringPlatform(Env(), text);
    const jint result = JRI_CallMethodInt(Env(), peer, Native(name, signature), string, number);
    EXPECT_FALSE(JRI_ExceptionOccurred(Env())) << name;
    JRI_ExceptionClear(Env());
    return result;
  }

  qvhost::TBrowser browser_;
};

TEST_F(JavaPlugIn, MeasuringAFileDocumentMeasuresTheTextAndShowsIt) {
  HWND window = Window();
  jref peer = Peer(FileInstance("wide wide wide wide wide wide wide wide", window));
  const jint width = CallWithText(peer, "getWidthFromTeXString", "(Ljava/lang/String;)I", "x");
  RunUntilIdle();
  const std::string shown = Platform(JRI_CallMethodObject(Env(), peer, Native("getTeXString", "()Ljava/lang/String;")));
  EXPECT_NE(shown.find('x'), std::string::npos) << shown;
  EXPECT_EQ(shown.find("wide"), std::string::npos) << shown;
  // The same text given inline measures the same.
  HWND other = Window();
  qvhost::TInstance* inline_ = browser_.NewInstance("application/x-tex", NP_EMBED, {{"texdata", "x"}}, "file:///page.html");
  browser_.SetWindow(inline_, other);
  RunUntilIdle();
  EXPECT_EQ(CallWithText(Peer(inline_), "getWidthFromTeXString", "(Ljava/lang/String;)I", "x"), width);
  EXPECT_GT(width, 0);
  EXPECT_LT(width, 200);
}

TEST_F(JavaPlugIn, TheMeasuringWidthIsKeptWithinBounds) {
  HWND window = Window(400, 300);
  jref peer = Peer(FileInstance("a", window));
  const char* signature = "(Ljava/lang/String;I)I";
  auto clientWidth = [&] {
    RECT r{};
    ::GetClientRect(window, &r);
    return r.right - r.left;
  };
  EXPECT_GT(CallWithText(peer, "getHeightFromTeXStringAndWidth", signature, "x", 0), 0);
  EXPECT_EQ(clientWidth(), 400);
  CallWithText(peer, "getHeightFromTeXStringAndWidth", signature, "x", -5);
  EXPECT_EQ(clientWidth(), 400);
  CallWithText(peer, "getHeightFromTeXStringAndWidth", signature, "x", 250);
  EXPECT_EQ(clientWidth(), 250);
  CallWithText(peer, "getHeightFromTeXStringAndWidth", signature, "x", 1 << 30);
  EXPECT_EQ(clientWidth(), 16384);
}

TEST_F(JavaPlugIn, MouseMovesLeaveOnlyTheLastEventsListAlive) {
  HWND window = Window();
  jref peer = Peer(FileInstance("some text to point at", window));
  jref probeClass = JRI_FindClass(Env(), "MoveProbe");
  ASSERT_NE(probeClass, nullptr);
  JRIMethodID make = JRI_GetMethodID(Env(), probeClass, "<init>", "(Lzorvik/quorvex/plugin/quorvexPlugin;)V");
  ASSERT_NE(make, nullptr);
  jref listener = JRI_NewObjectWith(Env(), probeClass, make, peer);
  ASSERT_NE(listener, nullptr);
  jref pluginClass = JRI_FindClass(Env(), "zorvik/quorvex/plugin/quorvexPlugin");
  JRI_CallMethodBoolean(Env(), peer,
                        JRI_GetMethodID(Env(), pluginClass, "addMouseMotionListener",
                                        "(Lzorvik/quorvex/awt/event/MouseMotionListener;)Z"),
                        listener);
  for (int i = 0; i < 1000; ++i) ::SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i % 50, 10 + i % 7));
  const jint count = JRI_CallMethodInt(Env(), listener, JRI_GetMethodID(Env(), probeClass, "count", "()I"));
  ASSERT_EQ(count, 1000);
  JRIMethodID item = JRI_GetMethodID(Env(), probeClass, "list", "(I)I");
  for (jint i = 0; i < count; ++i) {
    const jint list = JRI_CallMethodInt(Env(), listener, item, i);
    ASSERT_GT(list, 0);
    const jint length = CallInt(peer, "DOMNodeList_getLength", "(I)I", list);
    if (i + 1 < count)
      ASSERT_EQ(length, -4) << i;
    else
      EXPECT_GE(length, 1);
  }
}

TEST_F(JavaPlugIn, TheDocumentIsWalkedAndEditedThroughIds) {
  jref peer = Peer(Instance("a $x$ b"));
  const jint document = Document(peer);
  ASSERT_GT(document, 0);
  EXPECT_EQ(CallInt(peer, "DOMNode_getNodeType", "(I)I", document, 0), 9);
  const jint element = CallInt(peer, "DOMDocument_getDocumentElement", "(I)I", document, 0);
  ASSERT_GT(element, 0);
  EXPECT_EQ(CallInt(peer, "DOMNode_getNodeType", "(I)I", element, 0), 1);
  EXPECT_EQ(CallInt(peer, "DOMNode_getOwnerDocument", "(I)I", element, 0), document);
  // Ids that were never handed out, and negative ones, name nothing.
  for (jint forged : {999999, -7, 0x7FFFFFFF, element + 100000})
    EXPECT_EQ(CallInt(peer, "DOMNode_getNodeType", "(I)I", forged, 0), -4) << forged;
  EXPECT_EQ(CallObject(peer, "DOMNode_getNodeName", "(I)Ljava/lang/String;", 999999), nullptr);
  // A list id is no node id.
  const jint children = CallInt(peer, "DOMNode_getChildNodes", "(I)I", element, 0);
  ASSERT_GT(children, 0);
  EXPECT_EQ(CallInt(peer, "DOMNode_getNodeType", "(I)I", children, 0), -4);
  const jint length = CallInt(peer, "DOMNodeList_getLength", "(I)I", children, 0);
  EXPECT_GE(length, 1);
  // A forged reference child is refused, not taken for "none" (which would
  // move the child to the end).
  const jint first = CallInt(peer, "DOMNode_getFirstChild", "(I)I", element);
  const jint last = CallInt(peer, "DOMNode_getLastChild", "(I)I", element);
  ASSERT_GT(first, 0);
  EXPECT_EQ(CallInt(peer, "DOMNode_insertBefore", "(III)I", element, first, 999999), -4);
  EXPECT_EQ(CallInt(peer, "DOMNode_getFirstChild", "(I)I", element), first);
  EXPECT_EQ(CallInt(peer, "DOMNode_getLastChild", "(I)I", element), last);
}

TEST_F(JavaPlugIn, TextCrossesInTheWindowsCodePage) {
  jref peer = Peer(Instance("a"));
  const jint document = Document(peer);
  const char16_t units[] = u"\u00e9\u20ac\u4e00";  // é, €, and a character the code page lacks
  jref text = JRI_NewString(Env(), reinterpret_cast<const uint16_t*>(units), 3);
  const jint created = CallIntWithString(peer, "DOMDocument_createTextNode", "(ILjava/lang/String;)I", document, text);
  ASSERT_GT(created, 0);
  jref back = CallObject(peer, "DOMCharacterData_getData", "(I)Ljava/lang/String;", created);
  const std::u16string round = JRI_GetStringChars(Env(), back);
  EXPECT_EQ(round, u"\u00e9\u20ac?");
  EXPECT_EQ(Platform(back), "\xe9\x80?");
}

TEST_F(JavaPlugIn, AnotherInstancesNodeAndObjectsThatAreNoPeerAreRefused) {
  jref first = Peer(Instance("a"));
  qvhost::TInstance* second = Instance("b");
  const jint firstElement = CallInt(first, "DOMDocument_getDocumentElement", "(I)I", Document(first), 0);
  ASSERT_GT(firstElement, 0);
  EXPECT_EQ(CallInt(Peer(second), "DOMNode_getNodeType", "(I)I", firstElement, 0), -4);
  // An object the page made itself is no instance's peer.
  jref clazz = JRI_FindClass(Env(), "zorvik/quorvex/plugin/quorvexPlugin");
  jref made = JRI_NewObject(Env(), clazz);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Document(made), 0);
  // Nor is the peer of a destroyed instance, kept by the page.
  jref kept = JRI_NewGlobalRef(Env(), Peer(second));
  browser_.Destroy(second);
  EXPECT_EQ(Document(kept), 0);
  JRI_DisposeGlobalRef(Env(), kept);
}

TEST_F(JavaPlugIn, ANativeOffTheBrowsersThreadThrowsAndTouchesNothing) {
  jref peer = JRI_NewGlobalRef(Env(), Peer(Instance("a")));
  bool threw = false;
  jint answer = -1;
  std::thread other([&] {
    JRIEnv* env = qv::AttachJavaThread();
    ASSERT_NE(env, nullptr);
    jref clazz = JRI_FindClass(env, "zorvik/quorvex/plugin/quorvexPlugin");
    answer = JRI_CallMethodInt(env, peer, JRI_GetMethodID(env, clazz, "DOMDOMImplementation_getDocumentNode", "(I)I"), 0);
    threw = JRI_ExceptionOccurred(env);
    JRI_ExceptionClear(env);
    qv::DetachJavaThread();
  });
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(answer, 0);
  JRI_DisposeGlobalRef(Env(), peer);
}

}  // namespace

namespace {

TEST(JavaClass, DeclaresExactlyTheNativesTheTableRegisters) {
  jref clazz = JRI_FindClass(Env(), "NativeCount");
  ASSERT_NE(clazz, nullptr);
  jref counter = JRI_NewObject(Env(), clazz);
  ASSERT_NE(counter, nullptr);
  // Registration of the 110 rows succeeded (every row names a native of the
  // class) when the plug-in gave a class; here the class has no others.
  EXPECT_EQ(JRI_CallMethodInt(Env(), counter, JRI_GetMethodID(Env(), clazz, "count", "()I")), 110);
  JRI_DeleteLocalRef(Env(), counter);
  JRI_DeleteLocalRef(Env(), clazz);
}

}  // namespace
