// The Java binding's parts that need no Java virtual machine: the
// registration table, the agreement of its signatures with the bridge's
// entries, unbound IDs and the blocking evaluation's buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <utility>

#include "plugin/hosts/DomBridge.h"
#include "plugin/java/JavaBinding.h"
#include "plugin/java/JavaNatives.h"

namespace {

// The Java signature of a bridge entry: ints and handles are int, texts
// strings.
std::string SignatureOf(const TBridgeEntry& entry) {
  auto type = [](char letter) {
    return letter == char(TBridgeType::kString) ? std::string("Ljava/lang/String;") : std::string("I");
  };
  std::string signature = "(";
  for (const char* a = entry.arguments; *a; ++a) signature += type(*a);
  return signature + ")" + type(char(entry.result));
}

TEST(JavaBinding, TheTableHas110RowsAndANullRow) {
  const JRINativeRow* table = java::NativeTable();
  std::set<std::string> texts;
  size_t rows = 0;
  while (table[rows].nameAndSignature) {
    EXPECT_NE(table[rows].function, nullptr) << table[rows].nameAndSignature;
    texts.insert(table[rows].nameAndSignature);
    ++rows;
  }
  EXPECT_EQ(rows, java::kNativeCount);
  EXPECT_EQ(table[rows].function, nullptr);
  EXPECT_EQ(texts.size(), rows) << "a row twice";
  for (const char* row : {"DOMNode_insertBefore(III)I", "disableEvents(I)V", "getTeXString()Ljava/lang/String;",
                          "addInBlockingEvaluateInstance(ILjava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                          "DOMText_splitText(II)I", "setFocusListenerCount(I)V"})
    EXPECT_TRUE(texts.count(row)) << row;
  EXPECT_STREQ(table[0].nameAndSignature, "disableEvents(I)V");
  EXPECT_STREQ(table[28].nameAndSignature, "DOMDOMImplementation_getDocumentNode(I)I");
  EXPECT_STREQ(table[109].nameAndSignature, "DOMText_splitText(II)I");
}

TEST(JavaBinding, EveryBridgeNativeHasItsEntrysSignature) {
  const JRINativeRow* table = java::NativeTable();
  int bridgeRows = 0;
  for (size_t i = 28; table[i].nameAndSignature; ++i) {
    const std::string row = table[i].nameAndSignature;
    const std::string name = row.substr(0, row.find('('));
    const TBridgeEntry* entry = FindBridgeEntry(name.c_str());
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(row, name + SignatureOf(*entry));
    ++bridgeRows;
  }
  // Every entry but the two ownership-check ones has its native.
  EXPECT_EQ(bridgeRows, 82);
  EXPECT_EQ(BridgeEntries().size(), 84u);
}

TEST(JavaBinding, UnboundIdsAreNullAndNoObjectIsAPeerWithoutJava) {
  for (int i = 0; i < java::kPlugInClassMembers; ++i) EXPECT_EQ(java::PlugInClassMember(i), nullptr) << i;
  for (int i = 0; i < java::kBrowserPluginMembers; ++i) EXPECT_EQ(java::BrowserPluginMember(i), nullptr) << i;
  EXPECT_EQ(unuse_zorvik_quorvex_plugin_quorvexPlugin(nullptr), nullptr);
  EXPECT_EQ(use_zorvik_quorvex_plugin_quorvexPlugin(nullptr), nullptr);
  int object = 0;
  EXPECT_EQ(java::DocumentOfJavaObject(nullptr, &object), nullptr);
}

// A stand-in for a virtual machine's environment: a table of functions in
// the slots of the standard native interface, each counting its calls. A
// class lookup answers a class, a member lookup a member ID of its own, a
// new global reference the object itself; everything else answers 0.
class CountingJavaEnvironment {
 public:
  // Slots of the standard native interface's function table.
  enum : size_t { kFindClass = 6, kNewGlobalRef = 21, kDeleteGlobalRef = 22, kGetMethodID = 33, kGetFieldID = 94,
                  kGetStaticMethodID = 113, kSlots = 240 };

  CountingJavaEnvironment() : table_(Table(std::make_index_sequence<kSlots>())) {
    current_ = this;
    calls_.fill(0);
  }
  ~CountingJavaEnvironment() { current_ = nullptr; }
  JRIEnv* Env() { return reinterpret_cast<JRIEnv*>(&functions_); }
  int Calls(size_t slot) const { return calls_[slot]; }
  int AllCalls() const { return std::accumulate(calls_.begin(), calls_.end(), 0); }
  int Lookups() const {
    return calls_[kFindClass] + calls_[kGetMethodID] + calls_[kGetFieldID] + calls_[kGetStaticMethodID];
  }
  void Reset() { calls_.fill(0); }

 private:
  template <size_t N>
  static void* Slot(void*, void* a, void*, void*) {
    ++current_->calls_[N];
    if (N == kFindClass) return &current_->class_;
    if (N == kGetMethodID || N == kGetFieldID) return &current_->members_[current_->calls_[N] % 512];
    if (N == kNewGlobalRef) return a;
    return nullptr;
  }
  template <size_t... N>
  static std::array<void*, kSlots> Table(std::index_sequence<N...>) {
    return {reinterpret_cast<void*>(&Slot<N>)...};
  }

  static inline CountingJavaEnvironment* current_ = nullptr;
  std::array<void*, kSlots> table_;
  void* const* functions_ = table_.data();
  std::array<int, kSlots> calls_{};
  int class_ = 0;
  char members_[512] = {};
};

// Binding looks every member up once; a second binding looks nothing up and
// calls nothing; unbinding leaves every ID null, and binding again looks
// them all up anew.
TEST(JavaBinding, ASecondBindingLooksNothingUpAndUnbindingClearsEveryId) {
  CountingJavaEnvironment java;
  struct Class {
    jref (*use)(JRIEnv*);
    jref (*unuse)(JRIEnv*);
    void* (*member)(int);
    int members;
    int fields;
  } classes[] = {{use_zorvik_quorvex_plugin_quorvexPlugin, unuse_zorvik_quorvex_plugin_quorvexPlugin,
                  java::PlugInClassMember, java::kPlugInClassMembers, 1},
                 {use_netscape_plugin_Plugin, unuse_netscape_plugin_Plugin, java::BrowserPluginMember,
                  java::kBrowserPluginMembers, 2}};
  for (const Class& c : classes) {
    SCOPED_TRACE(c.members);
    for (int round = 0; round < 2; ++round) {
      java.Reset();
      const size_t before = java::MemberLookups();
      EXPECT_NE(c.use(java.Env()), nullptr);
      EXPECT_EQ(java.Calls(CountingJavaEnvironment::kFindClass), 1);
      EXPECT_EQ(java.Calls(CountingJavaEnvironment::kGetFieldID), c.fields);
      EXPECT_EQ(java.Calls(CountingJavaEnvironment::kGetMethodID), c.members - c.fields);
      EXPECT_EQ(java::MemberLookups() - before, size_t(c.members));
      for (int i = 0; i < c.members; ++i) EXPECT_NE(c.member(i), nullptr) << i;

      java.Reset();
      EXPECT_NE(c.use(java.Env()), nullptr);
      EXPECT_EQ(java.AllCalls(), 0);
      EXPECT_EQ(java::MemberLookups() - before, size_t(c.members));

      EXPECT_EQ(c.unuse(java.Env()), nullptr);
      EXPECT_EQ(java.Calls(CountingJavaEnvironment::kDeleteGlobalRef), 1);
      EXPECT_EQ(java.Lookups(), 0);
      for (int i = 0; i < c.members; ++i) EXPECT_EQ(c.member(i), nullptr) << i;
      EXPECT_EQ(c.unuse(java.Env()), nullptr);
      EXPECT_EQ(java.Calls(CountingJavaEnvironment::kDeleteGlobalRef), 1);
    }
  }
}

TEST(JavaBinding, TheBufferIsReadToItsFirstZeroOrItsEnd) {
  char buffer[999];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(java::BufferText(buffer, sizeof buffer), std::string(999, 'x'));
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, "ab", 2);
  EXPECT_EQ(java::BufferText(buffer, sizeof buffer), "ab");
}

}  // namespace

#include "platform/winuser.h"
#include "plugin/java/JavaEvents.h"
#include "plugin/view/PlugInView.h"

namespace {

TEST(JavaEvents, ModifiersCarryTheEventsButtonAndTheKeysHeld) {
  using java::TButton;
  const struct {
    UINT flags;
    TButton button;
    int modifiers;
  } cases[] = {
      {MK_LBUTTON | MK_RBUTTON, TButton::kRight, 20},               // right press, left held
      {MK_LBUTTON | MK_SHIFT | MK_CONTROL, TButton::kLeft, 19},      // Shift+Ctrl+left double click
      {0, TButton::kLeft, 16},                                       // a release: the button is no longer down
      {MK_MBUTTON, TButton::kMotion, 8},                             // a drag with the middle button
      {MK_RBUTTON | MK_MBUTTON, TButton::kMiddle, 12},
      {0, TButton::kMotion, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(java::MouseModifiers(c.flags, c.button), c.modifiers) << c.flags;
  EXPECT_EQ(java::KeyModifiers(0x2000), 8);
  EXPECT_EQ(java::KeyModifiers(0x0100), 0);
}

TEST(JavaEvents, VirtualKeysBecomeJavasKeyCodes) {
  const int cases[][2] = {{189, 45}, {109, 109}, {13, 10},  {108, 0},  {65, 65},  {48, 48},   {46, 127},
                          {45, 155}, {44, 154},  {91, 157}, {92, 157}, {186, 59}, {222, 222}, {7, 0},
                          {124, 0},  {112, 112}, {221, 93}, {32, 32},  {255, 0}};
  for (const auto& c : cases) EXPECT_EQ(java::VirtualKeyToJavaKey(UINT(c[0])), c[1]) << c[0];
}

TEST(JavaNatives, TheSwitchesFollowTheirBitsOnly) {
  CQuorvexPlugInView view;
  java::TPlugInCall call{nullptr, nullptr, &view};
  auto switches = [&] {
    return std::vector<int>{view.GetEventSwitch(CQuorvexPlugInView::kFocusEvents),
                            view.GetEventSwitch(CQuorvexPlugInView::kKeyEvents),
                            view.GetEventSwitch(CQuorvexPlugInView::kMouseButtonEvents),
                            view.GetEventSwitch(CQuorvexPlugInView::kMouseMoveEvents)};
  };
  java::disableEvents(call, java::V(jint(0x3C)));
  EXPECT_EQ(switches(), (std::vector<int>{0, 0, 0, 0}));
  java::enableEvents(call, java::V(jint(0x30)));
  EXPECT_EQ(switches(), (std::vector<int>{0, 0, 1, 1}));
  java::enableEvents(call, java::V(jint(0x3)));
  EXPECT_EQ(switches(), (std::vector<int>{0, 0, 1, 1}));
  java::setKeyListenerCount(call, java::V(jint(3)));
  EXPECT_EQ(view.JavaListeners().counts[java::TJavaListeners::kKey], 3);
}

// A call without a document has no local address: under the default
// permission it learns nothing of the engines, so initialize and shutdown
// answer the same failure for a type no add-in has.
TEST(JavaNatives, AddInCallsAnswerTheirStatusesWithoutAnAddIn) {
  CQuorvexPlugInView view;
  java::TPlugInCall call{nullptr, nullptr, &view};
  EXPECT_EQ(java::addInInitialize(call, java::V(jref(nullptr))), java::kAddInFailure);
  EXPECT_EQ(java::addInEvaluateInstance(call, java::V(jint(1)), java::V(jref(nullptr)), java::V(jref(nullptr))),
            java::kAddInFailure);
  EXPECT_EQ(java::addInNewInstance(call, java::V(jref(nullptr))), -1);
  EXPECT_EQ(java::addInDestroyInstance(call, java::V(jint(1))), 0);
  EXPECT_EQ(java::addInShutdown(call, java::V(jref(nullptr))), java::kAddInFailure);
}

}  // namespace
