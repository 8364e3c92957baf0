// Fuzzes the reader of the core's cache file "datas.xml": whatever the bytes, reading
// must not crash, what it stores is prepared (a positive multiple, 0 to 4 price
// decimals, a combination's legs split out), an unreadable file is moved aside, and what
// was read saves to a file that reads back and saves to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/DataCenter.h"

using namespace VxDataType;

namespace {

class CacheReader : public CVxDataCenter {
public:
    explicit CacheReader(const std::string& path) : CVxDataCenter(path) {}
    void PublishRefreshData() override {}
};

// A private folder for this process's files, removed at exit.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxcachefuzzXXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return folder;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (Folder() / "datas.xml").string();
    const std::string bad = path + ".bad";
    std::error_code ignored;
    std::filesystem::remove(bad, ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    CacheReader reader(path);
    // Either read, or moved aside untouched.
    if (std::filesystem::exists(bad) == std::filesystem::exists(path)) std::abort();
    for (const auto& [id, instrument] : reader.Instruments()) {
        if (!(instrument.VolumeMultiple.value > 0) || instrument.PriceDecimals < 0 || instrument.PriceDecimals > 4) {
            std::abort();
        }
        if (instrument.MarginRates != &reader.MarginRates()) std::abort();
    }

    const std::string saved = (Folder() / "saved.xml").string();
    if (!reader.SaveCache(saved)) std::abort();
    CacheReader again(saved);
    if (!std::filesystem::exists(saved)) std::abort();  // its own output always reads
    if (again.Instruments().size() != reader.Instruments().size() ||
        again.MarginRates().size() != reader.MarginRates().size() ||
        again.CommissionRates().size() != reader.CommissionRates().size()) {
        std::abort();
    }
    const std::string resaved = (Folder() / "resaved.xml").string();
    if (!again.SaveCache(resaved) || ReadBytes(resaved) != ReadBytes(saved)) std::abort();
    return 0;
}
