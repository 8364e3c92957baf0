// Passes that revalue many records at once: a price change of one instrument, the
// margins of an instrument, the rebuild from the login snapshot, and the CZCE margin
// discount that follows changes of positions and margins.
#pragma once

#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxPosition.h"
#include "datatype/VxTypes.h"

class CAlgorithmRegistry;
class CCoreStorage;

// Revalues the positions of the instrument and their details at the price: last price,
// position and float profit, margin. The margin change goes into the positions and the
// account, the details' position-profit change into the account. Positions and details
// already within 0.001 of the price, and empty ones, are skipped.
void OnPriceChanged(CAlgorithmRegistry& registry, const VxDataType::CVxTypeInstrumentID& id,
                    const VxDataType::CVxTypePrice& price);

// Recomputes the margin of every detail of the instrument's positions; the change goes
// into the positions and into the delta's current margin (the caller applies it). The
// CZCE margin discount follows.
void RecalcInstrumentMargins(CAlgorithmRegistry& registry, const VxDataType::CVxTypeInstrumentID& id,
                             VxDataType::CVxStructAccount& delta);

// The login snapshot: stores the details through their algorithms (building positions
// and the account totals), pairs the combination legs that share a pair id into
// combined positions, and updates the CZCE margin discount.
void RebuildFromDetails(const std::vector<VxDataType::CVxStructPositionDetail>& details,
                        CAlgorithmRegistry& registry);

// With the broker's CZCE discount on: for each CZCE instrument held both long and short
// (same hedge flag), the smaller of the two margins (less the margin of combination legs)
// is not charged. The sum becomes the account's MarginAdjust; 0 with the switch off. Only
// the pairs of instruments whose positions changed since the last update are recomputed.
void UpdateCZCEMarginDiscount(CCoreStorage& storage);
