// The heap blocks one SetRemoteConfig of the typical document asks for on the
// calling thread (the intake's, the device's queue included), against a bare
// JsonCpp parse of the same text with a reader made beforehand: what each
// host thread of the burst (bench_burst.cpp) asks the allocator for, and what
// of it the JSON tree takes. The device is connected to a fast stand-in
// screen, as in the burst; the blocks of its flush thread are not counted.
//
// A program of its own: it stands in for the C library's allocation entry
// points (alloc_count.h), which would keep an allocator that a benchmark
// preloads from ever being called.
//
//   bench_allocations                               prints one JSON object
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alloc_count.h"
#include "bench_documents.h"
#include "fast_screen.h"
#include "hosted_device.h"

namespace {

// The heap blocks of one call of work on this thread, the last of a few, so
// that whatever is made once is made.
template <class Work>
size_t AllocationsOf(Work work) {
    size_t uiBlocks = 0;
    for (int k = 0; k < 8; ++k) {
        const size_t uiBefore = bench::ThreadAllocations();
        if (!work()) return 0;
        uiBlocks = bench::ThreadAllocations() - uiBefore;
    }
    return uiBlocks;
}

}  // namespace

int main() {
    const std::string address = "127.1.0.1";
    bench::FastScreen screen({address});
    if (!screen.Start()) {
        fprintf(stderr, "bench_allocations: %s\n", screen.LastError().c_str());
        return 1;
    }
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    if (!plugin.Loaded() || plugin.Table()->Init() != 0) {
        fprintf(stderr, "bench_allocations: the plugin does not load: %s\n", plugin.Error().c_str());
        return 1;
    }
    const std::string doc = bench::TypicalDocument("trt8");
    size_t uiIntake = 0;
    {
        host::HostedDevice device(plugin);
        if (device.handle == nullptr || device.Connect("CONNECT=TCP/IP;Target=" + address + ";Port=10000;") != 0) {
            fprintf(stderr, "bench_allocations: the device does not connect\n");
            return 1;
        }
        std::vector<char> text(doc.begin(), doc.end());
        text.push_back('\0');
        char physicalId[] = "";
        uiIntake = AllocationsOf([&] {
            const bool bAccepted = device.config->SetRemoteConfig(device.handle, physicalId, text.data(),
                                                                  static_cast<DEV_UINT>(doc.size())) == 0;
            // Each document sent before the next, so that the queue is as a burst finds it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return bAccepted;
        });
        device.DisConnect();
    }
    plugin.Table()->Uninit();
    screen.Stop();

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const size_t uiParse = AllocationsOf([&] {
        Json::Value root;
        return reader->parse(doc.data(), doc.data() + doc.size(), &root, &errors);
    });
    if (uiIntake == 0 || uiParse == 0) {
        fprintf(stderr, "bench_allocations: the document is refused or does not parse\n");
        return 1;
    }
    printf("{\"allocations\": {\"set_remote_config\": %zu, \"json_parse\": %zu}}\n", uiIntake, uiParse);
    return 0;
}
