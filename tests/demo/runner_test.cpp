// runner_test.cpp: morvane-run as a process: options, exit codes, a batch
// with a corrupt picture, the summary read back, and a comma locale.
#include "documents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kImages = std::string(MORVANE_DATA_DIR) + "/images";

// What one run left behind: its exit code, or -1 if the shell did not exit normally, and the full
// text of both output streams.
struct Outcome {
    int exit;
    std::string out, err;
};

// Binary mode keeps the CR LF pairs that parseCsv needs to end a record. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the runner in `folder` with the arguments (already quoted).
Outcome run(const std::string& folder, const std::string& args, const std::string& env = "") {
    fs::create_directories(folder);
    // The runner starts inside the folder, so relative paths and default outputs land there. `env`
    // stands unquoted before the program, so the shell takes NAME=value as a setting for that
    // process alone. The folder is wrapped in single quotes and must not contain one.
    const std::string command = "cd '" + folder + "' && " + env + " '" MORVANE_RUN "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(folder + "/out.txt"), slurp(folder + "/err.txt")};
}

// Removes what an earlier run left, so files found later were made by this one. The folder is not
// created here; run() or the test does that.
std::string fresh(const char* name) {
    const std::string folder = std::string(MORVANE_TEST_OUTPUT_DIR) + "/runner/" + name;
    fs::remove_all(folder);
    return folder;
}

// RFC 4180 records: quoted fields may hold commas, quotes and line breaks.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // There is always a current row to append to, starting with an empty one.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the second is skipped:
            // "c,""d"".bmp" reads as c,"d".bmp.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field), field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only CR LF outside quotes ends a record; a lone CR or LF is kept as field text. The
            // last field has no comma after it, so it is stored here.
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The closing CR LF leaves an empty row behind, which is dropped. Empty text therefore gives
    // no rows at all.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// All cases share one folder, and the checks after the loop read what the last case wrote, so a
// successful Binarise run has to stay at the end of the table.
TEST(Runner, OptionsAndExitCodes) {
    const std::string folder = fresh("options");
    struct Case {
        const char* what;
        std::string args;
        int exit;
        const char* says;  // in stdout for 0, stderr otherwise
    };
    // The expected codes are 0 for success, 1 for a step that ran and failed, and 2 for arguments
    // or inputs that are refused. An empty `says` matches any output, so the failing step is
    // judged by its code alone.
    const Case cases[] = {
        {"help", "--help", 0, "Usage: morvane-run"},
        {"version", "--version", 0, "morvane-run 1."},
        {"step list", "--list-steps", 0, "Binarise LowerThreshold:Int=128 UpperThreshold:Int=255"},
        {"no image", "", 2, "give IMAGE"},
        {"unknown option", "--frobnicate x.bmp", 2, "unknown option --frobnicate"},
        {"missing picture", "absent.bmp", 2, "absent.bmp is not a readable file"},
        {"unknown step", "--step NoSuchStep " + kImages + "/coins.bmp", 2, "no step NoSuchStep"},
        {"parameter that does not convert", "--step Binarise --set LowerThreshold=ten " + kImages + "/coins.bmp", 2,
         "LowerThreshold = \"ten\""},
        {"region beyond 32 bits", "--step CopyArea --roi 0,0,1e12,5 " + kImages + "/coins.bmp", 2, "--roi Right"},
        {"unreadable sequence", "--sequence absent.xml " + kImages + "/coins.bmp", 2, "sequence not readable"},
        {"a failing step", "--step SelectPlane --set Index=7 " + kImages + "/coins.bmp", 1, ""},
        {"one step", "--step Binarise --set LowerThreshold=50 --roi 1,2,30,40 " + kImages + "/coins.bmp", 0,
         "Binarise  0  OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(folder, c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_NE((c.exit == 0 ? r.out : r.err + r.out).find(c.says), std::string::npos) << r.out << r.err;
        if (c.exit == 2) {
            // A refusal must be exactly one line on stderr, counted by its line break.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // The last step left its results and its destination image.
    pugi::xml_document results;
    ASSERT_TRUE(demo::loadDocument(results, folder + "/MorvaneResults.xml").ok);
    EXPECT_STREQ(results.child("Results").child("Binarise").attribute("ResultCode").value(), "0");
    EXPECT_TRUE(fs::exists(folder + "/Dest.bmp"));
}

TEST(Runner, BatchWithACorruptPicture) {
    const std::string folder = fresh("batch");
    const std::string pictures = folder + "/pictures";
    fs::create_directories(pictures);
    // The upper-case extension checks that pictures are matched regardless of case, and the next
    // name, with its comma and quotes, forces quoting in the summary.
    fs::copy_file(kImages + "/coins.bmp", pictures + "/b.BMP");
    fs::copy_file(kImages + "/text.bmp", pictures + "/c,\"d\".bmp");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the runner starts.
    std::ofstream(pictures + "/a.png") << "not a picture";
    std::ofstream(pictures + "/notes.txt") << "skipped";
    const Outcome r = run(folder, "--quiet --batch pictures --output out");
    // One unreadable picture makes the whole batch return 1, although the rows below show that the
    // others were still processed.
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_TRUE(r.out.empty());
    const std::vector<std::vector<std::string>> rows = parseCsv(slurp(folder + "/out/summary.csv"));
    // Stops the test before rows 0 and 1 are indexed, and asks for at least one row beyond the
    // corrupt picture's.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"image", "index", "step", "code", "message", "ms", "results"}));
    // Sorted: the corrupt picture first, its row recorded; the others ran.
    EXPECT_EQ(rows[1][0], "a.png");
    EXPECT_NE(rows[1][3], "0");
    std::size_t ran = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        // The field count is asserted first because the next lines index into the row.
        ASSERT_EQ(rows[i].size(), 7u);
        EXPECT_EQ(rows[i][3], "0") << rows[i][2];
        if (rows[i][0] == "c,\"d\".bmp") ++ran;
    }
    // The loop would also pass if this picture were absent; the count proves that its name came
    // back intact from the quoted field.
    EXPECT_GT(ran, 0u);
    EXPECT_TRUE(fs::exists(folder + "/out/b.BMP/Dest.bmp"));
    EXPECT_TRUE(fs::exists(folder + "/out/b.BMP/MorvaneResults.xml"));
    EXPECT_FALSE(fs::exists(folder + "/out/notes.txt"));
}

// Without --output the summary lands in the working folder itself, not in a subfolder as in the
// batch test above.
TEST(Runner, SampleOnEveryBundledPicture) {
    const std::string folder = fresh("sample");
    const Outcome r = run(folder, "--quiet --batch '" + kImages + "'");
    EXPECT_EQ(r.exit, 0) << r.err;
    const std::vector<std::vector<std::string>> rows = parseCsv(slurp(folder + "/summary.csv"));
    // Keeps the loop below from passing on a summary that holds little more than its header.
    ASSERT_GT(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][4], "OK") << rows[i][0] << " " << rows[i][2];
}

TEST(Runner, CommaLocaleReadsPoints) {
    const char* comma = nullptr;
    // Installed locales differ between machines; setlocale returns null for one that is absent, so
    // the first available name is taken.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    // The probe changed this process's own number format. It is put back at once, so that only the
    // runner, through LC_ALL, works under the comma locale.
    std::setlocale(LC_NUMERIC, "C");
    if (comma == nullptr) GTEST_SKIP() << "no comma locale on this machine";
    const std::string folder = fresh("locale");
    // Under a comma locale, a conversion that follows the locale would stop at the point in 0.5,
    // so the value exercises reading.
    const Outcome r = run(folder, "--step MultiplyValue --set ValueToMultiply=0.5 " + kImages + "/coins.bmp",
                      std::string("LC_ALL=") + comma);
    EXPECT_EQ(r.exit, 0) << r.err;
    pugi::xml_document results;
    ASSERT_TRUE(demo::loadDocument(results, folder + "/MorvaneResults.xml").ok);
    // This is the writing side: the step's time must not contain a decimal comma either.
    EXPECT_EQ(std::string(results.child("Results").first_child().attribute("Time").value()).find(','),
              std::string::npos);
}

}  // namespace
