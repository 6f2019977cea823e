#pragma once
// The yes/no questions the player side asks of a role. A role is locked in
// an action while a magic object is bound to it (its mount, HasMount), and it
// offers talk while it carries a talk mark (m_TalkId not -1).
class CRole;

// 1 when the role is locked in an action (a bound magic object).
int RoleActionLocked(const CRole* role);
// 1 when the role offers talk (a talk mark).
int RoleOffersTalk(const CRole* role);
// Camp 0-99 without column 31 of its model row.
int RoleAttackable(const CRole* role);
