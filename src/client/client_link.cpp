/*
 * Holds the single link table; every entry stays null until a client fills it in, so ClientWorld
 * gives null until then.
 */
#include "client/client_link.h"

CClientLink g_ClientLink;
