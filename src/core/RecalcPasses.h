// Passes that revalue many records at once: a price change of one instrument, and the
// CZCE margin discount that follows changes of positions and margins.
#pragma once

#include "datatype/VxTypes.h"

class CAlgorithmRegistry;
class CCoreStorage;

// Revalues the positions of the instrument and their details at the price: last price,
// position and float profit, margin. The margin change goes into the positions and the
// account, the details' position-profit change into the account. Positions and details
// already within 0.001 of the price, and empty ones, are skipped.
void OnPriceChanged(CAlgorithmRegistry& registry, const VxDataType::CVxTypeInstrumentID& id,
                    const VxDataType::CVxTypePrice& price);

// With the broker's CZCE discount on: for each CZCE instrument held both long and short
// (same hedge flag), the smaller of the two margins (less the margin of combination legs)
// is not charged. The sum becomes the account's MarginAdjust; 0 with the switch off.
void UpdateCZCEMarginDiscount(CCoreStorage& storage);
