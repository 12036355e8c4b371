/*
 * Declares Low and passes cairo and vector on to its includers.
 */
#pragma once
#include <cairo.h>
#include <vector>
int Low();
