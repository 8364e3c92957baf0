// The XML form of the broker configuration and the built-in default.
#include "sim/SimConfig.h"

#include <string.h>

#include <set>

#include <tinyxml.h>

#include "platform/AtomicFile.h"
#include "platform/MaskedSecret.h"

namespace Sim {
namespace {

// Turns the XML configuration into a SimConfig, or builds the default one without XML. LoadConfig
// reads the file and hands its text to ParseConfig, which fills a fresh SimConfig and moves it to
// the caller's only after each check has passed, so a refused file changes nothing but the error
// message. Passwords are written straight into their final strings, and the parsed attributes and
// the file's text are overwritten afterwards.
std::string Attr(const TiXmlElement* e, const char* name, const std::string& fallback = "") {
    const char* v = e->Attribute(name);
    return v ? v : fallback;
}

// A password attribute, copied once into its place: no copy of it is left elsewhere (it
// is hashed in place later: ConfiguredPasswords.h).
void PasswordAttr(const TiXmlElement* e, const char* name, std::string& out) {
    if (const char* v = e->Attribute(name)) out.assign(v);
}

// Overwrites the attribute values of the document before it goes: the passwords are
// among them.
void WipeAttributes(TiXmlNode* node) {
    // Goes down the whole tree but handles only the children of the node it is given, so it must
    // start at the document for the root element's attributes to be covered. The bytes are
    // overwritten in the attribute's own buffer, hence the const_cast.
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlElement* e = child->ToElement())
            for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                Platform::WipeBytes(const_cast<char*>(a->Value()), ::strlen(a->Value()));
        WipeAttributes(child);
    }
}

// How many `name` elements `parent` holds.
std::size_t CountOf(const TiXmlElement* parent, const char* name) {
    std::size_t n = 0;
    for (const TiXmlElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++n;
    return n;
}

// A missing attribute counts as success and leaves `out` alone, so the caller's default stands: an
// investor without InitialDeposit keeps 1,000,000, a bank account without Balance keeps 0.
bool NumberAttr(const TiXmlElement* e, const char* name, double& out, std::string& error) {
    const char* v = e->Attribute(name);
    if (!v) return true;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    // The whole text must be a number: "12abc" stops at "a" and is refused, as is an empty value.
    // The range is tested in the negated form because NaN fails every comparison and so is refused
    // too, along with negative amounts and infinity.
    if (end == v || *end != 0 || !(d >= 0 && d < 1e15)) {
        error = std::string("attribute ") + name + " of <" + e->Value() + "> is not a valid amount: " + v;
        return false;
    }
    out = d;
    return true;
}

std::vector<ContractBankConfig> DefaultBanks() {
    return {{"1", "0000", "工商银行"}, {"2", "0000", "农业银行"}, {"3", "0000", "中国银行"},
            {"4", "0000", "建设银行"}, {"5", "0000", "交通银行"}};
}

}  // namespace

// The pointer leads into `investors` and holds only as long as that vector is not changed; null
// when no investor has the id.
const InvestorConfig* SimConfig::FindInvestor(const std::string& id) const {
    for (const InvestorConfig& i : investors)
        if (i.id == id) return &i;
    return nullptr;
}

const ContractBankConfig* SimConfig::FindBank(const std::string& id) const {
    for (const ContractBankConfig& b : banks)
        if (b.id == id) return &b;
    return nullptr;
}

SimConfig DefaultConfig() {
    SimConfig c;
    c.banks = DefaultBanks();
    InvestorConfig demo;
    demo.id = "000001";
    demo.name = "演示账户";
    demo.password = "123456";
    demo.fundPassword = "123456";
    demo.identifiedCardNo = "110101199001010011";
    demo.initialDeposit = 1000000;
    // The bank id must be one of DefaultBanks(), since this configuration does not pass through
    // the checks of ParseConfig.
    demo.bankAccounts.push_back({"1", "0000", "6222020200000000001", "123456", 1000000});
    c.investors.push_back(demo);
    c.notices.push_back("欢迎使用模拟期货公司交易系统。\n本系统的行情与成交均为模拟，仅供演示与测试。");
    c.tradingNotices.push_back("模拟交易通知：交易时间内撮合按本系统行情进行。");
    return c;
}

namespace {

// Why an id cannot be taken as the name of its folder in the data folder
// (<data>/<broker>/<investor>/): "" when it can. A "/" or ".." would put the files elsewhere.
std::string FolderNameProblem(const std::string& id) {
    // ".." is refused anywhere in the id, so "a..b" fails while "a.b" passes.
    if (id.find('/') != std::string::npos || id.find("..") != std::string::npos || id == ".")
        return "it would name a folder outside its place in the data folder";
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x20) return "it holds a control character";
    return "";
}

}  // namespace

bool ParseConfig(const std::string& xml, SimConfig& config, std::string& error) {
    TiXmlDocument doc;
    // Wipes on every way out, the early returns included. It is declared after `doc` and so
    // destroyed before it, while the attributes still exist.
    struct Wipe {
        TiXmlDocument& doc;
        ~Wipe() { WipeAttributes(&doc); }
    } wipe{doc};
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        error = std::string("not valid XML: ") + doc.ErrorDesc() + " (line " + std::to_string(doc.ErrorRow()) + ")";
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "SimBroker") {
        error = "the root element must be <SimBroker>";
        return false;
    }
    SimConfig c;
    c.brokerId = Attr(root, "BrokerID", c.brokerId);
    c.brokerName = Attr(root, "BrokerName", c.brokerName);
    c.systemName = Attr(root, "SystemName", c.systemName);
    c.participantId = Attr(root, "ParticipantID", c.participantId);
    c.authCode = Attr(root, "AuthCode");
    // Only the exact value "1" turns this on; "true" leaves it off.
    c.marginMonitoringKeys = Attr(root, "MarginMonitoringKeys", "0") == "1";
    double front = c.frontId;
    if (!NumberAttr(root, "FrontID", front, error)) return false;
    c.frontId = static_cast<int>(front);
    if (c.brokerId.empty() || c.brokerId.size() > 10) {
        error = "BrokerID must have 1 to 10 characters";
        return false;
    }
    if (const std::string problem = FolderNameProblem(c.brokerId); !problem.empty()) {
        error = "BrokerID \"" + c.brokerId + "\" is refused: " + problem + " (the broker keeps its files in <data>/" +
                "<BrokerID>/<investor id>/)";
        return false;
    }
    // The banks come before the investors because each bank account is checked against this list.
    // Configured banks replace the default ones; the two are never mixed.
    for (const TiXmlElement* e = root->FirstChildElement("Bank"); e; e = e->NextSiblingElement("Bank"))
        c.banks.push_back({Attr(e, "ID"), Attr(e, "BranchID", "0000"), Attr(e, "Name")});
    if (c.banks.empty()) c.banks = DefaultBanks();
    std::set<std::string> ids;
    // Each investor and bank account is made in its place: moving one on would leave a
    // copy of its passwords behind.
    c.investors.reserve(CountOf(root, "Investor"));
    for (const TiXmlElement* e = root->FirstChildElement("Investor"); e; e = e->NextSiblingElement("Investor")) {
        // The reference stays good through the loop because the room for all investors was
        // reserved, so no later emplace_back moves the earlier ones.
        InvestorConfig& inv = c.investors.emplace_back();
        inv.id = Attr(e, "ID");
        inv.name = Attr(e, "Name", inv.id);
        PasswordAttr(e, "Password", inv.password);
        // Tests for presence, not content: a missing FundPassword takes the login password, but
        // one given as "" stays empty.
        if (e->Attribute("FundPassword"))
            PasswordAttr(e, "FundPassword", inv.fundPassword);
        else
            inv.fundPassword = inv.password;
        PasswordAttr(e, "OneTimePassword", inv.oneTimePassword);
        inv.identifiedCardNo = Attr(e, "IdentifiedCardNo");
        if (!NumberAttr(e, "InitialDeposit", inv.initialDeposit, error)) return false;
        // The insert both records the id and finds duplicates: it reports false when the id is
        // already in the set.
        if (inv.id.empty() || inv.id.size() > 12 || !ids.insert(inv.id).second) {
            error = "investor ids must have 1 to 12 characters and be unique: \"" + inv.id + "\"";
            return false;
        }
        if (const std::string problem = FolderNameProblem(inv.id); !problem.empty()) {
            error = "investor id \"" + inv.id + "\" is refused: " + problem +
                    " (the broker keeps its files in <data>/<BrokerID>/<investor id>/)";
            return false;
        }
        // Reserved for the same reason as the investors: growing the vector would move accounts
        // whose passwords are already filled in.
        inv.bankAccounts.reserve(CountOf(e, "BankAccount"));
        for (const TiXmlElement* b = e->FirstChildElement("BankAccount"); b; b = b->NextSiblingElement("BankAccount")) {
            BankAccountConfig& acc = inv.bankAccounts.emplace_back();
            acc.bankId = Attr(b, "BankID");
            acc.branchId = Attr(b, "BranchID", "0000");
            acc.account = Attr(b, "Account");
            PasswordAttr(b, "Password", acc.password);
            if (!NumberAttr(b, "Balance", acc.balance, error)) return false;
            bool known = false;
            // Only the bank id is compared; the branch may differ from the contract bank's.
            for (const ContractBankConfig& bank : c.banks) known = known || bank.id == acc.bankId;
            if (!known || acc.account.empty()) {
                error = "bank account of investor " + inv.id + " names no contract bank or no account";
                return false;
            }
        }
    }
    if (c.investors.empty()) {
        error = "no <Investor> configured";
        return false;
    }
    // GetText() gives null for an element without text, which must not reach a std::string; such
    // notices are skipped.
    for (const TiXmlElement* e = root->FirstChildElement("Notice"); e; e = e->NextSiblingElement("Notice"))
        if (e->GetText()) c.notices.push_back(e->GetText());
    for (const TiXmlElement* e = root->FirstChildElement("TradingNotice"); e; e = e->NextSiblingElement("TradingNotice"))
        if (e->GetText()) c.tradingNotices.push_back(e->GetText());
    // The move hands over the vectors' storage as it is, so the password strings inside stay where
    // they were written.
    config = std::move(c);
    return true;
}

bool LoadConfig(const std::string& path, SimConfig& config, std::string& error) {
    std::string text;
    if (!Platform::ReadWholeFile(path, text, &error)) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    const bool parsed = ParseConfig(text, config, error);
    // Wiped before the result is looked at, so that a refused file's text goes as well.
    Platform::WipeString(text);  // the passwords in clear
    if (!parsed) {
        // Puts the path before the parser's message, as in "sim.xml: no <Investor> configured".
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace Sim
