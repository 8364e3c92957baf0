// Arbitrary bytes as a settings file (every member of the settings record), as a layout
// tree and as a skin file.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/Config.h"
#include "settings/SplitterLayoutInfo.h"
#include "skin/SkinElement.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TiXmlDocument doc;
    if (!Utility::ParseXmlBytes(std::string(reinterpret_cast<const char*>(data), size), doc)) return 0;
    const TiXmlElement* root = doc.RootElement();

    static CConfig* config = new CConfig(false);  // one working copy, loaded over and over
    Utility::TieList ties;
    config->DeclareTies(ties);
    Utility::LoadTies(ties, root);
    const std::string image = config->GetImage();
    CConfig copy(false);
    copy.CopyFrom(*config);
    if (copy.GetImage() != image) __builtin_trap();

    CSplitterLayoutInfo layout;
    if (layout.FromXml(root)) {
        std::unique_ptr<TiXmlElement> written(layout.ToXml("m_SplitterLayout"));
        CSplitterLayoutInfo back;
        if (!back.FromXml(written.get())) __builtin_trap();
    }

    Skin::CSkinElement skin;
    skin.Read(root);
    std::unique_ptr<TiXmlElement> written(skin.Write("root"));
    Skin::CSkinElement back;
    back.Read(written.get());
    return 0;
}
