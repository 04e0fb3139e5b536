/*
 * Checks the base64 encoder and its two decoders against fixed cases, random round trips and a
 * character-at-a-time reference decoder. It then checks the XOR scrambler's key cycle and errors,
 * the =XX escape codec, and the hex and decimal file encoders. Random inputs come from seeded
 * generators, so every run uses the same bytes.
 */
#include "core/file_encoders.h"
#include "net/mime64.h"

#include <gtest/gtest.h>

#include <random>

using namespace vx;

namespace {
// Seeding mt19937 with `seed` makes each call reproducible: the same n and seed always give the
// same bytes.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}
} // namespace

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Base64Encode2(in), out) << in;
}

// Lengths 0 to 199 cover every padding remainder many times, through both the copying and the
// in-place decoder.
TEST(Base64, DecodeRoundTripsEveryLength) {
    for (size_t n = 0; n < 200; ++n) {
        std::string bytes = randomBytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(Base64Decode2(Base64Encode2(bytes)), bytes) << n;
        std::string text = Base64Encode2(bytes);
        Base64DecodeInPlace(text);
        EXPECT_EQ(text, bytes) << n;
    }
}

// Decoding ends at the first '=', skips CR, LF, tab and blank, and reads any other character
// outside the standard alphabet as 63. In "Zm9-" the last byte becomes (61 & 3) << 6 | 63 = 0x7F.
TEST(Base64, DecoderRules) {
    const struct {
        const char* label;
        std::string in, out;
    } cases[] = {
        {"stops at the first =", "Zg==Zm9v", "f"},
        {"wrapped lines decode whole", "Zm9v\r\nYmFy\n", "foobar"},
        {"tabs and blanks are skipped", "Zm 9v\tYmFy", "foobar"},
        {"other characters count as 63", "Zm9-", "fo\x7f"},
        {"url-safe characters count as 63", "____", std::string("\xff\xff\xff", 3)},
        {"a lone trailing character emits nothing", "Zm9vY", "foo"},
        {"high bytes count as 63", "\xe4\xe4\xe4\xe4", std::string("\xff\xff\xff", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decode2(c.in), c.out) << c.label;

    // The two-argument form replaces the output string's previous content instead of appending to
    // it.
    std::string stream = "old content";
    Base64Decode2("Zm9v", stream);
    EXPECT_EQ(stream, "foo");
}

TEST(Base64, WrappedReplyOfRealSize) {
    std::string bytes = randomBytes(100000, 7);
    std::string encoded = Base64Encode2(bytes), wrapped;
    // 76-character lines ending in CRLF, the usual MIME wrapping.
    for (size_t i = 0; i < encoded.size(); i += 76)
        wrapped += encoded.substr(i, 76) + "\r\n";
    EXPECT_EQ(Base64Decode2(wrapped), bytes);
}

// A character-at-a-time decoder of the same rules, to check the block decoder against.
std::string referenceDecode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int position = 0;
    for (char c : text) {
        if (c == '=') break;
        if (c == '\r' || c == '\n' || c == '\t' || c == ' ') continue;
        size_t v = alphabet.find(c);
        acc = (acc << 6) | (v == std::string::npos ? 63u : static_cast<unsigned>(v));
        // Each character adds 6 bits, and from a group's second character on, the top 8 unread
        // bits become a byte. Example: "Zg" is 25 then 32, so acc = 25 << 6 | 32 = 1632, and 1632
        // >> 4 = 102, 'f'. A lone first character emits nothing.
        if (++position >= 2) out += static_cast<char>(acc >> (2 * (4 - position)) & 0xFF);
        if (position == 4) position = 0, acc = 0;
    }
    return out;
}

TEST(Base64, BlockDecoderMatchesReferenceAroundOddCharacters) {
    const std::string text = Base64Encode2(randomBytes(3000, 11));
    // The insert positions sit on either side of 32 and 64 as well as near the start and the end.
    // '\n' is skipped, while the other three characters count as 63 and shift every later group.
    for (size_t at : {0u, 5u, 31u, 32u, 33u, 63u, 64u, 100u, 1000u, 3999u}) {
        for (char odd : {'-', '\n', '\x80', '.'}) {
            std::string t = text;
            t.insert(t.begin() + static_cast<long>(at), odd);
            EXPECT_EQ(Base64Decode2(t), referenceDecode(t)) << at << " " << int(odd);
            // Decoding in the text's own memory gives the same bytes.
            Base64DecodeInPlace(t);
            // Compares with decoding a fresh copy, since t now holds decoded bytes.
            EXPECT_EQ(t, Base64Decode2(text.substr(0, at) + odd + text.substr(at))) << at << " " << int(odd);
        }
    }
}

// The key repeats with period length minus one. XORing zero bytes exposes it, so byte i equals
// key[i % 31]; with "AZ" the period is 1 and every byte is XORed with 'A'. Applying the same key
// twice restores the input, and keys shorter than two characters throw.
TEST(Scrambler, CycleOfKeyLengthMinusOne) {
    const std::string key = "0123456789ABCDEF0123456789ABCDEF"; // 32 characters, cycle of 31
    std::string bytes(100, '\0');
    SetEncrypt(bytes, key);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], key[i % 31]) << i;

    std::string twoChars(5, '\x01');
    SetEncrypt(twoChars, "AZ");
    EXPECT_EQ(twoChars, std::string(5, static_cast<char>('A' ^ 1)));

    for (size_t n : {0u, 1u, 30u, 31u, 4095u, 4096u, 10007u}) {
        std::string original = randomBytes(n, static_cast<unsigned>(n)), data = original;
        SetEncrypt(data, key);
        SetEncrypt(data, key);
        EXPECT_EQ(data, original) << n;
    }
    std::string data = "abc";
    EXPECT_THROW(SetEncrypt(data, "K"), std::invalid_argument);
    EXPECT_THROW(SetEncrypt(data, ""), std::invalid_argument);
}

// Keys around and beyond the scrambler's 4,096-byte pattern once made it loop forever.
TEST(Scrambler, AnyKeyLengthMatchesTheByteByByteRule) {
    // Key lengths straddle 4096 and 8192. Data lengths cover empty, one byte, one period, a full
    // key length, and several periods plus a remainder, each checked against data[i] ^ key[i %
    // (keyLength - 1)].
    for (size_t keyLength : {2u, 3u, 4096u, 4097u, 4098u, 4099u, 8193u, 20000u}) {
        const std::string key = randomBytes(keyLength, static_cast<unsigned>(keyLength) + 1);
        for (size_t n : {size_t{0}, size_t{1}, keyLength - 1, keyLength, 3 * keyLength + 5}) {
            const std::string original = randomBytes(n, static_cast<unsigned>(n) + 2);
            std::string expected = original;
            for (size_t i = 0; i < n; ++i)
                expected[i] = static_cast<char>(expected[i] ^ key[i % (keyLength - 1)]);
            std::string data = original;
            SetEncrypt(data, key);
            ASSERT_EQ(data, expected) << "key " << keyLength << ", " << n << " bytes";
        }
    }
}

// Every byte encodes as =XX in uppercase hex. Decoding accepts either case and leaves an '=' that
// is not followed by two hex digits as it is, so "=41=3d=4" gives "A", "=" and an untouched "=4".
TEST(MimeEscapes, EncodeAndDecode) {
    EXPECT_EQ(MimeEncode(""), "");
    EXPECT_EQ(MimeEncode("A="), "=41=3D");
    EXPECT_EQ(MimeEncode(std::string("\0\xff", 2)), "=00=FF");
    const std::pair<std::string, std::string> cases[] = {{"=41=3d=4", "A==4"}, {"=", "="},
                                                         {"=G1", "=G1"},       {"x=4", "x=4"},
                                                         {"=4a=4A", "JJ"},     {"plain", "plain"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MimeDecode(in), out) << in;
    std::string all = randomBytes(512, 3);
    EXPECT_EQ(MimeDecode(MimeEncode(all)), all);
}

// Hex is uppercase with two digits per byte. The byte list is unsigned decimal values joined by
// commas with no trailing comma, so 0xFF becomes 255.
TEST(FileEncoders, HexAndByteList) {
    EXPECT_EQ(StreamToHex(""), "");
    EXPECT_EQ(StreamToHex("\x0a\xff"), "0AFF");
    EXPECT_EQ(StreamToByteList(""), "");
    EXPECT_EQ(StreamToByteList(std::string("\x47\x00\xff", 3)), "71,0,255");
    EXPECT_EQ(StreamToByteList("\x05"), "5");
    std::string longHex;
    for (int i = 0; i < 3000; ++i)
        longHex += "7F";
    EXPECT_EQ(StreamToHex(std::string(3000, '\x7f')), longHex); // more than one 1024-byte block
}
