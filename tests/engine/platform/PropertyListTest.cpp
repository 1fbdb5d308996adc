/*
 * Checks how property lists, as XML text and in binary form, become Value trees, and how a tree is
 * written back. Most tests hand a list to FileUtils as a file in a temporary content root or as a
 * block of memory, then compare the result with Values built by hand. Damaged input must give an
 * empty map and one log line, which LogCapture counts. BinaryPlist assembles binary lists byte by
 * byte, so that valid ones and precisely damaged ones can be made without sample files.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/PropertyList.h"
#include "tests/engine/platform/LogCapture.h"
#include "tests/engine/platform/TempFolder.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using platform_test::LogCapture;
using platform_test::TempFolder;

// Wraps the body in the usual XML header and plist element. The fixed ending, a newline, the
// closing tag and another newline, is what cutOff relies on.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// The file as a killed writer would leave it: the closing tags are missing.
std::string cutOff(const std::string& text)
{
    // The closing tag and its two newlines take 10 characters, so 12 also removes the last two of
    // the body: "</dict>" is left as "</dic". A text shorter than 12 would come back whole,
    // because the subtraction wraps round to a huge length.
    return text.substr(0, text.size() - 12);
}

// Starts each test with a reset FileUtils whose content root is an empty temporary folder, so the
// short file names below resolve inside it.
class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_files->reset();
        m_files->setContentRoot(m_root.path());
    }
    void TearDown() override { m_files->reset(); }

    FileUtils* m_files = FileUtils::getInstance();
    TempFolder m_root;
};

TEST_F(PropertyListTest, ReadsNestedDictionariesAndArrays)
{
    m_root.write("bezier/path.plist", plist(R"(<dict>
    <key>name</key>      <string>arrow &lt;1&gt; &amp; co</string>
    <key>blank</key>     <string>  </string>
    <key>empty</key>     <string/>
    <key>count</key>     <integer> 42 </integer>
    <key>negative</key>  <integer>-7</integer>
    <key>huge</key>      <integer>4294967296</integer>
    <key>duration</key>  <real>-1.5e-1</real>
    <key>on</key>        <true/>
    <key>off</key>       <false/>
    <key>when</key>      <date>2024-01-02T03:04:05Z</date>
    <key>blob</key>      <data>
        SGVs
        bG8=
    </data>
    <key>points</key>
    <array>
        <string>{0,0}|{10,20}|{30,40}</string>
        <dict>
            <key>inner</key>
            <array><integer>1</integer><array><real>2.5</real></array></array>
        </dict>
        <array/>
        <dict/>
    </array>
</dict>)"));

    LogCapture log;
    const ValueMap map = m_files->getValueMapFromFile("bezier/path.plist");
    EXPECT_TRUE(log.lines().empty());
    // The twelve entries are the keys of the outer dictionary; "inner" belongs to a nested one and
    // is not counted.
    ASSERT_EQ(map.size(), 12u);
    EXPECT_EQ(map.find("name")->second, Value("arrow <1> & co"));
    // Spaces are content in a string and must survive, whereas those around 42 in the integer
    // below are dropped.
    EXPECT_EQ(map.find("blank")->second, Value("  "));
    EXPECT_EQ(map.find("empty")->second, Value(""));
    EXPECT_EQ(map.find("count")->second, Value(42));
    EXPECT_EQ(map.find("negative")->second, Value(-7));
    // 4294967296 is 2^32, one more than 32 bits can hold; a narrow integer would wrap it to 0.
    EXPECT_EQ(map.find("huge")->second.asDouble(), 4294967296.0);
    EXPECT_EQ(map.find("duration")->second, Value(-0.15));
    EXPECT_EQ(map.find("on")->second, Value(true));
    EXPECT_EQ(map.find("off")->second, Value(false));
    EXPECT_EQ(map.find("when")->second, Value("2024-01-02T03:04:05Z"));
    // Data stays as base64 text. The line breaks and indentation between its two pieces are
    // removed, joining "SGVs" and "bG8=".
    EXPECT_EQ(map.find("blob")->second, Value("SGVsbG8="));

    // This refers into map, so map has to outlive it.
    const ValueVector& points = map.find("points")->second.asValueVector();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], Value("{0,0}|{10,20}|{30,40}"));
    const ValueVector& inner = points[1].asValueMap().find("inner")->second.asValueVector();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], Value(1));
    EXPECT_EQ(inner[1], Value(ValueVector{Value(2.5)}));
    // Empty containers keep their place in the array, which is why the size above is 4 and not 2.
    EXPECT_EQ(points[2], Value(ValueVector{}));
    EXPECT_EQ(points[3], Value(ValueMap{}));
}

TEST_F(PropertyListTest, TopLevelArrayAndBareRoot)
{
    m_root.write("list.plist", plist("<array><string>a</string><integer>2</integer></array>"));
    // This file has neither the XML header nor the plist element; a dict as the outermost element
    // is accepted too.
    m_root.write("bare.plist", "<dict><key>k</key><string>v</string></dict>");
    const ValueVector list = m_files->getValueVectorFromFile("list.plist");
    EXPECT_EQ(list, (ValueVector{Value("a"), Value(2)}));
    const ValueMap bare = m_files->getValueMapFromFile("bare.plist");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare.find("k")->second, Value("v"));
}

TEST_F(PropertyListTest, BrokenFilesGiveAnEmptyMapAndOneLine)
{
    std::string deep;
    // A reader that calls itself once per level would need 5000 nested calls here, so a depth
    // limit has to stop it first.
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    for (int i = 0; i < 5000; ++i)
        deep += "</array>";

    struct Case {
        const char* name;
        const char* file;
        std::string content;
    };
    const Case cases[] = {
        {"a missing file", "missing.plist", ""},
        {"an empty file", "empty.plist", ""},
        {"not XML", "text.plist", "points = 1, 2, 3"},
        {"cut off in the middle", "cut.plist",
         cutOff(plist("<dict><key>a</key><integer>1</integer></dict>"))},
        {"a key without a value", "lonely.plist", plist("<dict><key>a</key></dict>")},
        {"a value where a key belongs", "unkeyed.plist",
         plist("<dict><string>a</string><string>b</string></dict>")},
        {"an unknown element", "unknown.plist",
         plist("<dict><key>a</key><number>1</number></dict>")},
        {"nothing inside plist", "hollow.plist", plist("")},
        {"an array where a map is wanted", "array.plist",
         plist("<array><integer>1</integer></array>")},
        {"nesting deep enough to exhaust a stack", "deep.plist",
         plist("<dict><key>a</key>" + deep + "</dict>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing file is really left out, while the empty one is written with no bytes; the
        // two must be told apart from neither's absence of a crash but by their own log line.
        if (std::string(c.file) != "missing.plist") m_root.write(c.file, c.content);
        // A new capture for each row, so that a line logged by one row is not counted for the
        // next.
        LogCapture log;
        EXPECT_TRUE(m_files->getValueMapFromFile(c.file).empty());
        const auto lines = log.lines();
        // ASSERT rather than EXPECT, because lines[0] below would be out of bounds if nothing was
        // logged.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    }
}

TEST_F(PropertyListTest, AMapWrittenReadsBackEqual)
{
    ValueMap inner;
    // 0.1f is not exactly 0.1, and neither it nor a third has a short decimal form. Both come back
    // equal only if enough digits are written.
    inner["scale"] = Value(0.1f);
    inner["third"] = Value(1.0 / 3.0);
    // The smallest 32-bit integer is written as a subtraction because 2147483648 by itself does
    // not fit in an int.
    inner["list"] = Value(ValueVector{Value(true), Value(false), Value(-2147483647 - 1)});
    ValueMap map;
    inner["nothing"] = Value(ValueMap{});
    // Covers outer spaces, the characters XML has to escape and letters outside ASCII in one
    // string.
    map["text"] = Value("  <tag> & \"quote\" ünï  ");
    map["inner"] = Value(inner);
    map["empty"] = Value(ValueVector{});

    const std::string path = m_root.at("out/written.plist");
    // The folder has to exist before the write: writeStringToFile, for one, fails when its folder
    // is missing.
    ASSERT_TRUE(m_files->createDirectory(m_root.at("out")));
    ASSERT_TRUE(m_files->writeValueMapToFile(map, path));
    EXPECT_EQ(m_files->getValueMapFromFile(path), map);

    // The same map always gives the same file.
    const std::string first = TempFolder::read(path);
    // A second map with equal entries must give the same bytes, so the output may depend on the
    // content alone.
    ValueMap copy(map.begin(), map.end());
    ASSERT_TRUE(m_files->writeValueMapToFile(copy, path));
    EXPECT_EQ(TempFolder::read(path), first);
}

TEST_F(PropertyListTest, InMemoryText)
{
    const std::string text = plist("<dict><key>maxParticles</key><integer>50</integer></dict>");
    const ValueMap map = m_files->getValueMapFromData(text.data(), text.size());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find("maxParticles")->second, Value(50));

    LogCapture log;
    // A null pointer with length 0 counts as broken input: an empty map and one log line, no
    // crash.
    EXPECT_TRUE(m_files->getValueMapFromData(nullptr, 0).empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

// What other editors and tools write: each value exact, or the file refused by name.
TEST_F(PropertyListTest, HexAndSixtyFourBitIntegersAndMixedTextInStrings)
{
    struct Case {
        const char* name;
        const char* element;
        Value expected;
    };
    // 0xDEADBEEF is 3735928559, too large for a signed 32-bit integer. 9007199254740993 is 2^53 +
    // 1, which a double would round to ...992, so it shows whether a value passed through one.
    // 18446744073709551616 is 2^64, beyond any 64-bit integer, and is therefore expected as a
    // double.
    const Case cases[] = {
        {"hex", "<integer>0xDEADBEEF</integer>", Value(int64_t{0xDEADBEEF})},
        {"upper-case hex prefix", "<integer> 0X7f </integer>", Value(127)},
        {"negative hex", "<integer>-0x10</integer>", Value(-16)},
        {"above 2^53, exact", "<integer>9007199254740993</integer>",
         Value(int64_t{9007199254740993})},
        {"largest 64-bit", "<integer>9223372036854775807</integer>",
         Value(int64_t{9223372036854775807})},
        {"smallest 64-bit", "<integer>-9223372036854775808</integer>",
         Value(std::numeric_limits<int64_t>::min())},
        {"past 64 bits keeps its magnitude", "<integer>18446744073709551616</integer>",
         Value(18446744073709551616.0)},
        {"comment inside a string", "<string>sea<!-- the theme --> shell</string>",
         Value("sea shell")},
        {"CDATA inside a string", "<string>a <![CDATA[<b> & </b>]]> z</string>",
         Value("a <b> & </b> z")},
        {"space between two comments", "<string><!--a--> <!--b--></string>", Value(" ")},
        {"comment inside a key's value", "<integer>1<!-- one -->2</integer>", Value(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key carries a comment as well, so every row also checks that "k<!--x-->" is read as
        // plain "k".
        const std::string text =
            plist(std::string("<dict><key>k<!--x--></key>") + c.element + "</dict>");
        LogCapture log;
        const ValueMap map = m_files->getValueMapFromData(text.data(), text.size());
        EXPECT_TRUE(log.lines().empty());
        ASSERT_EQ(map.count("k"), 1u);
        EXPECT_EQ(map.find("k")->second, c.expected);
    }
    // 3735928559 is above the largest int, so asInt returns that largest value instead of wrapping
    // to a negative number.
    EXPECT_EQ(Value(int64_t{0xDEADBEEF}).asInt(), 2147483647) << "asInt saturates";
    EXPECT_EQ(Value(-1e30).asInt(), -2147483647 - 1);

    // Written and read back, a 64-bit integer stays exact.
    ValueMap big;
    big["id"] = Value(int64_t{9007199254740993});
    // Serialising to a string checks the written number directly, with no file involved.
    const std::string written = engine::PropertyList::serialize(Value(big));
    EXPECT_EQ(m_files->getValueMapFromData(written.data(), written.size()), big);
}

// A binary list as the tools write it: objects, then their offsets, then the trailer.
class BinaryPlist {
public:
    // Returns the object's position, which is the number other objects use to refer to it.
    size_t add(const std::string& object)
    {
        m_objects.push_back(object);
        return m_objects.size() - 1;
    }
    size_t text(const std::string& ascii)
    {
        // The high half of the first byte marks ASCII text and the low half holds its length, so
        // "hex" starts with 0x53. The text must stay below 15 characters, since a low half of 15
        // announces a separate length.
        return add(std::string(1, static_cast<char>(0x50 | ascii.size())) + ascii);
    }
    // Containers of up to 14 one-byte references.
    size_t container(int kind, const std::vector<size_t>& refs)
    {
        // A dictionary lists its keys first and then the values in the same order, and its count
        // is the number of pairs: 14 references give 7 and a first byte of 0xD7. An array counts
        // each reference, so two give 0xA2.
        const size_t count = kind == 0xD ? refs.size() / 2 : refs.size();
        std::string object(1, static_cast<char>((kind << 4) | count));
        // One byte per reference limits a list to 256 objects.
        for (size_t ref : refs)
            object.push_back(static_cast<char>(ref));
        return add(object);
    }
    std::string bytes(size_t top) const
    {
        std::string out = "bplist00";
        std::vector<size_t> offsets;
        for (const std::string& object : m_objects) {
            // The offset is taken before the object is appended, so the first one is 8, right
            // after the header.
            offsets.push_back(out.size());
            out += object;
        }
        const size_t table = out.size();
        // Offsets take two bytes, high byte first, so every object has to start below 65536.
        for (size_t offset : offsets) {
            out.push_back(static_cast<char>(offset >> 8));
            out.push_back(static_cast<char>(offset & 0xFF));
        }
        // Six zero bytes, the two sizes and three 8-byte numbers make a trailer of 32 bytes, a
        // length the damage test counts back from.
        std::string trailer(6, '\0');
        trailer.push_back(2); // offset size
        trailer.push_back(1); // reference size
        for (uint64_t value : {uint64_t{m_objects.size()}, uint64_t{top}, uint64_t{table}}) {
            for (int shift = 56; shift >= 0; shift -= 8)
                trailer.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
        return out + trailer;
    }

private:
    std::vector<std::string> m_objects;
};

// Writes the lowest bytes of value, highest first. For 0xDEADBEEF and 4 the shifts are 24, 16, 8
// and 0, giving DE AD BE EF. The count must be from 1 to 8.
std::string bigEndianBytes(uint64_t value, int bytes)
{
    std::string out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

TEST_F(PropertyListTest, BinaryPropertyListReadsAsItsXmlFormWould)
{
    BinaryPlist list;
    // The low half of the first byte is a power of two: 0x12 means 4 bytes and 0x13 means 8. The
    // 4-byte value has its top bit set and must still be read as positive.
    const size_t hex = list.add("\x12" + bigEndianBytes(0xDEADBEEF, 4));
    const size_t big = list.add("\x13" + bigEndianBytes(9007199254740993ull, 8));
    // Negative numbers take the 8-byte form in two's complement, so -7 becomes seven FF bytes and
    // F9.
    const size_t negative = list.add("\x13" + bigEndianBytes(static_cast<uint64_t>(-7), 8));
    // Dates count seconds from the start of 2001 in UTC: 8401 days make 725846400, and 3 h 4 min 5
    // s add 11045.
    double seconds = 725857445.0; // 2024-01-02T03:04:05Z
    uint64_t bits = 0;
    // Copies the bit pattern of the double; a cast would convert the number and lose the form the
    // file needs.
    std::memcpy(&bits, &seconds, sizeof bits);
    const size_t date = list.add("\x33" + bigEndianBytes(bits, 8));
    // 0x45 marks five bytes of data. They must come out as the same base64 text that the XML test
    // expects.
    const size_t blob = list.add("\x45Hello");
    const double half = 1.5;
    std::memcpy(&bits, &half, sizeof bits);
    // 0x09 is true, 0x08 is false, and 0x23 starts an 8-byte real.
    const size_t items = list.container(
        0xA, {list.add("\x09"), list.add("\x08"), list.add("\x23" + bigEndianBytes(bits, 8))});
    // 0x63 announces three UTF-16 units: 00FC, then D83D and DE00, which together form one
    // character. The length 7 is explicit because the bytes contain zeros.
    const size_t utf16 = list.add(std::string("\x63\x00\xfc\xd8\x3d\xde\x00", 7));
    // Seven keys, then their seven values in the same order, which is just the 14 references that
    // container allows.
    const size_t dict =
        list.container(0xD, {list.text("hex"), list.text("big"), list.text("neg"),
                             list.text("when"), list.text("blob"), list.text("list"),
                             list.text("name"), hex, big, negative, date, blob, items, utf16});
    m_root.write("binary.plist", list.bytes(dict));

    LogCapture log;
    const ValueMap map = m_files->getValueMapFromFile("binary.plist");
    EXPECT_TRUE(log.lines().empty());
    ValueMap expected;
    expected["hex"] = Value(int64_t{0xDEADBEEF});
    expected["big"] = Value(int64_t{9007199254740993});
    expected["neg"] = Value(-7);
    expected["when"] = Value("2024-01-02T03:04:05Z");
    expected["blob"] = Value("SGVsbG8=");
    expected["list"] = Value(ValueVector{Value(true), Value(false), Value(1.5)});
    expected["name"] = Value("\xc3\xbc\xf0\x9f\x98\x80"); // ü and an emoji from a surrogate pair
    ASSERT_EQ(map.size(), expected.size());
    // Compared entry by entry, so that a failure names the key and shows the value that was read.
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        ASSERT_EQ(map.count(entry.first), 1u);
        EXPECT_EQ(map.find(entry.first)->second, entry.second)
            << map.find(entry.first)->second.asString();
    }
}

TEST_F(PropertyListTest, DamagedBinaryPropertyListsAreRefusedWithOneLine)
{
    BinaryPlist good;
    const size_t key = good.text("k");
    const size_t value = good.text("v");
    const std::string valid = good.bytes(good.container(0xD, {key, value}));

    // An array that holds itself, and a chain of arrays each holding the next one twice.
    BinaryPlist loop;
    // This array is object 0 and refers to object 0, so following it would never end without a
    // depth limit.
    loop.container(0xA, {0});
    BinaryPlist doubling;
    // Each level doubles the work: 40 arrays and one leaf describe 2^40 values, about a trillion.
    // The expected message shows that a count of values stops this, not the depth limit.
    for (size_t i = 0; i < 40; ++i)
        doubling.container(0xA, {i + 1, i + 1});
    // Object 40, the leaf to which the last array refers twice.
    doubling.add("\x09");

    std::string badOffset = valid;
    // Counting back 32 trailer bytes and 2 offset bytes reaches the high byte of the dictionary's
    // offset. That offset was 12, so it becomes 0x7F0C, or 32524, in a file of 53 bytes.
    badOffset[badOffset.size() - 32 - 2] = '\x7f'; // the last object's offset past the table
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // Each row expects its own message, so a list refused for a different reason than intended
    // fails the test. The first 20 bytes, for example, cannot even hold the 32-byte trailer.
    const Case cases[] = {
        {"cut before its trailer", valid.substr(0, 20), "too short"},
        {"version 01", "bplist01" + valid.substr(8), "version other than 00"},
        {"an object past the table", badOffset, "offset out of range"},
        {"an array that holds itself", loop.bytes(0), "nesting too deep"},
        {"shared arrays doubling at every level", doubling.bytes(0), "too many values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_root.write("damaged.plist", c.bytes);
        LogCapture log;
        EXPECT_TRUE(m_files->getValueMapFromFile("damaged.plist").empty());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
    // The undamaged list reads well, which shows that the rows above were refused for their damage
    // and not for a mistake in the builder.
    m_root.write("good.plist", valid);
    EXPECT_EQ(m_files->getValueMapFromFile("good.plist").size(), 1u);
}

} // namespace
