// Bilinear losses of quantile estimates on the seed items: the loss of one
// quantile of one assessment, its total over the seed items a record has
// assessed, and the numbering of seed items that the losses table uses.
#pragma once

#include "case/Globals.h"

namespace orvane {

// The loss of Values[j] against the item's realisation: (x - q) * 6p when the
// realisation lies above the quantile, else (q - x) * (6 - 6p), as a single.
// MissingThreshold (-999.5) when the assessment or its item is absent, the
// item is not a seed item, or the quantile is missing.
float QuantileLoss(const TCase& c, const TAssessRec* assessment, int j);

// The sum of QuantileLoss(j) over the seed items, in slot order, that the
// record has assessed, accumulated in a single. When one of those assessments
// lacks quantile j the total is missing (MissingThreshold): adding the marker
// to the other losses would give a negative "total" that looks like a value.
float TotalQuantileLoss(const TCase& c, TExpertRec* record, int j);

// The number of seed items of the case, and the slot of the n-th one in
// slot order (0 when there are fewer).
int SeedItemCount(const TCase& c);
int NthSeedItem(const TCase& c, int n);

}  // namespace orvane
