/*
 * Fills an output folder from a source folder, remaking only what has changed. collect() turns the
 * source files, picture lists and sound tables into one job for each output path, kept in m_jobs
 * with a description of what the file is made from. execute() then compares those descriptions
 * with the record of the last run, removes recorded files that no longer have a job, makes the
 * files that differ or are missing, and writes a new record. Problems are gathered as text in the
 * caller's error vector, and execute() runs only after a collect() that left that vector empty.
 */
#include "content/generator/ContentGenerator.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "content/generator/ContentReferences.h"
#include "content/generator/ModelBuilder.h"
#include "content/generator/PicturePainter.h"
#include "content/generator/SoundMaker.h"
#include "engine/render/FontFreeType.h"
#include "engine/render/JpegCodec.h"
#include "engine/render/PngCodec.h"

namespace fs = std::filesystem;

namespace {

// Raise when the look of generated files changes, so every file is made again.
constexpr const char* kGeneratorVersion = "2";
// Not part of any job description, so a new value reaches existing files only together with a new
// kGeneratorVersion.
constexpr int kJpegQuality = 90;
// Limits how many canvases are in memory at once: 130 pictures are painted as batches of 64, 64
// and 2.
constexpr size_t kPaintBatch = 64;
constexpr int kParticleTextureSide = 32;
constexpr const char* kExtraSoundList = "sounds.txt";

enum class JobKind { Copy, Picture, AtlasPage, Sound, Model };

// One output file to make. The path and the description share a line of the record, so the path
// must hold no tab and neither may hold a line break.
struct Job {
    JobKind kind = JobKind::Copy;
    std::string path;        // relative to the output root
    std::string description; // what the file is made from
    std::string source;      // Copy: the source file; AtlasPage: the atlas text; Model: the glTF
    PictureSpec picture;     // Picture
};

// Reads the whole file as bytes. An empty file is a success: inserting an empty buffer sets the
// fail bit on `text`, not on `in`. When the file cannot be opened, `out` keeps its old value.
bool readFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

// Makes the parent folders first. An error there is not looked at, because opening the file then
// fails and reports it.
bool writeFile(const fs::path& path, const void* data, size_t size)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// A fingerprint for noticing changed content. The length follows the hash, so two texts that share
// a hash but differ in length still differ. Changing this function changes the descriptions built
// on it, and those files are made again.
std::string hashText(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : text) {
        // Without the cast a byte above 127 could be sign-extended and flip the upper bits, giving
        // other hashes where char is signed than where it is not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::ostringstream out;
    out << std::hex << hash << ":" << std::dec << text.size();
    return out.str();
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the subtraction would wrap and compare()
    // would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPicturePath(const std::string& path)
{
    return endsWith(path, ".png") || endsWith(path, ".jpg");
}

// Keeps the slash, so folder plus name works everywhere: "ui/a.atlas" gives "ui/" and "a.atlas"
// gives "". The result's length is also where the file name starts.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The record of the previous run: path -> description.
std::map<std::string, std::string> readRecord(const fs::path& file)
{
    std::map<std::string, std::string> record;
    std::string text;
    // No readable record means an empty map, so execute() treats every file as new.
    if (!readFile(file, text)) return record;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first tab, so a description may itself contain tabs.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        record[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return record;
}

// ---------------------------------------------------------------------------------------------
// The generator's state for one run.
class Run {
public:
    // Keeps references to both arguments, so they must outlive the Run.
    Run(const ContentGenerator::Options& options, std::vector<std::string>& errors)
        : m_options(options), m_errors(errors)
    {
    }

    // Fills m_jobs. A bad file is noted and the walk goes on, so one run can report several
    // errors.
    bool collect();
    bool execute(ContentGenerator::Summary& summary);

private:
    void collectSourceFile(const fs::path& file, const std::string& relative);
    void collectModel(const std::string& text, const std::string& relative);
    void collectLists();
    void collectSounds();
    void wantPicture(const PictureSpec& spec);
    bool paintAndEncode(const std::vector<const Job*>& jobs);
    bool makeSounds(const std::vector<const Job*>& jobs);

    const ContentGenerator::Options& m_options;
    std::vector<std::string>& m_errors;
    // Map elements do not move, so the Job pointers that execute() gathers stay valid while the
    // files are made.
    std::map<std::string, Job> m_jobs;          // by output path
    std::vector<PictureSpec> m_listed;          // from the lists, in order
    // May name a picture many times; wantPicture() drops the repeats.
    std::vector<std::string> m_referenced;      // pictures named by layouts
    std::vector<std::string> m_particleTextures;
};

// ---------------------------------------------------------------------------------------------
bool Run::collect()
{
    const fs::path root(m_options.sourceRoot);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        m_errors.push_back("no source folder " + m_options.sourceRoot);
        return false;
    }
    fs::recursive_directory_iterator it(root, ec);
    if (ec) {
        m_errors.push_back("cannot list " + m_options.sourceRoot + ": " + ec.message());
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            m_errors.push_back("cannot list " + m_options.sourceRoot + ": " + ec.message());
            return false;
        }
        // The generic form has forward slashes on every platform, which the searches for '/' and
        // the record's keys depend on.
        const std::string relative = fs::relative(it->path(), root, ec).generic_string();
        const std::string top = relative.substr(0, relative.find('/'));
        if (it->is_directory(ec)) {
            // The whole relative path is compared, so a folder of the same name deeper down is
            // still walked. The list folder is read separately by collectLists() and
            // collectSounds().
            if (relative == ContentGenerator::kListFolder ||
                relative == ContentGenerator::kGeneratorFolder) {
                it.disable_recursion_pending();
            }
            continue;
        }
        // Notes for the people who write content stay out of the content root.
        if (relative.find('/') == std::string::npos && endsWith(relative, ".md")) continue;
        if (!it->is_regular_file(ec)) continue;
        collectSourceFile(it->path(), relative);
    }
    collectLists();
    // Listed pictures first, so their sizes win over the defaults of referenced ones.
    for (const PictureSpec& spec : m_listed) wantPicture(spec);
    for (const std::string& path : m_referenced) wantPicture(PictureList::defaultFor(path));
    // These come last, so a texture already claimed by a source file, a list or a layout keeps
    // that form instead of the soft white square.
    for (const std::string& path : m_particleTextures) {
        PictureSpec spec = PictureList::defaultFor(path);
        spec.width = spec.height = kParticleTextureSide;
        spec.shape = PictureSpec::Shape::Soft;
        spec.hasColour = true;
        spec.colour = 0xFFFFFF;
        wantPicture(spec);
    }
    collectSounds();
    // Entries that were in the vector before the run count as well, so the caller must pass it
    // empty.
    return m_errors.empty();
}

// ---------------------------------------------------------------------------------------------
void Run::collectSourceFile(const fs::path& file, const std::string& relative)
{
    std::string text;
    if (!readFile(file, text)) {
        m_errors.push_back("cannot read " + file.string());
        return;
    }
    // Tested before anything else, so a model description gets no Copy job.
    if (endsWith(relative, ModelBuilder::kSourceSuffix)) {
        collectModel(text, relative);
        return;
    }
    Job copy;
    copy.kind = JobKind::Copy;
    copy.path = relative;
    copy.source = file.string();
    // Made from the content, not the file time, so saving a file unchanged causes no new copy.
    copy.description = "copy " + hashText(text);
    m_jobs[relative] = copy;

    if (endsWith(relative, ".json")) {
        ContentReferences::LayoutFiles files;
        if (!ContentReferences::readLayout(text, files)) {
            m_errors.push_back("not JSON: " + relative);
            return;
        }
        for (const std::string& path : files.files) {
            if (isPicturePath(path)) m_referenced.push_back(path);
        }
    } else if (endsWith(relative, ".atlas")) {
        for (const std::string& page : ContentReferences::readAtlasPages(text)) {
            Job job;
            job.kind = JobKind::AtlasPage;
            // Page names are relative to the atlas: page "hero.png" of "ui/hero.atlas" becomes
            // "ui/hero.png".
            job.path = folderOf(relative) + page;
            job.source = text;
            // The pages of an atlas share this hash of its whole text, so any edit to the atlas
            // repaints all of them.
            job.description = std::string("atlas page ") + hashText(text);
            m_jobs[job.path] = job;
        }
    } else if (endsWith(relative, ".plist")) {
        std::string texture;
        if (!ContentReferences::readParticleTexture(text, relative, texture)) {
            m_errors.push_back("not a property list: " + relative);
            return;
        }
        if (!texture.empty()) m_particleTextures.push_back(texture);
    }
}

// A model description becomes the glTF file beside it (the description itself is not content).
void Run::collectModel(const std::string& text, const std::string& relative)
{
    Job job;
    job.kind = JobKind::Model;
    job.path = relative.substr(0, relative.size() - std::strlen(ModelBuilder::kSourceSuffix)) +
               ModelBuilder::kOutputSuffix;
    // For a model, `source` holds the finished text to write, not a path as it does for a copy.
    job.source = ModelBuilder::build(text, relative, m_errors);
    if (job.source.empty()) return;
    // Hashes the description, not the built result, so a change in ModelBuilder alone reaches
    // existing files only with a new kGeneratorVersion.
    job.description = "model " + hashText(text);
    m_jobs[job.path] = job;
}

// ---------------------------------------------------------------------------------------------
void Run::collectLists()
{
    const fs::path folder = fs::path(m_options.sourceRoot) / ContentGenerator::kListFolder;
    std::error_code ec;
    std::vector<fs::path> lists;
    // A missing list folder sets `ec` and ends the loop at once. That is no error; there are
    // simply no lists.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() == ".txt" && it->path().filename() != kExtraSoundList) {
            lists.push_back(it->path());
        }
    }
    // Directory order is unspecified, and the first entry for a path wins. Sorting makes "a.txt"
    // beat "b.txt" on every machine.
    std::sort(lists.begin(), lists.end());
    for (const fs::path& list : lists) {
        std::string text;
        if (!readFile(list, text)) {
            m_errors.push_back("cannot read " + list.string());
            continue;
        }
        PictureList::parse(text, list.filename().string(), m_listed, m_errors);
    }
}

// ---------------------------------------------------------------------------------------------
void Run::wantPicture(const PictureSpec& spec)
{
    // The first word on a path wins: a source file, an atlas page or an earlier list entry.
    if (m_jobs.count(spec.path) != 0) return;
    Job job;
    job.kind = JobKind::Picture;
    job.path = spec.path;
    job.picture = spec;
    // execute() repaints only when this text changes, so describe() has to cover every field that
    // affects the look.
    job.description = spec.describe();
    m_jobs[spec.path] = job;
}

// ---------------------------------------------------------------------------------------------
void Run::collectSounds()
{
    std::vector<std::string> paths;
    // Table paths are opened as given, not below the source root.
    for (const std::string& table : m_options.soundTables) {
        std::string text;
        if (!readFile(table, text)) {
            m_errors.push_back("cannot read the sound table " + table);
            continue;
        }
        for (const std::string& literal : ContentReferences::readCodeLiterals(text)) {
            // Six is the length of "sound/". A shorter literal just compares unequal.
            if (literal.compare(0, 6, "sound/") == 0) paths.push_back(literal);
        }
    }
    std::string extra;
    const fs::path extraList =
        fs::path(m_options.sourceRoot) / ContentGenerator::kListFolder / kExtraSoundList;
    // The extra list is optional; a file that cannot be read adds nothing.
    if (readFile(extraList, extra)) {
        std::istringstream lines(extra);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#') continue;
            // Trims both ends, including the '\r' of Windows line endings: for "  sound/a.mp3\r"
            // first is 2 and last is 12, which leaves the 11 characters of the path.
            const size_t last = line.find_last_not_of(" \t\r");
            for (const std::string& path :
                 ContentReferences::expandRanges(line.substr(first, last - first + 1))) {
                paths.push_back(path);
            }
        }
    }
    for (const std::string& path : paths) {
        if (!endsWith(path, ".mp3") && !endsWith(path, ".wav")) {
            m_errors.push_back("not a .mp3 or .wav sound: " + path);
            continue;
        }
        // A sound that exists in the source folder keeps its Copy job, and a path named twice gets
        // one job.
        if (m_jobs.count(path) != 0) continue;
        double seconds = 0.0;
        double frequency = 0.0;
        // makeSounds() asks again by path instead of storing these values, so toneFor() must give
        // the same answer for the same path or the description would not match the sound.
        SoundMaker::toneFor(path, seconds, frequency);
        Job job;
        job.kind = JobKind::Sound;
        job.path = path;
        std::ostringstream description;
        description << "sound " << seconds << "s " << frequency << "Hz";
        job.description = description.str();
        m_jobs[path] = job;
    }
}

// ---------------------------------------------------------------------------------------------
bool Run::execute(ContentGenerator::Summary& summary)
{
    const fs::path out(m_options.outputRoot);
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path recordFile = out / ContentGenerator::kRecordFile;
    const std::map<std::string, std::string> previous = readRecord(recordFile);
    // The version is part of every recorded description: "copy 1f:3" is stored as "v2 copy 1f:3",
    // so raising the version to 3 makes every entry differ.
    const std::string version = std::string("v") + kGeneratorVersion + " ";

    std::vector<const Job*> copies;
    std::vector<const Job*> pictures;
    std::vector<const Job*> sounds;
    for (const auto& [path, job] : m_jobs) {
        // The summary counts every wanted file here, before the test for up-to-date ones. Models
        // count as copies and atlas pages as pictures.
        switch (job.kind) {
        case JobKind::Copy:
        case JobKind::Model: ++summary.copies; break;
        case JobKind::Picture:
        case JobKind::AtlasPage: ++summary.pictures; break;
        case JobKind::Sound: ++summary.sounds; break;
        }
        const auto before = previous.find(path);
        // A file is skipped only when it was recorded, its description is unchanged and it still
        // exists, so deleting an output is enough to have it made again.
        if (before != previous.end() && before->second == version + job.description &&
            fs::is_regular_file(out / path, ec)) {
            continue;
        }
        switch (job.kind) {
        case JobKind::Copy:
        case JobKind::Model: copies.push_back(&job); break;
        case JobKind::Picture:
        case JobKind::AtlasPage: pictures.push_back(&job); break;
        case JobKind::Sound: sounds.push_back(&job); break;
        }
    }

    // Files an earlier run made that nothing wants any more.
    for (const auto& [path, description] : previous) {
        // Only recorded paths are candidates, so files that something else put into the output
        // root stay. This runs before the writing, so an old file cannot block a new folder of the
        // same name.
        if (m_jobs.count(path) != 0) continue;
        if (fs::remove(out / path, ec)) ++summary.removed;
    }

    bool ok = true;
    for (const Job* job : copies) {
        if (job->kind == JobKind::Model) {
            if (!writeFile(out / job->path, job->source.data(), job->source.size())) {
                m_errors.push_back("cannot write " + job->path);
                ok = false;
            }
            continue;
        }
        fs::create_directories((out / job->path).parent_path(), ec);
        // Without overwrite_existing, a changed source would fail on the copy left by an earlier
        // run.
        fs::copy_file(job->source, out / job->path, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            m_errors.push_back("cannot copy " + job->path + ": " + ec.message());
            ok = false;
        }
    }
    // The call stands before `ok` on purpose: the other way round, a failed copy would
    // short-circuit and no picture would be made. The same holds for the sounds.
    ok = paintAndEncode(pictures) && ok;
    ok = makeSounds(sounds) && ok;
    summary.written = static_cast<int>(copies.size() + pictures.size() + sounds.size());

    // The record lists only what exists now, so a failed file is made again next time.
    std::ostringstream record;
    // Walks all jobs, not just those done now, because skipped files must stay in the record too.
    for (const auto& [path, job] : m_jobs) {
        if (fs::is_regular_file(out / path, ec)) record << path << '\t' << version << job.description << '\n';
    }
    const std::string text = record.str();
    // Written beside the record and then renamed over it, so a run that stops during the write
    // leaves the old record whole. The next run then repeats the changed files.
    const fs::path temporary = out / (std::string(ContentGenerator::kRecordFile) + ".tmp");
    if (!writeFile(temporary, text.data(), text.size())) {
        m_errors.push_back("cannot write " + temporary.string());
        return false;
    }
    fs::rename(temporary, recordFile, ec);
    if (ec) {
        m_errors.push_back("cannot write " + recordFile.string() + ": " + ec.message());
        return false;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Painting uses the font cache, so it runs here; the encoders of a batch run on threads.
bool Run::paintAndEncode(const std::vector<const Job*>& jobs)
{
    const fs::path out(m_options.outputRoot);
    bool ok = true;
    for (size_t start = 0; start < jobs.size(); start += kPaintBatch) {
        const size_t end = std::min(jobs.size(), start + kPaintBatch);
        // Slots are counted from the start of the batch: picture 66 is slot 2 of the second batch.
        std::vector<PicturePainter::Canvas> canvases(end - start);
        std::vector<char> painted(end - start, 0);
        for (size_t i = start; i < end; ++i) {
            const Job& job = *jobs[i];
            // The atlas painter gets the whole atlas text and the bare file name: for
            // "ui/hero.png" the folder part is 3 characters long, which leaves "hero.png".
            const bool done = job.kind == JobKind::AtlasPage
                                  ? PicturePainter::paintAtlasPage(job.source,
                                                                   job.path.substr(folderOf(job.path).size()),
                                                                   canvases[i - start])
                                  : PicturePainter::paint(job.picture, canvases[i - start]);
            painted[i - start] = done ? 1 : 0;
            if (!done) {
                m_errors.push_back("cannot draw " + job.path);
                ok = false;
            }
        }
        // One slot for each picture, so the threads never write to the same element and need no
        // lock. m_errors is left alone until they have joined.
        std::vector<std::string> failures(end - start);
        std::atomic<size_t> nextIndex{0};
        auto worker = [&] {
            // The atomic step hands each index to exactly one worker. With three pictures and two
            // workers, 0, 1 and 2 are given out once, and each worker leaves on drawing an index
            // of 3 or more.
            for (size_t k = nextIndex++; k < end - start; k = nextIndex++) {
                if (!painted[k]) continue;
                const Job& job = *jobs[start + k];
                const PicturePainter::Canvas& canvas = canvases[k];
                const fs::path file = out / job.path;
                std::error_code ec;
                // Several workers may make the same folder at once, so the result is ignored; if
                // the folder is really missing, the encoder reports the failure.
                fs::create_directories(file.parent_path(), ec);
                std::string error;
                const bool written =
                    endsWith(job.path, ".jpg")
                        ? engine::JpegCodec::encode(file.string(), canvas.width, canvas.height,
                                                    canvas.rgba.data(), kJpegQuality, error)
                        : engine::PngCodec::encode(file.string(), canvas.width, canvas.height,
                                                   canvas.rgba.data(), true, error);
                if (!written) failures[k] = "cannot write " + job.path + ": " + error;
            }
        };
        // Zero or a negative job count still gives one worker.
        const int threads = std::max(1, m_options.jobs);
        std::vector<std::thread> pool;
        // Starts at 1 because the calling thread works too: 4 jobs start 3 threads.
        for (int t = 1; t < threads; ++t) {
            // Without another thread the work is only slower: this thread does it all.
            try {
                pool.emplace_back(worker);
            } catch (const std::system_error&) {
                break;
            }
        }
        worker();
        // The workers use this batch's locals by reference, so all must have ended before the
        // failures are read and the locals go away. Destroying a thread that was not joined would
        // also end the program.
        for (std::thread& thread : pool) thread.join();
        for (const std::string& failure : failures) {
            if (failure.empty()) continue;
            m_errors.push_back(failure);
            ok = false;
        }
    }
    // Done once after the last batch, so the font cache serves all batches.
    engine::FontFreeType::purgeCache();
    return ok;
}

// ---------------------------------------------------------------------------------------------
bool Run::makeSounds(const std::vector<const Job*>& jobs)
{
    const fs::path out(m_options.outputRoot);
    const fs::path work = out / ".work";
    std::error_code ec;
    bool ok = true;
    std::vector<SoundMaker::Encoding> encodings;
    int index = 0;
    for (const Job* job : jobs) {
        double seconds = 0.0;
        double frequency = 0.0;
        SoundMaker::toneFor(job->path, seconds, frequency);
        const std::vector<uint8_t> wav = SoundMaker::makeWav(seconds, frequency);
        // A .wav target is the generated data itself, so it skips the work folder and the encoder.
        if (endsWith(job->path, ".wav")) {
            if (!writeFile(out / job->path, wav.data(), wav.size())) {
                m_errors.push_back("cannot write " + job->path);
                ok = false;
            }
            continue;
        }
        // Numbered names keep "sound/a/hit.mp3" and "sound/b/hit.mp3" apart in the one work
        // folder.
        const fs::path wavFile = work / (std::to_string(index++) + ".wav");
        if (!writeFile(wavFile, wav.data(), wav.size())) {
            m_errors.push_back("cannot write " + wavFile.string());
            ok = false;
            continue;
        }
        fs::create_directories((out / job->path).parent_path(), ec);
        encodings.push_back({wavFile.string(), (out / job->path).string()});
    }
    // With nothing to encode, the encoder is not called at all.
    if (!encodings.empty()) {
        std::string error;
        if (!SoundMaker::encodeMp3(encodings, m_options.jobs, error)) {
            m_errors.push_back(error);
            // A half-written file must not pass for a sound on the next run.
            for (const auto& item : encodings) {
                std::string bytes;
                if (readFile(item.mp3Path, bytes) && bytes.empty()) fs::remove(item.mp3Path, ec);
            }
            ok = false;
        }
    }
    // Runs after failures too. A work folder that was never made is no error.
    fs::remove_all(work, ec);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
bool ContentGenerator::run(const Options& options, Summary& summary, std::vector<std::string>& errors)
{
    Run run(options, errors);
    // Stopping here protects earlier output: with an incomplete job list, execute() would take the
    // files of unread sources for unwanted ones and remove them.
    if (!run.collect()) return false;
    return run.execute(summary);
}
