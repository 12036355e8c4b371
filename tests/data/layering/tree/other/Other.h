/*
 * Declares Other, which takes nothing, and includes no header itself.
 */
#pragma once
int Other();
