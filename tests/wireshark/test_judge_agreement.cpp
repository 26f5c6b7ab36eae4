// The dissector and the screen's judge (tools/screen/connection_judge.h) read
// the same connections alike: thousands of random and mutated connections
// (frames of both generations cut, padded, joined, corrupted; a fixed seed),
// written by hand into one capture, one TCP connection each, read by tshark
// in one run. For every connection: the verdict, the first reason, the
// padding, the bytes after the frame and, for a whole frame, every field
// both show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "connection_judge.h"
#include "crafted_frames.h"
#include "decoder_view.h"
#include "wireshark_fixture.h"
#include "tshark_view.h"

namespace {

struct Connection {
    Bytes bytes;               // what the client sent
    std::vector<size_t> cuts;  // segment boundaries inside bytes
    bool finOnLast = false;    // the close rides on the last data segment
    size_t snap = 0;           // > 0: the (one) data segment is captured to this many payload bytes
};

void Le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Be16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Be32(Bytes& b, uint32_t v) {
    Be16(b, static_cast<uint16_t>(v >> 16));
    Be16(b, static_cast<uint16_t>(v));
}

// An IPv4 packet with a TCP segment, checksums left 0 (tshark does not check them).
Bytes Packet(uint32_t src, uint32_t dst, uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags,
             const uint8_t* data, size_t len) {
    Bytes p;
    p.push_back(0x45);
    p.push_back(0);
    Be16(p, static_cast<uint16_t>(40 + len));
    Be32(p, 0);
    p.push_back(64);
    p.push_back(6);
    Be16(p, 0);
    Be32(p, src);
    Be32(p, dst);
    Be16(p, sport);
    Be16(p, dport);
    Be32(p, seq);
    Be32(p, ack);
    p.push_back(5 << 4);
    p.push_back(flags);
    Be16(p, 65535);
    Be32(p, 0);
    p.insert(p.end(), data, data + len);
    return p;
}

// A pcap file of raw IPv4 packets: each connection its own client port, its
// handshake, its data segments and its close.
bool WriteConnections(const std::string& path, const std::vector<Connection>& all) {
    Bytes out;
    Le32(out, 0xA1B2C3D4);
    out.insert(out.end(), {2, 0, 4, 0});
    Le32(out, 0);
    Le32(out, 0);
    Le32(out, 65535);
    Le32(out, 101);
    uint32_t t = 1;
    auto record = [&](const Bytes& p, size_t captured) {
        Le32(out, t++);
        Le32(out, 0);
        Le32(out, static_cast<uint32_t>(captured));
        Le32(out, static_cast<uint32_t>(p.size()));
        out.insert(out.end(), p.begin(), p.begin() + static_cast<long>(captured));
    };
    const uint32_t client = 0x7F008A02, screen = 0x7F008A01;  // 127.0.138.2 to 127.0.138.1
    for (size_t i = 0; i < all.size(); ++i) {
        const Connection& c = all[i];
        const uint16_t port = static_cast<uint16_t>(20000 + i);
        record(Packet(client, screen, port, 10000, 1000, 0, 0x02, nullptr, 0), 40);
        record(Packet(screen, client, 10000, port, 5000, 1001, 0x12, nullptr, 0), 40);
        record(Packet(client, screen, port, 10000, 1001, 5001, 0x10, nullptr, 0), 40);
        uint32_t seq = 1001;
        std::vector<size_t> bounds = c.cuts;
        bounds.push_back(c.bytes.size());
        size_t from = 0;
        for (size_t k = 0; k < bounds.size(); ++k) {
            const size_t len = bounds[k] - from;
            const bool last = k + 1 == bounds.size();
            const uint8_t flags = static_cast<uint8_t>(0x18 | (last && c.finOnLast ? 0x01 : 0));
            const Bytes p = Packet(client, screen, port, 10000, seq, 5001, flags, c.bytes.data() + from, len);
            record(p, c.snap > 0 ? 40 + c.snap : p.size());
            seq += static_cast<uint32_t>(len);
            from = bounds[k];
        }
        if (!c.finOnLast) record(Packet(client, screen, port, 10000, seq, 5001, 0x11, nullptr, 0), 40);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

class Maker {
public:
    explicit Maker(uint32_t seed) : m_rng(seed) {}

    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

    std::string Text() {
        std::string t;
        const size_t n = Below(4) == 0 ? Below(200) : Below(20);
        for (size_t i = 0; i < n; ++i) {
            if (Chance(20) && i + 1 < n) {
                t.push_back(static_cast<char>(0xB0 + Below(0x40)));
                t.push_back(static_cast<char>(0xA1 + Below(0x5E)));
                ++i;
            } else {
                t.push_back(static_cast<char>('A' + Below(26)));
            }
        }
        return t;
    }

    std::vector<Section> Sections() {
        std::vector<Section> s;
        const size_t n = 1 + Below(Chance(10) ? 20 : 4);
        for (size_t i = 0; i < n; ++i) {
            Section x = wiretest::TextSection(Text(), static_cast<uint8_t>(Below(8)), static_cast<uint8_t>(Below(6)));
            x.xEnd = static_cast<uint16_t>(Below(256));
            x.yEnd = static_cast<uint16_t>(Below(64));
            s.push_back(x);
        }
        return s;
    }

    // A frame as a sender makes it: a V5 transfer (padded or not) or a V6 frame.
    Bytes Frame() {
        if (Chance(50)) {
            Bytes b =
                V6Frame(Sections(), static_cast<uint16_t>(64 + Below(200)), static_cast<uint16_t>(16 + Below(48)));
            return b.size() > 536 ? WorkedV6Frame(Text().substr(0, 20)) : b;
        }
        Bytes b = V5Transfer(Sections());
        if (b.size() > 536 || Chance(10)) b = WorkedV5Transfer(Text().substr(0, 20));
        return b;
    }

    Connection Make() {
        Connection c;
        c.bytes = Frame();
        // A V5 frame without (all) its padding.
        if (Chance(15)) {
            const size_t frame = screen::FrameBytesFromHeader(c.bytes.data(), c.bytes.size());
            if (frame > 0 && frame < c.bytes.size()) c.bytes.resize(frame + Below(c.bytes.size() - frame));
        }
        // Corruptions: a byte of the header, of the content, of the padding.
        const size_t hits = Chance(40) ? 1 + Below(3) : 0;
        for (size_t i = 0; i < hits; ++i) {
            const size_t at = Chance(40) ? Below(24) : Below(c.bytes.size());
            if (at < c.bytes.size()) c.bytes[at] = static_cast<uint8_t>(Chance(50) ? Below(256) : c.bytes[at] ^ 1);
        }
        // Joined: another frame, zeros or other bytes after it.
        if (Chance(15)) c.bytes = Cat({c.bytes, Frame()});
        if (Chance(8)) c.bytes = Cat({c.bytes, Zeros(1 + Below(600))});
        if (Chance(5)) c.bytes = Cat({c.bytes, Bytes{'X', 'Y', 'Z'}});
        if (Chance(3)) c.bytes = Bytes{'G', 'E', 'T', ' ', '/'};
        // Cut by the close (the FIN on the data) or by the capture's snap length; one segment then.
        const int end = static_cast<int>(Below(100));
        if (end < 15) {
            c.bytes.resize(1 + Below(c.bytes.size()));
            c.finOnLast = true;
            return c;
        }
        if (end < 25) {
            c.snap = 1 + Below(c.bytes.size());
            return c;
        }
        // A frame whose end never comes: Wireshark's reassembly shows it only
        // when the close rides on its last segment.
        if (screen::BytesBeforeAnswer(c.bytes.data(), c.bytes.size()) > c.bytes.size()) {
            c.finOnLast = true;
            return c;
        }
        // Otherwise in one to four segments, when the head and generation let
        // the dissector wait for the rest.
        const bool framed = c.bytes.size() >= 20 && c.bytes[0] == 0x55 && c.bytes[1] == 0xAA && c.bytes[2] == 0 &&
                            c.bytes[3] == 0 && screen::FrameBytesFromHeader(c.bytes.data(), c.bytes.size()) > 0;
        if (framed && Chance(50)) {
            std::vector<size_t> cuts;
            for (size_t k = Below(4); k > 0; --k) cuts.push_back(1 + Below(c.bytes.size() - 1));
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            c.cuts = cuts;
        }
        return c;
    }

private:
    std::mt19937 m_rng;
};

std::string Sum(const std::vector<wiretest::Message>& ms, const char* field) {
    size_t n = 0;
    for (const wiretest::Message& m : ms) {
        const std::string v = m.Field(field);
        if (!v.empty() && (std::string(field) != "ledscreen.padding_length" || !m.Has("ledscreen.after_length"))) {
            n += std::stoul(v);
        }
    }
    return std::to_string(n);
}

TEST(JudgeAgreement, TheDissectorReadsEveryConnectionAsTheScreen) {
    const auto started = std::chrono::steady_clock::now();
    constexpr size_t kConnections = 5000;
    Maker maker(20261224);
    std::vector<Connection> all;
    for (size_t i = 0; i < kConnections; ++i) all.push_back(maker.Make());

    const tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/connections.pcap";
    ASSERT_TRUE(WriteConnections(pcap, all));
    if (getenv("JUDGE_AGREEMENT_KEEP") != nullptr) WriteConnections(getenv("JUDGE_AGREEMENT_KEEP"), all);
    const wiretest::TsharkRun run = wiretest::RunTshark(pcap);
    ASSERT_TRUE(run.ok) << run.error;

    std::vector<std::vector<wiretest::Message>> byStream(all.size());
    for (const wiretest::Message& m : run.messages) {
        if (m.stream >= 0 && static_cast<size_t>(m.stream) < all.size()) byStream[m.stream].push_back(m);
    }
    size_t differences = 0, whole = 0, malformed = 0, cut = 0;
    std::ostringstream report;
    for (size_t i = 0; i < all.size(); ++i) {
        const Connection& c = all[i];
        const Bytes seen = c.snap > 0 ? Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<long>(c.snap)) : c.bytes;
        const screen::ConnectionReading r = screen::JudgeConnection(seen, c.snap > 0 && c.snap < c.bytes.size());
        const std::vector<wiretest::Message>& ms = byStream[i];
        std::string verdict, reason;
        for (const wiretest::Message& m : ms) {
            if (m.Has("ledscreen.verdict")) {
                verdict = m.Field("ledscreen.verdict");
                reason = m.Field("ledscreen.reason");
            }
        }
        std::vector<std::string> diffs;
        auto same = [&](const std::string& what, const std::string& dissector, const std::string& judge) {
            if (dissector != judge)
                diffs.push_back(what + ": dissector \"" + dissector + "\", judge \"" + judge + "\"");
        };
        same("verdict", verdict, screen::VerdictName(r.verdict));
        same("reason", reason, r.reason);
        same("padding", Sum(ms, "ledscreen.padding_length"), std::to_string(r.paddingBytes));
        same("bytes after", Sum(ms, "ledscreen.after_length"), std::to_string(r.afterBytes));
        if (r.verdict == screen::Verdict::Whole && !ms.empty()) {
            const wiretest::DecodedView view = wiretest::ViewOfDecoded(r.decoded);
            for (const auto& field : view.fields) {
                // The padding may come in later segments: compared as a sum above.
                if (field.first.rfind("ledscreen.padding", 0) == 0) continue;
                same(field.first, ms[0].Field(field.first), field.second);
            }
            same("sections", std::to_string(ms[0].sections.size()), std::to_string(view.sections.size()));
            for (size_t k = 0; k < view.sections.size() && k < ms[0].sections.size(); ++k) {
                for (const auto& field : view.sections[k]) {
                    auto it = ms[0].sections[k].find(field.first);
                    same("section " + std::to_string(k + 1) + " " + field.first,
                         it == ms[0].sections[k].end() ? "(absent)" : it->second, field.second);
                }
            }
        }
        whole += r.verdict == screen::Verdict::Whole;
        malformed += r.verdict == screen::Verdict::Malformed;
        cut += r.Cut();
        if (!diffs.empty() && ++differences <= 10) {
            report << "connection " << i << " (tcp.stream " << i << ", " << c.bytes.size() << " bytes, "
                   << c.cuts.size() + 1 << " segments" << (c.finOnLast ? ", FIN on the data" : "")
                   << (c.snap ? ", captured to " + std::to_string(c.snap) : "") << "): " << ToHex(seen) << "\n";
            for (const std::string& d : diffs) report << "  " << d << "\n";
        }
    }
    EXPECT_EQ(differences, 0u) << report.str();
    // Every kind of verdict was tried.
    EXPECT_GT(whole, kConnections / 10);
    EXPECT_GT(malformed, kConnections / 10);
    EXPECT_GT(cut, kConnections / 20);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(50));
    printf("%zu connections: %zu whole, %zu malformed, %zu cut; %.1f s\n", kConnections, whole, malformed, cut,
           std::chrono::duration<double>(took).count());
}

}  // namespace
