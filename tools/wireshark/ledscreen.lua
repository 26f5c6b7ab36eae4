-- ledscreen.lua: a Wireshark and tshark dissector for the LED text screens'
-- protocol on TCP port 10000, both frame generations (V5 and V6) and the
-- screen's 18-byte answer.
--
-- Installed by the ledscreen-tools package into Wireshark's global Lua plugin
-- folder; from a source tree:
--
--   tshark -X lua_script:tools/wireshark/ledscreen.lua -r capture.pcap
--   tshark -X lua_script:tools/wireshark/ledscreen.lua -r capture.pcap \
--          -Y 'ledscreen.section.text contains "Gate"'
--
-- What one connection carries, all numbers little-endian:
--
--   to the screen   one frame: 20-byte header, content, check word, tail 0D 0A.
--                   V5 frames hold the program record and are padded with
--                   zeros to a 536-byte transfer; V6 frames hold a
--                   set-parameter record (screen size) around the program
--                   record and are sent without padding.
--   from the screen the 18-byte answer.
--
-- The program record holds one section per text line: a 26-byte header
-- (area, colour, effect, speed, wait, font size, text length) and the text
-- in GB2312, shown here as readable text. Frames split over several TCP
-- segments are reassembled (tcp.desegment_tcp_streams, on by default). What
-- breaks the format is reported as expert information (Analyze > Expert
-- Information, or the ledscreen.expert.* filter fields).
--
-- Wireshark 4.0 or later.

local ledscreen = Proto("ledscreen", "LED text screen protocol")

local HEAD = 0x0000AA55          -- 55 AA 00 00
local TAIL = 0x0A0D              -- 0D 0A
local HEADER_BYTES = 20          -- frame fields before the content
local OVERHEAD_BYTES = 24        -- header, check word and tail
local CONTENT_MAX = 512          -- frame content capacity
local FRAME_MAX = OVERHEAD_BYTES + CONTENT_MAX
local V5_TRANSFER_BYTES = 536    -- a V5 frame and its zero padding
local PARAM_HEADER_BYTES = 30    -- V6 set-parameter record before the program
local PROGRAM_HEADER_BYTES = 25
local SECTION_DATA_MAX = 487     -- section bytes a program record carries
local SECTION_HEADER_BYTES = 26
local TEXT_MAX = 461             -- text bytes a section carries
local ANSWER_BYTES = 18
-- A V6 set-parameter record whose program record is 482 bytes or more packs
-- to more than the frame's 512 content bytes: the frame carries its first 512.
local V6_PROGRAM_CARRIED_MAX = CONTENT_MAX - PARAM_HEADER_BYTES

local TEXT_ENCODING = ENC_GB18030 or ENC_ASCII  -- GB18030 reads every GB2312 text

---------------------------------------------------------------------------
-- Names shared with the emulator's summaries (ledscreen-sim): the rows of the
-- plugin's table of show codes and colours (src/vxplugin/Tarvel/DisplayCodes.h),
-- to which tests/tables holds these two tables entry by entry.

local COLOUR_NAMES = { [0] = "none", [1] = "red", [2] = "green", [3] = "blue", [4] = "yellow" }

local EFFECT_NAMES = {
    V5 = { [1] = "static", [41] = "flash", [26] = "up", [27] = "down", [29] = "right", [28] = "felt" },
    V6 = { [1] = "static", [6] = "flash", [94] = "up", [95] = "down", [96] = "right", [97] = "felt" },
}

local function colour_name(code)
    return COLOUR_NAMES[code] or "unknown"
end

local function effect_name(generation, code)
    if code == 0 then return "none" end
    local names = EFFECT_NAMES[generation]
    return (names and names[code]) or "unknown"
end

---------------------------------------------------------------------------
-- Fields. Every record's fields are named after the record, so that a filter
-- reads as the frame does: ledscreen.param.width, ledscreen.section.text.

local f = {}
local function field(key, ctor, abbr, name, ...)
    f[key] = ctor("ledscreen." .. abbr, name, ...)
end

-- The frame.
field("generation", ProtoField.string, "generation", "Generation")
field("head", ProtoField.uint32, "head", "Packet head", base.HEX)
field("receiver", ProtoField.uint8, "receiver", "Receiver address")
field("source", ProtoField.uint8, "source", "Source address (V5) or source flag (V6)")
field("command", ProtoField.uint16, "command", "Command", base.HEX)
field("packet_no", ProtoField.uint16, "packet_no", "Packet number (V5)")
field("reserved", ProtoField.uint16, "reserved", "Reserved (V6)", base.HEX)
field("frame_no", ProtoField.uint32, "frame_no", "Frame number (V6)")
field("frame_count", ProtoField.uint8, "frame_count", "Frames in the transfer (V5)")
field("frame_index", ProtoField.uint8, "frame_index", "Number of this frame (V5)")
field("total_length", ProtoField.uint32, "total_length", "Total length")
field("frame_length", ProtoField.uint32, "frame_length", "Frame length")
field("check", ProtoField.uint16, "check", "Check word", base.HEX)
field("tail", ProtoField.uint16, "tail", "Packet tail", base.HEX)
field("frame_bytes", ProtoField.uint32, "frame_bytes", "Frame bytes")
field("padding", ProtoField.bytes, "padding", "Padding")
field("padding_length", ProtoField.uint32, "padding_length", "Padding bytes")
field("stray", ProtoField.bytes, "stray", "Bytes outside a frame")

-- The V6 set-parameter record.
field("param", ProtoField.none, "param", "Set-parameter record")
field("param_ctrl_model", ProtoField.bytes, "param.ctrl_model", "Controller model")
field("param_width", ProtoField.uint16, "param.width", "Screen width")
field("param_height", ProtoField.uint16, "param.height", "Screen height")
field("param_colour_mode", ProtoField.uint8, "param.colour_mode", "Colour mode")
field("param_program_count", ProtoField.uint8, "param.program_count", "Programs carried")
field("param_reserved", ProtoField.bytes, "param.reserved", "Reserved")

-- The program record.
field("program", ProtoField.none, "program", "Program record")
field("program_count", ProtoField.uint8, "program.count", "Program count (V5)")
field("program_number", ProtoField.uint8, "program.number", "Program number")
field("program_length", ProtoField.uint32, "program.length", "Program data length")
field("program_sections", ProtoField.uint8, "program.sections", "Sections announced")
field("program_play_time", ProtoField.uint16, "program.play_time", "Play time")
field("program_timing_play", ProtoField.uint8, "program.timing_play", "Timed play")
field("program_timing", ProtoField.bytes, "program.timing", "Timing")
field("program_section_bytes", ProtoField.uint32, "program.section_bytes", "Section bytes")
field("program_carried", ProtoField.uint32, "program.carried", "Sections carried")

-- The sections.
field("section", ProtoField.none, "section", "Section")
field("section_index", ProtoField.uint32, "section.index", "Section in the frame")
field("section_line", ProtoField.uint8, "section.line", "Line number (V5)")
field("section_background", ProtoField.uint8, "section.background", "Background (V6)")
field("section_length", ProtoField.uint32, "section.length", "Section length")
field("section_type", ProtoField.uint8, "section.type", "Section type")
field("section_x_begin", ProtoField.uint16, "section.x_begin", "Left column")
field("section_y_begin", ProtoField.uint16, "section.y_begin", "Top row")
field("section_x_end", ProtoField.uint16, "section.x_end", "Right column")
field("section_y_end", ProtoField.uint16, "section.y_end", "Bottom row")
field("section_area", ProtoField.string, "section.area", "Area")
field("section_colour", ProtoField.uint8, "section.colour", "Colour", base.DEC, COLOUR_NAMES)
field("section_colour_name", ProtoField.string, "section.colour_name", "Colour name")
field("section_font_name", ProtoField.uint16, "section.font_name", "Font name")
field("section_effect", ProtoField.uint8, "section.effect", "Effect (show-in code)")
field("section_effect_name", ProtoField.string, "section.effect_name", "Effect name")
field("section_out_mode", ProtoField.uint8, "section.out_mode", "Out mode")
field("section_speed", ProtoField.uint8, "section.speed", "Speed")
field("section_wait", ProtoField.uint8, "section.wait", "Wait time")
field("section_font_size", ProtoField.uint8, "section.font_size", "Font size")
field("section_text_length", ProtoField.uint32, "section.text_length", "Text length")
field("section_text", ProtoField.string, "section.text", "Text")
field("section_cut", ProtoField.bool, "section.cut", "Cut at the record's capacity")
field("section_fragment", ProtoField.bytes, "section.fragment", "Start of a section cut inside its header")

-- The screen's answer.
field("answer", ProtoField.none, "answer", "Answer")
field("answer_head", ProtoField.uint32, "answer.head", "Packet head", base.HEX)
field("answer_receiver", ProtoField.uint8, "answer.receiver", "Receiver address")
field("answer_source", ProtoField.uint8, "answer.source", "Source flag")
field("answer_command", ProtoField.uint16, "answer.command", "Command", base.HEX)
field("answer_reserved", ProtoField.uint16, "answer.reserved", "Reserved", base.HEX)
field("answer_frame_no", ProtoField.uint32, "answer.frame_no", "Frame number")
field("answer_check", ProtoField.uint16, "answer.check", "Check word", base.HEX)
field("answer_tail", ProtoField.uint16, "answer.tail", "Packet tail", base.HEX)

local fields = {}
for _, v in pairs(f) do fields[#fields + 1] = v end
ledscreen.fields = fields

-- The text as Wireshark decoded it for the field: TvbRange:string() of
-- Wireshark 4.0 cuts a converted text to the byte count of its source.
local text_values = Field.new("ledscreen.section.text")
local function last_text()
    local all = { text_values() }
    local last = all[#all]
    return last and tostring(last.value) or ""
end

---------------------------------------------------------------------------
-- Expert information: what a frame does wrong, or where a sender cut it.

local e = {}
local function note(key, text, group, severity)
    e[key] = ProtoExpert.new("ledscreen.expert." .. key, text, group, severity)
end

note("unknown_header", "No frame head (55 AA 00 00) where a frame should start", expert.group.MALFORMED,
       expert.severity.ERROR)
note("unknown_generation", "Neither a V5 nor a V6 frame", expert.group.MALFORMED, expert.severity.ERROR)
note("length_mismatch", "The frame's two length fields disagree", expert.group.MALFORMED, expert.severity.ERROR)
note("frame_too_long", "Frame length over the 512-byte content capacity", expert.group.MALFORMED,
       expert.severity.ERROR)
note("truncated", "The frame ends before its announced length", expert.group.MALFORMED, expert.severity.ERROR)
note("bad_tail", "The frame does not end with 0D 0A", expert.group.MALFORMED, expert.severity.ERROR)
note("check_not_zero", "Check word is not 0", expert.group.PROTOCOL, expert.severity.WARN)
note("record_short", "Record shorter than its header", expert.group.MALFORMED, expert.severity.ERROR)
note("program_length", "Program length disagrees with the frame", expert.group.MALFORMED, expert.severity.ERROR)
note("program_cut", "Program record cut at the frame's 512-byte capacity", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("section_count", "Sections announced and carried differ", expert.group.PROTOCOL, expert.severity.NOTE)
note("section_length", "Section length is not 26 + text length", expert.group.MALFORMED, expert.severity.ERROR)
note("section_past_end", "Section runs past the end of the program record", expert.group.MALFORMED,
       expert.severity.ERROR)
note("section_cut", "Section cut at the program record's 487-byte capacity", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("section_leftover", "Bytes after the last section that make no section", expert.group.MALFORMED,
       expert.severity.ERROR)
note("padding_not_zero", "V5 padding is not zero", expert.group.MALFORMED, expert.severity.ERROR)
note("bytes_after_frame", "Zero bytes after a frame, beyond its padding", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("text_too_long", "Text length over the 461-byte text capacity", expert.group.MALFORMED, expert.severity.ERROR)
note("unexpected_value", "A field holds a value the screens' senders never send", expert.group.PROTOCOL,
     expert.severity.WARN)
note("answer_malformed", "The answer does not begin 55 AA 00 00 and end 0D 0A", expert.group.MALFORMED,
     expert.severity.WARN)

local experts = {}
for _, v in pairs(e) do experts[#experts + 1] = v end
ledscreen.experts = experts

---------------------------------------------------------------------------
-- Preferences.

ledscreen.prefs.port = Pref.uint("TCP port", 10000, "The screens' TCP port")

---------------------------------------------------------------------------
-- Padding that a V5 frame announced but that arrives in a later segment: the
-- bytes still expected per TCP stream and direction, worked out on the first
-- pass and remembered per message for later passes.

local tcp_stream = Field.new("tcp.stream")
local padding_due = {}     -- stream and sender -> padding bytes still expected
local padding_seen = {}    -- message key -> padding expected before it

function ledscreen.init()
    padding_due = {}
    padding_seen = {}
end

local function sender_of(pinfo)
    local fi = tcp_stream()
    return (fi and tostring(fi.value) or "-") .. "/" .. tostring(pinfo.src) .. ":" .. pinfo.src_port
end

---------------------------------------------------------------------------
-- Helpers on the buffer.

local function u8(tvb, off) return tvb(off, 1):uint() end
local function u16(tvb, off) return tvb(off, 2):le_uint() end
local function u32(tvb, off) return tvb(off, 4):le_uint() end

local function plural(n, one, many) return n == 1 and one or many end

-- Offset of the next frame head at or after off within [off, stop), or stop.
local function next_head(tvb, off, stop)
    for i = off, stop - 4 do
        if u32(tvb, i) == HEAD then return i end
    end
    return stop
end

-- Whether the len (fewer than 4) bytes at off are the start of a frame head.
local function begins_head(tvb, off, len)
    local head = { 0x55, 0xAA, 0x00, 0x00 }
    for i = 0, len - 1 do
        if u8(tvb, off + i) ~= head[i + 1] then return false end
    end
    return true
end

local function all_zero(tvb, off, len)
    for i = off, off + len - 1 do
        if u8(tvb, i) ~= 0 then return false end
    end
    return true
end

local function count_nonzero(tvb, off, len)
    local n = 0
    for i = off, off + len - 1 do
        if u8(tvb, i) ~= 0 then n = n + 1 end
    end
    return n
end

-- The generation of a frame header of at least 20 bytes: by the receiver
-- address (0 V5, 1 V6), else by which pair of length fields agrees.
local function generation_of(tvb, off)
    local receiver = u8(tvb, off + 4)
    if receiver == 0 then return "V5" end
    if receiver == 1 then return "V6" end
    if u32(tvb, off + 10) == u32(tvb, off + 16) then return "V5" end
    if u32(tvb, off + 14) == u16(tvb, off + 18) then return "V6" end
    return nil
end

local function frame_length_of(tvb, off, generation)
    if generation == "V5" then return u32(tvb, off + 16) end
    return u16(tvb, off + 18)
end

-- Whether the bytes at off come from the screen. By port where one side is
-- the screens' port, else by shape: an answer has its tail at 16, where no
-- frame of 512 content bytes or fewer has 0D 0A.
local function from_screen(tvb, pinfo, off, avail)
    local port = ledscreen.prefs.port
    if pinfo.src_port == port and pinfo.dst_port ~= port then return true end
    if pinfo.dst_port == port and pinfo.src_port ~= port then return false end
    if avail < ANSWER_BYTES then return nil end
    return u16(tvb, off + 16) == TAIL
end

---------------------------------------------------------------------------
-- Sections and records.

local function add_u(tree, fld, tvb, off, len, value)
    return tree:add(fld, tvb(off, len), value)
end

-- A field that should hold wanted: a warning naming it when it does not.
local function expect(item, what, value, wanted, fmt)
    if value ~= wanted then
        fmt = fmt or "%d"
        item:add_proto_expert_info(e.unexpected_value, string.format("%s is " .. fmt .. ", expected " .. fmt,
                                                                      what, value, wanted))
    end
    return item
end

local function add_generated(tree, fld, value)
    local item = tree:add(fld, value)
    item:set_generated()
    return item
end

-- One section at off, with room bytes of section data from there on.
-- Returns the bytes the section takes (its length field) or nil when the
-- walk cannot go on, and a short text for the summary.
local function dissect_section(tvb, pinfo, tree, off, room, generation, index, cut_allowed)
    local declared = u32(tvb, off + 1)
    local text_length = u32(tvb, off + 22)
    local wanted = SECTION_HEADER_BYTES + text_length
    local carried = math.min(wanted, room)
    local item = tree:add(f.section, tvb(off, carried))
    item:append_text(" " .. index)
    add_generated(item, f.section_index, index)

    if generation == "V5" then
        expect(add_u(item, f.section_line, tvb, off, 1, u8(tvb, off)), "Section " .. index .. ": line number",
               u8(tvb, off), index % 256)
    else
        add_u(item, f.section_background, tvb, off, 1, u8(tvb, off))
    end
    local len_item = add_u(item, f.section_length, tvb, off + 1, 4, declared)
    expect(add_u(item, f.section_type, tvb, off + 5, 1, u8(tvb, off + 5)), "Section " .. index .. ": type",
           u8(tvb, off + 5), 0x0E, "0x%02X")
    local xb, yb, xe, ye = u16(tvb, off + 6), u16(tvb, off + 8), u16(tvb, off + 10), u16(tvb, off + 12)
    add_u(item, f.section_x_begin, tvb, off + 6, 2, xb)
    add_u(item, f.section_y_begin, tvb, off + 8, 2, yb)
    add_u(item, f.section_x_end, tvb, off + 10, 2, xe)
    add_u(item, f.section_y_end, tvb, off + 12, 2, ye)
    local area = string.format("(%d,%d)-(%d,%d) %d x %d", xb, yb, xe, ye, xe - xb + 1, ye - yb + 1)
    add_u(item, f.section_area, tvb, off + 6, 8, area):set_generated()

    local colour = u8(tvb, off + 14)
    add_u(item, f.section_colour, tvb, off + 14, 1, colour)
    add_generated(item, f.section_colour_name, colour_name(colour))
    add_u(item, f.section_font_name, tvb, off + 15, 2, u16(tvb, off + 15))
    local effect = u8(tvb, off + 17)
    add_u(item, f.section_effect, tvb, off + 17, 1, effect)
        :append_text(" (" .. effect_name(generation, effect) .. ")")
    add_generated(item, f.section_effect_name, effect_name(generation, effect))
    -- The three display bytes: out mode, speed, wait in V5; speed, wait, out mode in V6.
    local out_at, speed_at, wait_at = off + 18, off + 19, off + 20
    if generation == "V6" then out_at, speed_at, wait_at = off + 20, off + 18, off + 19 end
    local speed, wait = u8(tvb, speed_at), u8(tvb, wait_at)
    add_u(item, f.section_speed, tvb, speed_at, 1, speed)
    add_u(item, f.section_wait, tvb, wait_at, 1, wait)
    add_u(item, f.section_out_mode, tvb, out_at, 1, u8(tvb, out_at))
    local font = u8(tvb, off + 21)
    add_u(item, f.section_font_size, tvb, off + 21, 1, font)
    local tl_item = add_u(item, f.section_text_length, tvb, off + 22, 4, text_length)

    local text_bytes = carried - SECTION_HEADER_BYTES
    local text = ""
    if text_bytes > 0 then
        local range = tvb(off + SECTION_HEADER_BYTES, text_bytes)
        item:add_packet_field(f.section_text, range, TEXT_ENCODING)
        text = last_text()
    else
        add_generated(item, f.section_text, "")
    end

    if text_length > TEXT_MAX then
        tl_item:add_proto_expert_info(e.text_too_long, string.format(
            "Section %d: text length %d is over the 461-byte capacity", index, text_length))
    end
    if declared ~= wanted then
        len_item:add_proto_expert_info(e.section_length, string.format(
            "Section %d: length %d, but 26 + text length %d = %d", index, declared, text_length, wanted))
    end
    if wanted > room then
        if cut_allowed then
            add_generated(item, f.section_cut, true)
            tl_item:add_proto_expert_info(e.section_cut, string.format(
                "Section %d cut at the program record's capacity: %d of %d text bytes carried",
                index, text_bytes, text_length))
        else
            tl_item:add_proto_expert_info(e.section_past_end, string.format(
                "Section %d runs past the end of the program record: %d bytes, %d left",
                index, wanted, room))
        end
    end

    local step = declared
    if declared < SECTION_HEADER_BYTES then step = nil end
    item:append_text(string.format(": %s, %s, %s, font %d: \"%s\"", area, colour_name(colour),
                                   effect_name(generation, effect), font, text))
    return step, text
end

-- The program record at off with len bytes carried. content_cut: the frame
-- cut the record at its capacity (V6). Returns the texts of its sections.
local function dissect_program(tvb, pinfo, tree, off, len, generation, content_cut)
    local item = tree:add(f.program, tvb(off, len))
    if len < PROGRAM_HEADER_BYTES then
        item:add_proto_expert_info(e.record_short, string.format(
            "Program record of %d bytes, shorter than its 25-byte header", len))
        return {}
    end

    local data_length, announced, own_bytes, length_item
    if generation == "V5" then
        expect(add_u(item, f.program_count, tvb, off, 1, u8(tvb, off)), "Program count", u8(tvb, off), 1)
        expect(add_u(item, f.program_number, tvb, off + 1, 1, u8(tvb, off + 1)), "Program number",
               u8(tvb, off + 1), 1)
        data_length = u32(tvb, off + 2)
        length_item = add_u(item, f.program_length, tvb, off + 2, 4, data_length)
        announced = u8(tvb, off + 6)
        add_u(item, f.program_sections, tvb, off + 6, 1, announced)
        add_u(item, f.program_play_time, tvb, off + 7, 2, u16(tvb, off + 7))
        add_u(item, f.program_timing_play, tvb, off + 9, 1, u8(tvb, off + 9))
        item:add(f.program_timing, tvb(off + 10, 15))
        own_bytes = 24   -- V5 counts from the program number on
    else
        expect(add_u(item, f.program_number, tvb, off, 1, u8(tvb, off)), "Program number", u8(tvb, off), 0)
        data_length = u32(tvb, off + 1)
        length_item = add_u(item, f.program_length, tvb, off + 1, 4, data_length)
        announced = u8(tvb, off + 5)
        add_u(item, f.program_sections, tvb, off + 5, 1, announced)
        add_u(item, f.program_play_time, tvb, off + 6, 2, u16(tvb, off + 6))
        add_u(item, f.program_timing_play, tvb, off + 8, 1, u8(tvb, off + 8))
        item:add(f.program_timing, tvb(off + 9, 16))
        own_bytes = 25   -- V6 counts the whole record
    end

    -- What the length field says the record packs to, and the section bytes.
    local sections_bytes = data_length - own_bytes
    local packed
    if data_length < own_bytes or sections_bytes > SECTION_DATA_MAX then
        length_item:add_proto_expert_info(e.program_length, string.format(
            "Program data length %d: the section data must be 0 to 487 bytes", data_length))
        sections_bytes = math.max(0, math.min(sections_bytes, len - PROGRAM_HEADER_BYTES))
        packed = len
    else
        -- A record whose length field reaches 487 packs to all 512 bytes.
        if data_length >= SECTION_DATA_MAX then
            packed = PROGRAM_HEADER_BYTES + SECTION_DATA_MAX
        else
            packed = PROGRAM_HEADER_BYTES + sections_bytes
        end
        local expected = packed
        if generation == "V6" and packed >= V6_PROGRAM_CARRIED_MAX then expected = V6_PROGRAM_CARRIED_MAX end
        if len ~= expected then
            length_item:add_proto_expert_info(e.program_length, string.format(
                "Program data length %d gives a %d-byte program record; the frame carries %d",
                data_length, expected, len))
        elseif expected < packed then
            length_item:add_proto_expert_info(e.program_cut, string.format(
                "Program record of %d bytes cut at the frame's capacity: %d carried", packed, len))
        end
    end
    add_generated(item, f.program_section_bytes, sections_bytes)

    -- The sections: as many bytes as announced and carried. The V5 room check
    -- and the V6 cut at 487 bytes may end the last section early, but only in
    -- a section area that is full.
    local area = math.min(sections_bytes, len - PROGRAM_HEADER_BYTES)
    local cut_allowed = sections_bytes >= SECTION_DATA_MAX or (content_cut and area < sections_bytes)
    local at = off + PROGRAM_HEADER_BYTES
    local stop = at + area
    local index = 0
    local texts = {}
    while at < stop do
        local room = stop - at
        if room < SECTION_HEADER_BYTES then
            if cut_allowed then
                item:add(f.section_fragment, tvb(at, room))
                item:add_proto_expert_info(e.section_cut, string.format(
                    "Section %d cut at the program record's capacity inside its header (%d bytes)",
                    index + 1, room))
            else
                item:add_proto_expert_info(e.section_leftover, string.format(
                    "%d %s after the last section make no section", room, plural(room, "byte", "bytes")))
            end
            break
        end
        index = index + 1
        local step, text = dissect_section(tvb, pinfo, item, at, room, generation, index, cut_allowed)
        texts[#texts + 1] = text
        if step == nil then break end
        at = at + step
    end
    local behind = off + len - stop
    if behind > 0 and not all_zero(tvb, stop, behind) then
        item:add_proto_expert_info(e.section_leftover, string.format(
            "%d of the %d bytes behind the section data are not zero", count_nonzero(tvb, stop, behind), behind))
    end
    add_generated(item, f.program_carried, index)
    if announced ~= index then
        item:add_proto_expert_info(e.section_count, string.format(
            "%d %s announced, %d carried", announced, plural(announced, "section", "sections"), index))
    end
    item:append_text(string.format(", %d %s", index, plural(index, "section", "sections")))
    return texts
end

-- The V6 set-parameter record at off with len bytes; returns the width,
-- height and the texts of the program's sections.
local function dissect_parameters(tvb, pinfo, tree, off, len, content_cut)
    local item = tree:add(f.param, tvb(off, len))
    if len < PARAM_HEADER_BYTES then
        item:add_proto_expert_info(e.record_short, string.format(
            "Set-parameter record of %d bytes, shorter than its 30-byte header", len))
        return nil, nil, {}
    end
    local model = item:add(f.param_ctrl_model, tvb(off, 16))
    if not all_zero(tvb, off, 16) then
        model:add_proto_expert_info(e.unexpected_value, "Controller model is not zero")
    end
    local width, height = u16(tvb, off + 16), u16(tvb, off + 18)
    add_u(item, f.param_width, tvb, off + 16, 2, width)
    add_u(item, f.param_height, tvb, off + 18, 2, height)
    add_u(item, f.param_colour_mode, tvb, off + 20, 1, u8(tvb, off + 20))
    expect(add_u(item, f.param_program_count, tvb, off + 21, 1, u8(tvb, off + 21)), "Programs carried",
           u8(tvb, off + 21), 1)
    local reserved = item:add(f.param_reserved, tvb(off + 22, 8))
    if not all_zero(tvb, off + 22, 8) then
        reserved:add_proto_expert_info(e.unexpected_value, "Reserved words are not zero")
    end
    item:append_text(string.format(", screen %d x %d", width, height))
    local texts = dissect_program(tvb, pinfo, item, off + PARAM_HEADER_BYTES, len - PARAM_HEADER_BYTES, "V6",
                                  content_cut)
    return width, height, texts
end

---------------------------------------------------------------------------
-- Messages.

local function info(pinfo, text)
    local current = tostring(pinfo.cols.info)
    if pinfo.private.ledscreen_info == "1" then
        pinfo.cols.info = current .. " | " .. text
    else
        pinfo.cols.info = text
        pinfo.private.ledscreen_info = "1"
    end
end

-- One frame of generation at off, frame_bytes long as its header says, of
-- which avail are at hand. Returns the bytes it took.
local function dissect_frame(tvb, pinfo, tree, off, frame_bytes, avail, generation)
    local have = math.min(frame_bytes, avail)
    local root = tree:add(ledscreen, tvb(off, have))
    root:append_text(", " .. generation .. " frame")
    add_generated(root, f.generation, generation)

    local v5 = generation == "V5"
    add_u(root, f.head, tvb, off, 4, u32(tvb, off))
    expect(add_u(root, f.receiver, tvb, off + 4, 1, u8(tvb, off + 4)), "Receiver address of a " .. generation ..
           " frame", u8(tvb, off + 4), v5 and 0 or 1)
    expect(add_u(root, f.source, tvb, off + 5, 1, u8(tvb, off + 5)), v5 and "Source address" or "Source flag",
           u8(tvb, off + 5), v5 and 0 or 1)
    expect(add_u(root, f.command, tvb, off + 6, 2, u16(tvb, off + 6)), "Command", u16(tvb, off + 6), 0xDA00,
           "0x%04X")
    local total, length, total_item, length_item
    if v5 then
        expect(add_u(root, f.packet_no, tvb, off + 8, 2, u16(tvb, off + 8)), "Packet number", u16(tvb, off + 8), 0)
        total = u32(tvb, off + 10)
        total_item = add_u(root, f.total_length, tvb, off + 10, 4, total)
        expect(add_u(root, f.frame_count, tvb, off + 14, 1, u8(tvb, off + 14)), "Frames in the transfer",
               u8(tvb, off + 14), 1)
        expect(add_u(root, f.frame_index, tvb, off + 15, 1, u8(tvb, off + 15)), "Number of this frame",
               u8(tvb, off + 15), 1)
        length = u32(tvb, off + 16)
        length_item = add_u(root, f.frame_length, tvb, off + 16, 4, length)
    else
        expect(add_u(root, f.reserved, tvb, off + 8, 2, u16(tvb, off + 8)), "Reserved word", u16(tvb, off + 8), 0)
        expect(add_u(root, f.frame_no, tvb, off + 10, 4, u32(tvb, off + 10)), "Frame number", u32(tvb, off + 10), 0)
        total = u32(tvb, off + 14)
        total_item = add_u(root, f.total_length, tvb, off + 14, 4, total)
        length = u16(tvb, off + 18)
        length_item = add_u(root, f.frame_length, tvb, off + 18, 2, length)
    end
    if total ~= length then
        total_item:add_proto_expert_info(e.length_mismatch, string.format(
            "Total length %d and frame length %d disagree", total, length))
    end
    if length > CONTENT_MAX then
        length_item:add_proto_expert_info(e.frame_too_long, string.format(
            "Frame length %d is over the 512-byte content capacity", length))
    end
    local content_length = math.min(length, CONTENT_MAX)
    add_generated(root, f.frame_bytes, OVERHEAD_BYTES + content_length)

    local content_at = off + HEADER_BYTES
    local content_have = math.max(0, math.min(content_length, have - HEADER_BYTES))
    local summary = ""
    if content_have < content_length or have < frame_bytes then
        root:add_proto_expert_info(e.truncated, string.format(
            "The frame ends after %d of its %d bytes", have, frame_bytes))
    end
    if content_have > 0 then
        local texts
        if generation == "V5" then
            texts = dissect_program(tvb, pinfo, root, content_at, content_have, "V5", false)
        else
            local width, height
            width, height, texts = dissect_parameters(tvb, pinfo, root, content_at, content_have,
                                                      content_length == CONTENT_MAX)
            if width then summary = string.format(" %dx%d", width, height) end
        end
        local quoted = {}
        for i, t in ipairs(texts) do quoted[i] = "\"" .. t .. "\"" end
        summary = string.format("%s, %d %s", summary, #texts, plural(#texts, "section", "sections"))
        if #quoted > 0 then summary = summary .. ": " .. table.concat(quoted, " ") end
    end

    -- The check word and the tail, each when it is whole: a frame cut inside
    -- its tail still shows its check word.
    local check_at = content_at + content_length
    if have >= HEADER_BYTES + content_length + 2 then
        local check = u16(tvb, check_at)
        local check_item = add_u(root, f.check, tvb, check_at, 2, check)
        if check ~= 0 then
            check_item:add_proto_expert_info(e.check_not_zero, string.format("Check word is 0x%04X, not 0", check))
        end
    end
    if have >= HEADER_BYTES + content_length + 4 then
        local tail = u16(tvb, check_at + 2)
        local tail_item = add_u(root, f.tail, tvb, check_at + 2, 2, tail)
        if tail ~= TAIL then
            tail_item:add_proto_expert_info(e.bad_tail, string.format(
                "The frame ends with %02X %02X, not 0D 0A", u8(tvb, check_at + 2), u8(tvb, check_at + 3)))
        end
    end
    root:append_text(summary)
    info(pinfo, generation .. " frame" .. summary)
    return root, have
end

-- Padding bytes at off (len of them): a V5 frame's, or zero bytes beyond the
-- padding a frame is due (a V6 frame has none; a V5 transfer ends at 536).
local function dissect_padding(tvb, pinfo, tree, off, len, of_v5)
    local item = tree:add(f.padding, tvb(off, len))
    add_generated(tree, f.padding_length, len)
    local nonzero = count_nonzero(tvb, off, len)
    if nonzero > 0 then
        item:add_proto_expert_info(e.padding_not_zero, string.format(
            "%d of the %d padding %s %s not zero", nonzero, len, plural(len, "byte", "bytes"),
            plural(nonzero, "is", "are")))
    elseif not of_v5 then
        item:add_proto_expert_info(e.bytes_after_frame, string.format(
            "%d zero %s after the frame and its padding", len, plural(len, "byte", "bytes")))
    end
end

local function dissect_answer(tvb, pinfo, tree, off)
    local root = tree:add(ledscreen, tvb(off, ANSWER_BYTES))
    root:append_text(", answer")
    local item = root:add(f.answer, tvb(off, ANSWER_BYTES))
    local head = u32(tvb, off)
    add_u(item, f.answer_head, tvb, off, 4, head)
    add_u(item, f.answer_receiver, tvb, off + 4, 1, u8(tvb, off + 4))
    add_u(item, f.answer_source, tvb, off + 5, 1, u8(tvb, off + 5))
    add_u(item, f.answer_command, tvb, off + 6, 2, u16(tvb, off + 6))
    add_u(item, f.answer_reserved, tvb, off + 8, 2, u16(tvb, off + 8))
    add_u(item, f.answer_frame_no, tvb, off + 10, 4, u32(tvb, off + 10))
    add_u(item, f.answer_check, tvb, off + 14, 2, u16(tvb, off + 14))
    local tail = u16(tvb, off + 16)
    add_u(item, f.answer_tail, tvb, off + 16, 2, tail)
    if head ~= HEAD or tail ~= TAIL then
        item:add_proto_expert_info(e.answer_malformed, string.format(
            "The answer begins %08X and ends %04X", head, tail))
    end
    info(pinfo, "Answer")
end

-- Bytes that begin no frame: padding still due from a V5 frame, or bytes
-- that are not a frame at all.
local function dissect_stray(tvb, pinfo, tree, off, len, due)
    local root = tree:add(ledscreen, tvb(off, len))
    if due > 0 then
        root:append_text(", V5 padding")
        dissect_padding(tvb, pinfo, root, off, len, true)
        info(pinfo, "V5 padding")
    elseif all_zero(tvb, off, len) then
        root:append_text(", zero bytes")
        dissect_padding(tvb, pinfo, root, off, len, false)
        info(pinfo, "Zero bytes")
    else
        root:append_text(", not a frame")
        root:add(f.stray, tvb(off, len)):add_proto_expert_info(e.unknown_header, string.format(
            "%d %s begin with %02X, not the frame head 55 AA 00 00", len, plural(len, "byte", "bytes"),
            u8(tvb, off)))
        info(pinfo, "Not a frame")
    end
end

---------------------------------------------------------------------------
-- The stream: one message after the other, asking TCP for more bytes while
-- a message is incomplete.

local function dissect_stream(tvb, pinfo, tree)
    pinfo.cols.protocol = "LEDSCREEN"
    local total = tvb:len()
    local stream = sender_of(pinfo)
    local off = 0
    while off < total do
        local avail = total - off
        local key = pinfo.number .. ":" .. total .. ":" .. off
        local due
        if pinfo.visited then
            due = padding_seen[key] or 0
        else
            due = padding_due[stream] or 0
            padding_seen[key] = due
        end

        local starts_frame = avail >= 4 and u32(tvb, off) == HEAD
        if not starts_frame and avail < 4 and due == 0 and pinfo.can_desegment > 0 and
                begins_head(tvb, off, avail) then
            -- A head split over two segments.
            pinfo.desegment_offset = off
            pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
            return total
        end

        if not starts_frame then
            local len = next_head(tvb, off, total) - off
            if due > 0 then len = math.min(len, due) end
            dissect_stray(tvb, pinfo, tree, off, len, due)
            if not pinfo.visited then padding_due[stream] = math.max(0, due - len) end
            off = off + len
        else
            local screen = from_screen(tvb, pinfo, off, avail)
            local need
            local generation
            if screen ~= false then
                need = ANSWER_BYTES    -- an answer, or too few bytes to tell
            elseif avail < HEADER_BYTES then
                need = HEADER_BYTES
            else
                generation = generation_of(tvb, off)
                if generation then
                    need = math.min(OVERHEAD_BYTES + frame_length_of(tvb, off, generation), FRAME_MAX)
                else
                    need = avail
                end
            end
            if need > avail and pinfo.can_desegment > 0 then
                pinfo.desegment_offset = off
                pinfo.desegment_len = need - avail
                return total
            end

            if screen then
                if avail >= ANSWER_BYTES then
                    dissect_answer(tvb, pinfo, tree, off)
                    off = off + ANSWER_BYTES
                else
                    dissect_stray(tvb, pinfo, tree, off, avail, 0)
                    off = total
                end
            elseif generation == nil then
                local root = tree:add(ledscreen, tvb(off, avail))
                root:append_text(", unknown frame")
                add_u(root, f.head, tvb, off, 4, u32(tvb, off))
                if avail >= HEADER_BYTES then
                    root:add_proto_expert_info(e.unknown_generation, string.format(
                        "Receiver address %d, and neither pair of length fields agrees", u8(tvb, off + 4)))
                else
                    root:add_proto_expert_info(e.truncated, string.format(
                        "The frame ends after %d bytes, inside its 20-byte header", avail))
                end
                info(pinfo, "Unknown frame")
                off = total
            else
                local root, took = dissect_frame(tvb, pinfo, tree, off, need, avail, generation)
                off = off + took
                -- A V5 transfer is padded with zeros to 536 bytes: take what
                -- of it is here, up to the next frame head; the rest is due
                -- in the segments that follow.
                local pad_due = 0
                if generation == "V5" and took == need then pad_due = math.max(0, V5_TRANSFER_BYTES - need) end
                local pad = math.min(pad_due, next_head(tvb, off, total) - off)
                if pad > 0 then
                    dissect_padding(tvb, pinfo, root, off, pad, true)
                    off = off + pad
                end
                if not pinfo.visited then padding_due[stream] = pad_due - pad end
            end
        end
    end
    return total
end

function ledscreen.dissector(tvb, pinfo, tree)
    return dissect_stream(tvb, pinfo, tree)
end

-- On other ports: a segment that begins with the frame head and holds what
-- a frame or an answer of either generation holds there.
local function heuristic(tvb, pinfo, tree)
    local len = tvb:len()
    if len < 4 or u32(tvb, 0) ~= HEAD then return false end
    if len >= HEADER_BYTES then
        if generation_of(tvb, 0) == nil and u16(tvb, 16) ~= TAIL then return false end
    elseif len >= 5 and u8(tvb, 4) > 1 then
        return false
    end
    pinfo.conversation = ledscreen
    dissect_stream(tvb, pinfo, tree)
    return true
end

local registered_port = nil
local function register_port()
    local ports = DissectorTable.get("tcp.port")
    if registered_port then ports:remove(registered_port, ledscreen) end
    registered_port = ledscreen.prefs.port
    ports:add(registered_port, ledscreen)
end

function ledscreen.prefs_changed()
    if registered_port ~= ledscreen.prefs.port then register_port() end
end

register_port()
ledscreen:register_heuristic("tcp", heuristic)
