// The node classes and primitives of the interactive library: links,
// dialogs, menus, input areas, media and live mathematics. The plug-in's
// start-up tables (plugin/Registration.cpp) call these in their order.
#pragma once

// The class records of the interactive nodes, in registration order.
void RegisterInteractiveClasses();
// The commands of the TeX reader that make interactive nodes.
void RegisterInteractivePrimitives();
// The extent and draw routines of interactive commands.
void RegisterInteractiveExtentAndDraw();
