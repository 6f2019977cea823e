#pragma once
// A field copy of an item: its model row, id, text, count, the two values,
// the required level and the price. Init would roll equipment without a
// text anew, so a merchant's stock and the exchange's snapshot of what it
// combines copy the fields instead.
#include "roles/items/prop_rec.h"

inline void CopyPropFields(PropRec* to, const PropRec& from) {
    to->m_pModelRow = from.m_pModelRow;
    to->m_Id = from.m_Id;
    to->m_Text = from.m_Text;
    to->m_Count = from.m_Count;
    to->m_ValueA = from.m_ValueA;
    to->m_ValueB = from.m_ValueB;
    to->m_RequiredLevel = from.m_RequiredLevel;
    to->m_Price = from.m_Price;
}
