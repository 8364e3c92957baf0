// The XML forms of brokers and server groups, and the list reader of the login dialog.
#include "login/BrokerConfig.h"

#include <tinyxml.h>

#include <memory>

#include "log/Logger.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

using namespace VxDataType;

namespace {

// A broker's algorithm choice, stored as its display text. A text that names no choice
// is read as a number (so the character code 50 still reads as '2'); a number that is
// no choice either (the digit "2", a stray word) would make the core compute with an
// unknown rule, so the default is kept and a warning logged.
template <class E>
class CAlgorithmTie : public Utility::TiXmlTieBase {
public:
    CAlgorithmTie(std::string tieName, E& member, E defaultValue)
        : TiXmlTieBase(std::move(tieName)), member_(&member), default_(defaultValue) {}

    void Load(const TiXmlNode* parent) override {
        const TiXmlElement* element = Utility::FindChildElement(parent, name);
        *member_ = default_;
        if (!element) return;
        const std::string text = Utility::GetElementText(Utility::AsNode(element));
        E read;
        read.FromString(text);
        if (E::GetTextMap().count(read.code)) {
            *member_ = read;
            return;
        }
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                   "brokers.xml: " + name + " \"" + text + "\" 不是可用的算法, 使用默认值 " +
                                       default_.ToString());
    }

    TiXmlNode* Save(TiXmlNode* parent) const override {
        if (!parent) return nullptr;
        return Utility::AsNode(Utility::AppendTextElement(parent, name, member_->ToString()));
    }

private:
    E* member_;
    E default_;
};

}  // namespace

void ServerConfig::DeclareTies(Utility::TieList& ties, ServerConfig& server) {
    Utility::AddTie(ties, "Name", server.Name, std::string());
    Utility::AddTie(ties, "Trading", server.Trading, std::vector<std::string>());
    Utility::AddTie(ties, "MarketData", server.MarketData, std::vector<std::string>());
}

void BrokerConfig::DeclareTies(Utility::TieList& ties, BrokerConfig& broker) {
    Utility::AddAttributeTie(ties, "BrokerID", broker.BrokerID, std::string());
    Utility::AddAttributeTie(ties, "BrokerName", broker.BrokerName, std::string());
    Utility::AddAttributeTie(ties, "BrokerEName", broker.BrokerEName, std::string());
    Utility::AddAttributeTie(ties, "Hide", broker.Hide, CVxTypeBool(0));
    Utility::AddAttributeTie(ties, "TitleBarText", broker.TitleBarText, std::string());
    Utility::AppendTie(std::make_shared<CAlgorithmTie<CVxEnumFloatProfitAlgorithm>>(
                           "FloatProfitAlgorithm", broker.FloatProfitAlgorithm, CVxEnumFloatProfitAlgorithm::LossOnly),
                       ties);
    Utility::AppendTie(std::make_shared<CAlgorithmTie<CVxEnumMarginAlgorithm>>(
                           "MarginAlgorithm", broker.MarginAlgorithm, CVxEnumMarginAlgorithm::OpenPrice),
                       ties);
    Utility::AddTie(ties, "IsDiscountCZCE", broker.IsDiscountCZCE, CVxTypeIsDiscountCZCE(0));
    Utility::AddTie(ties, "IsOldRiskAlg", broker.IsOldRiskAlg, CVxTypeBool(0));
    Utility::AddTie(ties, "Servers", broker.Servers, std::vector<ServerConfig>());
}

bool LoadBrokerList(const std::string& path, std::vector<BrokerConfig>& brokers, std::string* error) {
    TiXmlDocument doc;
    if (Utility::CUserFolder::Holding(path).ReadXml(path, doc, error) != Utility::UserFileRead::Read) return false;
    if (ReadBrokerList(doc, brokers)) return true;
    if (error) *error = path + ": 没有根元素";
    return false;
}

bool ReadBrokerList(const TiXmlDocument& doc, std::vector<BrokerConfig>& brokers) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) return false;
    brokers.clear();
    for (const TiXmlElement* item = root->FirstChildElement(); item; item = item->NextSiblingElement()) {
        BrokerConfig broker;
        Utility::TieList ties;
        broker.BindXml(ties);
        Utility::LoadTies(ties, item);
        brokers.push_back(std::move(broker));
    }
    return true;
}
