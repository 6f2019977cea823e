#pragma once
// The real role data record behind the save manager's table: what
// g_SaveRecordOps holds from the start (its storage is here, so the table
// is never without the record the game runs on).
#include "roles/save/save_record_ops.h"

// The real record's operations (what g_SaveRecordOps holds at start).
CSaveRecordOps RealSaveRecordOps();
