// The lists of the option pages: keyed settings rows in the order the page saves them
// (new rows at the bottom), each page adding its own columns with AddColumn.
#pragma once

#include "datatype/ConfigRecords.h"
#include "listctrl/VxListCtrl.h"

using CVxListCtrlInstrumentConfig = CVxListCtrl<VxDataType::CVxStructInstrumentConfig, 0, std::string,
                                                &VxDataType::CVxStructInstrumentConfig::GetKey>;
using CVxListCtrlCustomInstrument = CVxListCtrl<VxDataType::CVxStructCustomInstrument, 0, std::string,
                                                &VxDataType::CVxStructCustomInstrument::GetKey>;
using CVxListCtrlPaneConfig =
    CVxListCtrl<VxDataType::CVxStructPaneConfig, 0, std::string, &VxDataType::CVxStructPaneConfig::GetKey>;
using CVxListCtrlOptionNameItem = CVxListCtrl<VxDataType::CVxStructOptionNameItem, 0, std::string,
                                              &VxDataType::CVxStructOptionNameItem::GetKey>;
using CVxListCtrlOrderFastKey = CVxListCtrl<VxDataType::CVxStructOrderFastKey, 0, VxDataType::CMultiKey,
                                            &VxDataType::CVxStructOrderFastKey::GetKey>;
using CVxListCtrlAutoStopLoss =
    CVxListCtrl<VxDataType::CVxStructAutoStopLoss, 0, std::string, &VxDataType::CVxStructAutoStopLoss::GetKey>;
using CVxListCtrlKeyVolumeMultiple = CVxListCtrl<VxDataType::CVxStructOptionKeyVolumeMultiple, 0, VxDataType::CMultiKey,
                                                 &VxDataType::CVxStructOptionKeyVolumeMultiple::GetKey>;
using CVxListCtrlOrderActionFastKey = CVxListCtrl<VxDataType::CVxStructOrderActionFastKey, 0, VxDataType::CMultiKey,
                                                  &VxDataType::CVxStructOrderActionFastKey::GetKey>;
