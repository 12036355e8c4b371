/*
 * Connects the Java plug-in class to native code in both directions. Two macro lists are expanded
 * twice: once into exported functions, once into the table that registers them with the Java
 * runtime. A DOM or document native turns Java ints and strings into handles and C strings, calls
 * the bridge entry of its name and turns the answer back into an id, number or string. The other
 * direction resolves class members into an id array that is read by position, so list order,
 * registration table and event offsets must agree. Registering records the native thread and
 * resolves the ids; unregistering drops the natives, then the ids.
 */
#include "plugin/java/JavaBinding.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/HandleRegistry.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/java/JavaNatives.h"
#include "plugin/document/NpBrowser.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"

// C linkage keeps the C++ compiler from mangling the names, so each function is exported under
// exactly the name written; default visibility keeps it exported even in a build that hides
// symbols.
#define QV_JAVA_EXPORT extern "C" __attribute__((visibility("default")))

// The argument shapes of the natives: the result, the signature, the
// parameters after the environment and the object, and the values the
// parameters give (ints and strings).
#define QV_SHAPE_I_I jint, "(I)I", (JRIEnv * env, jref self, jint a0), (V(a0))
#define QV_SHAPE_I_S jref, "(I)Ljava/lang/String;", (JRIEnv * env, jref self, jint a0), (V(a0))
#define QV_SHAPE_I_V void, "(I)V", (JRIEnv * env, jref self, jint a0), (V(a0))
// The parameter list and the values stay in parentheses so that their commas do not split them
// into further macro arguments. The empty pair here still counts as the fifth argument.
#define QV_SHAPE_V_S jref, "()Ljava/lang/String;", (JRIEnv * env, jref self), ()
#define QV_SHAPE_S_V void, "(Ljava/lang/String;)V", (JRIEnv * env, jref self, jref a0), (V(a0))
#define QV_SHAPE_S_I jint, "(Ljava/lang/String;)I", (JRIEnv * env, jref self, jref a0), (V(a0))
#define QV_SHAPE_SI_I jint, "(Ljava/lang/String;I)I", (JRIEnv * env, jref self, jref a0, jint a1), (V(a0), V(a1))
#define QV_SHAPE_SS_V void, "(Ljava/lang/String;Ljava/lang/String;)V", (JRIEnv * env, jref self, jref a0, jref a1), (V(a0), V(a1))
#define QV_SHAPE_SS_I jint, "(Ljava/lang/String;Ljava/lang/String;)I", (JRIEnv * env, jref self, jref a0, jref a1), (V(a0), V(a1))
#define QV_SHAPE_SS_S \
  jref, "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", (JRIEnv * env, jref self, jref a0, jref a1), (V(a0), V(a1))
#define QV_SHAPE_ISS_I \
  jint, "(ILjava/lang/String;Ljava/lang/String;)I", (JRIEnv * env, jref self, jint a0, jref a1, jref a2), (V(a0), V(a1), V(a2))
#define QV_SHAPE_ISS_S                                                                                       \
  jref, "(ILjava/lang/String;Ljava/lang/String;)Ljava/lang/String;", (JRIEnv * env, jref self, jint a0, jref a1, \
                                                                      jref a2),                              \
      (V(a0), V(a1), V(a2))
#define QV_SHAPE_II_I jint, "(II)I", (JRIEnv * env, jref self, jint a0, jint a1), (V(a0), V(a1))
#define QV_SHAPE_II_S jref, "(II)Ljava/lang/String;", (JRIEnv * env, jref self, jint a0, jint a1), (V(a0), V(a1))
#define QV_SHAPE_III_I jint, "(III)I", (JRIEnv * env, jref self, jint a0, jint a1, jint a2), (V(a0), V(a1), V(a2))
#define QV_SHAPE_III_S \
  jref, "(III)Ljava/lang/String;", (JRIEnv * env, jref self, jint a0, jint a1, jint a2), (V(a0), V(a1), V(a2))
#define QV_SHAPE_IS_I jint, "(ILjava/lang/String;)I", (JRIEnv * env, jref self, jint a0, jref a1), (V(a0), V(a1))
#define QV_SHAPE_IS_S \
  jref, "(ILjava/lang/String;)Ljava/lang/String;", (JRIEnv * env, jref self, jint a0, jref a1), (V(a0), V(a1))
#define QV_SHAPE_IIS_I \
  jint, "(IILjava/lang/String;)I", (JRIEnv * env, jref self, jint a0, jint a1, jref a2), (V(a0), V(a1), V(a2))
#define QV_SHAPE_IIIS_I                                                                                  \
  jint, "(IIILjava/lang/String;)I", (JRIEnv * env, jref self, jint a0, jint a1, jint a2, jref a3), \
      (V(a0), V(a1), V(a2), V(a3))

// The natives in the order of the registration table: the plug-in's own,
// then the DOM and document ones; each with its exported name's form of
// the method name (every underscore written _0005f) and its shape.
#define QV_JAVA_PLUGIN_NATIVES(X) \
  X(disableEvents, disableEvents, I_V) \
  X(enableEvents, enableEvents, I_V) \
  X(getTeXString, getTeXString, V_S) \
  X(reloadFromTeXString, reloadFromTeXString, S_V) \
  X(getMMLString, getMMLString, V_S) \
  X(reloadFromMMLString, reloadFromMMLString, S_V) \
  X(getWidthFromMMLString, getWidthFromMMLString, S_I) \
  X(getHeightFromMMLString, getHeightFromMMLString, S_I) \
  X(getDepthFromMMLString, getDepthFromMMLString, S_I) \
  X(getWidthFromTeXString, getWidthFromTeXString, S_I) \
  X(getHeightFromTeXString, getHeightFromTeXString, S_I) \
  X(getDepthFromTeXString, getDepthFromTeXString, S_I) \
  X(getHeightFromTeXStringAndWidth, getHeightFromTeXStringAndWidth, SI_I) \
  X(writeStringToFile, writeStringToFile, SS_V) \
  X(addInInitialize, addInInitialize, S_I) \
  X(addInShutdown, addInShutdown, S_I) \
  X(addInEvaluate, addInEvaluate, SS_I) \
  X(addInBlockingEvaluate, addInBlockingEvaluate, SS_S) \
  X(addInEvaluateInstance, addInEvaluateInstance, ISS_I) \
  X(addInBlockingEvaluateInstance, addInBlockingEvaluateInstance, ISS_S) \
  X(addInNewInstance, addInNewInstance, S_I) \
  X(addInDestroyInstance, addInDestroyInstance, I_I) \
  X(setQuorvListenerCount, setQuorvListenerCount, I_V) \
  X(setInstanceListenerCount, setInstanceListenerCount, I_V) \
  X(setMouseListenerCount, setMouseListenerCount, I_V) \
  X(setMouseMotionListenerCount, setMouseMotionListenerCount, I_V) \
  X(setKeyListenerCount, setKeyListenerCount, I_V) \
  X(setFocusListenerCount, setFocusListenerCount, I_V)
#define QV_JAVA_BRIDGE_NATIVES(X) \
  X(DOMDOMImplementation_getDocumentNode, DOMDOMImplementation_0005fgetDocumentNode, I_I) \
  X(DOMDOMImplementation_hasFeature, DOMDOMImplementation_0005fhasFeature, ISS_I) \
  X(DOMDocument_getDoctype, DOMDocument_0005fgetDoctype, I_I) \
  X(DOMDocument_getImplementation, DOMDocument_0005fgetImplementation, I_I) \
  X(DOMDocument_getDocumentElement, DOMDocument_0005fgetDocumentElement, I_I) \
  X(DOMDocument_createElement, DOMDocument_0005fcreateElement, IS_I) \
  X(DOMDocument_createDocumentFragment, DOMDocument_0005fcreateDocumentFragment, I_I) \
  X(DOMDocument_createTextNode, DOMDocument_0005fcreateTextNode, IS_I) \
  X(DOMDocument_createComment, DOMDocument_0005fcreateComment, IS_I) \
  X(DOMDocument_createCDATASection, DOMDocument_0005fcreateCDATASection, IS_I) \
  X(DOMDocument_createProcessingInstruction, DOMDocument_0005fcreateProcessingInstruction, ISS_I) \
  X(DOMDocument_createAttribute, DOMDocument_0005fcreateAttribute, IS_I) \
  X(DOMDocument_createEntityReference, DOMDocument_0005fcreateEntityReference, IS_I) \
  X(DOMDocument_getElementsByTagName, DOMDocument_0005fgetElementsByTagName, IS_I) \
  X(QVDocument_getTexString, QVDocument_0005fgetTexString, II_S) \
  X(QVDocument_getMmlString, QVDocument_0005fgetMmlString, II_S) \
  X(QVDocument_getXmlString, QVDocument_0005fgetXmlString, II_S) \
  X(QVDocument_createFromTexString, QVDocument_0005fcreateFromTexString, IS_I) \
  X(QVDocument_createFromMmlString, QVDocument_0005fcreateFromMmlString, IS_I) \
  X(QVDocument_createFromXmlString, QVDocument_0005fcreateFromXmlString, IS_I) \
  X(QVDocument_scrollToNode, QVDocument_0005fscrollToNode, II_I) \
  X(QVDocument_invalidate, QVDocument_0005finvalidate, I_I) \
  X(QVDocument_recomposeAndRedraw, QVDocument_0005frecomposeAndRedraw, I_I) \
  X(QVDocument_recomposeAndRedrawNode, QVDocument_0005frecomposeAndRedrawNode, II_I) \
  X(DOMDocumentType_getName, DOMDocumentType_0005fgetName, I_S) \
  X(DOMDocumentType_getEntities, DOMDocumentType_0005fgetEntities, I_I) \
  X(DOMDocumentType_getNotations, DOMDocumentType_0005fgetNotations, I_I) \
  X(DOMEntity_getPublicId, DOMEntity_0005fgetPublicId, I_S) \
  X(DOMEntity_getSystemId, DOMEntity_0005fgetSystemId, I_S) \
  X(DOMEntity_getNotationName, DOMEntity_0005fgetNotationName, I_S) \
  X(DOMNotation_getPublicId, DOMNotation_0005fgetPublicId, I_S) \
  X(DOMNotation_getSystemId, DOMNotation_0005fgetSystemId, I_S) \
  X(DOMProcessingInstruction_getTarget, DOMProcessingInstruction_0005fgetTarget, I_S) \
  X(DOMProcessingInstruction_getData, DOMProcessingInstruction_0005fgetData, I_S) \
  X(DOMProcessingInstruction_setData, DOMProcessingInstruction_0005fsetData, IS_I) \
  X(DOMNode_getNodeName, DOMNode_0005fgetNodeName, I_S) \
  X(DOMNode_getNodeValue, DOMNode_0005fgetNodeValue, I_S) \
  X(DOMNode_setNodeValue, DOMNode_0005fsetNodeValue, IS_I) \
  X(DOMNode_getNodeType, DOMNode_0005fgetNodeType, I_I) \
  X(DOMNode_getParentNode, DOMNode_0005fgetParentNode, I_I) \
  X(DOMNode_getChildNodes, DOMNode_0005fgetChildNodes, I_I) \
  X(DOMNode_getFirstChild, DOMNode_0005fgetFirstChild, I_I) \
  X(DOMNode_getLastChild, DOMNode_0005fgetLastChild, I_I) \
  X(DOMNode_getPreviousSibling, DOMNode_0005fgetPreviousSibling, I_I) \
  X(DOMNode_getNextSibling, DOMNode_0005fgetNextSibling, I_I) \
  X(DOMNode_getAttributes, DOMNode_0005fgetAttributes, I_I) \
  X(DOMNode_getOwnerDocument, DOMNode_0005fgetOwnerDocument, I_I) \
  X(DOMNode_insertBefore, DOMNode_0005finsertBefore, III_I) \
  X(DOMNode_replaceChild, DOMNode_0005freplaceChild, III_I) \
  X(DOMNode_removeChild, DOMNode_0005fremoveChild, II_I) \
  X(DOMNode_appendChild, DOMNode_0005fappendChild, II_I) \
  X(DOMNode_hasChildNodes, DOMNode_0005fhasChildNodes, I_I) \
  X(DOMNode_cloneNode, DOMNode_0005fcloneNode, II_I) \
  X(DOMElement_getTagName, DOMElement_0005fgetTagName, I_S) \
  X(DOMElement_getAttribute, DOMElement_0005fgetAttribute, IS_S) \
  X(DOMElement_setAttribute, DOMElement_0005fsetAttribute, ISS_I) \
  X(DOMElement_removeAttribute, DOMElement_0005fremoveAttribute, IS_I) \
  X(DOMElement_getAttributeNode, DOMElement_0005fgetAttributeNode, IS_I) \
  X(DOMElement_setAttributeNode, DOMElement_0005fsetAttributeNode, II_I) \
  X(DOMElement_removeAttributeNode, DOMElement_0005fremoveAttributeNode, II_I) \
  X(DOMElement_getElementsByTagName, DOMElement_0005fgetElementsByTagName, IS_I) \
  X(DOMElement_normalize, DOMElement_0005fnormalize, I_I) \
  X(DOMNodeList_item, DOMNodeList_0005fitem, II_I) \
  X(DOMNodeList_getLength, DOMNodeList_0005fgetLength, I_I) \
  X(DOMNamedNodeMap_getNamedItem, DOMNamedNodeMap_0005fgetNamedItem, IS_I) \
  X(DOMNamedNodeMap_setNamedItem, DOMNamedNodeMap_0005fsetNamedItem, II_I) \
  X(DOMNamedNodeMap_removeNamedItem, DOMNamedNodeMap_0005fremoveNamedItem, IS_I) \
  X(DOMNamedNodeMap_item, DOMNamedNodeMap_0005fitem, II_I) \
  X(DOMNamedNodeMap_getLength, DOMNamedNodeMap_0005fgetLength, I_I) \
  X(DOMAttribute_getName, DOMAttribute_0005fgetName, I_S) \
  X(DOMAttribute_getSpecified, DOMAttribute_0005fgetSpecified, I_I) \
  X(DOMAttribute_getValue, DOMAttribute_0005fgetValue, I_S) \
  X(DOMAttribute_setValue, DOMAttribute_0005fsetValue, IS_I) \
  X(DOMCharacterData_getData, DOMCharacterData_0005fgetData, I_S) \
  X(DOMCharacterData_setData, DOMCharacterData_0005fsetData, IS_I) \
  X(DOMCharacterData_getLength, DOMCharacterData_0005fgetLength, I_I) \
  X(DOMCharacterData_substringData, DOMCharacterData_0005fsubstringData, III_S) \
  X(DOMCharacterData_appendData, DOMCharacterData_0005fappendData, IS_I) \
  X(DOMCharacterData_insertData, DOMCharacterData_0005finsertData, IIS_I) \
  X(DOMCharacterData_deleteData, DOMCharacterData_0005fdeleteData, III_I) \
  X(DOMCharacterData_replaceData, DOMCharacterData_0005freplaceData, IIIS_I) \
  X(DOMText_splitText, DOMText_0005fsplitText, II_I)

// Forces a second scan. QV_SHAPE_x is one argument when first written; passing it through here
// expands it into its five parts before the inner macro counts its arguments.
#define QV_EXPAND(macro, ...) macro(__VA_ARGS__)
// Applied to a parenthesised list it leaves the bare items, so (V(a0), V(a1)) can be placed inside
// braces.
#define QV_UNPAREN(...) __VA_ARGS__
// Puts call in front of a value list: (V(a0)) becomes (call, V(a0)). For the empty list __VA_OPT__
// leaves the comma out and the result is (call).
#define QV_WITH_CALL(...) (call __VA_OPT__(, ) __VA_ARGS__)

namespace java {
namespace {

// The resolved state of one Java class. A non-null classRef means that the ids have been filled;
// ids keeps its size for the whole process and follows the order of the class's member list.
struct TBoundClass {
  JRIGlobalRef classRef = nullptr;
  std::vector<void*> ids;
};

// Created on first use with every id null, so a member can be asked for before the class is bound
// and answers null.
TBoundClass& PlugInClass() {
  static TBoundClass bound{nullptr, std::vector<void*>(kPlugInClassMembers)};
  return bound;
}
TBoundClass& BrowserPlugin() {
  static TBoundClass bound{nullptr, std::vector<void*>(kBrowserPluginMembers)};
  return bound;
}

// Counts each field or method lookup made by Use, whether or not the member was found. It only
// grows; Unuse does not reset it.
std::atomic<size_t> g_lookups{0};

// A default-constructed id stands for no thread, so OnNativeThread answers false until
// SetNativeThread has run.
std::thread::id& NativeThread() {
  static std::thread::id id;
  return id;
}

// Class names are in the runtime's internal form, with slashes instead of dots.
constexpr const char* kPlugInClassName = "zorvik/quorvex/plugin/quorvexPlugin";
constexpr const char* kBrowserPluginName = "netscape/plugin/Plugin";

// One member to resolve. The pointers are not owned: the text behind them has to last as long as
// the list, which holds for literals and for the strings kept in PlugInClassMembers.
struct TMember {
  bool field;
  const char* name;
  const char* signature;
};

// Three strings and six ints, no result. The signature is part of the lookup, so it must match the
// Java declaration exactly.
constexpr const char* kMouseEvent = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIIIII)V";
constexpr const char* kKeyEvent = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V";
constexpr const char* kPlainEvent = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The registration table's rows, as text kept for the process.
struct TNativeText {
  // Method name and signature run together, as in "disableEvents(I)V". The table rows point into
  // this string.
  std::string text;
  void* function;
};

}  // namespace

// ----- The natives -----

// A DOM or document native: ids in and out, through the bridge's core.
template <class R>
R BridgeNative(JRIEnv* env, jref self, const TBridgeEntry* entry, std::initializer_list<TValue> values) {
  // RunNative supplies the document for the Java object; the conversion and the call happen inside
  // the lambda.
  return RunNative<R>(env, self, [&](CQuorvexPlugInDocument* document) -> R {
    TBridgeCaller caller;
    // An unknown entry name or a null document gives 0 for an int result and null for a string.
    if (!entry || !CallerOfDocument(document, &caller)) return R{};
    // Java has no way to turn the check off.
    caller.checkOwnership = true;
    // Sized up front and never grown: the arguments hold c_str() pointers into these strings,
    // which must stay in place until the core has returned.
    std::vector<std::string> texts(values.size());
    // Eight slots are ample, as the longest shape (IIIS) has four values. Unused slots stay 0.
    intptr_t arguments[8] = {};
    size_t i = 0;
    for (const TValue& value : values) {
      // The entry's letter, not the Java type, decides the conversion: an int from Java may be a
      // plain number or the id of a node, list, map or implementation.
      const TBridgeType type = TBridgeType(entry->arguments[i]);
      if (type == TBridgeType::kString) {
        // A string whose characters cannot be fetched is passed as 0, which differs from an empty
        // string, whose address is not null.
        arguments[i] = JRI_GetStringPlatformChars(env, value.string, &texts[i])
                           ? reinterpret_cast<intptr_t>(texts[i].c_str())
                           : 0;
      } else if (type == TBridgeType::kInt) {
        // Plain numbers keep their sign and are not checked here; 0 and negative values reach the
        // core as they are.
        arguments[i] = value.number;
      } else if (value.number != 0) {
        // An id that names no live object of its kind is refused here: it
        // must not pass as "none".
        const void* object = HandleOfId(uint32_t(value.number), HandleKindOfType(type));
        // Ids are positive ints in Java. The cast turns -1 into 4294967295, so the sign is tested
        // on the original number and a negative id is refused whatever the lookup answered.
        if (!object || value.number < 0) {
          // Only an int result can carry the error code. A string native answers null, so Java
          // sees a refused id as a missing string.
          if constexpr (std::is_same_v<R, jint>) return QA_DOM_WRONG_DOCUMENT;
          return R{};
        }
        // An id of 0 never gets here: its slot keeps the initial 0, and the core receives a null
        // handle.
        arguments[i] = reinterpret_cast<intptr_t>(object);
      }
      ++i;
    }
    // From here on the bridge works with addresses only; its own checks of node type and ownership
    // still apply to the handles resolved above.
    const intptr_t result = entry->core(caller, arguments);
    if constexpr (std::is_same_v<R, jref>) {
      // A positive answer is the address of the characters, from which a Java string is made. Zero
      // and the negative codes both become null, so the reason for a failure is not passed on.
      return result > 0 ? JRI_NewStringPlatform(env, reinterpret_cast<const char*>(result)) : nullptr;
    } else {
      // Numbers go back unchanged, and for a handle entry 0 (none) or a negative error code does
      // too. Only a positive handle goes on to be turned into an id.
      if (entry->result == TBridgeType::kInt || result <= 0) return jint(result);
      // A Java int has 32 bits and cannot hold a 64-bit address, so Java gets the registry's id,
      // under the same kind that a later call will use to look it up.
      return jint(RegisterHandle(reinterpret_cast<const void*>(result), HandleKindOfType(entry->result)));
    }
  });
}

}  // namespace java

// Expands the shape into result type, signature, parameters and values before handing over to the
// macro that writes the function.
#define QV_JAVA_BRIDGE_FUNCTION(name, mangled, shape) QV_EXPAND(QV_JAVA_BRIDGE_FUNCTION_, name, mangled, QV_SHAPE_##shape)
// Writes one exported native. DOMNode_appendChild with II_I becomes a function taking env, self,
// a0 and a1, which passes {V(a0), V(a1)} to BridgeNative<jint>. The entry is looked up on the
// first call and kept. The using line is needed because the function stands outside namespace
// java.
#define QV_JAVA_BRIDGE_FUNCTION_(name, mangled, R, signature, parameters, values)               \
  QV_JAVA_EXPORT R native_zorvik_quorvex_plugin_quorvexPlugin_##mangled parameters {             \
    using java::V;                                                                               \
    static const TBridgeEntry* entry = FindBridgeEntry(#name);                                  \
    return java::BridgeNative<R>(env, self, entry, {QV_UNPAREN values});                         \
  }
// Defines all the DOM and document natives. They must be defined before NativeTable, which takes
// their addresses.
QV_JAVA_BRIDGE_NATIVES(QV_JAVA_BRIDGE_FUNCTION)

#define QV_JAVA_PLUGIN_FUNCTION(name, mangled, shape) QV_EXPAND(QV_JAVA_PLUGIN_FUNCTION_, name, mangled, QV_SHAPE_##shape)
#define QV_JAVA_PLUGIN_FUNCTION_(name, mangled, R, signature, parameters, values)                    \
  QV_JAVA_EXPORT R native_zorvik_quorvex_plugin_quorvexPlugin_##mangled parameters {                  \
    using java::V;                                                                                    \
    return java::PlugInNative<R>(env, self, [&](java::TPlugInCall& call) { return java::name QV_WITH_CALL values; }); \
  }
QV_JAVA_PLUGIN_NATIVES(QV_JAVA_PLUGIN_FUNCTION)

namespace java {

// Built on first use and kept for the process. Plug-in natives come first, at rows 0 to 27, and
// the bridge natives follow from row 28; PlugInClassMembers depends on that split.
const JRINativeRow* NativeTable() {
  static const std::vector<JRINativeRow> rows = [] {
    // Static as well, because the rows keep pointers to its text. The pointers are taken only once
    // this vector is complete, since a growing vector could move its strings.
    static const std::vector<TNativeText> texts = {
#define QV_JAVA_ROW(name, mangled, shape) QV_EXPAND(QV_JAVA_ROW_, name, mangled, QV_SHAPE_##shape)
#define QV_JAVA_ROW_(name, mangled, R, signature, parameters, values) \
  {std::string(#name) + signature, reinterpret_cast<void*>(&native_zorvik_quorvex_plugin_quorvexPlugin_##mangled)},
        QV_JAVA_PLUGIN_NATIVES(QV_JAVA_ROW) QV_JAVA_BRIDGE_NATIVES(QV_JAVA_ROW)};
    std::vector<JRINativeRow> table;
    for (const TNativeText& row : texts) table.push_back({row.text.c_str(), row.function});
    // The null row marks the end: JRI_RegisterNatives is given no row count.
    table.push_back({nullptr, nullptr});
    return table;
  }();
  return rows.data();
}

// Answers null for an index out of range, and for every index while the class is not bound.
void* PlugInClassMember(int index) {
  return index >= 0 && index < kPlugInClassMembers ? PlugInClass().ids[index] : nullptr;
}
void* BrowserPluginMember(int index) {
  return index >= 0 && index < kBrowserPluginMembers ? BrowserPlugin().ids[index] : nullptr;
}

// Turns an event into its position in the member list. The offset is 1 + 12 + 28 + 1 + 82 = 124,
// so value 0 selects mouseClicked and the events that follow take 125 onwards. The enumeration
// must therefore keep the order in which PlugInClassMembers appends the events.
JRIMethodID EventMethod(TEventMethod event) {
  // The event methods follow the field, the 12 listener methods, the 28
  // plug-in natives, getDocumentNode and the 82 DOM natives.
  return PlugInClassMember(1 + 12 + 28 + 1 + 82 + int(event));
}

size_t MemberLookups() { return g_lookups.load(); }

// Makes the calling thread the native one; a later call from another thread replaces it.
void SetNativeThread() { NativeThread() = std::this_thread::get_id(); }
bool OnNativeThread() { return NativeThread() == std::this_thread::get_id(); }

// Finds the document by walking the live plug-in documents and comparing each one's Java peer with
// the object. Null if either argument is null or no peer matches.
CQuorvexPlugInDocument* DocumentOfJavaObject(JRIEnv* env, jref object) {
  if (!env || !object) return nullptr;
  for (CQuorvexPlugInDocument* document : GetPlugInApp().Instances()) {
    NPP instance = document->GetInstance();
    // A document without a browser instance has no peer to ask for, so it is passed over.
    if (!instance) continue;
    jref peer = NPN_GetJavaPeer(instance);
    // Two references to one Java object may have different values, so identity is asked of the
    // runtime instead of comparing the references.
    if (peer && JRI_IsSameObject(env, peer, object)) return document;
  }
  return nullptr;
}

namespace {

// The members of the plug-in class, in lookup order.
std::vector<TMember> PlugInClassMembers() {
  // The order of this list is the index scheme of PlugInClassMember: the field is 0, the listener
  // methods 1 to 12, the plug-in natives 13 to 40, getDocumentNode 41, the DOM and document
  // natives 42 to 123, and the events begin at 124.
  std::vector<TMember> members = {{true, "ListenerManager", "Lzorvik/quorvex/manager/ListenerManager;"}};
  const char* kinds[][2] = {{"quorvexListener", "Lzorvik/quorvex/event/quorvexListener;"},
                            {"MouseListener", "Lzorvik/quorvex/awt/event/MouseListener;"},
                            {"MouseMotionListener", "Lzorvik/quorvex/awt/event/MouseMotionListener;"},
                            {"KeyListener", "Lzorvik/quorvex/awt/event/KeyListener;"},
                            {"FocusListener", "Lzorvik/quorvex/awt/event/FocusListener;"},
                            {"InstanceListener", "Lzorvik/quorvex/event/InstanceListener;"}};
  // The names and signatures built here; a deque keeps them in place.
  static std::deque<std::string> texts;
  // All the add methods come before the remove methods: two verbs times six kinds give the 12
  // entries. The first is addquorvexListener, taking the listener and answering a boolean (Z).
  for (const char* verb : {"add", "remove"})
    for (auto& kind : kinds) {
      texts.push_back(std::string(verb) + kind[0]);
      const char* name = texts.back().c_str();
      texts.push_back(std::string("(") + kind[1] + ")Z");
      members.push_back({false, name, texts.back().c_str()});
    }
  const JRINativeRow* table = NativeTable();
  // Appends the table rows from from up to, but not including, to. Each row is cut at its first
  // parenthesis: "getTeXString()Ljava/lang/String;" gives the name getTeXString and the signature
  // "()Ljava/lang/String;".
  auto natives = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const std::string row = table[i].nameAndSignature;
      const size_t open = row.find('(');
      texts.push_back(row.substr(0, open));
      const char* name = texts.back().c_str();
      texts.push_back(row.substr(open));
      members.push_back({false, name, texts.back().c_str()});
    }
  };
  natives(0, 28);
  // Not a native, so it is absent from the registration table and has to be put between the two
  // groups by hand. It answers a Document object, while the natives pass ids.
  members.push_back({false, "getDocumentNode", "()Lorg/w3c/dom/Document;"});
  natives(28, kNativeCount);
  // The events are appended by signature: seven mouse events at 124 to 130, three key events at
  // 131 to 133 and three plain ones at 134 to 136. Reordering them would make EventMethod answer
  // the wrong method.
  for (const char* event : {"mouseClicked", "mouseEntered", "mouseExited", "mousePressed", "mouseRelease", "mouseMoved",
                            "mouseDragged"})
    members.push_back({false, event, kMouseEvent});
  for (const char* event : {"keyPressed", "keyReleased", "keyTyped"}) members.push_back({false, event, kKeyEvent});
  for (const char* event : {"focusGained", "focusLost", "instanceDelete"}) members.push_back({false, event, kPlainEvent});
  // Kept behind the events, at 137 with the constructor at 138, so that neither shifts an event's
  // position.
  members.push_back({false, "printToConsole", "(Ljava/lang/String;)V"});
  members.push_back({false, "<init>", "()V"});
  return members;
}

// Two fields, then the methods, with the constructor last; the position in this list is the index
// for BrowserPluginMember. The texts are all literals, so nothing has to be stored beside them.
const std::vector<TMember>& BrowserPluginMembers() {
  static const std::vector<TMember> members = {
      {true, "peer", "I"},          {true, "window", "Lnetscape/javascript/JSObject;"},
      {false, "getPeer", "()I"},    {false, "init", "()V"},
      {false, "destroy", "()V"},    {false, "isActive", "()Z"},
      {false, "getWindow", "()Lnetscape/javascript/JSObject;"},
      {false, "<init>", "()V"}};
  return members;
}

// Binds a class once and answers a reference to it. Calls are not counted: further calls do no
// lookups, and a single Unuse undoes them all.
jref Use(JRIEnv* env, TBoundClass& bound, const char* name, const std::vector<TMember>& members) {
  if (!env) return nullptr;
  if (bound.classRef) return JRI_GetGlobalRef(env, bound.classRef);
  jref clazz = JRI_FindClass(env, name);
  // The binding is left as it was, so a later call tries again; the Java caller gets the
  // exception.
  if (!clazz) {
    JRI_ThrowNew(env, "java/lang/ClassNotFoundException", name);
    return nullptr;
  }
  // Bounded by both sizes, so a member list longer than the id array cannot write past its end.
  for (size_t i = 0; i < members.size() && i < bound.ids.size(); ++i) {
    const TMember& m = members[i];
    // Fields and methods have separate lookups. The answer is stored as it comes, and the loop
    // goes on with the next member.
    bound.ids[i] = m.field ? JRI_GetFieldID(env, clazz, m.name, m.signature)
                           : JRI_GetMethodID(env, clazz, m.name, m.signature);
    ++g_lookups;
  }
  // Set only after the ids, because a non-null classRef makes later calls skip the lookups. The
  // global reference is what keeps the class reachable after this native call, when local
  // references end.
  bound.classRef = JRI_NewGlobalRef(env, clazz);
  JRI_DeleteLocalRef(env, clazz);
  return JRI_GetGlobalRef(env, bound.classRef);
}

// Answers null in every case. Without an environment or a binding it changes nothing; otherwise it
// returns the class to the unbound state, and a later Use resolves everything again.
jref Unuse(JRIEnv* env, TBoundClass& bound) {
  if (!env || !bound.classRef) return nullptr;
  // The ids are cleared along with the reference, since they have meaning only while the class
  // stays loaded. The array keeps its size for the next binding.
  std::fill(bound.ids.begin(), bound.ids.end(), nullptr);
  JRI_DisposeGlobalRef(env, bound.classRef);
  bound.classRef = nullptr;
  return nullptr;
}

}  // namespace
}  // namespace java

// The binding functions. Nothing thrown leaves them.
QV_JAVA_EXPORT jref use_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env) {
  try {
    // Built once, on the first call. That matters because building it appends to a static store of
    // texts each time; if it throws, the next call builds it again.
    static const std::vector<java::TMember> members = java::PlugInClassMembers();
    return java::Use(env, java::PlugInClass(), java::kPlugInClassName, members);
  } catch (...) {
    qv::DeleteCaughtException();
    return nullptr;
  }
}

QV_JAVA_EXPORT jref unuse_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env) {
  return java::Unuse(env, java::PlugInClass());
}

QV_JAVA_EXPORT jref register_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env) {
  try {
    if (!env) return nullptr;
    jref clazz = JRI_FindClass(env, java::kPlugInClassName);
    if (!clazz) {
      JRI_ThrowNew(env, "java/lang/ClassNotFoundException", java::kPlugInClassName);
      return nullptr;
    }
    // Whichever thread registers the class becomes the one that OnNativeThread compares against,
    // and this is settled before any native is registered.
    java::SetNativeThread();
    // An incomplete registration is only reported; binding goes on and the class is still
    // returned.
    if (!JRI_RegisterNatives(env, clazz, java::NativeTable()))
      std::fprintf(stderr, "quorvex: the Java class's native methods could not all be registered\n");
    // Resolves the member ids so that events can be delivered. Its result is not used: the class
    // is returned even when this step fails.
    use_zorvik_quorvex_plugin_quorvexPlugin(env);
    return clazz;
  } catch (...) {
    qv::DeleteCaughtException();
    return nullptr;
  }
}

// Answers null in every case. If the class can no longer be found there are no natives to drop,
// but the member ids are still released.
QV_JAVA_EXPORT jref unregister_zorvik_quorvex_plugin_quorvexPlugin(JRIEnv* env) {
  if (!env) return nullptr;
  if (jref clazz = JRI_FindClass(env, java::kPlugInClassName)) {
    JRI_UnregisterNatives(env, clazz);
    JRI_DeleteLocalRef(env, clazz);
  }
  return unuse_zorvik_quorvex_plugin_quorvexPlugin(env);
}

// This class is only looked up: no natives are registered for it, so it has no register function,
// and its binding is independent of the plug-in class's.
QV_JAVA_EXPORT jref use_netscape_plugin_Plugin(JRIEnv* env) {
  try {
    return java::Use(env, java::BrowserPlugin(), java::kBrowserPluginName, java::BrowserPluginMembers());
  } catch (...) {
    qv::DeleteCaughtException();
    return nullptr;
  }
}

QV_JAVA_EXPORT jref unuse_netscape_plugin_Plugin(JRIEnv* env) { return java::Unuse(env, java::BrowserPlugin()); }
