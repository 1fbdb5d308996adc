/*
 * Checks how names turn into paths under a content root, and how files are then read, listed,
 * copied, written and removed. Every test goes through the one shared FileUtils instance, which
 * the fixture resets before and after the test and points at a freshly filled temporary folder.
 * Tests with many variants keep them in a table and run them in one loop, where SCOPED_TRACE names
 * the row that failed. LogCapture counts log lines, because a plain absence must stay silent while
 * a refused operation logs one line. The last test repeats the lookups from three threads and
 * compares them with answers taken beforehand.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/LogCapture.h"
#include "tests/engine/platform/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

using engine::FileUtils;
using platform_test::LogCapture;
using platform_test::TempFolder;

// A content root with a "zh-cn/" override folder:
//   a.png            "root a"        zh-cn/a.png          "zh a"
//   only-root.png    "root only"     zh-cn/only-zh.png    "zh only"
//   sub/b.txt        "root b"        zh-cn/sub/b.txt      "zh b"
//   empty.txt        ""              folder/              (a folder)
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The instance outlives the test, so search paths or a root set by an earlier test are
        // dropped before the new tree is used.
        m_files->reset();
        m_root.write("a.png", "root a");
        m_root.write("zh-cn/a.png", "zh a");
        m_root.write("only-root.png", "root only");
        m_root.write("zh-cn/only-zh.png", "zh only");
        m_root.write("sub/b.txt", "root b");
        m_root.write("zh-cn/sub/b.txt", "zh b");
        m_root.write("empty.txt", "");
        std::filesystem::create_directories(m_root.at("folder"));
        m_files->setContentRoot(m_root.path());
    }

    // Runs before m_root is destroyed, so the shared instance has dropped its content root by the
    // time the folder object goes away.
    void TearDown() override { m_files->reset(); }

    // Borrowed, not owned: the same object serves every test in the process.
    FileUtils* m_files = FileUtils::getInstance();
    // GoogleTest builds a new fixture object for each test, so changes to the tree do not carry
    // over to the next one.
    TempFolder m_root;
};

// Path, existence and content are three separate calls that have to agree on every row, found or
// not.
TEST_F(FileUtilsTest, SearchPathsResolveInOrderWithTheRootLast)
{
    struct Case {
        const char* name;
        std::vector<std::string> searchPaths;
        const char* file;
        const char* expected; // relative to the root; "" = not found
    };
    // Each row replaces the whole search list, so the rows do not depend on their order. A listed
    // "" stands for the root itself, which lets a row place the root ahead of the prefix.
    const Case cases[] = {
        {"zh-cn first replaces the root's file", {"zh-cn/", ""}, "a.png", "zh-cn/a.png"},
        {"the root is searched last without being listed",
         {"zh-cn/"},
         "only-root.png",
         "only-root.png"},
        {"a file only under the prefix", {"zh-cn/"}, "only-zh.png", "zh-cn/only-zh.png"},
        {"a nested name under the prefix", {"zh-cn/"}, "sub/b.txt", "zh-cn/sub/b.txt"},
        {"the prefix without its slash", {"zh-cn"}, "a.png", "zh-cn/a.png"},
        {"the root listed before the prefix wins", {"", "zh-cn/"}, "a.png", "a.png"},
        {"no search paths: the root only", {}, "a.png", "a.png"},
        {"no search paths: the prefix is not searched", {}, "only-zh.png", ""},
        {"an absent file", {"zh-cn/"}, "none.png", ""},
        {"a folder is not a file", {}, "folder", ""},
        {"an empty name", {"zh-cn/"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_files->setSearchPaths(c.searchPaths);
        // An empty expectation stays empty instead of becoming the root's own path, which
        // m_root.at would otherwise supply for a missing file.
        const std::string expected = *c.expected ? m_root.at(c.expected) : "";
        EXPECT_EQ(m_files->fullPathForFilename(c.file), expected);
        EXPECT_EQ(m_files->isFileExist(c.file), !expected.empty());
        // A miss reads as an empty string. The files expected in this table all have content, so
        // an empty answer cannot be mistaken for a hit.
        EXPECT_EQ(m_files->getStringFromFile(c.file),
                  expected.empty() ? "" : TempFolder::read(expected));
    }
}

TEST_F(FileUtilsTest, AnAbsoluteSearchPathWorksLikeARelativeOne)
{
    m_files->setSearchPaths({m_root.at("zh-cn")});
    EXPECT_EQ(m_files->getStringFromFile("a.png"), "zh a");
    // zh-cn has no only-root.png, so this answer shows that the root is still searched after an
    // absolute entry.
    EXPECT_EQ(m_files->getStringFromFile("only-root.png"), "root only");
}

TEST_F(FileUtilsTest, ResolvedPathsFollowChangesOfSearchPathsAndFiles)
{
    // Lookups fill a cache; none of these changes may leave a stale answer.
    EXPECT_EQ(m_files->getStringFromFile("a.png"), "root a");
    // The lookup above has already resolved a.png to the root's file; adding the prefix must
    // discard that answer.
    m_files->addSearchPath("zh-cn/", true);
    EXPECT_EQ(m_files->getStringFromFile("a.png"), "zh a");

    // This removal goes through FileUtils, unlike the one further down, which the instance cannot
    // notice as it happens.
    EXPECT_TRUE(m_files->removeFile(m_root.at("zh-cn/a.png")));
    EXPECT_EQ(m_files->getStringFromFile("a.png"), "root a");

    // Removed behind the program's back: the cached path is checked again.
    EXPECT_EQ(m_files->getStringFromFile("sub/b.txt"), "zh b");
    // std::filesystem bypasses FileUtils, so the path remembered for sub/b.txt now points at
    // nothing.
    std::filesystem::remove(m_root.at("zh-cn/sub/b.txt"));
    EXPECT_EQ(m_files->getStringFromFile("sub/b.txt"), "root b");

    // A miss is not remembered: a file written later is found.
    EXPECT_FALSE(m_files->isFileExist("later.png"));
    m_root.write("later.png", "late");
    EXPECT_EQ(m_files->getStringFromFile("later.png"), "late");

    // With zh-cn as the root, only-zh.png lies directly in it, while only-root.png is one level
    // above and out of reach.
    m_files->setContentRoot(m_root.at("zh-cn"));
    EXPECT_EQ(m_files->getStringFromFile("only-zh.png"), "zh only");
    EXPECT_FALSE(m_files->isFileExist("only-root.png"));
}

// A name found once is answered from memory; each way of asking about it after the file
// went away behind the program's back must see it gone: the override file removed falls
// back to the root's, the only file removed is absent, and no log line calls it a fault.
TEST_F(FileUtilsTest, ARemovedFileIsNotReportedPresentAfterItWasFoundOnce)
{
    struct Case {
        const char* name;
        // Each way of asking is turned into a string, so that a bool, a text, raw bytes and a size
        // fit the same table.
        std::function<std::string(FileUtils*, const std::string&)> ask; // what the caller sees
        const char* withRootFile;   // the answer with the root's file left
        const char* withoutAnyFile; // the answer once both are gone
    };
    const Case cases[] = {
        {"isFileExist",
         [](FileUtils* f, const std::string& n) {
             return std::string(f->isFileExist(n) ? "yes" : "no");
         },
         "yes", "no"},
        {"readText",
         [](FileUtils* f, const std::string& n) {
             // The starting value survives a failed read, so "none" shows that readText left the
             // caller's string alone.
             std::string t = "none";
             (void)f->readText(n, t);
             return t;
         },
         "root b", "none"},
        {"getDataFromFile",
         [](FileUtils* f, const std::string& n) {
             auto d = f->getDataFromFile(n);
             return std::string(d.begin(), d.end());
         },
         "root b", ""},
        {"getFileSize",
         [](FileUtils* f, const std::string& n) { return std::to_string(f->getFileSize(n)); }, "6",
         "-1"},
        {"getValueMapFromFile",
         [](FileUtils* f, const std::string& n) {
             // "root b" is not a property list, so the count is 0 with or without the file. What
             // this row adds is the path and log checks made around the call.
             return std::to_string(f->getValueMapFromFile(n).size());
         },
         "0", "0"},
    };
    m_files->setSearchPaths({"zh-cn/"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row deleted both files, so they are written again before each one.
        m_root.write("zh-cn/sub/b.txt", "zh b");
        m_root.write("sub/b.txt", "root b");
        // This lookup is what puts the override's path in memory; without it the removal below
        // would test nothing. ASSERT stops here if the override was not the one found.
        ASSERT_EQ(m_files->fullPathForFilename("sub/b.txt"), m_root.at("zh-cn/sub/b.txt"));

        std::filesystem::remove(m_root.at("zh-cn/sub/b.txt"));
        // The question under test comes first, before any other call could refresh the remembered
        // path.
        EXPECT_EQ(c.ask(m_files, "sub/b.txt"), c.withRootFile);
        EXPECT_EQ(m_files->fullPathForFilename("sub/b.txt"), m_root.at("sub/b.txt"));

        std::filesystem::remove(m_root.at("sub/b.txt"));
        // Capture starts this late because parsing "root b" as a property list, as one row just
        // did, logs a line of its own.
        LogCapture log;
        EXPECT_EQ(c.ask(m_files, "sub/b.txt"), c.withoutAnyFile);
        EXPECT_EQ(m_files->fullPathForFilename("sub/b.txt"), "");
        EXPECT_FALSE(m_files->isFileExist("sub/b.txt"));
        // The log need not be empty, since getValueMapFromFile reports a missing file. It just
        // must not speak of a file that was found but could not be opened.
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("cannot open"), std::string::npos) << line;
    }

    // copyFile takes the file that is there now.
    m_root.write("zh-cn/sub/b.txt", "zh b");
    m_root.write("sub/b.txt", "root b");
    // Reading first makes the override the remembered source, which is then deleted before the
    // copy.
    ASSERT_EQ(m_files->getStringFromFile("sub/b.txt"), "zh b");
    std::filesystem::remove(m_root.at("zh-cn/sub/b.txt"));
    ASSERT_TRUE(m_files->copyFile("sub/b.txt", m_root.at("copy.txt")));
    EXPECT_EQ(TempFolder::read(m_root.at("copy.txt")), "root b");
}

TEST_F(FileUtilsTest, AbsoluteNamesPassThroughTheSearch)
{
    TempFolder elsewhere;
    // The name matches a file in the content root on purpose: if the absolute path were searched
    // by its last part, the answer would be "zh a" and not "outside".
    const std::string outside = elsewhere.write("a.png", "outside");
    m_files->setSearchPaths({"zh-cn/"});
    EXPECT_EQ(m_files->fullPathForFilename(outside), outside);
    EXPECT_EQ(m_files->getStringFromFile(outside), "outside");
    // A missing absolute path gives an empty string; it does not fall back to the content root.
    EXPECT_EQ(m_files->fullPathForFilename(elsewhere.at("missing.png")), "");
    EXPECT_FALSE(m_files->isFileExist(elsewhere.at("missing.png")));
    EXPECT_TRUE(m_files->isDirectoryExist(elsewhere.path()));
    EXPECT_FALSE(m_files->isDirectoryExist(outside));
}

TEST_F(FileUtilsTest, WholeFileReads)
{
    // The length is passed explicitly because a plain C string would end at the leading zero byte
    // and leave nothing to compare.
    const std::string bytes("\x00\xff\x89PNG\r\n\x1a\n\x00", 10);
    m_root.write("binary.bin", bytes);
    const std::vector<unsigned char> data = m_files->getDataFromFile("binary.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(m_files->getStringFromFile("binary.bin"), bytes); // embedded zeros kept
    EXPECT_EQ(m_files->getFileSize("binary.bin"), 10);

    LogCapture log;
    // The old text must be replaced even though the file has nothing to put in its place.
    std::string text = "stale";
    EXPECT_TRUE(m_files->readText("empty.txt", text));
    EXPECT_EQ(text, "");
    // An empty file has size 0, which keeps it apart from a missing one, reported as -1.
    EXPECT_EQ(m_files->getFileSize("empty.txt"), 0);

    std::vector<unsigned char> none{1, 2};
    EXPECT_FALSE(m_files->readData("missing.bin", none));
    EXPECT_FALSE(m_files->readText("missing.txt", text));
    EXPECT_EQ(m_files->getFileSize("missing.bin"), -1);
    EXPECT_TRUE(log.lines().empty()); // absence is an answer, not a fault
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEachMissingFolder)
{
    LogCapture log;
    // The mask belongs to the process and would change the modes checked below. With 022 the write
    // bits for group and others are cleared, so even a request for 0777 ends up as 0755. The old
    // mask is put back before the checks.
    const mode_t oldMask = ::umask(022);
    const std::string deep = m_root.at("w/x/y/");
    EXPECT_TRUE(m_files->createDirectory(deep));
    EXPECT_TRUE(m_files->createDirectory(deep)); // already there
    // w/x exists by now, so just the last folder has to be made.
    EXPECT_TRUE(m_files->createDirectory(m_root.at("w/x/z")));
    ::umask(oldMask);
    for (const char* folder : {"w", "w/x", "w/x/y", "w/x/z"}) {
        SCOPED_TRACE(folder);
        struct stat info {};
        ASSERT_EQ(::stat(m_root.at(folder).c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0755u);
    }
    EXPECT_TRUE(log.lines().empty());

    // A file in the way of the path.
    EXPECT_FALSE(m_files->createDirectory(m_root.at("a.png/inner")));
    // Here the last part itself is a file, while the line above has a file in the middle of the
    // path. Both must be refused, although a.png exists.
    EXPECT_FALSE(m_files->createDirectory(m_root.at("a.png")));
    // The log was empty a moment ago, so these two lines belong to the two refusals.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FileUtilsTest, RemoveFileRemovesFilesOnly)
{
    EXPECT_TRUE(m_files->removeFile(m_root.at("a.png")));
    EXPECT_FALSE(std::filesystem::exists(m_root.at("a.png")));
    EXPECT_FALSE(m_files->removeFile(m_root.at("a.png")));
    // The folder is empty, so a plain remove() call would delete it; removeFile has to refuse it
    // by its kind.
    EXPECT_FALSE(m_files->removeFile(m_root.at("folder")));
    EXPECT_TRUE(std::filesystem::is_directory(m_root.at("folder")));
}

// The rows share one tree and run in order. The source is a name that goes through the search,
// while the target is a full path.
TEST_F(FileUtilsTest, CopyFileCopiesBytesExactly)
{
    LogCapture log;
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool copied;
        // Null means that the target must not exist afterwards; otherwise the target must hold
        // exactly this text, even where the copy was refused.
        const char* content;
    };
    // Copying "root a" over "root only" without cutting the file would leave "root anly". Copying
    // a file onto itself must be refused before the target is opened for writing, since that would
    // empty the source.
    const Case cases[] = {
        {"to a new file", "sub/b.txt", "copy.txt", true, "root b"},
        {"over a longer file, which is cut to size", "a.png", "only-root.png", true, "root a"},
        {"an empty file", "empty.txt", "copy-empty.txt", true, ""},
        {"onto itself, which keeps it", "sub/b.txt", "sub/b.txt", false, "root b"},
        {"a missing source", "missing.txt", "copy-missing.txt", false, nullptr},
        {"into a missing folder", "a.png", "nowhere/a.png", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string to = m_root.at(c.to);
        EXPECT_EQ(m_files->copyFile(c.from, to), c.copied);
        if (c.content)
            EXPECT_EQ(TempFolder::read(to), c.content);
        else
            EXPECT_FALSE(std::filesystem::exists(to));
    }
    // The three refused rows are the copy onto itself, the missing source and the missing folder.
    EXPECT_EQ(log.lines().size(), 3u); // one per refused copy
}

TEST_F(FileUtilsTest, ListFilesSkipsHiddenNamesAndFolders)
{
    m_root.write("list/a.png", "");
    m_root.write("list/b.jpg", "");
    m_root.write("list/c.png", "");
    m_root.write("list/.hidden.png", "");
    m_root.write("list/png", ""); // the suffix is not a whole name match
    // This folder's name ends in the suffix asked for, so a check of the name alone would list it.
    std::filesystem::create_directories(m_root.at("list/folder.png"));
    std::filesystem::create_directories(m_root.at("list/.git"));

    struct Case {
        const char* name;
        std::string folder;
        const char* suffix;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"by suffix", m_root.at("list"), ".png", {"a.png", "c.png"}},
        {"every file", m_root.at("list/"), "", {"a.png", "b.jpg", "c.png", "png"}},
        {"a suffix nothing has", m_root.at("list"), ".gif", {}},
        {"a folder through the search", "list", ".jpg", {"b.jpg"}},
        {"a missing folder", m_root.at("nothing"), "", {}},
        {"a file instead of a folder", m_root.at("a.png"), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names = m_files->listFiles(c.folder, c.suffix);
        // The file system returns names in no fixed order, so they are sorted before comparing.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFileOrNothing)
{
    LogCapture log;
    const std::string target = m_root.at("store.txt");
    EXPECT_TRUE(m_files->writeStringToFile("first, and longer", target));
    // The second text is shorter than the first, so leftover bytes would show if the file were
    // overwritten in place.
    EXPECT_TRUE(m_files->writeStringToFile("second", target));
    EXPECT_EQ(TempFolder::read(target), "second");

    // A temporary file left by a killed writer does not stand in the way.
    m_root.write("store.txt.tmp", "half a wri");
    EXPECT_TRUE(m_files->writeDataToFile({'t', 'h', 'i', 'r', 'd'}, target));
    EXPECT_EQ(TempFolder::read(target), "third");
    // The temporary name is gone after a successful write, including the leftover planted above.
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    // Failures leave the target as it was.
    EXPECT_FALSE(m_files->writeStringToFile("x", m_root.at("missing-folder/store.txt")));
    // The target is a folder here, and the next check makes sure that it was not replaced by a
    // file.
    EXPECT_FALSE(m_files->writeStringToFile("x", m_root.at("folder")));
    EXPECT_TRUE(std::filesystem::is_directory(m_root.at("folder")));
    EXPECT_FALSE(m_files->writeStringToFile("x", ""));
    // Just the three failures log; the successful writes above, even the one over a leftover, add
    // nothing.
    EXPECT_EQ(log.lines().size(), 3u);
}

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnvironment {
public:
    // A null value removes the variable for the scope, which differs from setting it to an empty
    // string.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    // Empty when the variable was not set before, so the destructor can tell "unset" from "set to
    // nothing".
    std::optional<std::string> m_old;
};

TEST_F(FileUtilsTest, WritablePathFollowsTheDataHomeRules)
{
    struct Case {
        const char* name;
        const char* dataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"the data home when set", "/srv/data", "/srv/data/MermaidDressUp/"},
        {"a data home with its slash", "/srv/data/", "/srv/data/MermaidDressUp/"},
        {"unset: under the home folder", nullptr, "/home/player/.local/share/MermaidDressUp/"},
        {"empty: under the home folder", "", "/home/player/.local/share/MermaidDressUp/"},
        {"relative, which is invalid", "data", "/home/player/.local/share/MermaidDressUp/"},
    };
    // HOME is fixed for the whole test, so the fallback path does not depend on who runs it.
    ScopedEnvironment home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so the variable is restored after each row and a row starts
        // from the original environment.
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(m_files->getWritablePath(), c.expected);
    }
    // A path set by hand takes the place of the one derived from the environment, and it gains a
    // closing slash.
    m_files->setWritablePath(m_root.at("user"));
    EXPECT_EQ(m_files->getWritablePath(), m_root.at("user/"));
}

TEST_F(FileUtilsTest, ContentRootDefaultsToTheEnvironment)
{
    // SetUp has already set a root explicitly. The variable is put in place first, then reset()
    // drops that root so that the default comes into use.
    ScopedEnvironment root("KT_CONTENT_ROOT", m_root.at("zh-cn").c_str());
    m_files->reset();
    EXPECT_EQ(m_files->getContentRoot(), m_root.at("zh-cn/"));
    EXPECT_EQ(m_files->getStringFromFile("only-zh.png"), "zh only");
}

// Preloader workers resolve and read files while the main thread does the same and changes
// the search paths (to the same list, which empties the path cache each time).
TEST_F(FileUtilsTest, ConcurrentLookupsGiveTheSingleThreadedAnswers)
{
    const std::vector<std::string> searchPaths{"zh-cn/"};
    m_files->setSearchPaths(searchPaths);
    const std::vector<std::string> names{"a.png",     "only-root.png", "only-zh.png",
                                         "sub/b.txt", "none.png",      "empty.txt"};
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    // These answers are taken before any thread starts and serve as the reference. The vectors are
    // not changed afterwards, so the threads can read them without a lock.
    for (const std::string& name : names) {
        paths.push_back(m_files->fullPathForFilename(name));
        contents.push_back(m_files->getStringFromFile(name));
    }

    constexpr int kRounds = 300;
    // Three threads count mismatches here, so the counter is atomic.
    std::atomic<int> wrong{0};
    auto lookUp = [&](size_t offset) {
        for (int round = 0; round < kRounds; ++round) {
            for (size_t i = 0; i < names.size(); ++i) {
                // The offset makes the workers ask for different names at the same moment. With 6
                // names and offset 3, i = 4 gives 7 % 6 = 1, so that step asks for only-root.png.
                const size_t k = (i + offset) % names.size();
                if (m_files->fullPathForFilename(names[k]) != paths[k]) ++wrong;
                // Existence and an empty path must be opposites, so equal values mean a mismatch.
                // empty.txt has a path but no content, which is why the path decides and not the
                // text.
                if (m_files->isFileExist(names[k]) == paths[k].empty()) ++wrong;
                if (m_files->getStringFromFile(names[k]) != contents[k]) ++wrong;
                if (m_files->getDataFromFile(names[k]).size() != contents[k].size()) ++wrong;
            }
        }
    };
    std::thread first(lookUp, 1);
    std::thread second(lookUp, 3);
    for (int round = 0; round < kRounds; ++round) {
        m_files->setSearchPaths(searchPaths);
        if (m_files->fullPathForFilename(names[round % names.size()]) !=
            paths[round % names.size()])
            ++wrong;
        // Purging in rounds 0, 7, 14 and so on empties the cache at moments that drift against the
        // cycle of 6 names.
        if (round % 7 == 0) m_files->purgeCachedEntries();
    }
    // Both threads use local variables by reference and the shared instance, so they must end
    // before this function returns and TearDown resets it. A std::thread destroyed while still
    // joinable would end the program.
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
