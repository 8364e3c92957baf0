// The factory of the linked trading API library and of the alternative one loaded at
// run time from the program folder.
#include "api/ApiFactory.h"

#include <dlfcn.h>

#include "log/Logger.h"
#include "settings/Folders.h"

namespace Api {
namespace {

using TraderCreator = TradeApi::CThostFtdcTraderApi* (*)(const char* flowPath, bool udp);
using MdCreator = TradeApi::CThostFtdcMdApi* (*)(const char* flowPath, bool udp, bool multicast);

void LogWarning(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CThostApiGateway", text);
}

// The alternative library's handle (GUI thread only): null until loaded.
void*& LibraryHandle() {
    static void* handle = nullptr;
    return handle;
}

// The creator of that name in the alternative library, loading the library first when
// `load` allows; null when there is none (logged).
void* LibraryCreator(const char* name, bool load) {
    void*& handle = LibraryHandle();
    if (!handle && load) {
        const std::string path = Utility::GetModulePath(kApiLibraryName);
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            LogWarning("cannot load the API library " + path + ": " + (error ? error : "") + "; the linked one is used");
        }
    }
    if (!handle) return nullptr;
    void* creator = ::dlsym(handle, name);
    if (!creator) LogWarning(std::string("the API library has no ") + name + "; the linked one is used");
    return creator;
}

class LibraryFactory final : public IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string& flowPath, bool useLibrary) override {
        if (useLibrary) {
            if (void* creator = LibraryCreator("CreateFtdcTraderApi", true))
                return reinterpret_cast<TraderCreator>(creator)(flowPath.c_str(), false);
        }
        TradeApi::CThostFtdcTraderApi* api = TradeApi::CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str(), false);
        if (api) api->SetFlowPath(flowPath.c_str());
        return api;
    }
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string& flowPath, bool udp, bool useLibrary) override {
        if (useLibrary) {
            if (void* creator = LibraryCreator("CreateFtdcMdApi", false))
                return reinterpret_cast<MdCreator>(creator)(flowPath.c_str(), udp, false);
        }
        return TradeApi::CThostFtdcMdApi::CreateFtdcMdApi(flowPath.c_str(), udp);
    }
};

}  // namespace

IApiFactory& LibraryApiFactory() {
    static LibraryFactory factory;
    return factory;
}

}  // namespace Api
