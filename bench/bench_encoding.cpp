// UTF-8 to GB2312 throughput against glibc iconv on the same text: a few MiB
// of mostly hanzi with some ASCII and full-width punctuation.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "string/utf8coder.h"

namespace {

// The target is an estimate, since Text() counts three UTF-8 bytes for every two GB2312 bytes.
// That is exact for hanzi but too high for ASCII, so the real text ends up somewhat shorter.
const size_t kTextBytes = 4u << 20;  // UTF-8 bytes, about

// Both encodings of one text. ok stays false if iconv is unavailable or fails, and then utf8 must
// not be used.
struct Corpus {
    std::string gb2312;
    std::string utf8;
    bool ok = false;
};

// Converts the whole input in one call. On false, out still has its oversized, zero-padded length,
// so callers must check the result first.
bool IconvAll(iconv_t cd, const std::string& in, std::string* out) {
    // Twice the input leaves room for the growth from GB2312 to UTF-8, where a two-byte hanzi
    // becomes three bytes.
    out->assign(in.size() * 2 + 16, '\0');
    // Puts the descriptor back in its initial state, so an earlier conversion cannot affect this
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &(*out)[0];
    size_t dstLeft = out->size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
        return false;
    }
    // dstLeft is what iconv left unused, so the difference is the number of bytes written.
    out->resize(out->size() - dstLeft);
    return true;
}

const Corpus& Text() {
    // Built once, on first use, and then shared, so both benchmarks convert identical bytes.
    static const Corpus corpus = [] {
        Corpus c;
        // GB2312 first: level-1 and level-2 hanzi (rows B0..F7, skipping the
        // five unused cells at the end of row D7), spaces, ASCII words and
        // full-width comma and full stop.
        uint32_t state = 2463534242u;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        std::string& gb = c.gb2312;
        while (gb.size() / 2 * 3 < kTextBytes) {
            const uint32_t r = next() % 100;
            if (r < 82) {
                // 0x48 rows starting at 0xB0 end at 0xF7, and 94 cells starting at 0xA1 end at
                // 0xFE.
                unsigned lead = 0xB0 + next() % 0x48;
                unsigned trail = 0xA1 + next() % 94;
                if (lead == 0xD7 && trail > 0xF9) trail = 0xF9;
                gb += static_cast<char>(lead);
                gb += static_cast<char>(trail);
            } else if (r < 92) {
                const int n = 1 + static_cast<int>(next() % 8);
                for (int k = 0; k < n; ++k) gb += static_cast<char>('a' + next() % 26);
                gb += ' ';
            } else if (r < 97) {
                gb += "\xA3\xAC";
            } else {
                gb += "\xA1\xA3";
                gb += '\n';
            }
        }
        iconv_t cd = iconv_open("UTF-8", "GB2312");
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            c.ok = IconvAll(cd, gb, &c.utf8);
            iconv_close(cd);
        }
        return c;
    }();
    return corpus;
}

void BM_UTF_8ToGB2312(benchmark::State& state) {
    const Corpus& c = Text();
    if (!c.ok) {
        state.SkipWithError("could not build the text with iconv");
        return;
    }
    // The converter takes a non-const source pointer, so it gets a copy and not the shared corpus.
    std::string in = c.utf8;
    std::vector<unsigned char> out(in.size() + 1);
    unsigned char* text = reinterpret_cast<unsigned char*>(&in[0]);
    UTF_8ToGB2312(out.data(), static_cast<int>(out.size()), text, static_cast<int>(in.size()));
    // Reads the output up to its first zero byte, which works because the text itself contains
    // none.
    if (std::string(reinterpret_cast<char*>(out.data())) != c.gb2312) {
        state.SkipWithError("UTF_8ToGB2312 does not give the text's GB2312 form");
        return;
    }
    for (auto _ : state) {
        UTF_8ToGB2312(out.data(), static_cast<int>(out.size()), text, static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_UTF_8ToGB2312)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8ToGb2312(benchmark::State& state) {
    const Corpus& c = Text();
    if (!c.ok) {
        state.SkipWithError("could not build the text with iconv");
        return;
    }
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("glibc iconv has no GB2312");
        return;
    }
    std::string out;
    if (!IconvAll(cd, c.utf8, &out) || out != c.gb2312) {
        iconv_close(cd);
        state.SkipWithError("iconv does not give the text's GB2312 form");
        return;
    }
    std::string in = c.utf8;
    std::vector<char> buffer(in.size() + 1);
    for (auto _ : state) {
        // iconv advances the pointers and lowers the counts, so each pass resets the state and
        // sets all four again.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = &in[0];
        size_t srcLeft = in.size();
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    // Counts UTF-8 input bytes, as the other benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_IconvUtf8ToGb2312)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
