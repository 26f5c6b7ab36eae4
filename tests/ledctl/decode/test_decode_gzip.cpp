// ledctl decode on files compressed with gzip (a name ending in .gz): a
// capture, a hex dump and raw bytes each told as the same file
// uncompressed; --max-size bounds the bytes uncompressed; a cut file is one
// that cannot be read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin_screen.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "text2pcap_writer.h"
#include "wire_bytes.h"

namespace {

using tooltest::ReadFile;

// path's bytes compressed into path.gz.
std::string Gzip(const std::string& path) {
    const std::string text = ReadFile(path);
    // gzopen gives null when it cannot open the file. The expectation records that, and the return
    // below keeps gzwrite off the null handle; an ASSERT cannot stand here, since the function
    // returns a value.
    gzFile gz = gzopen((path + ".gz").c_str(), "wb");
    EXPECT_NE(gz, nullptr);
    if (gz == nullptr) return path + ".gz";
    EXPECT_EQ(gzwrite(gz, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    // gzclose writes out what zlib still holds and then the gzip trailer, so the file is whole
    // only after this call.
    EXPECT_EQ(gzclose(gz), Z_OK);
    return path + ".gz";
}

// Puts FILE wherever name stands, so that reports on two paths can be compared. The search goes on
// from the start of the replacement, so name must be neither empty nor a part of "FILE"; the
// callers pass full paths.
std::string Named(std::string out, const std::string& name) {
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
        out.replace(at, name.size(), "FILE");
    return out;
}

std::string Hex(const Bytes& b) {
    std::string s;
    char pair[4];
    for (size_t i = 0; i < b.size(); ++i) {
        snprintf(pair, sizeof pair, "%02x", b[i]);
        // The separator goes before the byte: none at 0, a line end at 16, 32 and so on, a space
        // elsewhere. The 107-byte frame gives six lines of 16 and one of 11.
        s += std::string(i % 16 ? " " : i ? "\n" : "") + pair;
    }
    return s + "\n";
}

TEST(DecodeGzip, EachFormToldAsUncompressed) {
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame();
    std::vector<wiretest::CaptureSegment> segments = wiretest::InPieces(frame, {40});
    segments.push_back(wiretest::CaptureSegment{false, screen::DefaultReply()});
    wiretest::CaptureEnds ends;
    ends.client = "127.0.66.30";
    ends.screen = "127.0.66.31";
    const std::string capture = folder.Path() + "/screen.pcap";
    std::string error;
    ASSERT_TRUE(wiretest::WriteCapture(capture, segments, ends, error)) << error;
    struct Form {
        std::string path;
        const char* heading;
    };
    const std::vector<Form> forms = {
        {capture, ": capture, 1 connection"},
        {folder.Write("frame.txt", Hex(frame)), ": hexadecimal text, 107 bytes"},
        {folder.Write("frame.bin", std::string(frame.begin(), frame.end())), ": raw bytes, 107 bytes"},
    };
    for (const Form& f : forms) {
        const std::string packed = Gzip(f.path);
        // Shows that the file was really compressed; two uncompressed files would agree below and
        // prove nothing.
        ASSERT_NE(ReadFile(packed).substr(0, 2), ReadFile(f.path).substr(0, 2)) << packed;
        const tooltest::SplitResult want = tooltest::RunSplit(LEDCTL_PATH, {"decode", f.path});
        const tooltest::SplitResult got = tooltest::RunSplit(LEDCTL_PATH, {"decode", packed});
        // The uncompressed run is held to fixed text first, as two runs failing alike would also
        // be equal.
        EXPECT_EQ(want.status, 0) << want.out << want.err;
        EXPECT_NE(want.out.find(f.heading), std::string::npos) << want.out;
        EXPECT_NE(want.out.find("V6, 107-byte frame"), std::string::npos) << want.out;
        EXPECT_EQ(got.status, want.status) << got.err;
        EXPECT_EQ(Named(got.out, packed), Named(want.out, f.path));
        EXPECT_EQ(Named(got.err, packed), Named(want.err, f.path));
    }
}

TEST(DecodeGzip, MaxSizeBoundsTheBytesUncompressed) {
    const tooltest::TempFolder folder;
    const std::string packed = Gzip(folder.Write("zeros.bin", std::string(5000, '\0')));
    // The packed file is itself under the limit of 1000, so a refusal can only come from the 5000
    // bytes it unpacks to.
    ASSERT_LT(ReadFile(packed).size(), 1000u);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--max-size", "1000", packed});
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_NE(r.err.find("larger than 1000 bytes uncompressed (--max-size)"), std::string::npos) << r.err;
    // A limit equal to the uncompressed size still lets the file through.
    const tooltest::SplitResult whole = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--max-size", "5000", packed});
    EXPECT_NE(whole.out.find("raw bytes, 5000 bytes"), std::string::npos) << whole.out << whole.err;
}

TEST(DecodeGzip, ACutFileCannotBeRead) {
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame();
    const std::string whole = ReadFile(Gzip(folder.Write("frame.bin", std::string(frame.begin(), frame.end()))));
    // A gzip file ends in an 8-byte trailer, a CRC and a length; taking 12 bytes off removes it
    // and the last 4 bytes of compressed data.
    const std::string cut = folder.Write("cut.bin.gz", whole.substr(0, whole.size() - 12));
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", cut});
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_NE(r.err.find("ledctl: cannot read " + cut + ": its gzip data is damaged"), std::string::npos) << r.err;
}

}  // namespace
