// What activating a link does. A label link scrolls the view to the node
// its label names; a document link to another document asks the view to
// follow it (the host opens it), one to a label of this same document
// scrolls like a label link. Answers the view's activation results.
#pragma once

#include "platform/wintypes.h"

class CQuorvexGenericView;
class TFmtNode;

int ActivateLink(TFmtNode* link, CQuorvexGenericView* view, UINT extra);
