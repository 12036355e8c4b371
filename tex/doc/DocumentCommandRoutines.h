// The extent and draw routines of the commands whose work is an effect on
// the document or on the format state rather than a shape: the topic and
// bibliography strings, the title strings, the page colour, labels, link
// targets and index entries, citations as links into the bibliography,
// menu definitions, \color, \shadowtext and the case changes. They run at
// every layout and every drawing, so what they do is the same each time.
#pragma once

void RegisterDocumentCommandExtentAndDraw();
