/*
 * Creates the link through the class-name factory, handing it the parts' address.
 */
#include "format/PopupLink.h"

#include "format/TFmtNode.h"

TFmtNode* MakePopupLink(const TFmtPopupLinkParts& parts) { return CreateFmtNodeByClass("TFmtPopupLinkNode", &parts); }
