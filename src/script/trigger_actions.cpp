// The action interpreter: a text of commands joined by '*', each a command
// word and its blank-separated arguments, run left to right for a subject.
#include "script/trigger_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/directories.h"
#include "core/txt_table.h"
#include "gfx/effect3d.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "roles/items/item_rules.h"
#include "roles/items/merchant_mng.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "script/script_text.h"
#include "script/trigger_state.h"
#include "sound/sound_play.h"
#include "world/buildings/bld.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"
#include "world/things/anim_map_obj.h"

namespace {

// Actions start buildings' scripts, weighted actions and transition runs,
// which run actions again: a script that names itself would never return.
constexpr int kMaxNesting = 16;
// Depth of the RunActionText calls running now. It is raised on entry and lowered on exit, and
// being file-wide it is shared by every subject and manager.
int g_Nesting = 0;

using Tokens = std::vector<std::string>;
using Command = void (*)(const CActionCtx&, const Tokens&);

// Token 0 is the command word, so argument n is token n. A missing token reads as -1 through Arg
// and as null through Name.
bool Has(const Tokens& tok, size_t i) { return tok.size() > i; }
int32_t Arg(const Tokens& tok, size_t i) { return ScriptInt(tok, i); }
const char* Name(const Tokens& tok, size_t i) { return Has(tok, i) ? tok[i].c_str() : nullptr; }

// Returns column 1 of the text table row. A missing row or cell gives an empty string, so callers
// can append to the result without a check.
const char* UiText(int32_t id) {
    const char* t = g_TextTable.GetCell(id, 1);
    return t ? t : "";
}

// A null name or no current object manager gives null. An object of that name that is not a CRole
// also gives null, through the cast.
CRole* RoleByName(const char* name) {
    if (!name || !g_CurObjMng) return nullptr;
    return dynamic_cast<CRole*>(g_CurObjMng->GetRoleByName(name));
}

// The pool objects of that name, or of that go target, collected before
// any of them acts: an object's state change may run scripts that walk the
// same pool.
std::vector<ObjHandle> ObjectsNamed(const char* name, bool byGoTarget) {
    std::vector<ObjHandle> out;
    if (!name || !g_CurObjMng) return out;
    CObjMng* mng = g_CurObjMng;
    for (CGameObj* o = byGoTarget ? mng->FindFirstByGoTarget(name) : mng->FindFirstObjByName(name); o;
         o = byGoTarget ? mng->FindNextByGoTarget() : mng->FindNextObjByName())
        out.push_back(o->m_Handle);
    return out;
}

template <class F>
void ForBuildings(const char* name, bool byGoTarget, F f) {
    // Each handle is resolved again when its turn comes, and only objects that cast to CBld are
    // passed to f; other objects of that name are skipped.
    for (ObjHandle h : ObjectsNamed(name, byGoTarget))
        if (auto* bld = dynamic_cast<CBld*>(ResolveHandle(h))) f(bld);
}

// Called after setflag, miss and talk, so the role marks follow the changed flags, items or talk
// state.
void RefreshMarks() {
    if (g_CurObjMng) g_CurObjMng->RefreshRoleMarks();
}

void NoticeText(const std::string& text) { RoleNotice(text.c_str()); }

// The subject passes the role check: its kind is a role's.
bool SubjectIsRole(const CActionCtx& c) { return c.subject && c.subject->IsRole(); }

// ---------------------------------------------------------------- commands

void CmdTrans(const CActionCtx&, const Tokens& tok) {
    // Syntax is trans name x y: the named role is placed near cell (x, y) with 0 as the third
    // PlaceNear argument. transtoplayer passes its own token 2 in that place.
    CRole* role = RoleByName(Name(tok, 1));
    if (role) role->PlaceNear(Arg(tok, 2), Arg(tok, 3), 0);
}

void CmdTransToPlayer(const CActionCtx& c, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    if (!role) return;
    // The subject's cell comes from ObjectCell, which falls back to the placement description and
    // then to (0,0).
    const CGamePoint cell = ObjectCell(c.subject);
    role->PlaceNear(cell.x, cell.y, Arg(tok, 2));
}

void CmdRemItem(const CActionCtx&, const Tokens& tok) {
    const char* name = Name(tok, 1);
    if (!name || !g_CurObjMng) return;
    // As many turns as roles of that name now: a death that puts a role of
    // the same name in its place must not keep the loop going.
    int turns = 0;
    for (CObjNode* n = g_CurObjMng->m_Roles.Head(); n; n = n->Next()) {
        auto* obj = static_cast<CGameObj*>(n);
        auto* role = dynamic_cast<CRole*>(obj);
        const char* pic = obj->GetPictureName();
        // A role counts only if it is not removed, not dead, and its picture name matches the
        // token regardless of case.
        if (role && !obj->m_Removed && !role->m_Dead && pic && plat::EqualsNoCase(pic, name)) ++turns;
    }
    for (int i = 0; i < turns; ++i) {
        CRole* role = RoleByName(name);
        if (!role) break;
        // Token 2+i is the Die argument for the i-th role, and 1 is used when the token is
        // missing. With three roles of that name, "remitem wolf 3" gives 3, 1, 1.
        const size_t arg = 2 + size_t(i);
        role->Die(Has(tok, arg) ? Arg(tok, arg) : 1, 0);
    }
}

void CmdSetFlag(const CActionCtx& c, const Tokens& tok) {
    // A flag is set only when a name token is given, and a missing value reads as -1. The marks
    // are refreshed even when there is no record.
    if (c.record && Has(tok, 1)) c.record->SetFlag(tok[1].c_str(), Arg(tok, 2));
    RefreshMarks();
}

void CmdAddExp(const CActionCtx& c, const Tokens& tok) {
    if (!c.role) return;
    const int32_t n = Arg(tok, 1);
    c.role->AddExp(n);
    // The notice is text row 124 followed by a space and the amount.
    NoticeText(std::string(UiText(124)) + " " + std::to_string(n));
}

void CmdAcquire(const CActionCtx& c, const Tokens& tok) {
    if (!c.record) return;
    const int32_t id = Arg(tok, 1);
    // The notice appears only when AddItem succeeds. The item's name is column 0 of its model row,
    // or an empty string when that row is missing.
    if (!c.record->AddItem(id, Arg(tok, 2), 0, nullptr, -1, -1)) return;
    const CTxtRow* row = g_PropMdlTable.GetRow(id);
    const char* name = row ? row->GetString(0) : nullptr;
    NoticeText(std::string(UiText(123)) + " " + (name ? name : ""));
}

void CmdMiss(const CActionCtx& c, const Tokens& tok) {
    if (c.record) {
        const int index = c.record->FindItemById(Arg(tok, 1));
        // A count below 1 would add pieces: it takes them all, as a missing one.
        const int32_t n = Has(tok, 2) && Arg(tok, 2) > 0 ? Arg(tok, 2) : -1;
        // An item that is not held (index below 0) removes nothing.
        if (index >= 0) c.record->RemoveItem(index, n);
    }
    RefreshMarks();
}

void CmdOutText(const CActionCtx&, const Tokens& tok) { RoleNotice(UiText(Arg(tok, 1))); }

void CmdGo(const CActionCtx& c, const Tokens& tok) {
    if (!g_LiveScnMng) return;
    // The player is the manager's default subject. A value of 0xFFFFFFFF, or one that resolves to
    // no role, stops the command. The scene is token 1 (empty when missing) and the entry number
    // is token 2 (0 when missing).
    CGameObj* player = GetRoleByHandle(c.mgr->DefaultSubject());
    if (c.mgr->DefaultSubject() == 0xFFFFFFFFu || !player) return;
    g_LiveScnMng->EnterScene(Has(tok, 1) ? tok[1].c_str() : "", Has(tok, 2) ? Arg(tok, 2) : 0, -1, c.mgr->Scene(),
                             player->m_Handle, 0);
}

void CmdTransGo(const CActionCtx& c, const Tokens& tok) {
    if (!g_LiveScnMng) return;
    // Unlike go, here the subject itself enters the scene, and token 2 goes into the last
    // EnterScene argument instead of the entry number. Sound 112 plays first when the hook is set.
    if (g_WorldSound.playEffect) g_WorldSound.playEffect(112, 0, 100, 0);
    g_LiveScnMng->EnterScene(Has(tok, 1) ? tok[1].c_str() : "", 0, -1, c.mgr->Scene(), c.subject->m_Handle,
                             uint32_t(Has(tok, 2) ? Arg(tok, 2) : 0));
}

void CmdTalk(const CActionCtx& c, const Tokens& tok) {
    const char* name = Name(tok, 1);
    CRole* role = RoleByName(name);
    // A role conversation opens only when the named role exists and the subject is a role.
    // Otherwise the name is loaded as a talk script, after the click block is set to 20.
    if (role && SubjectIsRole(c)) {
        if (g_RoleHooks.talkWithRole) g_RoleHooks.talkWithRole(c.subject, role);
    } else {
        if (g_RoleHooks.setTalkClickBlock) g_RoleHooks.setTalkClickBlock(20);
        if (g_RoleHooks.loadTalkScript) g_RoleHooks.loadTalkScript(name ? name : "");
    }
    RefreshMarks();
}

// SF (state, on, [countdown]) on the subject; SetFlagTable (role, state, on,
// [countdown]) on a named role: the second value switches the state, stored
// as 0 or 1.
void SetRoleState(CRole* role, const Tokens& tok, size_t first) {
    if (!role) return;
    // first is the token index of the state. Example: "sf 5 2" with no countdown sets state 5 to 1
    // with a countdown of 0.
    role->SetState(Arg(tok, first), Arg(tok, first + 1) != 0 ? 1 : 0, Has(tok, first + 2) ? Arg(tok, first + 2) : 0,
                   nullptr);
}

void CmdSF(const CActionCtx& c, const Tokens& tok) { SetRoleState(c.role, tok, 1); }
void CmdSetFlagTable(const CActionCtx&, const Tokens& tok) { SetRoleState(RoleByName(Name(tok, 1)), tok, 2); }

void CmdTalkFlag(const CActionCtx&, const Tokens& tok) {
    if (CRole* role = RoleByName(Name(tok, 1))) role->UpdateTalkId();
}

void CmdUseMethod(const CActionCtx& c, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    // Order 10 is aimed at the subject's position, with token 2 as its parameter; nothing happens
    // unless the subject is a role.
    if (role && SubjectIsRole(c)) role->GiveOrder(10, Arg(tok, 2), c.subject->m_X, c.subject->m_Y, 1, 0);
}

void Cmd3DEffect(const CActionCtx&, const Tokens& tok) { g_Effect3D.Enable(Arg(tok, 1) != 0 ? 1 : 0); }

void CmdSay(const CActionCtx& c, const Tokens& tok) {
    const char* text = Name(tok, 1);
    if (!text) text = "";
    // The text also goes to debugger output after the role message prefix. The message line
    // carries the subject's handle and token 2.
    plat::DebugPrintf("%s%s\n", kRoleMessagePrefix, text);
    if (g_RoleHooks.addMessageLine) g_RoleHooks.addMessageLine(text, 0, 0, 1, c.subject->m_Handle, Arg(tok, 2));
}

void CmdSetVSFlag(const CActionCtx& c, const Tokens& tok) {
    if (c.mgr->Scene()) c.mgr->Scene()->SetState(Arg(tok, 1));
}

void CmdReSetScn(const CActionCtx& c, const Tokens&) {
    if (c.mgr->Scene()) c.mgr->Scene()->ResetObjects();
}

void CmdSetTimer(const CActionCtx& c, const Tokens& tok) { c.mgr->SetTimer(Arg(tok, 1)); }

void CmdSetPortal(const CActionCtx&, const Tokens& tok) {
    // Tokens 1 to 4 are x, y, model and target. The building's script text is "go <target>", which
    // matches the go command's syntax.
    if (!Has(tok, 4)) {
        plat::DebugPrintf("SetPortal without a target: no portal\n");
        return;
    }
    if (!g_CurObjMng) return;
    const std::string text = "go " + tok[4];
    const int x = Arg(tok, 1), y = Arg(tok, 2);
    // The model is cut to 16 bits, so a model number of 65536 becomes 0.
    const auto model = uint16_t(Arg(tok, 3));
    // A trigger that repeats (or runs again on each reset of the scene)
    // would otherwise stack one more identical portal on the cell each time.
    if (g_CurObjMng->FindBldAt(x, y, model, text.c_str())) return;
    g_CurObjMng->AddBld(x, y, model, text.c_str());
}

void CmdSetPropToObj(const CActionCtx&, const Tokens& tok) {
    CObjMng* mng = g_CurObjMng;
    const char* name = Name(tok, 1);
    if (!mng || !name) return;
    // A role of that name is preferred over any other object. The object's picture name labels the
    // drops, and if a drop of that name already exists nothing is added.
    CGameObj* obj = RoleByName(name);
    if (!obj) obj = mng->FindFirstObjByName(name);
    if (!obj) return;
    const char* pic = obj->GetPictureName();
    if (!pic) pic = "";
    if (mng->FindDropByName(pic)) return;
    const int32_t mode = Arg(tok, 2), prop = Arg(tok, 3), count = Arg(tok, 4);
    // Mode 0 places count pieces of item prop. Any other mode places count single items, each
    // chosen by RandomItemByQuality with prop as the quality; a count of 0 or less places nothing.
    if (mode == 0) {
        mng->SetPropToObj(obj->m_Handle, prop, count, pic);
        return;
    }
    int32_t n = count;
    if (n > kMaxSpawnPerCommand) {
        plat::DebugPrintf("SetPropToObj %s: %d random items, %d kept\n", pic, n, kMaxSpawnPerCommand);
        n = kMaxSpawnPerCommand;
    }
    for (int32_t i = 0; i < n; ++i) mng->SetPropToObj(obj->m_Handle, RandomItemByQuality(prop, -1), 1, pic);
}

// Takes the group-1 description at that index, which is null when it cannot be taken, and creates
// the object from it. It needs g_CurObjMng to be set, and both callers check that first.
void PlaceEntry(int index) {
    CObjMng* mng = g_CurObjMng;
    if (CObjDesc* d = mng->m_Placement.TakeEntry(1, index)) mng->AddObj(d, 31, 0, 0, index);
}

void CmdResetAllObj(const CActionCtx&, const Tokens&) {
    CObjMng* mng = g_CurObjMng;
    if (!mng) return;
    const CScnObjGroup* group = mng->m_Placement.GetGroup(1);
    // Only unused entries of types 10 to 17 are placed again. A missing group ends the loop at
    // once.
    for (int i = 0; group && i < group->count; ++i) {
        const CObjDesc* e = mng->m_Placement.GetEntry(i, 1);
        if (!e || mng->m_Placement.IsUsed(1, i) || e->m_Type < 10 || e->m_Type > 17) continue;
        PlaceEntry(i);
    }
}

void CmdResetObj(const CActionCtx&, const Tokens& tok) {
    const char* name = Name(tok, 1);
    if (!g_CurObjMng || !name) return;
    // With no second token, a name that a role still answers to is left alone. Any second token
    // forces the entry to be placed again.
    if (!Has(tok, 2) && RoleByName(name)) return;
    const int i = g_CurObjMng->m_Placement.FindByName(name, 1);
    if (i >= 0) PlaceEntry(i);
}

void CmdSetBldStatus(const CActionCtx&, const Tokens& tok) {
    const int32_t status = Arg(tok, 2);
    ForBuildings(Name(tok, 1), false, [&](CBld* b) {
        // Only buildings that cast to CMechBld take the status; other buildings of that name are
        // skipped.
        if (auto* mech = dynamic_cast<CMechBld*>(b)) mech->SetState(status, 1);
    });
}

void CmdSetBldAni(const CActionCtx&, const Tokens& tok) {
    const int32_t n = Arg(tok, 2);
    ForBuildings(Name(tok, 1), false, [&](CBld* b) { b->Activate(0, n); });
}

void CmdSetLockTextID(const CActionCtx&, const Tokens& tok) {
    const int32_t id = Arg(tok, 2);
    ForBuildings(Name(tok, 1), false, [&](CBld* b) { b->m_LockedTextId = id; });
}

void CmdSetExitTextID(const CActionCtx&, const Tokens& tok) {
    const int32_t id = Arg(tok, 2);
    // This sets the same field as setlocktextid, but it matches buildings by go target instead of
    // by name.
    ForBuildings(Name(tok, 1), true, [&](CBld* b) { b->m_LockedTextId = id; });
}

void CmdSetExit(const CActionCtx&, const Tokens& tok) {
    // Token 3 defaults to 1 when it is missing. Buildings are matched by go target, as in
    // setexittextid.
    const int32_t a = Arg(tok, 2), b = Has(tok, 3) ? Arg(tok, 3) : 1;
    ForBuildings(Name(tok, 1), true, [&](CBld* bld) { bld->Activate(a, b); });
}

// The counts stop at 6; a step outside +-64 says nothing more and would
// overflow the sum.
int32_t SmallStep(int32_t n) { return std::clamp(n, -64, 64); }

void CmdAddEquipNum(const CActionCtx& c, const Tokens& tok) {
    if (c.record) c.record->AddEquipNum(SmallStep(Arg(tok, 1)));
    // The notice is shown even when there is no record.
    RoleNotice(UiText(315));
}

void CmdAddWeaponNum(const CActionCtx& c, const Tokens& tok) {
    if (c.record) c.record->AddWeaponNum(SmallStep(Arg(tok, 1)));
    RoleNotice(UiText(314));
}

void CmdShowJM(const CActionCtx&, const Tokens& tok) {
    int32_t ids[3] = {-1, -1, -1};
    if (Has(tok, 1)) {
        // Token 1 holds up to three ids joined by '|'; "7|9" gives 7, 9, -1. Every id that showJM
        // accepts is then linked to all three.
        const Tokens list = SplitScript(tok[1], "|");
        for (size_t i = 0; i < list.size() && i < 3; ++i) ids[i] = ScriptInt(list, i);
    }
    for (int32_t id : ids) {
        if (id == -1 || !g_RoleHooks.showJM || !g_RoleHooks.showJM(id)) continue;
        if (g_RoleHooks.setLinkedJM) g_RoleHooks.setLinkedJM(id, ids[0], ids[1], ids[2]);
    }
}

void CmdSetPlayerID(const CActionCtx&, const Tokens& tok) {
    CRole* a = RoleByName(Name(tok, 1));
    CRole* b = RoleByName(Name(tok, 2));
    // The first role's data id becomes the second role's handle. RunActionText's record lookup for
    // the first role then uses that value.
    if (a && b) a->m_DataId = int32_t(b->m_Handle);
}

void CmdSetMerchantItem(const CActionCtx&, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    if (role && g_CurObjMng && g_CurObjMng->m_pMerchants) g_CurObjMng->m_pMerchants->AddMerchant(role);
}

void CmdAddTransPortal(const CActionCtx& c, const Tokens& tok) {
    // Only token 2 is passed on; token 1 is not read.
    if (c.record) c.record->OpenReturnPortal(Arg(tok, 2));
}

void CmdChangeAct(const CActionCtx& c, const Tokens& tok) {
    // The record asks the scene manager to delete the scenes on its next
    // tick: this pass runs inside one of them.
    if (c.record) c.record->SetAct(Arg(tok, 1));
}

void CmdShowActForeword(const CActionCtx&, const Tokens& tok) {
    const int32_t row = Arg(tok, 1);
    if (row <= 0) return;
    // A row of 0 or less shows nothing. The choice area is a 640x320 box centred across the screen
    // and flush with its bottom, using 640x480 when no screen-size hook answers; on 800x600 it
    // starts at (80, 280).
    if (g_RoleHooks.openChoiceText) g_RoleHooks.openChoiceText(row);
    int32_t w = 640, h = 480;
    if (g_RoleHooks.getScreenSize) g_RoleHooks.getScreenSize(&w, &h);
    if (g_RoleHooks.setChoiceArea) g_RoleHooks.setChoiceArea((w - 640) / 2, h - 320, 640, 320, 1);
    const int32_t picture = Arg(tok, 2);
    // A negative picture skips the picture, including the -1 that a missing token 2 reads as.
    if (picture >= 0 && g_RoleHooks.setChoicePicture) g_RoleHooks.setChoicePicture(picture, Arg(tok, 3));
}

void CmdPlayMp3(const CActionCtx& c, const Tokens& tok) {
    if (!g_SceneHooks.playMusic) return;
    // A named file plays with 1 as its second argument. With no name, the music comes from the
    // sound model row that column 17 of the scene row names, and a value in that row's column 2
    // passes 0 instead.
    if (Has(tok, 1)) {
        g_SceneHooks.playMusic(tok[1].c_str(), 1);
        return;
    }
    CScene* scene = c.mgr->Scene();
    const CTxtRow* row = scene && scene->m_pWorld ? scene->m_pWorld->m_pScnRow : nullptr;
    const CTxtRow* music = row ? g_ScnSoundMdl.GetRow(row->GetInt(17)) : nullptr;
    if (music && music->HasValue(1)) g_SceneHooks.playMusic(music->GetString(1), music->HasValue(2) ? 0 : 1);
}

void CmdPlayAvi(const CActionCtx&, const Tokens& tok) {
    if (!Has(tok, 1)) return;
    // The path is the program directory, then "dhp\", the name and ".dhp".
    const std::string path = std::string(GetProgramDirectory()) + "dhp\\" + tok[1] + ".dhp";
    if (g_RoleHooks.playMovie) g_RoleHooks.playMovie(path.c_str());
}

void CmdPlaySound(const CActionCtx&, const Tokens& tok) {
    // The id is token 2, loop is token 3 (default 1), and token 4 selects how it plays. With token
    // 4 missing, the id plays as music with 1 whatever loop says; 0 plays it as an effect at 100;
    // any other value plays it as music with loop.
    const int32_t id = Arg(tok, 2);
    const int32_t loop = Has(tok, 3) ? Arg(tok, 3) : 1;
    if (!Has(tok, 4)) {
        if (g_WorldSound.playMusicSound) g_WorldSound.playMusicSound(id, 1);
    } else if (Arg(tok, 4) == 0) {
        if (g_WorldSound.playEffect) g_WorldSound.playEffect(id, loop, 100, 0);
    } else if (g_WorldSound.playMusicSound) {
        g_WorldSound.playMusicSound(id, loop);
    }
}

void CmdReLoadSound(const CActionCtx&, const Tokens&) {
    // The folder start-up opened ("sy" to a case-blind file system; the
    // data sets name it "SY").
    const std::string dir = std::string(GetProgramDirectory()) + "SY\\";
    // Sound is released before it is started again. If the start fails, the folder path is shown
    // in a message box.
    ReleaseSound();
    if (!InitSound(dir.c_str(), plat::GetMainWindow())) plat::MessageBox(plat::ShownPath(dir), "", plat::MB_OK);
}

void CmdUseSkill(const CActionCtx& c, const Tokens& tok) {
    // Token 2 names the user; otherwise the subject is the user. Kind 4 in token 1 uses the skill
    // ahead. Any other kind aims at the role the user's target handle resolves to, which may be
    // null.
    CRole* role = Has(tok, 2) ? RoleByName(tok[2].c_str()) : c.role;
    if (!role) return;
    if (Arg(tok, 1) == 4) {
        role->UseSkillAhead();
        return;
    }
    role->UseSkillOnTarget(dynamic_cast<CRole*>(ResolveHandle(role->m_TargetHandle)));
}

void CmdSetGroup(const CActionCtx& c, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    if (!role || !SubjectIsRole(c)) return;
    const int32_t camp = Arg(tok, 2);
    role->SetCamp(camp);
    // For camps below 100, state 111 is switched on and then straight off.
    if (camp < 100) {
        role->SetState(111, 1, 0, nullptr);
        role->SetState(111, 0, 0, nullptr);
    }
}

void CmdChangeObjHp(const CActionCtx& c, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    // Adds the full maximum HP. Nothing after the role name is read.
    if (role && SubjectIsRole(c)) role->AddHP(float(role->GetMaxHP()));
}

void CmdAddFellow(const CActionCtx& c, const Tokens& tok) {
    CRole* role = RoleByName(Name(tok, 1));
    if (!c.record || !role) return;
    // Token 2 equal to 0 removes the follower; a missing token 2 or any other value adds it.
    if (Has(tok, 2) && Arg(tok, 2) == 0) c.record->RemoveFollower(role->m_Handle);
    else c.record->AddFollower(role);
}

void CmdScreenEffect(const CActionCtx&, const Tokens& tok) {
    if (g_RoleHooks.startScreenEffect) g_RoleHooks.startScreenEffect(Arg(tok, 1));
}

void CmdShowHideRole(const CActionCtx&, const Tokens&) {
    // showhiderole and showhideoption both set the value 126, at slot 2 and slot 3 respectively.
    if (g_RoleHooks.setProgressValue) g_RoleHooks.setProgressValue(2, 126);
}

void CmdShowHideOption(const CActionCtx&, const Tokens&) {
    if (g_RoleHooks.setProgressValue) g_RoleHooks.setProgressValue(3, 126);
}

void CmdSetTumble(const CActionCtx& c, const Tokens&) {
    if (c.role) c.role->SetPosture(110);
}

// "pct" maps here and does nothing.
void CmdNothing(const CActionCtx&, const Tokens&) {}

// The table is built once, on first use. Its keys are lower case because RunActionText lowers the
// command word before the lookup.
const std::unordered_map<std::string, Command>& Commands() {
    static const std::unordered_map<std::string, Command> table = {
        {"pct", CmdNothing},
        {"trans", CmdTrans},
        {"transtoplayer", CmdTransToPlayer},
        {"remitem", CmdRemItem},
        {"setflag", CmdSetFlag},
        {"addexp", CmdAddExp},
        {"acquire", CmdAcquire},
        {"miss", CmdMiss},
        {"outtext", CmdOutText},
        {"go", CmdGo},
        {"transgo", CmdTransGo},
        {"talk", CmdTalk},
        {"additem", RunAddItem},
        {"sf", CmdSF},
        {"talkflag", CmdTalkFlag},
        {"usemethod", CmdUseMethod},
        {"3deffect", Cmd3DEffect},
        {"say", CmdSay},
        {"setvsflag", CmdSetVSFlag},
        {"resetscn", CmdReSetScn},
        {"settimer", CmdSetTimer},
        {"setportal", CmdSetPortal},
        {"setproptoobj", CmdSetPropToObj},
        {"resetallobj", CmdResetAllObj},
        {"resetobj", CmdResetObj},
        {"setbldstatus", CmdSetBldStatus},
        {"setbldani", CmdSetBldAni},
        {"setlocktextid", CmdSetLockTextID},
        {"setexittextid", CmdSetExitTextID},
        {"setexit", CmdSetExit},
        {"addequipnum", CmdAddEquipNum},
        {"addweaponnum", CmdAddWeaponNum},
        {"showjm", CmdShowJM},
        {"setplayerid", CmdSetPlayerID},
        {"setmerchantitem", CmdSetMerchantItem},
        {"addtransportal", CmdAddTransPortal},
        {"changeact", CmdChangeAct},
        {"showactforeword", CmdShowActForeword},
        {"playmp3", CmdPlayMp3},
        {"playavi", CmdPlayAvi},
        {"playsound", CmdPlaySound},
        {"setflagtable", CmdSetFlagTable},
        {"reloadsound", CmdReLoadSound},
        {"useskill", CmdUseSkill},
        {"setgroup", CmdSetGroup},
        {"changeobjhp", CmdChangeObjHp},
        {"atb", RunAtb},
        {"addfellow", CmdAddFellow},
        {"screeneffect", CmdScreenEffect},
        {"showhiderole", CmdShowHideRole},
        {"settumble", CmdSetTumble},
        {"showhideoption", CmdShowHideOption},
    };
    return table;
}

// Only ASCII A-Z are changed; all other bytes, including those of double-byte text, are left as
// they are.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return out;
}

} // namespace

// Actors report their own cell. Other objects use the x and y of their placement description, and
// a null object or one without a description gives (0,0).
CGamePoint ObjectCell(const CGameObj* obj) {
    if (const auto* actor = dynamic_cast<const CActor*>(obj)) return actor->GetCell();
    if (obj && obj->m_pDesc) return {obj->m_pDesc->m_X, obj->m_pDesc->m_Y};
    return {0, 0};
}

void RunActionText(CTriggerState* mgr, const char* text, CGameObj* subject) {
    // Beyond 16 nested runs the text is dropped with a debugger line, which ends a script that
    // keeps starting itself.
    if (g_Nesting >= kMaxNesting) {
        plat::DebugPrintf("trigger actions nested %d deep, not run: %s\n", g_Nesting, text ? text : "");
        return;
    }
    // The depth is raised before the first command runs and lowered after the last one. Every
    // command, and any action text it starts, sees the raised depth.
    ++g_Nesting;
    CActionCtx ctx;
    ctx.mgr = mgr;
    ctx.subject = subject;
    ctx.role = dynamic_cast<CRole*>(subject);
    // The record is found from the subject's data id through the scene hook. With no subject or no
    // hook it is null, and the record commands then do nothing.
    ctx.record = subject && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(subject->m_DataId) : nullptr;
    // Commands are split at '*' and words at blanks, tabs and line ends. Empty commands and
    // unknown words are skipped without a message; "setflag a 1*outtext 5" runs setflag and then
    // outtext.
    for (const std::string& command : SplitScript(text ? text : "", "*")) {
        const Tokens tok = SplitScript(command, " \t\r\n");
        if (tok.empty()) continue;
        const auto& table = Commands();
        const auto it = table.find(Lower(tok[0]));
        if (it != table.end()) it->second(ctx, tok);
    }
    --g_Nesting;
}
