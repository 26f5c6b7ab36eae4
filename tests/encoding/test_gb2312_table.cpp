// The GB2312 table against glibc iconv, and the lookups in both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "encoding_helpers.h"
#include "string/gb2312_table.h"
#include "string/utf8coder.h"

using namespace enc_test;

namespace {

unsigned Cell(int entry) { return gb2uTable[2 * entry] << 8 | gb2uTable[2 * entry + 1]; }

Bytes GbToUcs2(unsigned lead, unsigned trail) {
    unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
    unsigned char out[2] = {0xEE, 0xEE};
    GBcode_Unicode(out, in);
    return Bytes(out, out + 2);
}

Bytes Ucs2ToGb(unsigned cp) {
    unsigned char in[2] = {static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp & 0xFF)};
    unsigned char out[2] = {0xEE, 0xEE};
    Unicode_GBcode(out, in);
    return Bytes(out, out + 2);
}

TEST(Gb2312Table, EveryCellMatchesIconv) {
    iconv_t cd = iconv_open("UTF-16BE", "GB2312");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc iconv has no GB2312";
    int entry = 0;
    int characters = 0;
    int mismatches = 0;
    for (unsigned lead : Gb2312Leads()) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail, ++entry) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8];
            char* src = in;
            size_t srcLeft = 2;
            char* dst = reinterpret_cast<char*>(out);
            size_t dstLeft = sizeof(out);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            unsigned expected = 0xFFFD;  // a cell without a character
            if (rc != static_cast<size_t>(-1) && sizeof(out) - dstLeft == 2) {
                expected = out[0] << 8 | out[1];
                ++characters;
            }
            if (Cell(entry) != expected && ++mismatches <= 10) {
                ADD_FAILURE() << std::hex << "cell " << lead << trail << " holds U+" << Cell(entry)
                              << ", iconv gives U+" << expected;
            }
        }
    }
    iconv_close(cd);
    EXPECT_EQ(entry, GB2312_TABLE_ENTRIES);
    EXPECT_EQ(characters, 7445);
    EXPECT_EQ(mismatches, 0);
}

struct PairCase {
    unsigned lead, trail;
    unsigned expected;
};

TEST(Gb2312Table, GbcodeUnicodeCases) {
    const PairCase cases[] =
        {
            {0xA1, 0xA1, 0x3000}, {0xA1, 0xA4, 0x30FB}, {0xA1, 0xAA, 0x2015},
            {0xA1, 0xAC, 0x2016},  // double vertical line, distinct from A1CE
            {0xA1, 0xCE, 0x2225}, {0xB0, 0xA1, 0x554A}, {0xF7, 0xFE, 0x9F44},
            {0xA2, 0xA1, 0xFFFD},  // empty cell
            {0xA9, 0xFE, 0xFFFD},  // last cell of the low rows, empty
            {0xAA, 0xA1, 0x0000}, {0xAF, 0xFE, 0x0000}, {0xF8, 0xA1, 0x0000},
            {0xFF, 0xFF, 0x0000}, {0xB0, 0xA0, 0x0000}, {0xB0, 0xFF, 0x0000},
            {0xA0, 0xA1, 0x0000}, {0x41, 0x42, 0x0000},
        };
    for (const PairCase& c : cases) {
        const Bytes want = {static_cast<unsigned char>(c.expected >> 8), static_cast<unsigned char>(c.expected & 0xFF)};
        EXPECT_EQ(Hex(GbToUcs2(c.lead, c.trail)), Hex(want)) << std::hex << c.lead << c.trail;
    }
}

// The reverse lookup must give exactly what a scan of the table from its
// first entry gives, for every code point. Values the table does not hold at
// all (found by a sorted copy) scan to nothing; the others are scanned for.
TEST(Gb2312Table, ReverseLookupEqualsFirstMatchScan) {
    std::vector<unsigned> cells(GB2312_TABLE_ENTRIES);
    for (int n = 0; n < GB2312_TABLE_ENTRIES; ++n) {
        cells[n] = Cell(n);
    }
    std::vector<unsigned> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    int mismatches = 0;
    for (unsigned cp = 0; cp <= 0xFFFF; ++cp) {
        Bytes want = {0x00, 0x00};
        if (std::binary_search(sorted.begin(), sorted.end(), cp)) {
            int n = 0;
            while (cells[n] != cp) {
                ++n;
            }
            want[0] = static_cast<unsigned char>(n / 94 + (n <= 845 ? 0xA1 : 0xA7));
            want[1] = static_cast<unsigned char>(n % 94 + 0xA1);
        }
        const Bytes got = Ucs2ToGb(cp);
        if (got != want && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "U+" << cp << ": got " << Hex(got) << ", scan gives " << Hex(want);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Gb2312Table, UnicodeGbcodeCases) {
    const PairCase cases[] = {
        {0xA1, 0xCE, 0x2225},  // parallel to: its own cell
        {0xA1, 0xAC, 0x2016},  // double vertical line
        {0xA1, 0xA1, 0x3000}, {0xB0, 0xA1, 0x554A}, {0xF7, 0xFE, 0x9F44},
        {0xA2, 0xA1, 0xFFFD},  // the first empty cell wins
        {0x00, 0x00, 0x20AC}, {0x00, 0x00, 0x0041}, {0x00, 0x00, 0x0000},
    };
    for (const PairCase& c : cases) {
        const Bytes want = {static_cast<unsigned char>(c.lead), static_cast<unsigned char>(c.trail)};
        EXPECT_EQ(Hex(Ucs2ToGb(c.expected)), Hex(want)) << std::hex << "U+" << c.expected;
    }
}

// The reverse table is built on first use; threads that all start with a
// lookup at once must each see it complete (each test runs in its own process,
// so this is the first use).
TEST(Gb2312Table, FirstLookupsFromManyThreadsAgree) {
    std::atomic<int> wrong(0);
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, &go] {
            while (!go.load()) {
            }
            if (Ucs2ToGb(0x554A) != Bytes{0xB0, 0xA1} || Ucs2ToGb(0x9F44) != Bytes{0xF7, 0xFE} ||
                Ucs2ToGb(0x2016) != Bytes{0xA1, 0xAC}) {
                ++wrong;
            }
        });
    }
    go = true;
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Every character survives the trip GB2312 -> UCS-2 -> GB2312.
TEST(Gb2312Table, EveryCharacterComesBackToItsPair) {
    int characters = 0;
    for (unsigned lead : Gb2312Leads()) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const Bytes ucs = GbToUcs2(lead, trail);
            if (ucs == Bytes{0xFF, 0xFD}) {
                continue;
            }
            ++characters;
            const Bytes back = Ucs2ToGb(ucs[0] << 8 | ucs[1]);
            EXPECT_EQ(Hex(back), Hex(Bytes{static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)}));
        }
    }
    EXPECT_EQ(characters, 7445);
}

}  // namespace
