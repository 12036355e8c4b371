package zorvik.quorvex.plugin;

import org.w3c.dom.Document;
import zorvik.quorvex.awt.event.FocusListener;
import zorvik.quorvex.awt.event.KeyListener;
import zorvik.quorvex.awt.event.MouseListener;
import zorvik.quorvex.awt.event.MouseMotionListener;
import zorvik.quorvex.event.InstanceListener;
import zorvik.quorvex.event.quorvexListener;
import zorvik.quorvex.manager.ListenerManager;

/**
 * A plug-in instance as the page's Java code sees it. The browser makes one
 * object of this class for each instance; the native methods work on that
 * instance's document and are refused (0 or null) on any other object.
 * DOM objects are ints, ids the plug-in hands out: 0 for none, negative
 * numbers the DOM error codes. Natives run on the browser's user-interface
 * thread only; a call from another thread throws IllegalStateException.
 *
 * Listeners are added and removed here; the plug-in is told how many of
 * each kind there are, so that it sends only events someone hears. The
 * event methods are called by the plug-in and hand each event to the
 * listeners of its kind, those of every event first.
 */
public class quorvexPlugin extends netscape.plugin.Plugin {
    public ListenerManager ListenerManager = new ListenerManager();

    public quorvexPlugin() {}

    public boolean addquorvexListener(quorvexListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.all, listener);
        setQuorvListenerCount(ListenerManager.all.size());
        return added;
    }
    public boolean addMouseListener(MouseListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.mouse, listener);
        setMouseListenerCount(ListenerManager.mouse.size());
        return added;
    }
    public boolean addMouseMotionListener(MouseMotionListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.mouseMotion, listener);
        setMouseMotionListenerCount(ListenerManager.mouseMotion.size());
        return added;
    }
    public boolean addKeyListener(KeyListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.key, listener);
        setKeyListenerCount(ListenerManager.key.size());
        return added;
    }
    public boolean addFocusListener(FocusListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.focus, listener);
        setFocusListenerCount(ListenerManager.focus.size());
        return added;
    }
    public boolean addInstanceListener(InstanceListener listener) {
        boolean added = zorvik.quorvex.manager.ListenerManager.add(ListenerManager.instance, listener);
        setInstanceListenerCount(ListenerManager.instance.size());
        return added;
    }
    public boolean removequorvexListener(quorvexListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.all, listener);
        setQuorvListenerCount(ListenerManager.all.size());
        return removed;
    }
    public boolean removeMouseListener(MouseListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.mouse, listener);
        setMouseListenerCount(ListenerManager.mouse.size());
        return removed;
    }
    public boolean removeMouseMotionListener(MouseMotionListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.mouseMotion, listener);
        setMouseMotionListenerCount(ListenerManager.mouseMotion.size());
        return removed;
    }
    public boolean removeKeyListener(KeyListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.key, listener);
        setKeyListenerCount(ListenerManager.key.size());
        return removed;
    }
    public boolean removeFocusListener(FocusListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.focus, listener);
        setFocusListenerCount(ListenerManager.focus.size());
        return removed;
    }
    public boolean removeInstanceListener(InstanceListener listener) {
        boolean removed = zorvik.quorvex.manager.ListenerManager.remove(ListenerManager.instance, listener);
        setInstanceListenerCount(ListenerManager.instance.size());
        return removed;
    }

    /** Not part of the plug-in: always null. */
    public Document getDocumentNode() {
        return null;
    }

    /** A line on standard output. */
    public void printToConsole(String text) {
        System.out.println(text);
    }

    public void mouseClicked(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseListener l : ListenerManager.<MouseListener>of(ListenerManager.mouse))
            l.mouseClicked(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mouseEntered(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseListener l : ListenerManager.<MouseListener>of(ListenerManager.mouse))
            l.mouseEntered(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mouseExited(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseListener l : ListenerManager.<MouseListener>of(ListenerManager.mouse))
            l.mouseExited(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mousePressed(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseListener l : ListenerManager.<MouseListener>of(ListenerManager.mouse))
            l.mousePressed(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mouseRelease(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseListener l : ListenerManager.<MouseListener>of(ListenerManager.mouse))
            l.mouseRelease(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mouseMoved(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseMotionListener l : ListenerManager.<MouseMotionListener>of(ListenerManager.mouseMotion))
            l.mouseMoved(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void mouseDragged(String instance, String listenerClass, String object, int modifiers, int x, int y,
            int clickCount, int nodeList, int selectionList) {
        for (MouseMotionListener l : ListenerManager.<MouseMotionListener>of(ListenerManager.mouseMotion))
            l.mouseDragged(instance, listenerClass, object, modifiers, x, y, clickCount, nodeList, selectionList);
    }
    public void keyPressed(String instance, String listenerClass, String object, int modifiers, int key) {
        for (KeyListener l : ListenerManager.<KeyListener>of(ListenerManager.key)) l.keyPressed(instance, listenerClass, object, modifiers, key);
    }
    public void keyReleased(String instance, String listenerClass, String object, int modifiers, int key) {
        for (KeyListener l : ListenerManager.<KeyListener>of(ListenerManager.key)) l.keyReleased(instance, listenerClass, object, modifiers, key);
    }
    public void keyTyped(String instance, String listenerClass, String object, int modifiers, int key) {
        for (KeyListener l : ListenerManager.<KeyListener>of(ListenerManager.key)) l.keyTyped(instance, listenerClass, object, modifiers, key);
    }
    public void focusGained(String instance, String listenerClass, String object) {
        for (FocusListener l : ListenerManager.<FocusListener>of(ListenerManager.focus)) l.focusGained(instance, listenerClass, object);
    }
    public void focusLost(String instance, String listenerClass, String object) {
        for (FocusListener l : ListenerManager.<FocusListener>of(ListenerManager.focus)) l.focusLost(instance, listenerClass, object);
    }
    public void instanceDelete(String instance, String listenerClass, String object) {
        for (InstanceListener l : ListenerManager.<InstanceListener>of(ListenerManager.instance)) l.instanceDelete(instance, listenerClass, object);
    }

    public native void disableEvents(int a0);
    public native void enableEvents(int a0);
    public native String getTeXString();
    public native void reloadFromTeXString(String a0);
    public native String getMMLString();
    public native void reloadFromMMLString(String a0);
    public native int getWidthFromMMLString(String a0);
    public native int getHeightFromMMLString(String a0);
    public native int getDepthFromMMLString(String a0);
    public native int getWidthFromTeXString(String a0);
    public native int getHeightFromTeXString(String a0);
    public native int getDepthFromTeXString(String a0);
    public native int getHeightFromTeXStringAndWidth(String a0, int a1);
    public native void writeStringToFile(String a0, String a1);
    public native int addInInitialize(String a0);
    public native int addInShutdown(String a0);
    public native int addInEvaluate(String a0, String a1);
    public native String addInBlockingEvaluate(String a0, String a1);
    public native int addInEvaluateInstance(int a0, String a1, String a2);
    public native String addInBlockingEvaluateInstance(int a0, String a1, String a2);
    public native int addInNewInstance(String a0);
    public native int addInDestroyInstance(int a0);
    public native void setQuorvListenerCount(int a0);
    public native void setInstanceListenerCount(int a0);
    public native void setMouseListenerCount(int a0);
    public native void setMouseMotionListenerCount(int a0);
    public native void setKeyListenerCount(int a0);
    public native void setFocusListenerCount(int a0);
    public native int DOMDOMImplementation_getDocumentNode(int a0);
    public native int DOMDOMImplementation_hasFeature(int a0, String a1, String a2);
    public native int DOMDocument_getDoctype(int a0);
    public native int DOMDocument_getImplementation(int a0);
    public native int DOMDocument_getDocumentElement(int a0);
    public native int DOMDocument_createElement(int a0, String a1);
    public native int DOMDocument_createDocumentFragment(int a0);
    public native int DOMDocument_createTextNode(int a0, String a1);
    public native int DOMDocument_createComment(int a0, String a1);
    public native int DOMDocument_createCDATASection(int a0, String a1);
    public native int DOMDocument_createProcessingInstruction(int a0, String a1, String a2);
    public native int DOMDocument_createAttribute(int a0, String a1);
    public native int DOMDocument_createEntityReference(int a0, String a1);
    public native int DOMDocument_getElementsByTagName(int a0, String a1);
    public native String QVDocument_getTexString(int a0, int a1);
    public native String QVDocument_getMmlString(int a0, int a1);
    public native String QVDocument_getXmlString(int a0, int a1);
    public native int QVDocument_createFromTexString(int a0, String a1);
    public native int QVDocument_createFromMmlString(int a0, String a1);
    public native int QVDocument_createFromXmlString(int a0, String a1);
    public native int QVDocument_scrollToNode(int a0, int a1);
    public native int QVDocument_invalidate(int a0);
    public native int QVDocument_recomposeAndRedraw(int a0);
    public native int QVDocument_recomposeAndRedrawNode(int a0, int a1);
    public native String DOMDocumentType_getName(int a0);
    public native int DOMDocumentType_getEntities(int a0);
    public native int DOMDocumentType_getNotations(int a0);
    public native String DOMEntity_getPublicId(int a0);
    public native String DOMEntity_getSystemId(int a0);
    public native String DOMEntity_getNotationName(int a0);
    public native String DOMNotation_getPublicId(int a0);
    public native String DOMNotation_getSystemId(int a0);
    public native String DOMProcessingInstruction_getTarget(int a0);
    public native String DOMProcessingInstruction_getData(int a0);
    public native int DOMProcessingInstruction_setData(int a0, String a1);
    public native String DOMNode_getNodeName(int a0);
    public native String DOMNode_getNodeValue(int a0);
    public native int DOMNode_setNodeValue(int a0, String a1);
    public native int DOMNode_getNodeType(int a0);
    public native int DOMNode_getParentNode(int a0);
    public native int DOMNode_getChildNodes(int a0);
    public native int DOMNode_getFirstChild(int a0);
    public native int DOMNode_getLastChild(int a0);
    public native int DOMNode_getPreviousSibling(int a0);
    public native int DOMNode_getNextSibling(int a0);
    public native int DOMNode_getAttributes(int a0);
    public native int DOMNode_getOwnerDocument(int a0);
    public native int DOMNode_insertBefore(int a0, int a1, int a2);
    public native int DOMNode_replaceChild(int a0, int a1, int a2);
    public native int DOMNode_removeChild(int a0, int a1);
    public native int DOMNode_appendChild(int a0, int a1);
    public native int DOMNode_hasChildNodes(int a0);
    public native int DOMNode_cloneNode(int a0, int a1);
    public native String DOMElement_getTagName(int a0);
    public native String DOMElement_getAttribute(int a0, String a1);
    public native int DOMElement_setAttribute(int a0, String a1, String a2);
    public native int DOMElement_removeAttribute(int a0, String a1);
    public native int DOMElement_getAttributeNode(int a0, String a1);
    public native int DOMElement_setAttributeNode(int a0, int a1);
    public native int DOMElement_removeAttributeNode(int a0, int a1);
    public native int DOMElement_getElementsByTagName(int a0, String a1);
    public native int DOMElement_normalize(int a0);
    public native int DOMNodeList_item(int a0, int a1);
    public native int DOMNodeList_getLength(int a0);
    public native int DOMNamedNodeMap_getNamedItem(int a0, String a1);
    public native int DOMNamedNodeMap_setNamedItem(int a0, int a1);
    public native int DOMNamedNodeMap_removeNamedItem(int a0, String a1);
    public native int DOMNamedNodeMap_item(int a0, int a1);
    public native int DOMNamedNodeMap_getLength(int a0);
    public native String DOMAttribute_getName(int a0);
    public native int DOMAttribute_getSpecified(int a0);
    public native String DOMAttribute_getValue(int a0);
    public native int DOMAttribute_setValue(int a0, String a1);
    public native String DOMCharacterData_getData(int a0);
    public native int DOMCharacterData_setData(int a0, String a1);
    public native int DOMCharacterData_getLength(int a0);
    public native String DOMCharacterData_substringData(int a0, int a1, int a2);
    public native int DOMCharacterData_appendData(int a0, String a1);
    public native int DOMCharacterData_insertData(int a0, int a1, String a2);
    public native int DOMCharacterData_deleteData(int a0, int a1, int a2);
    public native int DOMCharacterData_replaceData(int a0, int a1, int a2, String a3);
    public native int DOMText_splitText(int a0, int a1);
}
