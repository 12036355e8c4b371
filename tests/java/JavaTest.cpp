// The plug-in's Java class on a real Java virtual machine: qvview's browser
// side loads the built plug-in with Java offered, each instance gets its
// Java object, and the tests call the class's natives through the machine
// as the page's Java code would.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/Browser.h"
#include "platform/DialogDriver.h"
#include "platform/Profile.h"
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

// A text node appended to a list made from TeX stays the node its id
// names: the id the append answers reads as that text, in that list,
// before and after the document is laid out again (listing the list's
// children once deleted the text under its id).
TEST_F(JavaPlugIn, AnAppendedTextKeepsTheIdTheAppendAnswers) {
  jref peer = Peer(Instance("Some \\emph{text} here."));
  const jint document = Document(peer);
  ASSERT_GT(document, 0);
  const jint made = CallIntWithString(peer, "QVDocument_createFromTexString", "(ILjava/lang/String;)I", document,
                                      JRI_NewStringPlatform(Env(), "Appended \\textbf{words}."));
  ASSERT_GT(made, 0);
  const jint text = CallIntWithString(peer, "DOMDocument_createTextNode", "(ILjava/lang/String;)I", document,
                                      JRI_NewStringPlatform(Env(), "more"));
  ASSERT_GT(text, 0);
  const jint appended = CallInt(peer, "DOMNode_appendChild", "(II)I", made, text);
  EXPECT_EQ(appended, text);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after the layout" : "after the append");
    EXPECT_EQ(Platform(CallObject(peer, "DOMNode_getNodeName", "(I)Ljava/lang/String;", appended)), "#text");
    EXPECT_EQ(Platform(CallObject(peer, "DOMCharacterData_getData", "(I)Ljava/lang/String;", appended)), "more");
    EXPECT_EQ(CallInt(peer, "DOMNode_getParentNode", "(I)I", appended), made);
    EXPECT_EQ(CallInt(peer, "DOMNode_getLastChild", "(I)I", made), appended);
    if (pass == 0) ASSERT_GE(CallInt(peer, "QVDocument_recomposeAndRedraw", "(I)I", document), 0);
  }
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

// With every event switch off, clicks and drags reach only Java: the
// selection made before stays as it was. With them on, the same drag
// changes it.
TEST_F(JavaPlugIn, WithEveryEventSwitchOffTheSelectionStaysAsItWas) {
  HWND window = Window();
  jref peer = Peer(FileInstance("words to select with the mouse and more words after them", window));
  jref probeClass = JRI_FindClass(Env(), "SelectionProbe");
  ASSERT_NE(probeClass, nullptr);
  jref probe = JRI_NewObjectWith(
      Env(), probeClass, JRI_GetMethodID(Env(), probeClass, "<init>", "(Lzorvik/quorvex/plugin/quorvexPlugin;)V"), peer);
  ASSERT_NE(probe, nullptr);
  JRIMethodID selection = JRI_GetMethodID(Env(), probeClass, "selection", "()I");
  JRIMethodID releases = JRI_GetMethodID(Env(), probeClass, "releases", "()I");
  auto drag = [&](int from, int to, int y) {
    ::SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
    for (int x = from; x <= to; x += 10) ::SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    RunUntilIdle();
  };
  // The selection's nodes, as the release reported them.
  auto selected = [&] {
    const jint list = JRI_CallMethodInt(Env(), probe, selection);
    std::vector<jint> nodes;
    const jint length = list > 0 ? CallInt(peer, "DOMNodeList_getLength", "(I)I", list) : 0;
    for (jint i = 0; i < length; ++i) nodes.push_back(CallInt(peer, "DOMNodeList_item", "(II)I", list, i));
    return nodes;
  };
  drag(30, 200, 20);
  ASSERT_EQ(JRI_CallMethodInt(Env(), probe, releases), 1);
  const std::vector<jint> before = selected();
  ASSERT_FALSE(before.empty());
  JRI_CallMethodVoid(Env(), peer, Native("disableEvents", "(I)V"), jint(0x3C));
  drag(30, 390, 36);
  drag(30, 30, 20);
  ::SendMessage(window, WM_KEYDOWN, VK_END, 0);
  ::SendMessage(window, WM_KEYUP, VK_END, 0);
  RunUntilIdle();
  EXPECT_EQ(JRI_CallMethodInt(Env(), probe, releases), 3);  // Java heard every release
  EXPECT_EQ(selected(), before);
  // Switched on again, a click on another word changes the selection.
  JRI_CallMethodVoid(Env(), peer, Native("enableEvents", "(I)V"), jint(0x3C));
  drag(30, 30, 36);
  EXPECT_NE(selected(), before);
}

// The add-in natives against the recording test add-in in the add-in
// folder the test program names to the plug-in: loading, instances bound to the document and numbered by
// ids, evaluation, and the instance's end.
class JavaAddIns : public JavaPlugIn {
 protected:
  static constexpr const char* kType = "application/x-qa-test";
  // What the add-in recorded in its current load.
  static std::string Log(const char* path = QV_JAVA_ADDIN) {
    void* module = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!module) return "(not loaded)";
    auto log = reinterpret_cast<const char* (*)()>(::dlsym(module, "QATest_Log"));
    const std::string text = log ? log() : "";
    ::dlclose(module);
    return text;
  }
  static int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  static jref Text(const char* text) { return JRI_NewStringPlatform(Env(), text); }
  // A native answering an int, called with the arguments given.
  template <class... A>
  static jint Int(jref peer, const char* name, const char* signature, A... arguments) {
    const jint answer = JRI_CallMethodInt(Env(), peer, Native(name, signature), arguments...);
    EXPECT_FALSE(JRI_ExceptionOccurred(Env())) << name;
    JRI_ExceptionClear(Env());
    return answer;
  }
  jint Initialize(jref peer, const char* type = kType) {
    return Int(peer, "addInInitialize", "(Ljava/lang/String;)I", Text(type));
  }
  jint NewInstance(jref peer) { return Int(peer, "addInNewInstance", "(Ljava/lang/String;)I", Text(kType)); }
  std::string BlockingEvaluate(jref peer, jint number, const char* data, const char* type = kType) {
    jref answer = JRI_CallMethodObject(
        Env(), peer,
        Native("addInBlockingEvaluateInstance", "(ILjava/lang/String;Ljava/lang/String;)Ljava/lang/String;"), number,
        Text(type), Text(data));
    JRI_ExceptionClear(Env());
    return Platform(answer);
  }
  jint Destroy(jref peer, jint number) { return Int(peer, "addInDestroyInstance", "(I)I", number); }
  jint Shutdown(jref peer, const char* type = kType) {
    return Int(peer, "addInShutdown", "(Ljava/lang/String;)I", Text(type));
  }
};

TEST_F(JavaAddIns, InstancesAreMadeEvaluatedAndEndedInTheAddIn) {
  qvhost::TInstance* instance = FileInstance("a", Window());
  jref peer = Peer(instance);
  EXPECT_EQ(Initialize(peer, "application/x-no-such-type"), 802);
  EXPECT_EQ(NewInstance(peer), -1);  // not loaded yet
  EXPECT_EQ(Initialize(peer), 800);
  EXPECT_EQ(Initialize(peer), 800);
  const jint first = NewInstance(peer);
  const jint second = NewInstance(peer);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(Count(Log(), "newInstance application/x-qa-test kind 2\n"), 2) << Log();
  EXPECT_EQ(BlockingEvaluate(peer, first, "1+1"), "answer to 1+1");
  EXPECT_EQ(BlockingEvaluate(peer, 999999, "1+1"), "(null)");
  // Another add-in never gets an instance it did not make.
  EXPECT_EQ(Initialize(peer, "application/x-qa-second"), 800);
  EXPECT_EQ(BlockingEvaluate(peer, first, "2+2", "application/x-qa-second"), "(null)");
  EXPECT_EQ(Log(QV_JAVA_SECOND_ADDIN).find("blockingEvaluate"), std::string::npos) << Log(QV_JAVA_SECOND_ADDIN);
  // Without an instance the add-in refuses to evaluate.
  EXPECT_EQ(Int(peer, "addInEvaluate", "(Ljava/lang/String;Ljava/lang/String;)I", Text(kType), Text("x")), 801);
  EXPECT_EQ(Destroy(peer, first), 1);
  EXPECT_EQ(Destroy(peer, first), 0);
  EXPECT_EQ(BlockingEvaluate(peer, first, "x"), "(null)");
  EXPECT_EQ(Count(Log(), "destroyInstance\n"), 1) << Log();

  // Unloaded and loaded again, the add-in never made the second instance:
  // it is not evaluated, and its end is not told to the new load.
  EXPECT_EQ(Shutdown(peer), 800);
  EXPECT_EQ(Log(), "(not loaded)");
  EXPECT_EQ(Initialize(peer), 800);
  EXPECT_EQ(BlockingEvaluate(peer, second, "late"), "(null)");
  EXPECT_EQ(Destroy(peer, second), 1);
  EXPECT_EQ(Log().find("Instance"), std::string::npos) << Log();

  // An instance still open when the page's instance ends is ended in the
  // add-in too.
  const jint third = NewInstance(peer);
  ASSERT_GT(third, 0);
  const int ended = Count(Log(), "destroyInstance\n");
  browser_.Destroy(instance);
  EXPECT_EQ(Count(Log(), "destroyInstance\n"), ended + 1) << Log();
}

// Two pages on one add-in: one page's shutdown leaves the add-in loaded
// while the other holds an instance of it, and that instance works on.
TEST_F(JavaAddIns, OnePagesShutdownLeavesTheOthersInstanceWorking) {
  HWND window = Window();
  jref first = Peer(FileInstance("first", window));
  jref second = Peer(FileInstance("second", Window()));
  ASSERT_EQ(Initialize(first), 800);
  const jint held = NewInstance(first);
  ASSERT_GT(held, 0);
  EXPECT_EQ(Shutdown(second), 801);
  EXPECT_NE(Log(), "(not loaded)");
  EXPECT_EQ(BlockingEvaluate(first, held, "1+1"), "answer to 1+1");
  EXPECT_EQ(Destroy(first, held), 1);
  EXPECT_EQ(Shutdown(second), 800);
  EXPECT_EQ(Log(), "(not loaded)");
}

// A page whose document is inline data (no local file) drives no engine
// under the default permission: the calls answer their failures and the
// add-in is not even loaded.
TEST_F(JavaAddIns, APageOfInlineDataDrivesNoEngine) {
  jref peer = Peer(Instance("inline"));
  EXPECT_EQ(Initialize(peer), 801);
  EXPECT_EQ(Log(), "(not loaded)");
  EXPECT_EQ(Int(peer, "addInEvaluate", "(Ljava/lang/String;Ljava/lang/String;)I", Text(kType), Text("x")), 801);
  EXPECT_EQ(Log(), "(not loaded)");
}

// The reader's permission is read when the plug-in starts: each row
// starts it anew with the permission written to the settings.
class JavaAddInRights : public JavaAddIns {
 protected:
  static constexpr const char* kPage = "http://a.example/page.tex";
  void Restart(int permission) {
    // The plug-in's settings file, named while it runs; it saves its
    // settings when it stops, so the permission is written after that.
    const std::filesystem::path file = qv::ProfilePath();
    browser_.Unload();
    SetProfileKey(file.parent_path().filename().c_str(), file.stem().c_str());
    ASSERT_TRUE(WriteProfileInt("Settings", "ExecutionPermission", permission));
    std::string error;
    ASSERT_TRUE(browser_.Load(QV_PLUGIN_LIBRARY, &error)) << error;
  }
  // A page from the network, shown in a window.
  qvhost::TInstance* RemoteInstance(HWND window) {
    const std::string path = (std::filesystem::temp_directory_path() / "qv-java-remote.tex").string();
    std::ofstream(path) << "remote";
    qvhost::TInstance* instance = browser_.NewInstance("application/x-tex", NP_FULL, {}, kPage);
    EXPECT_NE(instance, nullptr);
    browser_.SetWindow(instance, window);
    browser_.DeliverFile(instance, kPage, path);
    RunUntilIdle();
    return instance;
  }
  void TearDown() override { Restart(2); }
};

// A page from the network that may not drive engines (permission 2, or 1
// with the reader's No) learns nothing of them: addInInitialize and
// addInShutdown answer the same failure for an installed engine and an
// unknown type, loaded by another document or not, and load or unload
// nothing. The question of permission 1 comes only for an installed
// engine and names the page. A local page, and any page under permission
// 0, gets the answers that tell the cases apart.
TEST_F(JavaAddInRights, ARefusedPageLearnsNothingOfTheEngines) {
  const char* kUnknown = "application/x-no-such-type";
  for (int permission : {2, 1})
    for (const char* type : {kType, kUnknown})
      for (bool loaded : {false, true}) {
        SCOPED_TRACE(std::to_string(permission) + " " + type + (loaded ? " loaded" : " not loaded"));
        Restart(permission);
        jref local = Peer(FileInstance("local", Window()));
        if (loaded) ASSERT_EQ(Initialize(local), 800);
        const std::string before = Log();
        jref remote = Peer(RemoteInstance(Window()));
        const size_t questions = permission == 1 && type == kType ? 1 : 0;
        qv::ClearShownDialogs();
        EXPECT_EQ(Initialize(remote, type), 801);
        EXPECT_EQ(Log(), before);
        EXPECT_EQ(Shutdown(remote, type), 801);
        EXPECT_EQ(Log(), before);
        ASSERT_EQ(qv::ShownDialogs().size(), 2 * questions);
        for (const qv::ShownDialog& question : qv::ShownDialogs()) {
          EXPECT_EQ(question.defaultPressed, IDNO);
          const qv::ShownControl* text = question.Control(0xFFFF);
          ASSERT_NE(text, nullptr);
          EXPECT_NE(text->text.find(std::string("Document: ") + kPage), std::string::npos) << text->text;
        }
      }
  // The controls: the local page, and the page from the network under
  // permission 0, tell an unknown type (802) and an engine not loaded
  // (800) apart.
  for (bool fromNetwork : {false, true}) {
    SCOPED_TRACE(fromNetwork ? "network, permission 0" : "local");
    Restart(fromNetwork ? 0 : 2);
    qv::ClearShownDialogs();
    jref peer = Peer(fromNetwork ? RemoteInstance(Window()) : FileInstance("local", Window()));
    EXPECT_EQ(Initialize(peer, kUnknown), 802);
    EXPECT_EQ(Shutdown(peer), 800);
    EXPECT_EQ(Log(), "(not loaded)");
    EXPECT_EQ(Initialize(peer), 800);
    EXPECT_NE(Log(), "(not loaded)");
    EXPECT_EQ(Shutdown(peer), 800);
    EXPECT_EQ(Log(), "(not loaded)");
    EXPECT_TRUE(qv::ShownDialogs().empty());
  }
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

// A listener hears the focus go before the pointer leave, and a context
// menu's pointer leave once the menu has been shown.
TEST_F(JavaPlugIn, FocusAndMenuSendThePointerLeaveLast) {
  HWND window = Window();
  jref peer = Peer(FileInstance("some text to point at", window));
  jref probeClass = JRI_FindClass(Env(), "OrderProbe");
  ASSERT_NE(probeClass, nullptr);
  jref listener = JRI_NewObjectWith(
      Env(), probeClass, JRI_GetMethodID(Env(), probeClass, "<init>", "(Lzorvik/quorvex/plugin/quorvexPlugin;)V"), peer);
  ASSERT_NE(listener, nullptr);
  jref pluginClass = JRI_FindClass(Env(), "zorvik/quorvex/plugin/quorvexPlugin");
  JRI_CallMethodBoolean(Env(), peer,
                        JRI_GetMethodID(Env(), pluginClass, "addquorvexListener",
                                        "(Lzorvik/quorvex/event/quorvexListener;)Z"),
                        listener);
  JRIMethodID order = JRI_GetMethodID(Env(), probeClass, "order", "()Ljava/lang/String;");
  auto heard = [&] { return Platform(JRI_CallMethodObject(Env(), listener, order)); };

  ::SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  ::SendMessage(window, WM_KILLFOCUS, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(heard(), "mouseEntered focusLost mouseExited");

  ::SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  const size_t menus = qv::ShownMenus().size();
  POINT screen{20, 20};
  ::ClientToScreen(window, &screen);
  ::SendMessage(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(screen.x, screen.y));
  RunUntilIdle();
  EXPECT_EQ(qv::ShownMenus().size(), menus + 1) << "the context menu was shown";
  EXPECT_EQ(heard(), "mouseEntered mouseExited");
  // Outside already: neither sends a second leave.
  ::SendMessage(window, WM_KILLFOCUS, 0, 0);
  ::SendMessage(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(screen.x, screen.y));
  RunUntilIdle();
  EXPECT_EQ(heard(), "focusLost");
}
