// Setting filtered items and experts aside and putting them back in their old
// slots, and naming or dropping unnamed rows.
#pragma once

#include "case/Globals.h"

namespace orvane {

void SetAsideFilteredItems(TCase& c);
int RestoreItems(TCase& c);
void SetAsideFilteredExperts(TCase& c);
void RestoreExperts(TCase& c);

// Rows without an id are named after their slot ("_item" or "_exp " and the
// slot number), or dropped where the row holds nothing else; true when a row
// was dropped.
bool NameOrDropEmptyItems(TCase& c);
bool NameOrDropEmptyExperts(TCase& c);

}  // namespace orvane
