// A fuzz target as an ordinary program: replays inputs through its
// LLVMFuzzerTestOneInput, without libFuzzer and with any compiler. Takes files
// and folders; a folder stands for every file in it, in name order. Each input
// is handed over in a block of exactly its size, as libFuzzer does. A broken
// property aborts the program, as it does under libFuzzer; the input's name
// is on standard output before it runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that prepare something once.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

bool Collect(const char* arg, std::vector<fs::path>& inputs) {
    std::error_code ec;
    const fs::path path(arg);
    if (fs::is_directory(path, ec)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
            if (e.is_regular_file(ec)) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
        return !ec;
    }
    if (fs::is_regular_file(path, ec)) {
        inputs.push_back(path);
        return true;
    }
    return false;
}

bool Replay(const fs::path& input) {
    std::ifstream in(input, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    const size_t size = bytes.size();
    std::unique_ptr<uint8_t[]> data(new uint8_t[size > 0 ? size : 1]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    printf("replay: %s (%zu bytes)\n", input.string().c_str(), size);
    fflush(stdout);
    LLVMFuzzerTestOneInput(data.get(), size);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!Collect(argv[i], inputs)) {
            fprintf(stderr, "replay: %s is no readable file or folder\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        fprintf(stderr, "replay: no inputs (usage: %s FILE_OR_FOLDER...)\n", argc > 0 ? argv[0] : "replay");
        return 2;
    }
    for (const fs::path& input : inputs) {
        if (!Replay(input)) {
            fprintf(stderr, "replay: cannot read %s\n", input.string().c_str());
            return 2;
        }
    }
    printf("replay: %zu inputs, every property held\n", inputs.size());
    return 0;
}
