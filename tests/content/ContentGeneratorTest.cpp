// The content generator on a small source tree, and the files it made for the build.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/generator/ContentGenerator.h"
#include "engine/audio/AudioLengthScanner.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

// Runs the content generator on a small source tree in a temporary folder and reads its output
// back as pixels, sound lengths and raw bytes. The fixture writes one source of each kind and
// points the generator's options at them; a test may then overwrite sources and generate again
// into the same output folder, which is how remaking and removing are observed. The last test
// generates nothing and reads the build's own content root, so that content has to be built
// beforehand.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seconds of sound in the file, or the scanner's unknown value.
double soundLength(const fs::path& path)
{
    const std::string bytes = readFile(path);
    return engine::AudioLengthScanner::scanDuration(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The sizes and pixels stay 0 when decoding fails, so `ok` has to be checked before a zero is
// taken for a property of the picture.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    uint32_t centre = 0; // RGBA of the middle pixel
    uint32_t corner = 0; // RGBA of the top-left pixel
};

Decoded decode(const fs::path& path)
{
    Decoded out;
    engine::Image::Buffer buffer;
    std::string error;
    out.ok = engine::Image::decodeFile(path.string(), false, buffer, error);
    if (!out.ok) return out;
    out.width = buffer.width;
    out.height = buffer.height;
    // Packs red into the top byte and alpha into the lowest, so opaque red is 0xFF0000FF and `&
    // 0xFF` leaves the alpha.
    auto pixel = [&](int x, int y) {
        // Rows follow each other without padding, four bytes a pixel: the centre (8, 8) of a 16
        // pixel wide picture starts at byte (8 * 16 + 8) * 4 = 544. The cast makes the
        // multiplication run in size_t.
        const uint8_t* p = buffer.rgba.data() + (static_cast<size_t>(y) * buffer.width + x) * 4;
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    out.centre = pixel(buffer.width / 2, buffer.height / 2);
    out.corner = pixel(0, 0);
    return out;
}

// A source tree and an output root in a temporary folder, removed afterwards.
class ContentGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of two build trees at the same time apart.
        m_folder = fs::temp_directory_path() / (std::string("kt-generator-") + info->name() + "-" +
                                                std::to_string(::getpid()));
        std::error_code ec;
        // Clears what an earlier run may have left, since old outputs would change the written and
        // removed counts.
        fs::remove_all(m_folder, ec);
        // Lists five pictures: the dot, the background and, from the range, b01 to b03.
        write("source/lists/a.txt",
              "# comment\n"
              "base/dot.png 16x16 disc #ff0000\n"
              "07_bg/bg.jpg 40x30 solid #00ff00\n"
              "button/b{01..03}.png 50x20 box\n");
        // Names one picture that no list has and one that is listed. The listed one must keep its
        // 16x16 and not fall back to the default size for unlisted pictures.
        write("source/json/page.json",
              R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData","Children":[
                 {"ctype":"SpriteObjectData","Name":"x","FileData":{"Path":"08_ui/unlisted.png"}},
                 {"ctype":"SpriteObjectData","Name":"y","FileData":{"Path":"base/dot.png"}}]}}}})");
        // The region covers x 16 to 47 of a page 64 wide, so the page's centre (32, 16) lies
        // inside it and the corner (0, 0) outside, which the alpha checks use.
        write("source/skel/fish.atlas",
              "\nfish.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
              "body\n  rotate: false\n  xy: 16, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n");
        write("source/particles/p.plist",
              "<plist version=\"1.0\"><dict><key>textureFileName</key><string>spark.png</string>"
              "</dict></plist>");
        write("source/NOTES.md", "not content");
        // Three sounds in all: the second literal joins two paths with a colon, and the empty one
        // names none.
        write("table.cpp",
              "const char* rows[] = {\"sound/a.mp3\", \"sound/b.mp3:sound/c.wav\", \"\"};\n");
        m_options.sourceRoot = (m_folder / "source").string();
        m_options.outputRoot = (m_folder / "out").string();
        m_options.soundTables = {(m_folder / "table.cpp").string()};
        m_options.jobs = 2;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // Replaces a file that already exists, which lets a test change a source between two runs.
    void write(const std::string& relative, const std::string& text)
    {
        std::error_code ec;
        fs::create_directories((m_folder / relative).parent_path(), ec);
        std::ofstream(m_folder / relative, std::ios::binary) << text;
    }

    // Errors and summary are emptied first, so the counts belong to this run alone even when a
    // test passes the same summary again.
    bool generate(ContentGenerator::Summary& summary)
    {
        m_errors.clear();
        summary = {};
        return ContentGenerator::run(m_options, summary, m_errors);
    }

    [[nodiscard]] fs::path out(const std::string& relative) const { return m_folder / "out" / relative; }

    fs::path m_folder;
    ContentGenerator::Options m_options;
    std::vector<std::string> m_errors;
};

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(ContentGeneratorTest, MakesEveryPictureAndSoundTheSourcesName)
{
    ContentGenerator::Summary summary;
    ASSERT_TRUE(generate(summary)) << m_errors.front();

    struct PictureCase {
        const char* path;
        int width;
        int height;
    };
    const PictureCase pictures[] = {
        {"base/dot.png", 16, 16},        // listed
        {"07_bg/bg.jpg", 40, 30},        // listed, JPEG by its name
        {"button/b02.png", 50, 20},      // a listed range
        {"08_ui/unlisted.png", 96, 96},  // named by a layout only: the default size
        {"skel/fish.png", 64, 32},       // an atlas page, at the atlas' size
        {"particles/spark.png", 32, 32}, // a particle texture, beside its file
    };
    for (const PictureCase& c : pictures) {
        const Decoded picture = decode(out(c.path));
        ASSERT_TRUE(picture.ok) << c.path;
        EXPECT_EQ(picture.width, c.width) << c.path;
        EXPECT_EQ(picture.height, c.height) << c.path;
    }
    // A disc is opaque in its colour at the centre and clear at the corner; a solid picture
    // is opaque everywhere.
    const Decoded dot = decode(out("base/dot.png"));
    // Opaque red, the #ff0000 of the list with full alpha.
    EXPECT_EQ(dot.centre, 0xFF0000FFu);
    EXPECT_EQ(dot.corner & 0xFFu, 0u);
    const Decoded page = decode(out("skel/fish.png"));
    EXPECT_EQ(page.centre & 0xFFu, 0xFFu) << "the region drawn at its place";
    EXPECT_EQ(page.corner & 0xFFu, 0u) << "the page around it clear";

    for (const char* sound : {"sound/a.mp3", "sound/b.mp3", "sound/c.wav"}) {
        const double seconds = soundLength(out(sound));
        EXPECT_GE(seconds, 0.15) << sound;
        EXPECT_LE(seconds, 1.1) << sound;
    }
    // Layouts and atlases are copied byte for byte. A missing output would read as empty text and
    // differ from its source, so this also shows that the copy exists.
    EXPECT_EQ(readFile(out("json/page.json")), readFile(m_folder / "source/json/page.json"));
    EXPECT_EQ(readFile(out("skel/fish.atlas")), readFile(m_folder / "source/skel/fish.atlas"));
    EXPECT_FALSE(fs::exists(out("NOTES.md")));
    // The lists only steer the generator and are not content themselves.
    EXPECT_FALSE(fs::exists(out("lists")));
    EXPECT_EQ(summary.sounds, 3);
}

TEST_F(ContentGeneratorTest, RemakesOnlyWhatChangedAndRemovesWhatIsNoLongerWanted)
{
    ContentGenerator::Summary summary;
    ASSERT_TRUE(generate(summary)) << m_errors.front();
    ASSERT_GT(summary.written, 0);

    ASSERT_TRUE(generate(summary)) << m_errors.front();
    // The outputs of the first run are still in place and the sources are the same, so nothing may
    // be written again.
    EXPECT_EQ(summary.written, 0) << "nothing changed";

    // One picture grows; the layout loses its unlisted picture; a sound goes from the table.
    write("source/lists/a.txt",
          "base/dot.png 24x24 disc #ff0000\n07_bg/bg.jpg 40x30 solid #00ff00\n"
          "button/b{01..03}.png 50x20 box\n");
    write("source/json/page.json",
          R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData","Children":[]}}}})");
    write("table.cpp", "const char* rows[] = {\"sound/a.mp3\", \"sound/c.wav\"};\n");
    ASSERT_TRUE(generate(summary)) << m_errors.front();
    // The table is read but not copied to the output, so changing it adds nothing here, and a.mp3
    // and c.wav are left as they were.
    EXPECT_EQ(summary.written, 2) << "the grown picture and the changed layout";
    // An output goes once no source names it any more: here the unlisted picture and sound/b.mp3.
    EXPECT_EQ(summary.removed, 2);
    EXPECT_EQ(decode(out("base/dot.png")).width, 24);
    EXPECT_FALSE(fs::exists(out("08_ui/unlisted.png")));
    EXPECT_FALSE(fs::exists(out("sound/b.mp3")));
    EXPECT_TRUE(fs::exists(out("sound/a.mp3")));

    // A file deleted behind the generator's back is made again.
    fs::remove(out("button/b01.png"));
    // The sources are as they were in the last run, so comparing them alone would not reveal the
    // gap; the output itself has to be looked for.
    ASSERT_TRUE(generate(summary)) << m_errors.front();
    EXPECT_EQ(summary.written, 1);
    EXPECT_TRUE(decode(out("button/b01.png")).ok);
}

TEST_F(ContentGeneratorTest, ReportsBadSourcesAndFails)
{
    struct BadCase {
        const char* file;
        const char* text;
        const char* expected; // part of the error line
    };
    const BadCase cases[] = {
        {"source/lists/bad.txt", "base/x.png 10x\n", "bad.txt:1: unknown word 10x"},
        {"source/lists/bad.txt", "base/x.gif\n", "not a .png or .jpg path"},
        {"source/json/broken.json", "{\"Content\":", "not JSON: json/broken.json"},
        {"table.cpp", "const char* r = \"sound/x.ogg\";", "not a .mp3 or .wav sound: sound/x.ogg"},
    };
    for (const BadCase& c : cases) {
        // Rebuilds the folder from scratch for each case. Otherwise the bad file of one case would
        // remain and make the next run fail for the wrong reason.
        SetUp();
        // The list and layout cases add a bad file beside the good ones, while the last case
        // replaces the good sound table.
        write(c.file, c.text);
        ContentGenerator::Summary summary;
        EXPECT_FALSE(generate(summary)) << c.file;
        bool found = false;
        // Searches all the errors for the expected part, so their number and order are left open.
        for (const std::string& error : m_errors) found = found || error.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.expected;
    }
}

// The build's own content root holds real files of the named kinds.
TEST(GeneratedContent, PicturesDecodeAndSoundsHaveLength)
{
    const fs::path root = engine::FileUtils::getInstance()->getContentRoot();
    const Decoded dot = decode(root / "dotGray.png");
    ASSERT_TRUE(dot.ok);
    EXPECT_EQ(dot.width, 16);
    EXPECT_GT(dot.centre & 0xFFu, 50u) << "a pen stamp counts where alpha > 50";
    const Decoded snapshot = decode(root / "snapshotBg.png");
    EXPECT_EQ(snapshot.width, 768);
    // Together with the width this fixes the exact size of the picture, not just that it decodes.
    EXPECT_EQ(snapshot.height, 1200);
    EXPECT_EQ(decode(root / "base/none.png").centre & 0xFFu, 0u) << "the placeholder is clear";
    EXPECT_GT(soundLength(root / "sound/camera.wav"), 0.0);
    EXPECT_GT(soundLength(root / "sound/button.mp3"), 0.0);
}
