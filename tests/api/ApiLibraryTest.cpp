// The alternative API library: loaded from the program folder by the first trader object
// asked of it, then giving both kinds of object; without it, or before it was loaded
// for a trader, the linked library gives them. The objects' code tells where they come
// from.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramFolder.h"
#include "api/ApiFactory.h"
#include "settings/Folders.h"

namespace {

namespace fs = std::filesystem;

// The file of the shared object holding an API object's code (its table of virtual
// operations); the test program itself for the linked library.
std::string LibraryOf(const void* object) {
    Dl_info info{};
    const void* table = *static_cast<const void* const*>(object);
    if (!::dladdr(table, &info) || !info.dli_fname) return std::string();
    return fs::path(info.dli_fname).filename().string();
}

TEST(ApiLibrary, ALocalhostFrontsObjectsComeFromTheLibraryInTheProgramFolder) {
    VxTest::OwnProgramFolder folder;
    Api::IApiFactory& factory = Api::LibraryApiFactory();
    const std::string flow = folder.File("flow/");
    struct Step {
        const char* what;
        bool traderFirst;  // the trader object is made before the market-data one
        bool useLibrary;
        bool fromLibrary;
    };
    const Step steps[] = {
        {"no library in the folder", true, true, false},
        {"the library is there, but no trader object loaded it yet", false, true, false},
        {"a trader object loads it, the market-data one follows", true, true, true},
        {"not asked for", true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.fromLibrary || !step.traderFirst)
            fs::copy_file(VX_API_LIBRARY, folder.File(Api::kApiLibraryName), fs::copy_options::overwrite_existing);
        TradeApi::CThostFtdcTraderApi* trader = nullptr;
        if (step.traderFirst) trader = factory.CreateTraderApi(flow, step.useLibrary);
        TradeApi::CThostFtdcMdApi* md = factory.CreateMdApi(flow, false, step.useLibrary);
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(LibraryOf(md) == Api::kApiLibraryName, step.fromLibrary);
        md->Release();
        if (!trader) continue;
        EXPECT_EQ(LibraryOf(trader) == Api::kApiLibraryName, step.fromLibrary);
        trader->Release();
    }
}

}  // namespace
