/*
 * Turns copies of the screens' state into one JSON document for the live page. LiveStateJson
 * builds the root and calls Screen for each view, which calls Section for each layer of the
 * picture, and Section takes the lit LEDs from Runs. Everything is computed from the arguments, so
 * the caller fixes the moment by passing the clock reading against which ageMs is measured.
 */
#include "live_json.h"

#include <json/json.h>

#include <algorithm>

namespace ledsim {
namespace {

Json::Value Colour(const Rgb& c) {
    Json::Value v(Json::arrayValue);
    v.append(c.r);
    v.append(c.g);
    v.append(c.b);
    return v;
}

// The lit LEDs at rest as runs along the rows: y, first x, length.
Json::Value Runs(const SectionLayer& l) {
    Json::Value runs(Json::arrayValue);
    for (int y = l.top; y <= l.bottom; ++y) {
        // x is advanced inside the body: by one over a dark LED, or past the end of a run. With
        // LEDs 2, 3, 4 and 7 lit in row 5, the array gains 5,2,3 and then 5,7,1.
        for (int x = l.left; x <= l.right;) {
            if (!l.Lit(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 <= l.right && l.Lit(end + 1, y)) ++end;
            runs.append(y);
            runs.append(x);
            runs.append(end - x + 1);
            x = end + 1;
        }
    }
    return runs;
}

Json::Value Section(const SectionLayer& l) {
    Json::Value s(Json::objectValue);
    Json::Value area(Json::arrayValue);
    // All four edges are inclusive, as in the loops of Runs.
    for (int v : {l.left, l.top, l.right, l.bottom}) area.append(v);
    s["area"] = area;
    s["colour"] = Colour(LedColour(l.colour));
    s["runs"] = Runs(l);
    s["cycleMs"] = static_cast<Json::Int64>(l.motion.cycleMs);
    Json::Value keys(Json::arrayValue);
    for (const Keyframe& k : l.motion.keys) {
        Json::Value key(Json::arrayValue);
        key.append(static_cast<Json::Int64>(k.atMs));
        key.append(k.state.dx);
        key.append(k.state.dy);
        key.append(k.state.visible ? 1 : 0);
        keys.append(key);
    }
    s["keys"] = keys;
    return s;
}

Json::Value Screen(const ScreenView& v, std::chrono::steady_clock::time_point now) {
    Json::Value s(Json::objectValue);
    s["label"] = v.label;
    s["behaviour"] = v.behaviour;
    s["frame"] = static_cast<Json::UInt64>(v.frame);
    s["width"] = v.picture ? v.picture->grid.Width() : 0;
    s["height"] = v.picture ? v.picture->grid.Height() : 0;
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - v.shownAt).count();
    // Before the first frame shownAt means nothing, so the age is sent as 0. The clamp covers a
    // frame that arrived after the caller read now, whose age would be negative.
    s["ageMs"] = static_cast<Json::Int64>(v.picture ? std::max<long long>(age, 0) : 0);
    Json::Value sections(Json::arrayValue);
    if (v.picture) {
        for (const SectionLayer& l : v.picture->layers) sections.append(Section(l));
    }
    s["sections"] = sections;
    Json::Value reports(Json::arrayValue);
    for (const FrameReport& r : v.reports) {
        Json::Value report(Json::objectValue);
        report["frame"] = static_cast<Json::UInt64>(r.frame);
        report["malformed"] = r.malformed;
        report["text"] = r.text;
        reports.append(report);
    }
    s["reports"] = reports;
    return s;
}

}  // namespace

std::string LiveStateJson(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                          const BoardStyle& style) {
    Json::Value root(Json::objectValue);
    Json::Value st(Json::objectValue);
    st["pitch"] = style.pitch;
    st["margin"] = style.margin;
    st["radius"] = style.dotRadius;
    st["board"] = Colour(style.board);
    st["unlit"] = Colour(style.unlit);
    root["style"] = st;
    Json::Value list(Json::arrayValue);
    for (const ScreenView& v : screens) list.append(Screen(v, now));
    root["screens"] = list;
    Json::StreamWriterBuilder writer;
    // The event stream puts this text after a single data: prefix, where a line break would end
    // the field, so the document must stay on one line. Line breaks inside reports are escaped by
    // the writer.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root);
}

}  // namespace ledsim
