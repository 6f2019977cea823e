/*
 * Defines the one shared table of manager calls; every entry stays null until a manager installs
 * it.
 */
#include "world/objects/obj_mng_calls.h"

CObjMngCalls g_ObjMngCalls;
