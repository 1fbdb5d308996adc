// The content check: every content path the game's code and the content itself ask for
// exists in the build's content root. It fails listing each missing path, so a page that
// names a new picture, layout or sound without adding it to content/ is caught here.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/generator/ContentReferences.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

// Paths the code builds from parts (a stem and a number, a printf pattern) rather than
// writing them whole: how the code builds each, and what that expands to. A page that
// builds a path adds its row here.
struct BuiltPath {
    const char* builtBy;   // for the reader and the failure message
    const char* expansion; // with {first..last} number ranges
};
// Each row is expanded by ContentReferences::expandRanges and every result is added to the
// inventory under the row's builtBy text. The digits written in a range set the padding, so
// json/photoFrame{001..003}.json gives 001, 002 and 003, and a row with two ranges gives their
// product: mascaraBox{01..04}Sign{01..06}.png stands for 4 x 6 = 24 files. Two rows may name the
// same files, as the two eye rows do, because missing() lists a path once.
const BuiltPath kBuiltPaths[] = {
    {"createFileName(\"json/photoFrame\", 1..3, 3, \".json\")", "json/photoFrame{001..003}.json"},
    {"createFileName(\"json/bigPhotoFrame\", 1..3, 3, \".json\")", "json/bigPhotoFrame{001..003}.json"},
    {"P003::pageFile(1..9)", "json/spa{001..009}.json"},
    {"ToolMenu::pageFile(\"json/makeup\", 1..9)", "json/makeup{001..009}.json"},
    {"P004 thumbnail list 0", "04_makeUp/04_eye/03_thumb/03_thumb_{01..06}.png"},
    {"P004 thumbnail list 1", "04_makeUp/05_eyeBrow/06_thumb/{001..006}.png"},
    {"P004 thumbnail list 2", "04_makeUp/06_eyeLiner/05_thumb/{001..006}.png"},
    {"P004 thumbnail list 3", "04_makeUp/07_eyeShadow/05_thumb/{001..006}.png"},
    {"P004 thumbnail list 4", "04_makeUp/08_mascara/06_thumbBox/{001..006}.png"},
    {"P004 thumbnail list 5", "04_makeUp/14_paste/thumb/{001..006}.png"},
    {"P004 thumbnail list 6", "04_makeUp/15_hair/thumb/{01..06}.png"},
    {"FaceModel::changeEyeTo(01..06)", "04_makeUp/04_eye/02_facial/{001..006}.png"},
    {"FaceModel::changeHairTo(01..06)", "04_makeUp/15_hair/01_hair/hair{01..06}.png"},
    {"P004 eyebrow colours", "04_makeUp/05_eyeBrow/05_facial/eyeBrow{01..06}.png"},
    {"P004 eyeliner colours", "04_makeUp/06_eyeLiner/04_facial/eyeLiner{01..06}.png"},
    {"P004 eye shadow colours", "04_makeUp/07_eyeShadow/04_facial/eyeShadow{01..06}.png"},
    {"P004 mascara of box 1", "04_makeUp/08_mascara/05_facial/01facail_{001..006}.png"},
    {"P004 mascara of box 2", "04_makeUp/08_mascara/05_facial/02facial_{001..006}.png"},
    {"P004 mascara of box 3", "04_makeUp/08_mascara/05_facial/03facail_{001..006}.png"},
    {"P004 mascara of box 4", "04_makeUp/08_mascara/05_facial/04facail_{001..006}.png"},
    {"P004 mascara brushes", "04_makeUp/08_mascara/02_brush/mascaraBox{01..04}Sign{01..06}.png"},
    {"P004 matte blushers", "04_makeUp/10_blusherBlink/facial{01..05}.png"},
    {"P004 shimmer blushers", "04_makeUp/09_blusherMatte/facial{01..05}.png"},
    {"P004 matte lipsticks", "04_makeUp/11_lipMatte/facial{01..07}.png"},
    {"P004 shimmer lipsticks", "04_makeUp/12_lipBlink/facial{01..07}.png"},
    {"P004 stickers", "04_makeUp/14_paste/facial{01..06}.png"},
    {"P004 tool colours", "04_makeUp/05_eyeBrow/02_brush/brush{01..06}.png"},
    {"P004 tool colours", "04_makeUp/05_eyeBrow/02_brush/shadow{01..06}.png"},
    {"P004 tool colours", "04_makeUp/06_eyeLiner/02_brush/brush{01..06}.png"},
    {"P004 tool colours", "04_makeUp/06_eyeLiner/02_brush/shadow{01..06}.png"},
    {"P004 tool colours", "04_makeUp/07_eyeShadow/02_brush/brush{01..06}.png"},
    {"P004 tool colours", "04_makeUp/07_eyeShadow/02_brush/shadow{01..06}.png"},
    {"ToolMenu::pageFile(\"json/dressup_mermaid\", 1..4)", "json/dressup_mermaid{001..004}.json"},
    {"ToolMenu::pageFile(\"json/dressup\", 1..4)", "json/dressup{001..004}.json"},
    {"P008::pourParticleFile() for the magic waters 01..06", "particles/mgR0{01..06}.plist"},
    {"P007 mgwater pictures by the magic water 01..06", "09_mgRoom/13_spoon/mgwater{01..06}.png"},
    {"P007 pouring water by the magic water 01..06", "09_mgRoom/13_spoon/mgwater{01..06}_1.png"},
    {"P007 poured potions 1..6", "09_mgRoom/14_mgwater/bottlemgwater{001..006}.png"},
    {"P007 and P008 bottles by the magic water 01..06", "09_mgRoom/15_mgPotion/mgPotion{01..06}.png"},
    {"P007 recipe slots", "09_mgRoom/02_prompt/flower{01..03}.png"},
    {"P007 recipe slots", "09_mgRoom/02_prompt/potion{01..06}.png"},
    {"P008 strip short dress", "05_dressUp/07_shortDress/shortDressThumb/{001..006}.png"},
    {"P008 strip long dress", "05_dressUp/08_longDress/longDressThumb/{001..006}.png"},
    {"P008 strip shoes", "05_dressUp/09_shoe/shoeThumb/{001..006}.png"},
    {"P008 short dresses", "05_dressUp/07_shortDress/shortDress{01..06}.png"},
    {"P008 long dresses", "05_dressUp/08_longDress/longDress{01..06}.png"},
    {"P008 shoes", "05_dressUp/09_shoe/shoe{01..06}.png"},
    {"P006 strip hair", "04_makeUp/15_hair/thumb/{01..06}.png"},
    {"P006 strip tiara", "05_dressUp/10_tiara/tiaraThumb/{001..006}.png"},
    {"P006 strip waist", "05_dressUp/03_fishWaist/thumb/{001..006}.png"},
    {"P006 strip short dress", "05_dressUp/04_fishShortDress/thumb/{001..006}.png"},
    {"P006 strip one-piece", "05_dressUp/06_fishDress/thumb/{001..006}.png"},
    {"P006 strip tail", "05_dressUp/02_fishTail/thumb/{001..006}.png"},
    {"P006 strip necklace", "05_dressUp/11_necklace/necklaceThumb/{001..006}.png"},
    {"P006 strip earrings", "05_dressUp/12_earring/earringThumb/{001..006}.png"},
    {"P006 strip bracelet", "05_dressUp/13_bracelet/braceletThumb/{001..006}.png"},
    {"P006 strip prop", "05_dressUp/14_prop/propThumb/{001..006}.png"},
    {"P006 waist pieces", "05_dressUp/03_fishWaist/fishWaist{01..06}.png"},
    {"P006 short dresses", "05_dressUp/04_fishShortDress/fishShortDress{01..06}.png"},
    {"P006 one-pieces", "05_dressUp/06_fishDress/fishDress{01..06}.png"},
    {"P006 tails", "05_dressUp/02_fishTail/fishTail{01..06}.png"},
    {"P006 tiaras", "05_dressUp/10_tiara/tiara{01..06}.png"},
    {"P006 necklaces", "05_dressUp/11_necklace/necklace{01..06}.png"},
    {"P006 earrings", "05_dressUp/12_earring/earring{01..06}.png"},
    {"P006 bracelets", "05_dressUp/13_bracelet/bracelet{01..06}.png"},
    {"P006 props", "05_dressUp/14_prop/prop{01..06}.png"},
    {"FaceOverlay eyes (g_flagEye 01..06)", "04_makeUp/04_eye/02_facial/{001..006}.png"},
};

// The folders of the game's own code.
const char* const kCodeFolders[] = {"app", "bridge", "framework", "widgets", "game", "desktop"};

// Returns false, leaving out untouched, when the file cannot be opened. An empty file still counts
// as read and gives an empty string. Both walks in Inventory skip a file for which this returns
// false.
bool readFile(const fs::path& path, std::string& out)
{
    // Binary mode hands the bytes over unchanged, without newline translation on platforms that
    // have it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test has to come first: the subtraction is unsigned and would wrap for a text
    // shorter than the suffix. "a.h" against ".cpp" stops here (3 < 4), while "page.json" against
    // ".json" compares from position 9 - 5 = 4.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What must exist, and who asked for it (for the message).
class Inventory {
public:
    explicit Inventory(fs::path contentRoot) : m_root(std::move(contentRoot)) {}

    // The set holds (path, asker) pairs, so the same request made twice is one entry, while two
    // askers of one path make two. Paths are relative to the content root.
    void need(const std::string& path, const std::string& askedBy) { m_needed.insert({path, askedBy}); }

    // String literals of every C++ file under the folders.
    void addCodeFolder(const fs::path& folder)
    {
        // The error_code overloads keep a file system error from throwing out of the test body.
        std::error_code ec;
        // A folder that does not exist adds nothing to the inventory.
        if (!fs::is_directory(folder, ec)) return;
        // Advancing with increment(ec) instead of ++ reports an error through ec, which the loop
        // condition then reads to end the walk.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().string();
            if (!endsWith(name, ".cpp") && !endsWith(name, ".h")) continue;
            std::string text;
            if (!readFile(it->path(), text)) continue;
            for (const std::string& path : ContentReferences::readCodeLiterals(text)) {
                // Only the file name is kept as the asker, so files of the same name in different
                // folders appear as one asker in the message.
                need(path, it->path().filename().string());
            }
        }
    }

    // What the layouts, atlases and particle files of the content root name.
    void addContentReferences()
    {
        std::error_code ec;
        // Walks every level below the root, so a layout, atlas or particle file is found by its
        // ending wherever it lies. The order of a directory walk is unspecified, which does not
        // matter for the needed paths because the set sorts them.
        for (fs::recursive_directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // generic_string puts forward slashes between the parts on every platform. The folder
            // split for atlases below relies on that, and the result also serves as the asker's
            // name in messages.
            const std::string relative = fs::relative(it->path(), m_root, ec).generic_string();
            std::string text;
            if (!readFile(it->path(), text)) continue;
            if (endsWith(relative, ".json")) {
                ContentReferences::LayoutFiles files;
                // Every .json file goes through the layout reader, skeleton files included, since
                // they share the ending.
                if (!ContentReferences::readLayout(text, files)) {
                    // A file that does not parse is noted apart from the missing paths, and the
                    // walk goes on, so one bad file does not hide what the others ask for.
                    m_broken.push_back(relative + " (not JSON)");
                    continue;
                }
                for (const std::string& path : files.files) need(path, relative);
                for (const std::string& skeleton : files.skeletons) {
                    need(skeleton, relative);
                    // A skeleton needs two files: its own JSON and the atlas beside it. For
                    // 01_character/skel/fish.json the second is 01_character/skel/fish.atlas.
                    need(ContentReferences::atlasOfSkeleton(skeleton), relative);
                }
            } else if (endsWith(relative, ".atlas")) {
                // Atlas pages are named relative to the atlas, so its folder is put in front,
                // slash included: 01_character/skel/other.atlas has its last slash at 17, and the
                // first 18 characters are 01_character/skel/. For an atlas directly in the root
                // find_last_of gives npos, npos + 1 wraps to 0, and the folder is empty, as it
                // should be.
                const std::string folder = relative.substr(0, relative.find_last_of('/') + 1);
                for (const std::string& page : ContentReferences::readAtlasPages(text)) {
                    need(folder + page, relative);
                }
            } else if (endsWith(relative, ".plist")) {
                std::string texture;
                // The particle file's own path goes in as well, because a bare texture name is
                // resolved beside it: tex.png named in particles/p.plist becomes
                // particles/tex.png.
                if (!ContentReferences::readParticleTexture(text, relative, texture)) {
                    m_broken.push_back(relative + " (not a property list)");
                    continue;
                }
                // An empty texture means there is no file to ask for, as with the fixture's
                // embedded.plist, which carries its picture in textureImageData.
                if (!texture.empty()) need(texture, relative);
            }
        }
    }

    // "path  (asked for by X)" for each needed path the root lacks, sorted.
    [[nodiscard]] std::vector<std::string> missing() const
    {
        std::vector<std::string> out;
        std::set<std::string> reported;
        // The pairs are ordered by path and then by asker, so the result comes out sorted and the
        // askers of one path stand next to each other.
        for (const auto& [path, askedBy] : m_needed) {
            std::error_code ec;
            // Only a regular file satisfies a request. A folder of that name, or an error while
            // looking, counts as missing.
            if (fs::is_regular_file(m_root / path, ec)) continue;
            // The first insert of a path succeeds and writes the line, and later askers of it are
            // passed over. Of the rows "P004 thumbnail list 6" and "P006 strip hair", which share
            // their pictures, the P004 one would therefore be named.
            if (reported.insert(path).second) out.push_back(path + "  (asked for by " + askedBy + ")");
        }
        return out;
    }
    // Filled by addContentReferences and empty before it. The entries stand in the order of the
    // directory walk, not sorted.
    [[nodiscard]] const std::vector<std::string>& broken() const { return m_broken; }

private:
    fs::path m_root;
    // The path must stay the first member of the pair: missing() depends on that order for its
    // sorting.
    std::set<std::pair<std::string, std::string>> m_needed;
    std::vector<std::string> m_broken;
};

// Indents each line by two spaces and ends it with a newline for a failure message. An empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

// A temporary folder removed with the fixture.
class TemporaryFolder {
public:
    // Must be constructed while a test is running, since current_test_info is null otherwise.
    // Suite, test and process id make up the folder's name, so tests running in parallel processes
    // do not share one. Two instances within one test would share it, and the second would wipe
    // the first's files.
    TemporaryFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() /
                 (std::string("kt-content-") + info->test_suite_name() + "-" + info->name() + "-" +
                  std::to_string(::getpid()));
        std::error_code ec;
        // Clears what an earlier run with the same process id may have left, so the test starts
        // from an empty folder.
        fs::remove_all(m_path, ec);
        fs::create_directories(m_path, ec);
    }
    ~TemporaryFolder()
    {
        std::error_code ec;
        // The overload with an error_code matters here: an exception leaving a destructor would
        // end the program.
        fs::remove_all(m_path, ec);
    }
    void write(const std::string& relative, const std::string& text) const
    {
        std::error_code ec;
        // An output stream does not create folders, so the parents have to exist before the file
        // is opened.
        fs::create_directories((m_path / relative).parent_path(), ec);
        // The unnamed stream is closed at the end of this statement, so the file is complete on
        // disk when write returns.
        std::ofstream(m_path / relative, std::ios::binary) << text;
    }
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

// ---------------------------------------------------------------------------------------------
TEST(ContentCheck, EveryPathTheCodeAndTheContentAskForExists)
{
    const fs::path root = engine::FileUtils::getInstance()->getContentRoot();
    // Stops the test here, because without a root every single path would be reported as missing
    // and bury the real cause.
    ASSERT_TRUE(fs::is_directory(root)) << "no content root at " << root << " (build kt_content)";

    Inventory inventory(root);
    // The code is read from the source tree, while the files it names are looked up in the content
    // root.
    for (const char* folder : kCodeFolders) inventory.addCodeFolder(fs::path(KT_SOURCE_DIR) / folder);
    for (const BuiltPath& built : kBuiltPaths) {
        for (const std::string& path : ContentReferences::expandRanges(built.expansion)) {
            inventory.need(path, built.builtBy);
        }
    }
    // The sources may be added in any order, but all of them before missing() is asked, since it
    // answers from what has been collected so far.
    inventory.addContentReferences();

    const std::vector<std::string> missing = inventory.missing();
    // EXPECT rather than ASSERT, so a run with missing paths still goes on to report the
    // unreadable files below.
    EXPECT_TRUE(missing.empty()) << missing.size() << " content paths are missing from " << root
                                 << ":\n" << joined(missing);
    EXPECT_TRUE(inventory.broken().empty()) << "unreadable content files:\n" << joined(inventory.broken());
}

// The check itself: a fixture content root and a fixture source naming present and absent
// files of every kind; exactly the absent ones are listed.
TEST(ContentCheck, ListsEachMissingPathOfEveryKind)
{
    TemporaryFolder folder;
    // Content and code are sibling folders, so the walk of the content root does not meet the
    // fixture source.
    const fs::path root = folder.path() / "content";
    const fs::path code = folder.path() / "code";
    // One byte is enough for pictures and sounds, as only their existence is checked.
    folder.write("content/base/present.png", "x");
    folder.write("content/sound/present.mp3", "x");
    folder.write("content/json/page.json", R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData",
        "Children":[
          {"ctype":"SpriteObjectData","Name":"a","FileData":{"Path":"base/present.png"}},
          {"ctype":"SpriteObjectData","Name":"b","FileData":{"Path":"08_ui/absentInLayout.png"}},
          {"ctype":"QNSpineObjectData","Name":"fish","JsonFile":{"Path":"01_character/skel/fish.json"}}]}}}})");
    // The skeleton itself is present, so of the two files the layout's fish node asks for only the
    // atlas is missing.
    folder.write("content/01_character/skel/fish.json", R"({"skeleton":{},"bones":[]})");
    folder.write("content/01_character/skel/other.atlas", "\nother.png\nsize: 8,8\nregion\n  xy: 0, 0\n");
    folder.write("content/particles/p.plist",
                 "<plist version=\"1.0\"><dict><key>textureFileName</key><string>tex.png</string>"
                 "</dict></plist>");
    folder.write("content/particles/embedded.plist",
                 "<plist version=\"1.0\"><dict><key>textureFileName</key><string>gone.png</string>"
                 "<key>textureImageData</key><string>AAAA</string></dict></plist>");
    // Each line tests one rule: a literal inside a comment is ignored, a present file is not
    // listed, an absent one is, a colon-separated list is split so that only its absent half shows
    // up, and neither a stem nor a printf pattern counts as a path.
    folder.write("code/Page.cpp",
                 "// \"button/inComment.png\" is only prose\n"
                 "const char* a = \"base/present.png\";\n"
                 "const char* b = \"button/absentInCode.png\";\n"
                 "const char* c = \"sound/present.mp3:sound/absentSound.mp3\";\n"
                 "const char* d = \"05_dressUp/10_tiara/tiaraThumb/0\"; // a stem, not a path\n"
                 "const char* e = \"json/spa%03d.json\"; // a pattern, listed by hand\n");

    Inventory inventory(root);
    inventory.addCodeFolder(code);
    inventory.addContentReferences();
    std::vector<std::string> paths;
    // Cuts the asker off, so the comparison is about paths alone: "particles/tex.png  (asked for
    // by particles/p.plist)" becomes "particles/tex.png".
    for (const std::string& line : inventory.missing()) paths.push_back(line.substr(0, line.find("  (")));

    // Listed in the sorted order that missing() returns. The comparison is exact, so a path taken
    // wrongly from the comment, the stem, the pattern or the embedded picture fails the test just
    // as an unlisted absent one does.
    const std::vector<std::string> expected = {
        "01_character/skel/fish.atlas", // the skeleton's atlas beside it
        "01_character/skel/other.png",  // an atlas page
        "08_ui/absentInLayout.png",
        "button/absentInCode.png",
        "particles/tex.png", // a bare texture name sits beside its particle file
        "sound/absentSound.mp3",
    };
    EXPECT_EQ(paths, expected) << joined(inventory.missing());
}

// ---------------------------------------------------------------------------------------------
struct LiteralCase {
    const char* source;
    // In the order in which the source names them; empty when nothing in it counts as a content
    // path.
    std::vector<std::string> paths;
};

TEST(ContentCheck, ReadsContentPathsFromCodeLiteralsOnly)
{
    // The cases pin down where a literal starts and ends. The quote in '"' opens no string, and
    // the separator in 1'000 opens no character literal. A raw string is passed over whole, and an
    // escaped quote does not end its literal, so base/c.png after it is not taken. Adjacent
    // literals count as two paths, although the compiler would join them. The name matters too:
    // dotGray.png is accepted without a folder, other.png is not.
    const LiteralCase cases[] = {
        {R"(f("dotGray.png");)", {"dotGray.png"}},
        {R"(f("other.png", "json/x.json");)", {"json/x.json"}},
        {R"(f("json/");)", {}},
        {R"(f("button/a.png" "button/b.png");)", {"button/a.png", "button/b.png"}},
        {R"(f('"'); g("base/a.png");)", {"base/a.png"}},
        {R"(int n = 1'000; g("base/a.png");)", {"base/a.png"}},
        {"f(R\"x(\"base/inRaw.png\")x\"); g(\"base/b.png\");", {"base/b.png"}},
        {R"(f("a\"base/c.png");)", {}},
        {"/* \"base/c.png\" */ f(\"base/d.png\");", {"base/d.png"}},
        {R"(f("Common:button");)", {}},
        {R"(f("base/%s.png");)", {}},
    };
    for (const LiteralCase& c : cases) {
        // The source text is the failure message, which tells the cases of the loop apart.
        EXPECT_EQ(ContentReferences::readCodeLiterals(c.source), c.paths) << c.source;
    }
}

TEST(ContentCheck, ExpandsNumberRanges)
{
    using Paths = std::vector<std::string>;
    EXPECT_EQ(ContentReferences::expandRanges("a{01..03}.png"), (Paths{"a01.png", "a02.png", "a03.png"}));
    // With two ranges the last one runs fastest, so b1 goes through all its x values before b2
    // begins.
    EXPECT_EQ(ContentReferences::expandRanges("b{1..2}x{001..002}"),
              (Paths{"b1x001", "b1x002", "b2x001", "b2x002"}));
    // Bounds without leading zeros give unpadded numbers, so the width may grow within a range,
    // here from 9 to 10.
    EXPECT_EQ(ContentReferences::expandRanges("c{9..10}"), (Paths{"c9", "c10"}));
    // Not ranges: kept as written.
    EXPECT_EQ(ContentReferences::expandRanges("d{3..1}"), (Paths{"d{3..1}"}));
    // The bounds have to be digits.
    EXPECT_EQ(ContentReferences::expandRanges("e{x..y}"), (Paths{"e{x..y}"}));
    // Braces around a single number, without the two dots, are plain text.
    EXPECT_EQ(ContentReferences::expandRanges("f{01}.png"), (Paths{"f{01}.png"}));
}
