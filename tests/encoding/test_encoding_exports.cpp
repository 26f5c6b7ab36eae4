// The text-encoding functions are exported by the plugin library.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the built plugin at run time and looks its functions up by mangled name, so the calls go
// through what the library exports. Library owns the dlopen handle for the length of a test, and
// pointers from Find are good only while it lives. The first test checks that every listed symbol
// is there before it calls one; the second checks that two internal names cannot be found.
struct Library {
    // RTLD_NOW resolves the undefined symbols during loading, so a missing one gives a null handle
    // here instead of a failure at the first call.
    Library() : handle(dlopen(PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle != nullptr) dlclose(handle);
    }
    void* handle;
};

// Nothing checks F against the symbol, so the typedef must match the parameters encoded in the
// mangled name.
template <typename F>
F Find(void* handle, const char* symbol) {
    return reinterpret_cast<F>(dlsym(handle, symbol));
}

TEST(EncodingExports, FunctionsAreVisibleAndWork) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();

    typedef void (*Pair)(unsigned char*, unsigned char*);
    typedef void (*Text)(unsigned char*, int, unsigned char*, int);
    typedef bool (*Check)(const char*, int);
    typedef std::string (*Encode)(const unsigned char*, unsigned int);
    typedef std::string (*Decode)(const std::string&);

    // The lookups below use fixed indexes into this list, so its order must stay in step with
    // them.
    const char* const symbols[] = {
        "_Z14GBcode_UnicodePhS_",       "_Z14Unicode_GBcodePhS_",
        "_Z14UnicodeToUTF_8PhS_",       "_Z13UTF_8ToGB2312PhiS_i",
        "_Z13GB2312ToUTF_8PhiS_i",      "_Z11is_str_utf8PKci",
        "_Z13base64_encodeB5cxx11PKhj", "_Z13base64_decodeRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
    };
    bool all = true;
    for (const char* symbol : symbols) {
        const bool found = dlsym(lib.handle, symbol) != nullptr;
        EXPECT_TRUE(found) << symbol << " is not exported";
        // Collecting the result lets each missing symbol be reported; the assertion after the loop
        // then stops before a null pointer is called.
        all = all && found;
    }
    ASSERT_TRUE(all);
    auto gbToUcs = Find<Pair>(lib.handle, symbols[0]);
    auto ucsToGb = Find<Pair>(lib.handle, symbols[1]);
    auto ucsToUtf8 = Find<Pair>(lib.handle, symbols[2]);
    auto utf8ToGb = Find<Text>(lib.handle, symbols[3]);
    auto gbToUtf8 = Find<Text>(lib.handle, symbols[4]);
    auto isUtf8 = Find<Check>(lib.handle, symbols[5]);
    auto encode = Find<Encode>(lib.handle, symbols[6]);
    auto decode = Find<Decode>(lib.handle, symbols[7]);

    unsigned char gb[2] = {0xB0, 0xA1};
    unsigned char ucs[2] = {0, 0};
    gbToUcs(ucs, gb);
    // The code point is stored high byte first: 0x55, 0x4A.
    EXPECT_EQ(ucs[0] << 8 | ucs[1], 0x554A);
    unsigned char back[2] = {0, 0};
    ucsToGb(back, ucs);
    EXPECT_EQ(back[0] << 8 | back[1], 0xB0A1);
    unsigned char three[3] = {0, 0, 0};
    ucsToUtf8(three, ucs);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(three), 3), "\xE5\x95\x8A");

    unsigned char utf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
    unsigned char out[8] = {};
    utf8ToGb(out, sizeof(out), utf8, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "\xD6\xD0\xCE\xC4");
    unsigned char text[8] = {};
    // The length 4 leaves out the terminator; the result takes six bytes and a terminator, which
    // fits in eight.
    gbToUtf8(text, sizeof(text), out, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_TRUE(isUtf8("\xE4\xB8\xAD", 3));

    const unsigned char foobar[] = "foobar";
    EXPECT_EQ(encode(foobar, 6), "Zm9vYmFy");
    EXPECT_EQ(decode("Zm9vYmFy"), "foobar");
}

TEST(EncodingExports, InternalsStayHidden) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    EXPECT_EQ(dlsym(lib.handle, "gb2uTable"), nullptr);
    EXPECT_EQ(dlsym(lib.handle, "base64_chars"), nullptr);
}

}  // namespace
