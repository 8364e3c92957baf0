// The first part of the settings record: the constants read from constant.xml beside the
// program (application id, version text, the language of Qt's own dialogs, product short
// names and aliases), the update
// address named in brokers.xml, the ten list-column tables (built when loading), the
// default column layouts the lists register, and the per-user file folder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "listctrl/columns/ListColumnTables.h"

namespace Utility {
class CUserFolder;
}

class CConfigBase : public CVxListColumnTables {
public:
    // Shows an error to the user (text, caption). The UI installs a message box; until
    // then errors go to the log and to standard error.
    using ErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;
    static void SetErrorReporter(ErrorReporter reporter);
    static void ReportError(const std::string& text, const std::string& caption);

    // With load false nothing is read (working copies of the settings).
    explicit CConfigBase(bool load);

    // The per-user file folder plus name (see Utility::GetUserFolderPath).
    std::string GetUserFilePath(const std::string& name) const;
    // The door every file of the user folder is read and written through.
    Utility::CUserFolder& Files() const;
    // The server list the terminal reads: the trader's own brokers.xml in the user folder
    // once the server dialog saved one there, else the shipped one in the program folder.
    std::string GetBrokerListPath() const;

    std::string UpgradeURL;
    std::string AppID;
    std::string DefVerFull;
    // The locale of Qt's own dialogs and controls; empty: the desktop's when it is Chinese,
    // else zh_CN.
    std::string QtLanguage;
    std::vector<VxDataType::CVxStructProductAlias> ProductShortChinese;
    std::vector<VxDataType::CVxStructProductAlias> ProductNameAlias;
    // List name to its default columns; filled at run time by the lists, never stored.
    std::map<std::string, std::vector<VxDataType::CVxListColumnDisplay>> m_DefaultListCtrlColumns;
};
