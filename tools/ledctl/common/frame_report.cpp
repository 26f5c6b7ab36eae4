/*
 * Renders decoded frames and answers for output, as a text line or as JSON. The functions decode
 * nothing themselves: they take the decoder's result, and for an answer also the raw bytes, which
 * must hold at least as many as the result counts. The JSON objects keep the same keys on success
 * and failure, with null where a value is missing, so a consumer can read a key without testing
 * for it first.
 */
#include "frame_report.h"

#include <cstdio>

#include "effect_model.h"
#include "frame_summary.h"
#include "gb2312_text.h"
#include "Tarvel/FrameLimits.h"

namespace ledctl {

std::string HexBytes(const uint8_t* data, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    // Two digits and a blank for each byte, one more than needed as no blank leads.
    s.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) s += ' ';
        s += kDigits[data[i] >> 4];
        s += kDigits[data[i] & 0x0F];
    }
    return s;
}

std::string AnswerLine(const screen::AnswerInfo& a, const uint8_t* data) {
    const std::string bytes = HexBytes(data, a.bytes);
    if (!a.ok) return "answer malformed (" + a.error + "): " + bytes;
    char fields[96];
    snprintf(fields, sizeof fields, " (receiver %u, source %u, command 0x%04X)", a.receiver, a.source, a.command);
    return "answer: " + std::to_string(FrameLimits::kScreenReplyLen) + " bytes: " + bytes + fields;
}

Json::Value AnswerJson(const screen::AnswerInfo& a, const uint8_t* data) {
    Json::Value o(Json::objectValue);
    o["ok"] = a.ok;
    // Null says there is no error; the hex below is given either way.
    o["error"] = a.ok ? Json::Value() : Json::Value(a.error);
    o["bytes"] = static_cast<Json::UInt64>(a.bytes);
    o["hex"] = HexBytes(data, a.bytes);
    o["receiver"] = a.receiver;
    o["source"] = a.source;
    o["command"] = a.command;
    o["frameNo"] = a.frameNo;
    return o;
}

Json::Value FrameJson(const screen::DecodeResult& d, const ledsim::FrameExplanation* explained) {
    Json::Value o(Json::objectValue);
    const screen::FrameInfo& f = d.frame;
    o["ok"] = d.ok;
    o["error"] = d.ok ? Json::Value() : Json::Value(d.error);
    o["generation"] =
        f.generation == screen::Generation::Unknown ? Json::Value() : Json::Value(screen::GenerationName(f.generation));
    o["frameBytes"] = static_cast<Json::UInt64>(f.frameBytes);
    o["paddingBytes"] = static_cast<Json::UInt64>(f.paddingBytes);
    // The size is told only for a frame that decoded, even when an explanation was passed.
    if (d.ok && explained != nullptr) {
        Json::Value s(Json::objectValue);
        s["width"] = explained->choice.size.width;
        s["height"] = explained->choice.size.height;
        s["source"] = ledsim::SizeSourceName(explained->choice.source);
        o["screen"] = s;
    } else {
        o["screen"] = Json::Value();
    }
    Json::Value sections(Json::arrayValue);
    // This does not depend on d.ok: sections held by a failed result are listed too.
    for (const screen::SectionInfo& s : f.program.sections) {
        Json::Value j(Json::objectValue);
        Json::Value area(Json::arrayValue);
        for (int v : {static_cast<int>(s.xBegin), static_cast<int>(s.yBegin), static_cast<int>(s.xEnd),
                      static_cast<int>(s.yEnd)}) {
            area.append(v);
        }
        j["area"] = area;
        j["colour"] = ledsim::ColourName(s.colour);
        // The name is looked up by generation as well as by code, so effectCode alone does not
        // settle it.
        j["effect"] = ledsim::EffectName(f.generation, s.showCode);
        j["effectCode"] = s.showCode;
        j["fontSize"] = s.fontSize;
        j["text"] = ledsim::Gb2312ToUtf8(s.text);
        j["cut"] = s.cut;
        sections.append(j);
    }
    o["sections"] = sections;
    // The header's own count, apart from the array's length, which is the number of sections held.
    o["announcedSections"] = f.program.announcedSections;
    return o;
}

}  // namespace ledctl
