/*
 * The single shared operations table; every entry starts null until the record fills it in.
 */
#include "roles/items/item_record.h"

CItemRecordOps g_ItemRecordOps;
