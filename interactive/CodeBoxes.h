// Program text for computer-algebra systems shown as static content:
// \algemorLink sets its code line by line in a light grey box, then free
// content and an optional right-aligned "Type: " line; \lispLink shows only
// its display. Both build nodes of other classes, which write themselves
// back, so neither command is written back.
#pragma once

void RegisterCodeBoxPrimitives();
