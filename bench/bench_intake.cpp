// Intake of a typical four-line document: SetRemoteConfig on a device (GB2312
// conversion, parse, line records, queue) against a bare JsonCpp parse of the
// same text with one reader made beforehand.
//
// Both arms throw away what they built in each iteration: the device's queue
// is emptied, the parsed value goes out of scope. Run with VXLOG_LEVEL=OFF so
// that the intake's log calls return at once.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "bench_documents.h"

namespace {

// A device whose queue can be emptied between two intakes.
struct IntakeDevice : CTarvelDevice {
    size_t DropQueue() {
        VXPR_Guard guard(&m_lockShowConfig);
        const size_t n = m_vvlp.size();
        m_vvlp.clear();
        return n;
    }
};

const std::string& Document() {
    static const std::string doc = bench::TypicalDocument("trt8");
    return doc;
}

// The host's buffer size counts the text alone (withNul 0: the intake finds
// no NUL within it) or the text and its NUL (withNul 1).
void BM_SetRemoteConfig(benchmark::State& state) {
    IntakeDevice device;
    std::vector<char> text(Document().begin(), Document().end());
    text.push_back('\0');
    const DEV_UINT size = static_cast<DEV_UINT>(Document().size() + (state.range(0) != 0 ? 1 : 0));
    char id[] = "";
    if (device.SetRemoteConfig(id, text.data(), size) != 0 || device.DropQueue() != 1) {
        state.SkipWithError("the document is not accepted");
        return;
    }
    for (auto _ : state) {
        DEV_INT r = device.SetRemoteConfig(id, text.data(), size);
        benchmark::DoNotOptimize(r);
        device.DropQueue();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_SetRemoteConfig)->ArgName("withNul")->Arg(0)->Arg(1);

void BM_JsonParse(benchmark::State& state) {
    const std::string& doc = Document();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    {
        Json::Value root;
        if (!reader->parse(doc.data(), doc.data() + doc.size(), &root, &errors) ||
            root["params"]["contents"].size() != 4) {
            state.SkipWithError("JsonCpp does not parse the document");
            return;
        }
    }
    for (auto _ : state) {
        Json::Value root;
        bool ok = reader->parse(doc.data(), doc.data() + doc.size(), &root, &errors);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_JsonParse);

}  // namespace

BENCHMARK_MAIN();
