// The score service's wire format: scrambling, Base64 both ways, forms built
// and parsed, list fields, and an answer decoded as the client receives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vell_tnet_codec.h"

namespace {

// Sixteen bytes, one key cycle; plain ASCII, so expected bytes can be written as 0x21 ^ '0'.
constexpr char KEY[] = "0123456789abcdef";

std::string owned(char *s)
{
    std::string out = s ? s : "<none>";
    zeb_free(s);
    return out;
}

// Owns one parsed form per test: the table is prepared before parsing and handed to
// tnet_fields_free on destruction.
struct Fields {
    KeyedTable t;
    Fields() { keyed_init(&t, KEYED_DEFAULT_BUCKETS); }
    explicit Fields(const std::string &form) : Fields()
    {
        // The parser takes a char pointer, so the const form is copied; get() reads after this
        // copy is gone, so the table must hold its own copies.
        std::string text = form;
        tnet_form_parse(text.data(), &t);
    }
    ~Fields() { tnet_fields_free(&t); }
    std::string get(const char *name) const
    {
        const char *v = tnet_field(&t, name);
        return v ? v : "<none>";
    }
};

// An answer as the service sends it: the form scrambled, then Base64.
std::string encoded_answer(const std::string &form, const char *key)
{
    std::string bytes = form;
    // The byte count is passed explicitly because scrambled bytes can be zero.
    tnet_scramble(bytes.data(), long(bytes.size()), key);
    return owned(tnet_base64_encode(bytes.data(), bytes.size()));
}

TEST(TnetScramble, SwapsHalvesThenXorsWithTheKey)
{
    // The third byte lies past the length of 2 and stays zero. Worked: 0x12 swaps to 0x21, and
    // 0x21 ^ 0x30 = 0x11; 0xAB swaps to 0xBA, and 0xBA ^ 0x31 = 0x8B.
    char bytes[] = {'\x12', '\xAB', '\x00'};
    tnet_scramble(bytes, 2, KEY);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x21 ^ '0');
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xBA ^ '1');
    EXPECT_EQ(bytes[2], '\0');
}

TEST(TnetScramble, RoundTripsEveryByteValueAcrossTheKeyCycle)
{
    std::string all;
    for (int i = 0; i < 256; i++) all += char(i);
    std::string bytes = all;
    tnet_scramble(bytes.data(), long(bytes.size()), KEY);
    EXPECT_NE(bytes, all);
    // The key repeats every 16 bytes.
    for (size_t i = 0; i + 16 < bytes.size(); i++) {
        auto a = static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>(KEY[i % 16]);
        auto b = static_cast<unsigned char>(all[i]);
        // The shift is done in int, and the cast drops the excess: b = 0x4F gives 0x4F4, then
        // 0xF4.
        EXPECT_EQ(a, static_cast<unsigned char>((b << 4) | (b >> 4)));
    }
    tnet_unscramble(bytes.data(), long(bytes.size()), KEY);
    EXPECT_EQ(bytes, all);
}

TEST(TnetScramble, NegativeLengthMeansTheText)
{
    char text[] = "C=H&pn=Ann";
    char copy[sizeof text];
    std::memcpy(copy, text, sizeof text);
    // With -1 the length comes from the text, so both calls scramble the same ten bytes.
    tnet_scramble(text, -1, TNET_DEFAULT_KEY);
    tnet_scramble(copy, long(std::strlen(copy)), TNET_DEFAULT_KEY);
    EXPECT_EQ(std::memcmp(text, copy, sizeof text), 0);
    // Unscrambling by text length stops at the first byte that became 0 ...
    tnet_unscramble(copy, long(std::strlen("C=H&pn=Ann")), TNET_DEFAULT_KEY);
    EXPECT_STREQ(copy, "C=H&pn=Ann");
    EXPECT_EQ(std::strlen(TNET_DEFAULT_KEY), TNET_KEY_LENGTH);
}

struct Base64Case {
    const char *bytes;
    const char *text;
};

class TnetBase64 : public testing::TestWithParam<Base64Case> {};

TEST_P(TnetBase64, EncodesAndDecodes)
{
    const Base64Case &c = GetParam();
    EXPECT_EQ(owned(tnet_base64_encode(c.bytes, std::strlen(c.bytes))), c.text);
    std::string text = c.text;
    // Decoding works in place, returns the byte count and zero-terminates the result.
    size_t n = tnet_base64_decode(text.data());
    EXPECT_EQ(n, std::strlen(c.bytes));
    EXPECT_STREQ(text.c_str(), c.bytes);
}

// Lengths 0 to 6 give each padding ending twice; the bytes FF FE 3F make the sextets 63, 63, 56,
// 63, which exercises "/".
INSTANTIATE_TEST_SUITE_P(Vectors, TnetBase64,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="},
                                         Base64Case{"fo", "Zm8="}, Base64Case{"foo", "Zm9v"},
                                         Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="},
                                         Base64Case{"foobar", "Zm9vYmFy"},
                                         Base64Case{"\xff\xfe?", "//4/"}));

TEST(TnetBase64, DecodeSkipsStrangersAndStopsAtPadding)
{
    struct {
        const char *text;
        const char *decoded;
        size_t length;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar", 6},  // line breaks skipped
        {"Z m*9v", "foo", 3},            // any other character skipped
        {"Zm8=Zm9v", "fo", 2},           // nothing after the first "="
        {"=Zm9v", "", 0},                // decodes to nothing
        {"!!!", "", 0},
        {"Zm9vY", "foo", 3},             // a lone last character gives no byte
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(tnet_base64_decode(text.data()), c.length) << c.text;
        EXPECT_STREQ(text.c_str(), c.decoded) << c.text;
    }
}

TEST(TnetBase64, EncodesBinaryWithZeros)
{
    const char bytes[] = {'\0', '\0', '\x01', '\0'};
    std::string text = owned(tnet_base64_encode(bytes, 4));
    // 00 00 01 gives the sextets 0, 0, 0, 1 ("AAAB"), and the lone last byte gives "AA=="; memcmp
    // checks the result because strlen would stop at the first zero.
    EXPECT_EQ(text, "AAABAA==");
    EXPECT_EQ(tnet_base64_decode(text.data()), 4u);
    EXPECT_EQ(std::memcmp(text.data(), bytes, 4), 0);
}

TEST(TnetForm, BuildsEncodedPairs)
{
    zeb_array form;
    array_init(&form);
    tnet_form_add(&form, "C", "H");
    tnet_form_add(&form, "pn", "Ann Lee");
    tnet_form_add(&form, "pl", "a&b=c%d,e");
    // A null name or a null value adds no piece and no stray "&".
    tnet_form_add(&form, nullptr, "x");
    tnet_form_add(&form, "y", nullptr);
    tnet_form_add_int(&form, "pcs", -42);
    // Reserved characters become upper-case hex escapes; the integer keeps its sign.
    EXPECT_STREQ(text_c_str(&form), "C=H&pn=Ann%20Lee&pl=a%26b%3Dc%25d%2Ce&pcs=-42");
    array_free_storage(&form);
}

TEST(TnetForm, ParsesPiecesAndIgnoresThoseWithoutEquals)
{
    Fields f("a=1&b&c=x%26y");
    EXPECT_EQ(f.get("a"), "1");
    EXPECT_EQ(f.get("c"), "x&y");
    EXPECT_EQ(f.get("b"), "<none>");
    EXPECT_EQ(keyed_count(&f.t), 2u);
}

TEST(TnetForm, ParsesEdgesOfPieces)
{
    // Six fields result: the empty pieces lack "=" and are dropped, and "n%3Dm" is split before it
    // is decoded, so its escaped "=" stays in the name.
    Fields f("&x=&=v&n%3Dm=1=2&&d=first&d=second&pl=Ann%20Lee&raw=%zz%4");
    EXPECT_EQ(f.get("x"), "");           // empty value
    EXPECT_EQ(f.get(""), "v");           // empty name
    EXPECT_EQ(f.get("n=m"), "1=2");      // cut at the first "=", names decoded
    EXPECT_EQ(f.get("d"), "second");     // a later equal name replaces
    EXPECT_EQ(f.get("pl"), "Ann Lee");
    EXPECT_EQ(f.get("raw"), "%zz%4");    // no hex digits: kept as they are
    EXPECT_EQ(keyed_count(&f.t), 6u);
}

TEST(TnetForm, RoundTripsWhatItBuilds)
{
    zeb_array form;
    array_init(&form);
    // "+" must come back as "+" and not as a space, and a bare "%" must be escaped to survive.
    const char *values[] = {"", " ", "a+b", "100%", "&&==", "3,Ann,Bob,Cy", "$&+,/:;=?@#\t"};
    char name[8];
    for (unsigned i = 0; i < std::size(values); i++) {
        std::snprintf(name, sizeof name, "f%u", i);
        tnet_form_add(&form, name, values[i]);
    }
    Fields f(text_c_str(&form));
    for (unsigned i = 0; i < std::size(values); i++) {
        std::snprintf(name, sizeof name, "f%u", i);
        EXPECT_EQ(f.get(name), values[i]);
    }
    array_free_storage(&form);
}

TEST(TnetFields, IntegersInCNotation)
{
    // C notation: "0x1F" is 31 and "010" is 8. Reading stops at the first non-digit, so "3,a,b,c"
    // gives 3 and the decoded " 12x" gives 12. Negatives read as 0, and values beyond 32 bits are
    // held at INT32_MAX.
    Fields f("n=42&list=3,a,b,c&neg=-5&hex=0x1F&oct=010&word=abc&big=99999999999&lead=%2012x");
    EXPECT_EQ(tnet_field_int(&f.t, "n"), 42);
    EXPECT_EQ(tnet_field_int(&f.t, "list"), 3);
    EXPECT_EQ(tnet_field_int(&f.t, "neg"), 0);
    EXPECT_EQ(tnet_field_int(&f.t, "hex"), 31);
    EXPECT_EQ(tnet_field_int(&f.t, "oct"), 8);
    EXPECT_EQ(tnet_field_int(&f.t, "word"), 0);
    EXPECT_EQ(tnet_field_int(&f.t, "missing"), 0);
    EXPECT_EQ(tnet_field_int(&f.t, "big"), INT32_MAX);
    EXPECT_EQ(tnet_field_int(&f.t, "lead"), 12);
}

TEST(TnetFields, ListItems)
{
    // A list is its count, a comma, then the items. An index at or past the count gives null, and
    // so does one the text lacks ("short"). A trailing comma gives an empty item.
    Fields f("pn=2,Ann,Bob&short=2,Ann&trail=2,Ann,&none=&bare=7");
    EXPECT_EQ(tnet_field_int(&f.t, "pn"), 2);
    EXPECT_EQ(owned(tnet_field_item(&f.t, "pn", 0)), "Ann");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "pn", 1)), "Bob");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "pn", 2)), "<none>");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "short", 1)), "<none>");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "trail", 1)), "");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "none", 0)), "<none>");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "bare", 0)), "<none>");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "missing", 0)), "<none>");
}

TEST(TnetDecodeBody, AnswerThroughTheWholeChain)
{
    // tnet_decode_body undoes Base64 and the scrambling in place and returns the length of the
    // form.
    std::string body = encoded_answer("a=1&b&c=x%26y&pn=2,Ann,Bob", TNET_DEFAULT_KEY);
    size_t n = tnet_decode_body(body.data(), TNET_DEFAULT_KEY);
    EXPECT_EQ(n, std::strlen("a=1&b&c=x%26y&pn=2,Ann,Bob"));
    Fields f(body.c_str());
    EXPECT_EQ(f.get("a"), "1");
    EXPECT_EQ(f.get("c"), "x&y");
    EXPECT_EQ(owned(tnet_field_item(&f.t, "pn", 0)), "Ann");
}

TEST(TnetDecodeBody, DecodingToNothingGivesNoFields)
{
    // An empty text, padding first, only foreign characters or a lone newline all decode to
    // nothing.
    for (const char *text : {"", "====", "***", "\n"}) {
        std::string body = text;
        EXPECT_EQ(tnet_decode_body(body.data(), TNET_DEFAULT_KEY), 0u) << text;
        EXPECT_STREQ(body.c_str(), "");
        Fields f(body.c_str());
        EXPECT_EQ(keyed_count(&f.t), 0u);
    }
}

TEST(TnetDecodeBody, WrongKeyGivesNoFieldsOfTheAnswer)
{
    // The value spans two cycles of a 16-byte key; decoding with KEY must not recover field T.
    std::string body = encoded_answer("T=0123456789abcdef0123456789abcdef", TNET_DEFAULT_KEY);
    tnet_decode_body(body.data(), KEY);
    Fields f(body.c_str());
    EXPECT_EQ(f.get("T"), "<none>");
}

} // namespace
