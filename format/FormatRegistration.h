// The node classes and primitives of the formatter library. The plug-in's
// start-up tables (plugin/Registration.cpp) call these in their order.
#pragma once

// The class records of the formatted nodes, in registration order. A new
// node class of this library adds its record to the list here.
void RegisterFormatClasses();
// The TeX primitives of the formatter's node classes, in their order.
void RegisterFormatPrimitives();
