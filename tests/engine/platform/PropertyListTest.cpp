#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/PropertyList.h"
#include "tests/engine/platform/LogCapture.h"
#include "tests/engine/platform/TempFolder.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using platform_test::LogCapture;
using platform_test::TempFolder;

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
    return text.substr(0, text.size() - 12);
}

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
    ASSERT_EQ(map.size(), 12u);
    EXPECT_EQ(map.find("name")->second, Value("arrow <1> & co"));
    EXPECT_EQ(map.find("blank")->second, Value("  "));
    EXPECT_EQ(map.find("empty")->second, Value(""));
    EXPECT_EQ(map.find("count")->second, Value(42));
    EXPECT_EQ(map.find("negative")->second, Value(-7));
    EXPECT_EQ(map.find("huge")->second.asDouble(), 4294967296.0);
    EXPECT_EQ(map.find("duration")->second, Value(-0.15));
    EXPECT_EQ(map.find("on")->second, Value(true));
    EXPECT_EQ(map.find("off")->second, Value(false));
    EXPECT_EQ(map.find("when")->second, Value("2024-01-02T03:04:05Z"));
    EXPECT_EQ(map.find("blob")->second, Value("SGVsbG8="));

    const ValueVector& points = map.find("points")->second.asValueVector();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], Value("{0,0}|{10,20}|{30,40}"));
    const ValueVector& inner = points[1].asValueMap().find("inner")->second.asValueVector();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], Value(1));
    EXPECT_EQ(inner[1], Value(ValueVector{Value(2.5)}));
    EXPECT_EQ(points[2], Value(ValueVector{}));
    EXPECT_EQ(points[3], Value(ValueMap{}));
}

TEST_F(PropertyListTest, TopLevelArrayAndBareRoot)
{
    m_root.write("list.plist", plist("<array><string>a</string><integer>2</integer></array>"));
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
        if (std::string(c.file) != "missing.plist") m_root.write(c.file, c.content);
        LogCapture log;
        EXPECT_TRUE(m_files->getValueMapFromFile(c.file).empty());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    }
}

TEST_F(PropertyListTest, AMapWrittenReadsBackEqual)
{
    ValueMap inner;
    inner["scale"] = Value(0.1f);
    inner["third"] = Value(1.0 / 3.0);
    inner["list"] = Value(ValueVector{Value(true), Value(false), Value(-2147483647 - 1)});
    ValueMap map;
    inner["nothing"] = Value(ValueMap{});
    map["text"] = Value("  <tag> & \"quote\" ünï  ");
    map["inner"] = Value(inner);
    map["empty"] = Value(ValueVector{});

    const std::string path = m_root.at("out/written.plist");
    ASSERT_TRUE(m_files->createDirectory(m_root.at("out")));
    ASSERT_TRUE(m_files->writeValueMapToFile(map, path));
    EXPECT_EQ(m_files->getValueMapFromFile(path), map);

    // The same map always gives the same file.
    const std::string first = TempFolder::read(path);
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
        const std::string text =
            plist(std::string("<dict><key>k<!--x--></key>") + c.element + "</dict>");
        LogCapture log;
        const ValueMap map = m_files->getValueMapFromData(text.data(), text.size());
        EXPECT_TRUE(log.lines().empty());
        ASSERT_EQ(map.count("k"), 1u);
        EXPECT_EQ(map.find("k")->second, c.expected);
    }
    EXPECT_EQ(Value(int64_t{0xDEADBEEF}).asInt(), 2147483647) << "asInt saturates";
    EXPECT_EQ(Value(-1e30).asInt(), -2147483647 - 1);

    // Written and read back, a 64-bit integer stays exact.
    ValueMap big;
    big["id"] = Value(int64_t{9007199254740993});
    const std::string written = engine::PropertyList::serialize(Value(big));
    EXPECT_EQ(m_files->getValueMapFromData(written.data(), written.size()), big);
}

TEST_F(PropertyListTest, BinaryPropertyListIsRefusedByName)
{
    const std::string binary = std::string("bplist00\xd1\x01\x02Qk", 13) + std::string(32, '\0');
    m_root.write("binary.plist", binary);
    LogCapture log;
    EXPECT_TRUE(m_files->getValueMapFromFile("binary.plist").empty());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("binary property list"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("binary.plist"), std::string::npos) << lines[0];
}

} // namespace
