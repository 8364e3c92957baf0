// Arbitrary bytes as a settings file: through the file boundary (encoding, nesting bound,
// parser) and the binding layer into every kind of configuration record, then saved and
// loaded again.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

using namespace VxDataType;

namespace {

// Loads parsed XML into one record set through its ties, saves that set to text, loads the text
// into a second set and saves again; the two texts must be equal. The set holds the values, while
// the tie list links each of them to its name in the file, so loading and saving both go through
// the same list.
struct Records {
    CVxPaneConfigList panes;
    CVxCustomInstrumentList groups;
    std::vector<CVxStructInstrumentConfig> products;
    CVxAutoStopLossList stops;
    CVxKeyVolumeMultipleList multiples;
    std::vector<CVxStructOptionNameItem> items;
    CVxStructOrderPanelFastKey panelKeys;
    CVxOrderFastKeyList orderKeys;
    CVxOrderActionFastKeyList actionKeys;
    std::map<std::string, std::vector<CVxListColumnDisplay>> columns;
    CVxDescriptorPrice stopPrice;
    std::vector<CVxStructProductAlias> aliases;
    std::set<std::string> names;
    std::vector<int> volumes;
    int version = 0;

    // The ties work on this object's own members, so the object must outlive the list and stay
    // where it is. The last argument of each tie is the default value for its member. A member
    // added without a tie here would be neither loaded nor saved, and so would go untested.
    Utility::TieList Ties() {
        Utility::TieList t;
        Utility::AddAttributeTie(t, "Version", version, 0);
        Utility::AddTie(t, "m_PaneConfig", panes, CVxPaneConfigList());
        Utility::AddTie(t, "m_CustomInstruments", groups, CVxCustomInstrumentList());
        Utility::AddTie(t, "m_ProductConfig", products, std::vector<CVxStructInstrumentConfig>());
        Utility::AddTie(t, "m_StopLossConfig", stops, CVxAutoStopLossList());
        Utility::AddTie(t, "m_VolumeMultipleFastKeys", multiples, CVxKeyVolumeMultipleList());
        Utility::AddTie(t, "m_VPanelItems", items, std::vector<CVxStructOptionNameItem>());
        Utility::AddTie(t, "m_OrderPanelFastKey", panelKeys, CVxStructOrderPanelFastKey());
        Utility::AddTie(t, "m_OrderFastKeys", orderKeys, CVxOrderFastKeyList());
        Utility::AddTie(t, "m_OrderActionFastKeys", actionKeys, CVxOrderActionFastKeyList());
        Utility::AddTie(t, "m_ListCtrlColumns", columns, std::map<std::string, std::vector<CVxListColumnDisplay>>());
        Utility::AddTie(t, "m_StopLossOrderPrice", stopPrice, CVxDescriptorPrice());
        Utility::AddTie(t, "ProductShortChinese", aliases, std::vector<CVxStructProductAlias>());
        Utility::AddTie(t, "m_SavedConfigs", names, std::set<std::string>());
        Utility::AddTie(t, "m_DefaultVolumes", volumes, std::vector<int>());
        return t;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TiXmlDocument doc;
    // Refused input is a normal outcome and ends the run before any record is touched.
    if (!Utility::ParseXmlBytes(std::string(reinterpret_cast<const char*>(data), size), doc)) return 0;
    Records records;
    Utility::TieList ties = records.Ties();
    Utility::LoadTies(ties, doc.RootElement());

    // What was read must save and read back to the same image.
    std::string image, again;
    // This text, not the input, is what the second pass is measured against, since the input may
    // be laid out differently or hold elements no tie names.
    Utility::SaveTiesToString(ties, "root", image);
    // A new set, so that its values can come only from the saved text and not from the first load.
    Records copy;
    Utility::TieList copyTies = copy.Ties();
    // Unlike the input, this text was written by the saving code itself, so failing to read it is
    // an error.
    if (!Utility::LoadTiesFromString(image, copyTies)) __builtin_trap();
    // The root name must match the first save, or the texts would differ for that alone.
    Utility::SaveTiesToString(copyTies, "root", again);
    if (again != image) __builtin_trap();
    return 0;
}
