// The plug-in's Java class on a real Java virtual machine: qvview's browser
// side loads the built plug-in with Java offered, each instance gets its
// Java object, and the tests call the class's natives through the machine
// as the page's Java code would.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/Browser.h"
#include "platform/jri.h"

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
jint CallInt(jref object, const char* name, const char* signature, jint a, jint b = 0) {
  const jint result = JRI_CallMethodInt(Env(), object, Native(name, signature), a, b);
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

  qvhost::TBrowser browser_;
};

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
  EXPECT_GE(CallInt(peer, "DOMNodeList_getLength", "(I)I", children, 0), 1);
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
